#include <windows.h>

#include <QWidget>

#include "platform/platform.h"

namespace kirlator::platform {

void SetStayOnTop(QWidget* widget, bool on_top) {
  if (!widget) return;
  QWidget* window = widget->window();
  // Keep Qt's record in step, so that Qt does not undo the band when it next shows or
  // styles the window.
  Qt::WindowFlags flags = window->windowFlags();
  flags.setFlag(Qt::WindowStaysOnTopHint, on_top);
  window->overrideWindowFlags(flags);
  const auto handle = reinterpret_cast<HWND>(window->winId());
  ::SetWindowPos(handle, on_top ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE);
}

}  // namespace kirlator::platform
