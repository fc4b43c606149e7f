#pragma once

#include <cmath>

namespace kirlator::ui {

// Positions and sizes are kept in twips (1/1440 inch). Qt measures widgets in
// device-independent pixels of 1/96 inch, so one pixel is 15 twips whatever the
// screen's real density. Values stay real numbers in twips; they are rounded only
// at the moment they are applied to a widget.
inline constexpr double kTwipsPerPixel = 15.0;

constexpr double PixelsToTwips(double pixels) { return pixels * kTwipsPerPixel; }

// The nearest whole pixel of a twips position.
inline int TwipsToPixels(double twips) {
  return static_cast<int>(std::lround(twips / kTwipsPerPixel));
}

// The least whole number of pixels that is not shorter than `twips`.
inline int TwipsToPixelsAtLeast(double twips) {
  return static_cast<int>(std::ceil(twips / kTwipsPerPixel - 1e-9));
}

}  // namespace kirlator::ui
