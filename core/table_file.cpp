#include "table_file.h"

#include <cerrno>
#include <fstream>
#include <new>
#include <system_error>
#include <utility>
#include <vector>

#include "cp1251.h"

#if defined(__unix__) || defined(__APPLE__)
#define KIRLATOR_POSIX_FILES 1
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kirlator {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kChunkBytes = 16 * 1024;

std::error_code LastError() { return {errno, std::generic_category()}; }

// The first 33 lines of the file as bytes, split as the format prescribes: a line ends
// at CR LF, at CR alone or at the end of the file, and a lone LF stays in the line.
struct RawLines {
  std::vector<std::string> lines;
  int too_long_line = 0;  // 1-based; reading stopped there
  std::error_code error;  // the file could not be opened or read
};

RawLines ReadLines(const fs::path& path) {
  RawLines raw;
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    raw.error = errno != 0 ? LastError() : std::make_error_code(std::errc::io_error);
    return raw;
  }
  std::string line;
  bool after_cr = false;
  bool pending = false;  // bytes since the last line end
  std::vector<char> chunk(kChunkBytes);
  while (raw.lines.size() < static_cast<std::size_t>(kTableRows)) {
    errno = 0;
    in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    const auto got = static_cast<std::size_t>(in.gcount());
    if (in.bad()) {
      raw.error = errno != 0 ? LastError() : std::make_error_code(std::errc::io_error);
      return raw;
    }
    for (std::size_t i = 0; i < got; ++i) {
      const char b = chunk[i];
      if (after_cr) {
        after_cr = false;
        if (b == '\n') continue;
      }
      if (b == '\r') {
        raw.lines.push_back(std::move(line));
        line.clear();
        pending = false;
        after_cr = true;
        if (raw.lines.size() == static_cast<std::size_t>(kTableRows)) return raw;
        continue;
      }
      line.push_back(b);
      pending = true;
      if (line.size() > kMaxTableLineBytes) {
        raw.too_long_line = static_cast<int>(raw.lines.size()) + 1;
        return raw;
      }
    }
    if (got < chunk.size()) break;  // end of file
  }
  if (pending) raw.lines.push_back(std::move(line));
  return raw;
}

bool IsSpace(char16_t c) { return c == u' '; }

std::u16string Trim(std::u16string_view s) {
  std::size_t b = 0;
  std::size_t e = s.size();
  while (b < e && IsSpace(s[b])) ++b;
  while (e > b && IsSpace(s[e - 1])) --e;
  return std::u16string(s.substr(b, e - b));
}

// Units taken by the first character: a surrogate pair stays whole.
std::size_t FirstCharLength(std::u16string_view s) {
  if (s.size() >= 2 && s[0] >= 0xD800 && s[0] <= 0xDBFF && s[1] >= 0xDC00 && s[1] <= 0xDFFF) {
    return 2;
  }
  return 1;
}

#if defined(KIRLATOR_POSIX_FILES)

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::error_code WriteAtomically(const fs::path& path, std::string_view bytes) {
  const fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
  fs::path temp;
  int fd = -1;
  for (int attempt = 0; fd < 0; ++attempt) {
    temp = dir / (path.filename().native() + ".tmp-" + std::to_string(::getpid()) + "-" +
                  std::to_string(attempt));
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && (errno != EEXIST || attempt >= 100)) return LastError();
  }
  // A rewritten file keeps the permissions the user gave it.
  struct stat st;
  if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::fchmod(fd, st.st_mode & 07777);

  std::error_code ec;
  if (!WriteAll(fd, bytes) || ::fsync(fd) != 0) ec = LastError();
  if (::close(fd) != 0 && !ec) ec = LastError();
  if (!ec && ::rename(temp.c_str(), path.c_str()) != 0) ec = LastError();
  if (ec) {
    ::unlink(temp.c_str());
    return ec;
  }
  // Make the rename itself durable; a folder that cannot be synced changes nothing.
  const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return {};
}

#else

std::error_code WriteAtomically(const fs::path& path, std::string_view bytes) {
  fs::path temp = path;
  temp += ".tmp";
  std::error_code ec;
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return std::make_error_code(std::errc::permission_denied);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) ec = std::make_error_code(std::errc::io_error);
  }
  if (!ec) fs::rename(temp, path, ec);
  if (ec) fs::remove(temp, ec);
  return ec;
}

#endif

// Keeps the user's file beside it under the first free name of KIRLATOR.CHR.bak,
// KIRLATOR.CHR.bak1, KIRLATOR.CHR.bak2, ...; an existing backup is never replaced.
// A hard link costs nothing and is exact; where links are not possible, a copy.
std::error_code KeepBackup(const fs::path& path, fs::path* backup) {
  constexpr int kMaxBackups = 10000;
  for (int k = 0; k < kMaxBackups; ++k) {
    fs::path candidate = path;
    candidate += k == 0 ? std::string(".bak") : ".bak" + std::to_string(k);
    std::error_code ec;
    fs::create_hard_link(path, candidate, ec);
    if (ec && ec != std::errc::file_exists) {
      ec.clear();
      fs::copy_file(path, candidate, fs::copy_options::none, ec);
    }
    if (!ec) {
      *backup = std::move(candidate);
      return {};
    }
    if (ec != std::errc::file_exists) return ec;
  }
  return std::make_error_code(std::errc::file_exists);
}

void UseBuiltinRows(TranslitTable& table) {
  InstallBuiltinRows(table);
  DeriveCase(table);
}

void SetError(TableLoadReport& report, std::error_code ec) {
  report.failure = TableLoadReport::Failure::SystemError;
  report.error = ec;
}

// Fills CyrSmall and LatSmall from the lines and derives the case. Returns the first
// line that makes the file unusable (0 when none) and why.
int RowsFromLines(TranslitTable& table, const RawLines& raw, utf8::TextEncoding encoding,
                  TableLoadReport::Defect* defect) {
  for (int i = 0; i < kTableRows; ++i) {
    if (static_cast<std::size_t>(i) >= raw.lines.size()) {
      *defect = raw.too_long_line == i + 1 ? TableLoadReport::Defect::LineTooLong
                                           : TableLoadReport::Defect::MissingLine;
      return i + 1;
    }
    const std::string& bytes = raw.lines[i];
    const std::u16string line = encoding == utf8::TextEncoding::Utf8
                                    ? utf8::Decode(bytes, /*skip_bom=*/i == 0)
                                    : cp1251::Decode(bytes);
    if (line.empty()) {
      *defect = TableLoadReport::Defect::EmptyLine;
      return i + 1;
    }
    const std::size_t first = FirstCharLength(line);
    table.CyrSmall[i] = Trim(std::u16string_view(line).substr(0, first));
    table.LatSmall[i] = Trim(std::u16string_view(line).substr(first));
    if (table.LatSmall[i].empty()) {
      *defect = TableLoadReport::Defect::EmptyLatin;
      return i + 1;
    }
  }
  const DeriveResult derived = DeriveCase(table);
  if (!derived.ok) {
    *defect = TableLoadReport::Defect::EmptyLatin;
    return derived.failed_row;
  }
  return 0;
}

utf8::TextEncoding DetectLines(const RawLines& raw) {
  if (!raw.lines.empty() && raw.lines[0].starts_with("\xEF\xBB\xBF")) {
    return utf8::TextEncoding::Utf8;
  }
  // Line ends are ASCII and never inside a UTF-8 sequence, so checking line by line is
  // checking all the bytes that were read.
  bool non_ascii = false;
  for (const std::string& line : raw.lines) {
    const utf8::ValidateResult v = utf8::Validate(line);
    if (!v.valid) return utf8::TextEncoding::Cp1251;
    non_ascii = non_ascii || v.has_non_ascii;
  }
  return non_ascii ? utf8::TextEncoding::Utf8 : utf8::TextEncoding::Cp1251;
}

// Installs the built-in rows into CyrSmall and LatSmall (CyrBig and LatBig are left
// alone) and writes them to `path` atomically: a temporary file in the same folder,
// flushed, then renamed over the old one.
std::error_code TableDefault(TranslitTable& table, const fs::path& path) {
  InstallBuiltinRows(table);
  return WriteAtomically(path, BuiltinTableFileBytes());
}

}  // namespace

fs::path TableFilePath(const fs::path& exe_dir, std::string_view exe_base_name) {
  std::string upper;
  if (utf8::Validate(exe_base_name).valid) {
    upper = utf8::Encode(ToUpper(utf8::Decode(exe_base_name, false)));
  } else {
    upper.assign(exe_base_name);
    for (char& c : upper) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
  }
  upper += ".CHR";
  return exe_dir / fs::path(std::u8string(upper.begin(), upper.end()));
}

std::string BuiltinTableFileBytes() {
  std::u16string text;
  for (const BuiltinRow& row : BuiltinRows()) {
    text += row.cyr;
    text += u' ';
    text += row.lat;
    text += u"\r\n";
  }
  return cp1251::Encode(text).bytes;
}

TableReadReport TableRead(TranslitTable& table, const fs::path& path) {
  TableReadReport report;
  try {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (ec || !fs::exists(status)) {
      report.status = TableReadReport::Status::SystemError;
      report.error = ec ? ec : std::make_error_code(std::errc::no_such_file_or_directory);
      return report;
    }
    if (fs::is_directory(status)) {
      report.status = TableReadReport::Status::SystemError;
      report.error = std::make_error_code(std::errc::is_a_directory);
      return report;
    }
    if (!fs::is_regular_file(status)) {
      report.status = TableReadReport::Status::NotRegularFile;
      return report;
    }
    const RawLines raw = ReadLines(path);
    if (raw.error) {
      report.status = TableReadReport::Status::SystemError;
      report.error = raw.error;
      return report;
    }
    report.encoding = DetectLines(raw);
    report.bad_line = RowsFromLines(table, raw, report.encoding, &report.defect);
    if (report.bad_line != 0) report.status = TableReadReport::Status::Unusable;
    return report;
  } catch (const std::bad_alloc&) {
    report.status = TableReadReport::Status::SystemError;
    report.error = std::make_error_code(std::errc::not_enough_memory);
    return report;
  }
}

TableLoadReport TableLoad(TranslitTable& table, const fs::path& path) {
  TableLoadReport report;
  report.path = path;
  try {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    // A path through a plain file names no file, just as a missing one does.
    if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory) {
      report.outcome = TableLoadReport::Outcome::ReadFailed;
      SetError(report, ec);
      UseBuiltinRows(table);
      return report;
    }
    // A folder of that name counts as no file; writing then fails and says so. Other
    // special files (a pipe, a device) are neither read, which could block, nor replaced.
    if (fs::exists(status) && !fs::is_regular_file(status) && !fs::is_directory(status)) {
      report.outcome = TableLoadReport::Outcome::ReadFailed;
      report.failure = TableLoadReport::Failure::NotRegularFile;
      UseBuiltinRows(table);
      return report;
    }
    if (!fs::is_regular_file(status)) {
      ec = TableDefault(table, path);
      if (ec) {
        report.outcome = TableLoadReport::Outcome::WriteFailed;
        SetError(report, ec);
      } else {
        report.outcome = TableLoadReport::Outcome::Created;
      }
      DeriveCase(table);
      return report;
    }

    const RawLines raw = ReadLines(path);
    if (raw.error) {
      report.outcome = TableLoadReport::Outcome::ReadFailed;
      SetError(report, raw.error);
      UseBuiltinRows(table);
      return report;
    }
    report.encoding = DetectLines(raw);
    TranslitTable loaded;
    report.bad_line = RowsFromLines(loaded, raw, report.encoding, &report.defect);
    if (report.bad_line == 0) {
      table = std::move(loaded);
      report.outcome = TableLoadReport::Outcome::UsedFile;
      return report;
    }

    // Recovery: the user's file is kept before it is rewritten with the built-in rows.
    UseBuiltinRows(table);
    ec = KeepBackup(path, &report.backup);
    if (ec) {
      report.outcome = TableLoadReport::Outcome::WriteFailed;
      report.backup_failed = true;
      SetError(report, ec);
      return report;
    }
    ec = TableDefault(table, path);
    if (ec) {
      // The file is unchanged, so the copy would only pile up at every start.
      std::error_code ignored;
      fs::remove(report.backup, ignored);
      report.backup.clear();
      report.outcome = TableLoadReport::Outcome::WriteFailed;
      SetError(report, ec);
      return report;
    }
    report.outcome = TableLoadReport::Outcome::Repaired;
    return report;
  } catch (const std::exception&) {
    // Only allocation can throw here; start-up still gets a usable table.
    UseBuiltinRows(table);
    report.outcome = TableLoadReport::Outcome::ReadFailed;
    SetError(report, std::make_error_code(std::errc::not_enough_memory));
    return report;
  }
}

}  // namespace kirlator
