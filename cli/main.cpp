#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "core/table_location.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  kirlator::cli::Environment env;
  // Beside the executable, or in the user's configuration folder when the executable's
  // folder cannot be written: the same file the window program uses.
  env.default_table = [exe_dir = kirlator::cli::ExecutableDir(argc > 0 ? argv[0] : nullptr)] {
    return kirlator::LocateTableFile(exe_dir, "kirlator", kirlator::UserConfigDir("", "kirlator"))
        .path;
  };
  env.locale_utf8 = kirlator::cli::LocaleIsUtf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"),
                                                std::getenv("LANG"));
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return kirlator::cli::Run(args, std::cin, std::cout, std::cerr, env);
}
