#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "core/table_location.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  kirlator::cli::Environment env;
  env.exe_dir =
      kirlator::LocateTableFile(kirlator::cli::ExecutableDir(argc > 0 ? argv[0] : nullptr),
                                "kirlator", kirlator::UserConfigDir("", "kirlator"))
          .path.parent_path();
  env.locale_utf8 = kirlator::cli::LocaleIsUtf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"),
                                                std::getenv("LANG"));
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return kirlator::cli::Run(args, std::cin, std::cout, std::cerr, env);
}
