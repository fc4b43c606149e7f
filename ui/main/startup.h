#pragma once

#include <QString>
#include <filesystem>
#include <optional>

#include "ui/main/command_line.h"
#include "ui/main/main_window.h"

namespace kirlator::ui {

// Where the window program runs from and where its user's configuration lives.
struct ProgramPlace {
  std::filesystem::path exe_dir;
  QString exe_base_name;
  std::filesystem::path config_dir;
};

// What the window starts with, or why it cannot start.
struct Startup {
  std::optional<StartupOptions> options;  // nullopt: it cannot start
  QString problem;                        // then: what is wrong, in Russian
};

// From the parsed command line (kind Run): the table file of the usual rules, or the
// table named with --table, read as the converter's --table reads it (never created,
// repaired or rewritten); a named table that cannot be used stops the start. A file to
// open is taken relative to the current folder.
Startup PrepareStartup(const WindowArguments& arguments, const ProgramPlace& place);

}  // namespace kirlator::ui
