#pragma once

class QWidget;

// The few window-system calls the program makes that Qt does not offer as such. One
// implementation per system, chosen by the build: platform_win.cpp on Windows,
// platform_qt.cpp elsewhere.
namespace kirlator::platform {

// Puts the window of `widget` into the always-on-top band (on_top) or back among the
// other windows, at once and without moving, resizing, hiding or re-creating it. Works
// before the window is first shown as well: it is then shown in the band chosen.
void SetStayOnTop(QWidget* widget, bool on_top);

}  // namespace kirlator::platform
