#pragma once

#include <string>

namespace kirlator::app {

// Before Qt starts: on a Wayland desktop prefers the X11 platform through XWayland,
// where a window can keep itself above the others, unless the user chose a platform with
// QT_QPA_PLATFORM. Returns false, having printed one line that says why and how to run
// under xvfb-run, when no display can be meant at all.
bool PrepareDisplay(const std::string& program);

// Holds back Qt's own messages while the application object is made. If the platform
// cannot be started, prints one clear line instead of Qt's plugin error and ends the
// process with exit code 1; otherwise passes the held messages on when it is destroyed.
class DisplayGuard {
 public:
  explicit DisplayGuard(const std::string& program);
  ~DisplayGuard();
  DisplayGuard(const DisplayGuard&) = delete;
  DisplayGuard& operator=(const DisplayGuard&) = delete;
};

}  // namespace kirlator::app
