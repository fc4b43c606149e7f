#pragma once

#include <cstdint>

class QWidget;

// The few window-system calls the program makes that Qt does not offer as such. One
// implementation per system, chosen by the build: platform_win.cpp on Windows,
// platform_qt.cpp elsewhere.
namespace kirlator::platform {

// Insert-after values and flags of SetWindowPos.
inline constexpr std::int32_t kHwndTopmost = -1;
inline constexpr std::int32_t kHwndNoTopmost = -2;
inline constexpr std::int32_t kSwpNoSize = 1;
inline constexpr std::int32_t kSwpNoMove = 2;

// Puts the window hWnd into the always-on-top band (kHwndTopmost) or back among the
// other windows (kHwndNoTopmost), at once and without moving, resizing, hiding or
// re-creating it. The program always passes 0, 0, 0, 0 for the position and size and
// kSwpNoMove | kSwpNoSize as the flags. Works before the window is first shown as well:
// it is then shown in the band chosen. Returns non-zero when the request was passed
// on; callers do not depend on it.
std::int32_t SetWindowPos(QWidget* hWnd, std::int32_t hWndInsertAfter, std::int32_t X,
                          std::int32_t Y, std::int32_t cx, std::int32_t cy, std::int32_t wFlags);

}  // namespace kirlator::platform
