/*
 * Works out from the environment whether Qt has a screen to use and swaps Qt's startup failure for
 * one line on standard error. PrepareDisplay must run before Qt starts, since it may set the
 * platform variable Qt reads then. A DisplayGuard alive while the application object is made
 * routes Qt's messages into a held list; its destructor replays them. The program name and the
 * previous handler are globals because a Qt message handler is a plain function without state, so
 * guards must not overlap.
 */
#include "app/display_check.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace kirlator::app {

namespace {

std::string EnvValue(const char* name) {
  const QByteArray v = qgetenv(name);
  return std::string(v.constData(), static_cast<std::size_t>(v.size()));
}

std::string g_program;
QtMessageHandler g_previous = nullptr;

struct HeldMessage {
  QtMsgType type;
  QString text;
};
std::vector<HeldMessage>& Held() {
  static std::vector<HeldMessage> held;
  return held;
}

void PrintNoDisplay() {
  const std::string platform = EnvValue("QT_QPA_PLATFORM");
  const std::string display = EnvValue("DISPLAY");
  std::string where;
  if (!platform.empty()) where += "QT_QPA_PLATFORM=" + platform;
  if (!where.empty()) where += ", ";
  where += display.empty() ? std::string("DISPLAY не задан") : "DISPLAY=" + display;
  std::fprintf(stderr,
               "%s: нет доступа к графическому экрану (%s); без экрана запускайте так: "
               "xvfb-run -a %s\n",
               g_program.c_str(), where.c_str(), g_program.c_str());
  std::fflush(stderr);
}

void HoldMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtFatalMsg) {
    // The only fatal error while the application object is made is a platform that
    // could not be started.
    PrintNoDisplay();
    // _Exit runs no destructors and no atexit handlers, so nothing touches the application object
    // that is still half made.
    std::_Exit(1);
  }
  (void)context;
  Held().push_back({type, text});
}

}  // namespace

bool PrepareDisplay(const std::string& program) {
  g_program = program;
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
  if (!EnvValue("QT_QPA_PLATFORM").empty()) return true;
  const bool wayland = !EnvValue("WAYLAND_DISPLAY").empty();
  const bool x11 = !EnvValue("DISPLAY").empty();
  // Wayland alone leaves the variable unset, and Qt then picks the platform itself.
  if (wayland && x11) qputenv("QT_QPA_PLATFORM", "xcb");
  if (!wayland && !x11) {
    PrintNoDisplay();
    return false;
  }
#endif
  return true;
}

DisplayGuard::DisplayGuard(const std::string& program) {
  g_program = program;
  g_previous = qInstallMessageHandler(HoldMessage);
}

DisplayGuard::~DisplayGuard() {
  // The previous handler goes back first: with HoldMessage still installed, the replay below would
  // append to the list it is walking.
  qInstallMessageHandler(g_previous);
  for (const HeldMessage& m : Held()) {
    const QByteArray text = m.text.toLocal8Bit();
    switch (m.type) {
      case QtDebugMsg:
        qDebug("%s", text.constData());
        break;
      case QtInfoMsg:
        qInfo("%s", text.constData());
        break;
      default:
        qWarning("%s", text.constData());
        break;
    }
  }
  Held().clear();
}

}  // namespace kirlator::app
