#include <QWidget>
#include <QWindow>

#include "platform/platform.h"

namespace kirlator::platform {

void SetStayOnTop(QWidget* widget, bool on_top) {
  if (!widget) return;
  QWidget* window = widget->window();
  // QWidget::setWindowFlags would hide and re-create the window. The widget's own record
  // is updated without telling the window system, and the native window is told
  // directly: on X11 that changes _NET_WM_STATE_ABOVE of the mapped window at once.
  Qt::WindowFlags flags = window->windowFlags();
  flags.setFlag(Qt::WindowStaysOnTopHint, on_top);
  window->overrideWindowFlags(flags);
  if (QWindow* handle = window->windowHandle()) handle->setFlag(Qt::WindowStaysOnTopHint, on_top);
}

}  // namespace kirlator::platform
