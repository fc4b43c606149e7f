#include "table_location.h"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <system_error>

#include "table_file.h"

namespace kirlator {

namespace fs = std::filesystem;

namespace {

// Whether a new file can be created in `dir`, found by creating one: permission bits
// alone do not tell (read-only mounts, access lists, root). The probe's name is
// random and it is opened exclusively, so no file of the user's is ever touched.
bool CanCreateFileIn(const fs::path& dir) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return false;
  std::random_device rd;
  for (int attempt = 0; attempt < 4; ++attempt) {
    char name[40];
    std::snprintf(name, sizeof name, ".kirlator-probe-%08x", static_cast<unsigned>(rd()));
    const fs::path probe = dir / name;
    if (std::FILE* f = std::fopen(probe.c_str(), "wbx")) {
      std::fclose(f);
      fs::remove(probe, ec);
      return true;
    }
    if (fs::exists(probe, ec)) continue;  // a name clash, not a refusal: try another
    return false;
  }
  return false;
}

}  // namespace

TableLocationChoice ChooseTableLocation(const TableLocationFacts& facts,
                                        std::string_view exe_base_name) {
  const bool beside = facts.exe_dir_has_table || (facts.exe_dir_writable && !facts.installed) ||
                      facts.config_dir.empty();
  if (beside) {
    return {TableLocation::BesideExecutable, TableFilePath(facts.exe_dir, exe_base_name)};
  }
  return {TableLocation::UserConfig, TableFilePath(facts.config_dir, exe_base_name)};
}

TableLocationChoice LocateTableFile(const fs::path& exe_dir, std::string_view exe_base_name,
                                    const fs::path& config_dir) {
  TableLocationFacts facts;
  facts.exe_dir = exe_dir;
  facts.config_dir = config_dir;
  std::error_code ec;
  facts.exe_dir_has_table = fs::is_regular_file(TableFilePath(exe_dir, exe_base_name), ec);
  facts.installed = fs::is_directory(exe_dir.parent_path() / "share" / "kirlator", ec);
  if (!facts.exe_dir_has_table && !facts.installed)
    facts.exe_dir_writable = CanCreateFileIn(exe_dir);
  TableLocationChoice choice = ChooseTableLocation(facts, exe_base_name);
  if (choice.where == TableLocation::UserConfig) fs::create_directories(config_dir, ec);
  return choice;
}

fs::path UserConfigDir(const char* xdg_config_home, const char* home, std::string_view organization,
                       std::string_view application) {
  fs::path dir;
  if (xdg_config_home != nullptr && *xdg_config_home != '\0') {
    dir = xdg_config_home;
  } else {
    dir = (home != nullptr && *home != '\0') ? fs::path(home) : fs::path("/");
    dir /= ".config";
  }
  if (!organization.empty()) dir /= fs::path(std::string(organization));
  dir /= fs::path(std::string(application));
  return dir;
}

fs::path UserConfigDir(std::string_view organization, std::string_view application) {
  return UserConfigDir(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"), organization,
                       application);
}

}  // namespace kirlator
