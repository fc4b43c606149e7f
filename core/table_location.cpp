#include "table_location.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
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

// The user's home folder from the password database, or empty when it names none (or a
// relative one).
std::string AccountHome() {
  // getpwuid_r with a buffer that grows: a directory service may answer long entries.
  std::string buffer(1024, '\0');
  for (int attempt = 0; attempt < 8; ++attempt) {
    struct passwd entry;
    struct passwd* found = nullptr;
    const int rc = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found);
    if (rc == ERANGE) {
      buffer.resize(buffer.size() * 4);
      continue;
    }
    if (rc != 0 || found == nullptr || found->pw_dir == nullptr) return {};
    const std::string dir = found->pw_dir;
    return fs::path(dir).is_absolute() ? dir : std::string();
  }
  return {};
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
  // A relative value would name a different folder from every working directory, so the
  // XDG rule is to ignore it, as an empty one.
  const auto absolute = [](const char* value) {
    return value != nullptr && *value != '\0' && fs::path(value).is_absolute();
  };
  fs::path dir;
  if (absolute(xdg_config_home)) {
    dir = xdg_config_home;
  } else {
    const std::string account_home = absolute(home) ? std::string(home) : AccountHome();
    if (account_home.empty()) return {};
    dir = fs::path(account_home) / ".config";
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
