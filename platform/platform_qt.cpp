#include <QWidget>
#include <QWindow>

#include "platform/platform.h"

namespace kirlator::platform {

// Only the z-order band is supported, which is all the program asks for; position and
// size are left alone whatever the flags say.
std::int32_t SetWindowPos(QWidget* hWnd, std::int32_t hWndInsertAfter, std::int32_t, std::int32_t,
                          std::int32_t, std::int32_t, std::int32_t) {
  if (!hWnd) return 0;
  bool on_top = false;
  if (hWndInsertAfter == kHwndTopmost)
    on_top = true;
  else if (hWndInsertAfter != kHwndNoTopmost)
    return 0;
  QWidget* window = hWnd->window();
  // QWidget::setWindowFlags would hide and re-create the window. The widget's own record
  // is updated without telling the window system, and the native window is told
  // directly: on X11 that changes _NET_WM_STATE_ABOVE of the mapped window at once.
  Qt::WindowFlags flags = window->windowFlags();
  flags.setFlag(Qt::WindowStaysOnTopHint, on_top);
  window->overrideWindowFlags(flags);
  if (QWindow* handle = window->windowHandle()) handle->setFlag(Qt::WindowStaysOnTopHint, on_top);
  return 1;
}

}  // namespace kirlator::platform
