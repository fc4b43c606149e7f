#pragma once

#include <Qt>

namespace kirlator::ui {

// Pointer events report the buttons as a bit set (1 left, 2 right, 4 middle) and the
// keyboard state as another (1 Shift, 2 Ctrl, 4 Alt), the way the window's handlers
// expect them.
inline int ButtonState(Qt::MouseButtons buttons) {
  return (buttons & Qt::LeftButton ? 1 : 0) | (buttons & Qt::RightButton ? 2 : 0) |
         (buttons & Qt::MiddleButton ? 4 : 0);
}

inline int ShiftState(Qt::KeyboardModifiers modifiers) {
  return (modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0) |
         (modifiers & Qt::AltModifier ? 4 : 0);
}

}  // namespace kirlator::ui
