#pragma once

#include <QString>
#include <QStringList>

namespace kirlator::ui {

// What the window program is asked for on its command line (Qt's own options, such as
// -platform, are taken out by Qt before):
//   kirlator [--table ПУТЬ|ИМЯ] [ФАЙЛ]
// FILE is opened into the source pane once the window is up, as the open command does;
// a file:// address, as some desktops pass it, counts as its local file. "--" ends the
// options.
struct WindowArguments {
  enum class Kind { Run, Help, Version, UsageError };
  Kind kind = Kind::Run;
  QString file;   // Run: the file to open, as given; empty for none
  QString table;  // Run: the value of --table; empty for the usual table file
  QString error;  // UsageError: what is wrong, in Russian
};

// `args` without the program's own name.
WindowArguments ParseWindowArguments(const QStringList& args);

// Whether the arguments ask for the help or the version, which need no display and are
// answered before the window system is started. Looks only at the options before "--".
WindowArguments::Kind EarlyRequest(const QStringList& args);

// The help text, ending with a line end.
QString WindowUsage();

}  // namespace kirlator::ui
