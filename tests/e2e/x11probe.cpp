// A small X11 client for the end-to-end tests and the window's speed measurements.
// It watches what the X server shows (window lists, pixels) and times it, so both
// can see a window from outside with millisecond resolution, which a shell loop of
// xdotool and screenshot calls cannot. The scripts send input with xdotool; only
// input that must land the moment a change shows is sent from here, through XTest,
// because starting a process for it can take longer than the change lasts on a
// busy machine.
//
//   x11probe startup TIMEOUT_MS TITLE -- PROGRAM [ARGS...]
//       Starts PROGRAM and waits for its top-level window named TITLE to show its
//       first complete frame. Prints "pid=P wid=W mapped_ms=M frame_ms=F".
//   x11probe watch WID X Y W H TIMEOUT_MS [--run CMD]
//                  [--then CMD | --then-close | --then-keys KEYS | --then-click X Y]
//       Takes the rectangle (window coordinates) as it is now, runs CMD (sh -c) if
//       given, and waits until the rectangle's pixels differ. Then, at once: runs the
//       --then command, asks the window manager to close WID (--then-close), presses
//       KEYS ("alt+Cyrillic_pe Right Return": keysym names, modifiers joined by "+")
//       or clicks the left button at X Y of WID. Prints "ms=T", the time from just
//       before CMD started to the change. Exit 1 on timeout.
//   x11probe close WID
//       Asks the window manager to close WID, as its close box does.
//   x11probe find TITLE
//       Prints the ids of the managed windows named TITLE, one a line.
//   x11probe column WID X Y0 Y1
//       Prints the pixel column X from Y0 to Y1 of WID as runs "Y LENGTH RRGGBB".
//   x11probe colours WID X Y W H
//       Prints how many different colours the rectangle holds (1: nothing drawn).
//   x11probe keymap-cyrillic
//       Puts the 33 Russian letters (small and capital) on free or multimedia keys
//       of the server's keyboard, so that xdotool presses them as ordinary keys instead of
//       remapping a key for each press, which races with the program reading the
//       changed map.
//   x11probe locate WID XPM Y0 Y1
//       Finds the picture of the XPM file in rows Y0 to Y1 of WID (its transparent
//       pixels match anything) and prints "X Y" of its top left corner per match.
//
// Exit status 2 means a usage or connection error.

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

int Fail(const char* message) {
  std::fprintf(stderr, "x11probe: %s\n", message);
  return 2;
}

// X errors (a window that vanished while being read) are expected here: they are
// noted and the caller sees an empty result, instead of Xlib ending the process.
bool g_x_error = false;
int OnXError(Display*, XErrorEvent*) {
  g_x_error = true;
  return 0;
}

struct Probe {
  Display* dpy = nullptr;
  Window root = 0;

  Atom Intern(const char* name) { return XInternAtom(dpy, name, False); }

  std::vector<Window> ClientList() {
    std::vector<Window> out;
    Atom type;
    int format;
    unsigned long count, rest;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(dpy, root, Intern("_NET_CLIENT_LIST"), 0, 4096, False, XA_WINDOW, &type,
                           &format, &count, &rest, &data) == Success &&
        data) {
      auto* ids = reinterpret_cast<unsigned long*>(data);
      out.assign(ids, ids + count);
    }
    if (data) XFree(data);
    return out;
  }

  std::string Name(Window w) {
    Atom type;
    int format;
    unsigned long count, rest;
    unsigned char* data = nullptr;
    std::string name;
    g_x_error = false;
    if (XGetWindowProperty(dpy, w, Intern("_NET_WM_NAME"), 0, 1024, False, Intern("UTF8_STRING"),
                           &type, &format, &count, &rest, &data) == Success &&
        data) {
      name.assign(reinterpret_cast<char*>(data), count);
    }
    if (data) XFree(data);
    return name;
  }

  long Pid(Window w) {
    Atom type;
    int format;
    unsigned long count, rest;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(dpy, w, Intern("_NET_WM_PID"), 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &rest, &data) == Success &&
        data && count == 1) {
      pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
    }
    if (data) XFree(data);
    return pid;
  }

  bool Viewable(Window w) {
    XWindowAttributes a;
    g_x_error = false;
    if (!XGetWindowAttributes(dpy, w, &a) || g_x_error) return false;
    return a.map_state == IsViewable;
  }

  // The rectangle's pixels as 32-bit values; empty when it cannot be read.
  std::vector<unsigned long> Pixels(Window w, int x, int y, int width, int height) {
    std::vector<unsigned long> out;
    g_x_error = false;
    XImage* img = XGetImage(dpy, w, x, y, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
    XSync(dpy, False);
    if (!img || g_x_error) {
      if (img) XDestroyImage(img);
      return out;
    }
    out.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int j = 0; j < height; ++j)
      for (int i = 0; i < width; ++i) out.push_back(XGetPixel(img, i, j));
    XDestroyImage(img);
    return out;
  }

  bool Size(Window w, int* width, int* height) {
    XWindowAttributes a;
    g_x_error = false;
    if (!XGetWindowAttributes(dpy, w, &a) || g_x_error) return false;
    *width = a.width;
    *height = a.height;
    return true;
  }

  void Close(Window w) {
    // What a pager or wmctrl sends: the window manager answers with WM_DELETE_WINDOW.
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = Intern("_NET_CLOSE_WINDOW");
    e.xclient.format = 32;
    e.xclient.data.l[0] = CurrentTime;
    e.xclient.data.l[1] = 2;  // source: a pager, i.e. the user's direct request
    XSendEvent(dpy, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XFlush(dpy);
  }
};

bool Uniform(const std::vector<unsigned long>& px) {
  for (unsigned long p : px)
    if (p != px.front()) return false;
  return true;
}

// Presses KEYS through XTest: words split by spaces, each a chord of keysym names
// joined by "+" (modifiers first). A keysym found only on a key's shifted level is
// pressed with Shift. False when a name has no key in the server's map.
bool PressKeys(Display* dpy, const std::string& keys) {
  std::istringstream words(keys);
  std::string chord;
  const KeyCode shift = XKeysymToKeycode(dpy, XK_Shift_L);
  while (words >> chord) {
    std::vector<KeyCode> codes;
    std::istringstream parts(chord);
    std::string name;
    while (std::getline(parts, name, '+')) {
      // The modifier names xdotool accepts, for the same chords.
      if (name == "alt") name = "Alt_L";
      if (name == "ctrl") name = "Control_L";
      if (name == "shift") name = "Shift_L";
      const KeySym sym = XStringToKeysym(name.c_str());
      const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(dpy, sym);
      if (code == 0) return false;
      if (XkbKeycodeToKeysym(dpy, code, 0, 0) != sym && XkbKeycodeToKeysym(dpy, code, 0, 1) == sym)
        codes.push_back(shift);
      codes.push_back(code);
    }
    for (KeyCode c : codes) XTestFakeKeyEvent(dpy, c, True, CurrentTime);
    for (auto c = codes.rbegin(); c != codes.rend(); ++c)
      XTestFakeKeyEvent(dpy, *c, False, CurrentTime);
  }
  XSync(dpy, False);
  return true;
}

// Moves the pointer to X Y of window W and clicks the left button, through XTest.
void ClickAt(Display* dpy, Window w, int x, int y) {
  int rx = 0, ry = 0;
  Window child;
  XTranslateCoordinates(dpy, w, DefaultRootWindow(dpy), x, y, &rx, &ry, &child);
  XTestFakeMotionEvent(dpy, -1, rx, ry, CurrentTime);
  XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
  XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
  XSync(dpy, False);
}

pid_t Spawn(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // The child writes to our standard error, never to our standard output: a shell
  // that reads our answer through a pipe must not wait for the program to end.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

pid_t SpawnShell(const std::string& cmd) { return Spawn({"/bin/sh", "-c", cmd}); }

// Reaps finished children of --run and --then without waiting for them.
void ReapChildren() {
  while (waitpid(-1, nullptr, WNOHANG) > 0) {
  }
}

int Startup(Probe& p, int argc, char** argv) {
  // startup TIMEOUT TITLE -- PROGRAM ARGS...
  if (argc < 6 || std::strcmp(argv[4], "--") != 0)
    return Fail("usage: startup TIMEOUT TITLE -- PROGRAM...");
  const double timeout = std::atof(argv[2]);
  const std::string title = argv[3];
  std::vector<std::string> prog(argv + 5, argv + argc);
  const auto t0 = Clock::now();
  const pid_t pid = Spawn(prog);
  if (pid < 0) return Fail("cannot start the program");
  Window wid = 0;
  double mapped = -1;
  while (MsSince(t0) < timeout) {
    if (wid == 0) {
      for (Window w : p.ClientList())
        if (p.Pid(w) == pid && p.Name(w) == title && p.Viewable(w)) wid = w;
      if (wid != 0) mapped = MsSince(t0);
    }
    if (wid != 0) {
      // A frame is complete once the window's top band (menu and toolbar) and its
      // bottom band (status bar) both hold a drawing: Qt paints a window in one pass.
      int width = 0, height = 0;
      if (p.Size(wid, &width, &height) && width > 0 && height > 8) {
        const int band = height / 8;
        const auto top = p.Pixels(wid, 0, 0, width, band);
        const auto bottom = p.Pixels(wid, 0, height - band, width, band);
        if (!top.empty() && !bottom.empty() && !Uniform(top) && !Uniform(bottom)) {
          std::printf("pid=%d wid=0x%lx mapped_ms=%.1f frame_ms=%.1f\n", pid, wid, mapped,
                      MsSince(t0));
          return 0;
        }
      }
    }
    if (waitpid(pid, nullptr, WNOHANG) == pid)
      return Fail("the program ended before its window showed");
    std::this_thread::sleep_for(std::chrono::microseconds(300));
  }
  std::fprintf(stderr, "x11probe: no frame of \"%s\" within %.0f ms\n", title.c_str(), timeout);
  std::printf("pid=%d\n", pid);
  return 1;
}

int Watch(Probe& p, int argc, char** argv) {
  if (argc < 8)
    return Fail(
        "usage: watch WID X Y W H TIMEOUT [--run CMD] "
        "[--then CMD | --then-close | --then-keys KEYS | --then-click X Y]");
  const Window wid = std::strtoul(argv[2], nullptr, 0);
  const int x = std::atoi(argv[3]), y = std::atoi(argv[4]);
  const int w = std::atoi(argv[5]), h = std::atoi(argv[6]);
  const double timeout = std::atof(argv[7]);
  std::string run, then, keys;
  bool then_close = false, then_click = false;
  int click_x = 0, click_y = 0;
  for (int i = 8; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--run") && i + 1 < argc)
      run = argv[++i];
    else if (!std::strcmp(argv[i], "--then") && i + 1 < argc)
      then = argv[++i];
    else if (!std::strcmp(argv[i], "--then-close"))
      then_close = true;
    else if (!std::strcmp(argv[i], "--then-keys") && i + 1 < argc)
      keys = argv[++i];
    else if (!std::strcmp(argv[i], "--then-click") && i + 2 < argc) {
      then_click = true;
      click_x = std::atoi(argv[++i]);
      click_y = std::atoi(argv[++i]);
    } else
      return Fail("unknown option of watch");
  }
  int xtest_event = 0, xtest_error = 0, xtest_major = 0, xtest_minor = 0;
  if ((!keys.empty() || then_click) &&
      !XTestQueryExtension(p.dpy, &xtest_event, &xtest_error, &xtest_major, &xtest_minor))
    return Fail("the X server has no XTest extension");
  const auto base = p.Pixels(wid, x, y, w, h);
  if (base.empty()) return Fail("cannot read the rectangle");
  const auto t0 = Clock::now();
  if (!run.empty() && SpawnShell(run) < 0) return Fail("cannot run the command");
  while (MsSince(t0) < timeout) {
    const auto now = p.Pixels(wid, x, y, w, h);
    if (now.empty()) return Fail("the window went away");
    if (now != base) {
      const double ms = MsSince(t0);
      if (then_close) p.Close(wid);
      if (!keys.empty() && !PressKeys(p.dpy, keys))
        return Fail("a key of --then-keys is not mapped");
      if (then_click) ClickAt(p.dpy, wid, click_x, click_y);
      if (!then.empty()) SpawnShell(then);
      std::printf("ms=%.2f\n", ms);
      std::fflush(stdout);
      while (waitpid(-1, nullptr, 0) > 0) {
      }
      return 0;
    }
    ReapChildren();
  }
  std::printf("ms=timeout\n");
  return 1;
}

// An XPM picture as colours (0xRRGGBB) with -1 for a transparent pixel. Reads the
// plain form our icons use: one character per pixel, colours "c #RRGGBB" or "c None".
struct Picture {
  int width = 0, height = 0;
  std::vector<long> px;
};

bool ReadXpm(const char* file, Picture* out) {
  std::ifstream in(file);
  std::vector<std::string> strings;
  std::string line;
  while (std::getline(in, line)) {
    const auto a = line.find('"');
    const auto b = line.rfind('"');
    if (a != std::string::npos && b > a) strings.push_back(line.substr(a + 1, b - a - 1));
  }
  if (strings.empty()) return false;
  int colours = 0, cpp = 0;
  if (std::sscanf(strings[0].c_str(), "%d %d %d %d", &out->width, &out->height, &colours, &cpp) !=
          4 ||
      cpp != 1 || strings.size() < static_cast<size_t>(1 + colours + out->height))
    return false;
  std::map<char, long> table;
  for (int i = 1; i <= colours; ++i) {
    const std::string& c = strings[static_cast<size_t>(i)];
    const auto hash = c.find('#');
    table[c[0]] = (c.find("None") != std::string::npos || hash == std::string::npos)
                      ? -1
                      : std::strtol(c.c_str() + hash + 1, nullptr, 16);
  }
  for (int j = 0; j < out->height; ++j) {
    const std::string& row = strings[static_cast<size_t>(1 + colours + j)];
    if (static_cast<int>(row.size()) < out->width) return false;
    for (int i = 0; i < out->width; ++i) out->px.push_back(table[row[static_cast<size_t>(i)]]);
  }
  return true;
}

int Column(Probe& p, int argc, char** argv) {
  if (argc != 6) return Fail("usage: column WID X Y0 Y1");
  const Window wid = std::strtoul(argv[2], nullptr, 0);
  const int x = std::atoi(argv[3]), y0 = std::atoi(argv[4]), y1 = std::atoi(argv[5]);
  const auto px = p.Pixels(wid, x, y0, 1, y1 - y0 + 1);
  if (px.empty()) return Fail("cannot read the column");
  size_t start = 0;
  for (size_t i = 1; i <= px.size(); ++i) {
    if (i == px.size() || px[i] != px[start]) {
      std::printf("%d %zu %06lx\n", y0 + static_cast<int>(start), i - start, px[start] & 0xFFFFFF);
      start = i;
    }
  }
  return 0;
}

int KeymapCyrillic(Probe& p) {
  // Keysyms of the Russian letters: 0x6c0-0x6df small, 0x6e0-0x6ff capital, ё 0x6a3/0x6b3.
  std::vector<std::pair<KeySym, KeySym>> letters;
  for (KeySym k = 0x6c0; k <= 0x6df; ++k) letters.emplace_back(k, k + 0x20);
  letters.emplace_back(0x6a3, 0x6b3);
  int min_code = 0, max_code = 0, per = 0;
  XDisplayKeycodes(p.dpy, &min_code, &max_code);
  KeySym* map =
      XGetKeyboardMapping(p.dpy, static_cast<KeyCode>(min_code), max_code - min_code + 1, &per);
  if (!map) return Fail("cannot read the keyboard map");
  size_t next = 0;
  for (int code = max_code; code >= min_code && next < letters.size(); --code) {
    // A key that holds nothing, or only multimedia keysyms (XF86, 0x1008xxxx) that
    // no test presses, may be taken.
    bool free = true;
    for (int i = 0; i < per; ++i) {
      const KeySym k = map[(code - min_code) * per + i];
      if (k != NoSymbol && (k & 0xFFFF0000UL) != 0x10080000UL) free = false;
    }
    if (!free) continue;
    KeySym syms[2] = {letters[next].first, letters[next].second};
    XChangeKeyboardMapping(p.dpy, code, 2, syms, 1);
    ++next;
  }
  XFree(map);
  XSync(p.dpy, False);
  if (next < letters.size()) return Fail("not enough free keycodes for the Russian letters");
  return 0;
}

int Colours(Probe& p, int argc, char** argv) {
  if (argc != 7) return Fail("usage: colours WID X Y W H");
  auto px = p.Pixels(std::strtoul(argv[2], nullptr, 0), std::atoi(argv[3]), std::atoi(argv[4]),
                     std::atoi(argv[5]), std::atoi(argv[6]));
  if (px.empty()) return Fail("cannot read the rectangle");
  std::sort(px.begin(), px.end());
  std::printf("%zu\n", static_cast<size_t>(std::unique(px.begin(), px.end()) - px.begin()));
  return 0;
}

int Locate(Probe& p, int argc, char** argv) {
  if (argc != 6) return Fail("usage: locate WID XPM Y0 Y1");
  const Window wid = std::strtoul(argv[2], nullptr, 0);
  Picture pic;
  if (!ReadXpm(argv[3], &pic)) return Fail("cannot read the XPM file");
  const int y0 = std::atoi(argv[4]), y1 = std::atoi(argv[5]);
  int width = 0, height = 0;
  if (!p.Size(wid, &width, &height)) return Fail("cannot read the window");
  const int rows = std::min(y1, height - 1) - y0 + 1;
  const auto px = p.Pixels(wid, 0, y0, width, rows);
  if (px.empty()) return Fail("cannot read the window");
  int found = 0;
  for (int y = 0; y + pic.height <= rows; ++y) {
    for (int x = 0; x + pic.width <= width; ++x) {
      bool match = true;
      for (int j = 0; j < pic.height && match; ++j)
        for (int i = 0; i < pic.width && match; ++i) {
          const long want = pic.px[static_cast<size_t>(j * pic.width + i)];
          const long got =
              static_cast<long>(px[static_cast<size_t>((y + j) * width + x + i)] & 0xFFFFFF);
          match = want < 0 || want == got;
        }
      if (match) {
        std::printf("%d %d\n", x, y0 + y);
        ++found;
      }
    }
  }
  return found > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Fail("usage: x11probe startup|watch|close|find ...");
  Probe p;
  p.dpy = XOpenDisplay(nullptr);
  if (!p.dpy) return Fail("cannot open the display");
  XSetErrorHandler(OnXError);
  p.root = DefaultRootWindow(p.dpy);
  const std::string cmd = argv[1];
  int rc;
  if (cmd == "startup") {
    rc = Startup(p, argc, argv);
  } else if (cmd == "watch") {
    rc = Watch(p, argc, argv);
  } else if (cmd == "close" && argc == 3) {
    p.Close(std::strtoul(argv[2], nullptr, 0));
    rc = 0;
  } else if (cmd == "column") {
    rc = Column(p, argc, argv);
  } else if (cmd == "keymap-cyrillic") {
    rc = KeymapCyrillic(p);
  } else if (cmd == "colours") {
    rc = Colours(p, argc, argv);
  } else if (cmd == "locate") {
    rc = Locate(p, argc, argv);
  } else if (cmd == "find" && argc == 3) {
    for (Window w : p.ClientList())
      if (p.Name(w) == argv[2]) std::printf("0x%lx\n", w);
    rc = 0;
  } else {
    rc = Fail("unknown command");
  }
  XCloseDisplay(p.dpy);
  return rc;
}
