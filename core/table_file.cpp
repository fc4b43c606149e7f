#include "table_file.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <functional>
#include <new>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "cp1251.h"
#include "file_writer.h"

namespace kirlator {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kChunkBytes = 16 * 1024;

std::error_code LastError() { return {errno, std::generic_category()}; }

// The first 33 lines of the file (and the lines after an extension line), split as the
// format prescribes: a line ends at CR LF,
// at CR alone or at the end of the file, and a lone LF stays in the line. A file that
// holds no CR (as Unix editors save it) ends its lines at LF instead: until a CR comes,
// lines are split at LF, and the first CR reads what came before it again by the CR
// rule. A file in UTF-16 is split into lines of 16-bit units and each line is handed on
// in UTF-8.
struct RawLines {
  std::vector<std::string> lines;
  int too_long_line = 0;  // 1-based; reading stopped there
  int not_text_line = 0;  // 1-based; UTF-16 that does not decode; reading stopped there
  std::optional<utf8::TextEncoding> utf16;  // the file is UTF-16 in this byte order
  std::error_code error;                    // the file could not be opened or read
};

// A line of UTF-16 in UTF-8, or nothing when it holds a lone surrogate.
std::optional<std::string> Utf16Line(std::u16string_view line) {
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char16_t u = line[i];
    if (u >= 0xDC00 && u <= 0xDFFF) return std::nullopt;
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 1 == line.size() || line[i + 1] < 0xDC00 || line[i + 1] > 0xDFFF) return std::nullopt;
      ++i;
    }
  }
  return utf8::Encode(line);
}

// Spaces around it are allowed, as around a row's parts.
bool IsExtensionLine(std::string_view line) {
  while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
  while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
  return line == kExtensionLine;
}

RawLines ReadLines(const fs::path& path) {
  RawLines raw;
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    raw.error = errno != 0 ? LastError() : std::make_error_code(std::errc::io_error);
    return raw;
  }
  std::string line;      // 8-bit
  std::u16string units;  // UTF-16
  bool after_cr = false;
  bool cr_seen = false;
  bool lf_ended = false;     // a line has ended at LF
  std::u16string before_cr;  // every unit taken while no CR has come
  bool pending = false;      // units since the last line end
  int odd_byte = -1;         // UTF-16: the first byte of a unit whose second is in the next chunk
  bool first_unit = true;
  // The rows and the two lines that may hold the extension line; with it, the lines
  // after it and one more, which tells that there are too many.
  std::size_t wanted = kTableRows + 2;
  const auto full = [&raw, &wanted] {
    if (raw.lines.size() == kTableRows + 1 || raw.lines.size() == kTableRows + 2) {
      if (IsExtensionLine(raw.lines.back())) wanted = raw.lines.size() + kMaxFormLines + 1;
    }
    return raw.lines.size() == wanted;
  };
  // Ends the line; false when reading stops.
  const auto end_line = [&]() -> bool {
    if (raw.utf16) {
      std::optional<std::string> bytes = Utf16Line(units);
      units.clear();
      if (!bytes) {
        raw.not_text_line = static_cast<int>(raw.lines.size()) + 1;
        return false;
      }
      raw.lines.push_back(std::move(*bytes));
    } else {
      raw.lines.push_back(std::move(line));
      line.clear();
    }
    pending = false;
    return !full();
  };
  // Takes one unit (a byte, or a UTF-16 unit); false when reading stops.
  std::function<bool(char16_t)> take = [&](char16_t u) -> bool {
    // Rows that ended at LF fix the line ends of the lines after them too: a CR there
    // is a character, so that what follows the rows never reads them again.
    const bool lf_fixed = !cr_seen && lf_ended && raw.lines.size() >= kTableRows;
    if (!cr_seen && u == u'\r' && !lf_fixed) {
      cr_seen = true;
      if (lf_ended) {
        // The lines split at LF were no lines: the file has CR line ends after all.
        raw.lines.clear();
        line.clear();
        units.clear();
        pending = false;
        for (char16_t earlier : before_cr) {
          if (!take(earlier)) return false;
        }
      }
      before_cr.clear();
    }
    if (!cr_seen) {
      before_cr.push_back(u);
      if (u == u'\n') {
        lf_ended = true;
        return end_line();
      }
    }
    if (after_cr) {
      after_cr = false;
      if (u == u'\n') return true;
    }
    if (u == u'\r' && !lf_fixed) {
      after_cr = true;
      return end_line();
    }
    pending = true;
    std::size_t bytes = 0;
    if (raw.utf16) {
      units.push_back(u);
      bytes = 2 * units.size();
    } else {
      line.push_back(static_cast<char>(u));
      bytes = line.size();
    }
    if (bytes > kMaxTableLineBytes) {
      raw.too_long_line = static_cast<int>(raw.lines.size()) + 1;
      return false;
    }
    return true;
  };
  std::vector<char> chunk(kChunkBytes);
  bool first_chunk = true;
  while (!full()) {
    errno = 0;
    in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    const auto got = static_cast<std::size_t>(in.gcount());
    if (in.bad()) {
      raw.error = errno != 0 ? LastError() : std::make_error_code(std::errc::io_error);
      return raw;
    }
    if (first_chunk) {
      first_chunk = false;
      raw.utf16 = utf8::DetectUtf16(std::string_view(chunk.data(), got));
    }
    for (std::size_t i = 0; i < got; ++i) {
      const auto b = static_cast<unsigned char>(chunk[i]);
      if (!raw.utf16) {
        if (!take(b)) return raw;
        continue;
      }
      if (odd_byte < 0) {
        odd_byte = b;
        continue;
      }
      const auto u = static_cast<char16_t>(
          *raw.utf16 == utf8::TextEncoding::Utf16Le ? odd_byte | b << 8 : odd_byte << 8 | b);
      odd_byte = -1;
      // The byte-order mark is no part of the first line.
      if (std::exchange(first_unit, false) && u == 0xFEFF) continue;
      if (!take(u)) return raw;
    }
    if (got < chunk.size()) break;  // end of file
  }
  if (full()) return raw;
  if (odd_byte >= 0) {
    // Half a unit at the end of the file.
    raw.not_text_line = static_cast<int>(raw.lines.size()) + 1;
    return raw;
  }
  if (pending) end_line();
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

// Whether `backup` already holds the bytes of `path`: the same file (the hard link of a
// repair that was killed before it could rewrite the file), or an exact copy.
bool AlreadyKept(const fs::path& path, const fs::path& backup) {
  std::error_code ec;
  if (!fs::is_regular_file(fs::symlink_status(backup, ec))) return false;
  if (fs::equivalent(path, backup, ec)) return true;
  const std::uintmax_t size = fs::file_size(path, ec);
  if (ec || fs::file_size(backup, ec) != size || ec) return false;
  std::ifstream a(path, std::ios::binary);
  std::ifstream b(backup, std::ios::binary);
  std::vector<char> x(kChunkBytes);
  std::vector<char> y(kChunkBytes);
  while (a && b) {
    a.read(x.data(), static_cast<std::streamsize>(x.size()));
    b.read(y.data(), static_cast<std::streamsize>(y.size()));
    if (a.gcount() != b.gcount() || !std::equal(x.begin(), x.begin() + a.gcount(), y.begin())) {
      return false;
    }
  }
  return !a.bad() && !b.bad() && a.eof() && b.eof();
}

// Keeps the user's file beside it under the first free name of KIRLATOR.CHR.bak,
// KIRLATOR.CHR.bak1, KIRLATOR.CHR.bak2, ...; an existing backup is never replaced, and
// one that already holds these bytes is taken as it is, so a repair killed midway adds
// no second copy at the next start. A hard link costs nothing and is exact; where links
// are not possible, a copy.
std::error_code KeepBackup(const fs::path& path, fs::path* backup, bool* made) {
  *made = false;
  constexpr int kMaxBackups = 10000;
  for (int k = 0; k < kMaxBackups; ++k) {
    fs::path candidate = path;
    candidate += k == 0 ? std::string(".bak") : ".bak" + std::to_string(k);
    if (AlreadyKept(path, candidate)) {
      *backup = std::move(candidate);
      return {};
    }
    std::error_code ec;
    fs::create_hard_link(path, candidate, ec);
    if (ec && ec != std::errc::file_exists) {
      ec.clear();
      fs::copy_file(path, candidate, fs::copy_options::none, ec);
    }
    if (!ec) {
      *backup = std::move(candidate);
      *made = true;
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

void SetError(TableReport& report, std::error_code ec) {
  report.failure = TableReport::Failure::SystemError;
  report.error = ec;
}

// The line of `raw` that is the extension line (0-based), or -1.
int ExtensionLineIndex(const RawLines& raw) {
  for (int i = kTableRows; i < kTableRows + 2 && i < static_cast<int>(raw.lines.size()); ++i) {
    if (IsExtensionLine(raw.lines[i])) return i;
  }
  return -1;
}

std::u16string DecodeLine(const std::string& bytes, utf8::TextEncoding encoding, bool first) {
  // UTF-16 lines come in UTF-8, without the byte-order mark.
  return encoding == utf8::TextEncoding::Cp1251 ? cp1251::Decode(bytes)
                                                : utf8::Decode(bytes, /*skip_bom=*/first);
}

// One side of a form's pattern: "^" or "$" (the edge of a word), or "[letters]".
bool ParseSide(std::u16string_view& p, bool front, ContextForm::Side* side,
               std::u16string* letters) {
  const char16_t edge = front ? u'^' : u'$';
  if (p.empty()) return true;
  if (front ? p.front() == edge : p.back() == edge) {
    *side = ContextForm::Side::WordEdge;
    front ? p.remove_prefix(1) : p.remove_suffix(1);
    return true;
  }
  if (front ? p.front() != u'[' : p.back() != u']') return true;
  const std::size_t other = front ? p.find(u']') : p.rfind(u'[');
  if (other == std::u16string_view::npos) return false;
  const std::u16string_view inside =
      front ? p.substr(1, other - 1) : p.substr(other + 1, p.size() - other - 2);
  if (inside.empty()) return false;
  *side = ContextForm::Side::Letters;
  *letters = std::u16string(inside);
  front ? p.remove_prefix(other + 1) : p.remove_suffix(p.size() - other);
  return true;
}

// A form: PATTERN, a space and the Latin part (which may be empty). The pattern is the
// letters the form spells, with "^" or "[letters]" before them and "$" or "[letters]"
// after them; at least one side is given, and every letter is a letter of the rows.
bool ParseForm(std::u16string_view line, const TranslitTable& rows, ContextForm* form) {
  const std::size_t space = line.find(u' ');
  std::u16string_view pattern = line.substr(0, space);
  form->lat = space == std::u16string_view::npos ? std::u16string() : Trim(line.substr(space));
  if (!ParseSide(pattern, true, &form->before, &form->before_letters)) return false;
  if (!ParseSide(pattern, false, &form->after, &form->after_letters)) return false;
  if (pattern.empty() || pattern.find_first_of(u"[]^$") != std::u16string_view::npos) {
    return false;
  }
  if (form->before == ContextForm::Side::Free && form->after == ContextForm::Side::Free) {
    return false;  // that would only be the row again
  }
  form->cyr = std::u16string(pattern);
  const auto of_rows = [&rows](std::u16string_view letters) {
    for (char16_t c : letters) {
      const char16_t small = ToLowerChar(c);
      if (std::none_of(rows.CyrSmall.begin(), rows.CyrSmall.end(),
                       [small](const std::u16string& cell) {
                         return cell.size() == 1 && ToLowerChar(cell[0]) == small;
                       })) {
        return false;
      }
    }
    return true;
  };
  return of_rows(form->cyr) && of_rows(form->before_letters) && of_rows(form->after_letters);
}

// The lines after the extension line: forms and the line "#case-aware". Returns the
// 1-based line that makes the file unusable (0 when none) and why.
int ExtensionsFromLines(TranslitTable& table, const RawLines& raw, int extension_index,
                        utf8::TextEncoding encoding, TableReport::Defect* defect) {
  const int first = extension_index + 1;
  const int last = static_cast<int>(raw.lines.size());
  if (last > first + kMaxFormLines) {
    *defect = TableReport::Defect::TooManyForms;
    return first + kMaxFormLines + 1;
  }
  for (int i = first; i < last; ++i) {
    const std::string& bytes = raw.lines[i];
    if (bytes.find('\0') != std::string::npos) {
      *defect = TableReport::Defect::NotText;
      return i + 1;
    }
    const std::u16string line = Trim(DecodeLine(bytes, encoding, false));
    if (line.empty()) continue;
    if (line == u"#case-aware") {
      table.case_aware_default = true;
      continue;
    }
    ContextForm form;
    if (line.front() == u'#' || !ParseForm(line, table, &form)) {
      *defect = TableReport::Defect::BadForm;
      return i + 1;
    }
    form.line = i + 1;
    table.forms.push_back(std::move(form));
  }
  // Reading stopped at a line that is no text, or too long, before the end of the file.
  const int stopped = raw.too_long_line != 0 ? raw.too_long_line : raw.not_text_line;
  if (stopped > first) {
    *defect =
        raw.too_long_line != 0 ? TableReport::Defect::LineTooLong : TableReport::Defect::NotText;
    return stopped;
  }
  return 0;
}

// Fills CyrSmall and LatSmall from the lines and derives the case. Returns the first
// line that makes the file unusable (0 when none) and why. A file with the extension
// line may leave a row's Latin part empty, and its context forms follow.
int RowsFromLines(TranslitTable& table, const RawLines& raw, utf8::TextEncoding encoding,
                  TableReport::Defect* defect) {
  const int extension_index = ExtensionLineIndex(raw);
  table.extended = extension_index >= 0;
  table.forms.clear();
  table.case_aware_default = false;
  for (int i = 0; i < kTableRows; ++i) {
    if (static_cast<std::size_t>(i) >= raw.lines.size()) {
      *defect = raw.too_long_line == i + 1   ? TableReport::Defect::LineTooLong
                : raw.not_text_line == i + 1 ? TableReport::Defect::NotText
                                             : TableReport::Defect::MissingLine;
      return i + 1;
    }
    const std::string& bytes = raw.lines[i];
    // A NUL character belongs to no table: the file is binary data, or UTF-16 read
    // with the wrong byte order or in pieces.
    if (bytes.find('\0') != std::string::npos) {
      *defect = TableReport::Defect::NotText;
      return i + 1;
    }
    const std::u16string line = DecodeLine(bytes, encoding, i == 0);
    if (line.empty()) {
      *defect = TableReport::Defect::EmptyLine;
      return i + 1;
    }
    const std::size_t first = FirstCharLength(line);
    table.CyrSmall[i] = Trim(std::u16string_view(line).substr(0, first));
    table.LatSmall[i] = Trim(std::u16string_view(line).substr(first));
    // Only an extended table drops a letter; there its Latin part is empty on purpose.
    if (table.LatSmall[i].empty() && !(table.extended && !table.CyrSmall[i].empty())) {
      *defect = TableReport::Defect::EmptyLatin;
      return i + 1;
    }
  }
  const DeriveResult derived = DeriveCase(table);
  if (!derived.ok) {
    *defect = TableReport::Defect::EmptyLatin;
    return derived.failed_row;
  }
  if (table.extended) {
    const int bad = ExtensionsFromLines(table, raw, extension_index, encoding, defect);
    if (bad != 0) return bad;
    DeriveCase(table);
  }
  return 0;
}

utf8::TextEncoding DetectLines(const RawLines& raw) {
  if (raw.utf16) return *raw.utf16;
  if (!raw.lines.empty() && raw.lines[0].starts_with("\xEF\xBB\xBF")) {
    return utf8::TextEncoding::Utf8;
  }
  // Line ends are ASCII and never inside a UTF-8 sequence, so checking line by line is
  // checking all the bytes that were read. What follows the rows counts only in a file
  // with the extension line, so that any other file reads as it always has.
  const std::size_t counted = ExtensionLineIndex(raw) >= 0
                                  ? raw.lines.size()
                                  : std::min<std::size_t>(raw.lines.size(), kTableRows);
  bool non_ascii = false;
  for (std::size_t i = 0; i < counted; ++i) {
    const utf8::ValidateResult v = utf8::Validate(raw.lines[i]);
    if (!v.valid) return utf8::TextEncoding::Cp1251;
    non_ascii = non_ascii || v.has_non_ascii;
  }
  return non_ascii ? utf8::TextEncoding::Utf8 : utf8::TextEncoding::Cp1251;
}

// Installs the built-in rows into CyrSmall and LatSmall (CyrBig and LatBig are left
// alone) and writes them to `path` atomically. Never in place: the backup of a repair
// is a hard link to the very file that is replaced.
std::error_code WriteDefaultTable(TranslitTable& table, const fs::path& path) {
  InstallBuiltinRows(table);
  return WriteWholeFile(path, BuiltinTableFileBytes());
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

std::error_code KeepBackupOf(const fs::path& path, fs::path* backup) {
  bool made = false;
  return KeepBackup(path, backup, &made);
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

TableReport ReadTableFile(TranslitTable& table, const fs::path& path) {
  TableReport report;
  report.path = path;
  try {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (ec || !fs::exists(status)) {
      report.outcome = TableReport::Outcome::ReadFailed;
      report.failure = TableReport::Failure::SystemError;
      report.error = ec ? ec : std::make_error_code(std::errc::no_such_file_or_directory);
      return report;
    }
    if (fs::is_directory(status)) {
      report.outcome = TableReport::Outcome::ReadFailed;
      report.failure = TableReport::Failure::SystemError;
      report.error = std::make_error_code(std::errc::is_a_directory);
      return report;
    }
    if (!fs::is_regular_file(status)) {
      report.outcome = TableReport::Outcome::ReadFailed;
      report.failure = TableReport::Failure::NotRegularFile;
      return report;
    }
    const RawLines raw = ReadLines(path);
    if (raw.error) {
      report.outcome = TableReport::Outcome::ReadFailed;
      report.failure = TableReport::Failure::SystemError;
      report.error = raw.error;
      return report;
    }
    report.encoding = DetectLines(raw);
    report.bad_line = RowsFromLines(table, raw, report.encoding, &report.defect);
    if (report.bad_line != 0) report.outcome = TableReport::Outcome::Unusable;
    return report;
  } catch (const std::bad_alloc&) {
    report.outcome = TableReport::Outcome::ReadFailed;
    report.failure = TableReport::Failure::SystemError;
    report.error = std::make_error_code(std::errc::not_enough_memory);
    return report;
  }
}

TableReport LoadTableFile(TranslitTable& table, const fs::path& path, MissingTable missing) {
  TableReport report;
  report.path = path;
  try {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    // A path through a plain file names no file, just as a missing one does.
    if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory) {
      report.outcome = TableReport::Outcome::ReadFailed;
      SetError(report, ec);
      UseBuiltinRows(table);
      return report;
    }
    // A folder of that name counts as no file; writing then fails and says so. Other
    // special files (a pipe, a device) are neither read, which could block, nor replaced.
    if (fs::exists(status) && !fs::is_regular_file(status) && !fs::is_directory(status)) {
      report.outcome = TableReport::Outcome::ReadFailed;
      report.failure = TableReport::Failure::NotRegularFile;
      UseBuiltinRows(table);
      return report;
    }
    if (!fs::is_regular_file(status)) {
      if (missing == MissingTable::WriteLater) {
        UseBuiltinRows(table);
        report.outcome = TableReport::Outcome::Created;
        report.write_pending = true;
        return report;
      }
      ec = WriteDefaultTable(table, path);
      if (ec) {
        report.outcome = TableReport::Outcome::WriteFailed;
        SetError(report, ec);
      } else {
        report.outcome = TableReport::Outcome::Created;
      }
      DeriveCase(table);
      return report;
    }

    const RawLines raw = ReadLines(path);
    if (raw.error) {
      report.outcome = TableReport::Outcome::ReadFailed;
      SetError(report, raw.error);
      UseBuiltinRows(table);
      return report;
    }
    report.encoding = DetectLines(raw);
    TranslitTable loaded;
    report.bad_line = RowsFromLines(loaded, raw, report.encoding, &report.defect);
    if (report.bad_line == 0) {
      table = std::move(loaded);
      report.outcome = TableReport::Outcome::UsedFile;
      return report;
    }

    // Recovery: the user's file is kept before it is rewritten with the built-in rows.
    UseBuiltinRows(table);
    bool made_backup = false;
    ec = KeepBackup(path, &report.backup, &made_backup);
    if (ec) {
      report.outcome = TableReport::Outcome::WriteFailed;
      report.backup_failed = true;
      SetError(report, ec);
      return report;
    }
    ec = WriteDefaultTable(table, path);
    if (ec) {
      // The file is unchanged, so a copy made now would only pile up at every start;
      // one that was there before stays.
      std::error_code ignored;
      if (made_backup) fs::remove(report.backup, ignored);
      report.backup.clear();
      report.outcome = TableReport::Outcome::WriteFailed;
      SetError(report, ec);
      return report;
    }
    report.outcome = TableReport::Outcome::Repaired;
    return report;
  } catch (const std::exception&) {
    // Only allocation can throw here; start-up still gets a usable table.
    UseBuiltinRows(table);
    report.outcome = TableReport::Outcome::ReadFailed;
    SetError(report, std::make_error_code(std::errc::not_enough_memory));
    return report;
  }
}

void WritePendingTable(TableReport& report) {
  if (!report.write_pending) return;
  report.write_pending = false;
  std::error_code ec;
  try {
    // A file that has appeared since (the table editor's) is the user's: it is kept,
    // and read at the next start.
    if (fs::is_regular_file(report.path, ec)) return;
    ec = WriteWholeFile(report.path, BuiltinTableFileBytes());
  } catch (const std::exception&) {
    ec = std::make_error_code(std::errc::not_enough_memory);
  }
  if (ec) {
    report.outcome = TableReport::Outcome::WriteFailed;
    SetError(report, ec);
  }
}

}  // namespace kirlator
