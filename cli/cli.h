#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace kirlator::cli {

// What the converter takes from the process it runs in, so that tests can supply it.
struct Environment {
  // The folder of the running executable: unless `default_table` says otherwise, the
  // table file is KIRLATOR.CHR there.
  std::filesystem::path exe_dir;
  // Whether the locale asks for UTF-8; decides the output encoding of pure-ASCII input
  // under --encoding auto.
  bool locale_utf8 = true;
  // How much input is converted at a time; any size gives the same output.
  std::size_t piece_bytes = std::size_t{1} << 16;
  // When set, where the table file is when no --table names one. Asked only then,
  // since finding it may create the user's configuration folder.
  std::function<std::filesystem::path()> default_table{};
};

// The whole converter: `args` are the arguments after the program name. Everything for
// standard output is kept until every input has converted, so a failure leaves standard
// output empty. Returns the exit code: 0 done, 1 an input or output failed, 2 usage.
int Run(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
        std::ostream& err, const Environment& env);

// POSIX precedence: the first of LC_ALL, LC_CTYPE and LANG that is set and not empty
// decides; it asks for UTF-8 when it names "UTF-8" or "utf8" in any case. With none set
// the locale is "C", which is not UTF-8. Any argument may be null.
bool LocaleIsUtf8(const char* lc_all, const char* lc_ctype, const char* lang);

// The folder of the running executable: /proc/self/exe where the system has it,
// otherwise worked out from argv[0] (a path, or a name looked up in PATH).
std::filesystem::path ExecutableDir(const char* argv0);

}  // namespace kirlator::cli
