#include <windows.h>

#include <QWidget>

#include "platform/platform.h"

namespace kirlator::platform {

std::int32_t SetWindowPos(QWidget* hWnd, std::int32_t hWndInsertAfter, std::int32_t X,
                          std::int32_t Y, std::int32_t cx, std::int32_t cy, std::int32_t wFlags) {
  if (!hWnd) return 0;
  QWidget* window = hWnd->window();
  // Keep Qt's record in step, so that Qt does not undo the band when it next shows or
  // styles the window.
  if (hWndInsertAfter == kHwndTopmost || hWndInsertAfter == kHwndNoTopmost) {
    Qt::WindowFlags flags = window->windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, hWndInsertAfter == kHwndTopmost);
    window->overrideWindowFlags(flags);
  }
  const auto handle = reinterpret_cast<HWND>(window->winId());
  const auto after = reinterpret_cast<HWND>(static_cast<INT_PTR>(hWndInsertAfter));
  return ::SetWindowPos(handle, after, X, Y, cx, cy, static_cast<UINT>(wFlags)) ? 1 : 0;
}

}  // namespace kirlator::platform
