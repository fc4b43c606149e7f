#include "cli/cli.h"

#include <kirlator/version.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <memory>
#include <new>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <system_error>

#include "core/case_aware.h"
#include "core/conversion.h"
#include "core/cp1251.h"
#include "core/messages.h"
#include "core/single_pass.h"
#include "core/table_check.h"
#include "core/table_file.h"
#include "core/translit_table.h"
#include "core/utf8.h"

#if defined(__unix__)
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace kirlator::cli {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kProgram = "kirlator-cli";

constexpr std::string_view kUsageLine =
    "Использование: kirlator-cli (--to-latin | --to-cyrillic) [--case-aware] [--table ПУТЬ] "
    "[--encoding auto|cp1251|utf-8] [ФАЙЛ ...]\n"
    "       kirlator-cli --check-table [--table ПУТЬ] [--encoding auto|cp1251|utf-8]\n";

constexpr std::string_view kHelpBody =
    "\n"
    "Переводит русский текст из кириллицы в латиницу или из латиницы в кириллицу\n"
    "по таблице Кирлатора. Каждый ФАЙЛ читается целиком, результаты выводятся\n"
    "в стандартный вывод по порядку. Без ФАЙЛОВ и вместо «-» читается стандартный ввод.\n"
    "\n"
    "  --to-latin            из кириллицы в латиницу\n"
    "  --to-cyrillic         из латиницы в кириллицу\n"
    "  --case-aware          слова, написанные заглавными буквами, переводить\n"
    "                        заглавными: ЩУКА в SCHUKA, SCHUKA в ЩУКА (слово —\n"
    "                        непрерывный ряд букв таблицы)\n"
    "  --table ПУТЬ          файл таблицы; по умолчанию KIRLATOR.CHR в папке программы,\n"
    "                        а если его там нет и в эту папку нельзя писать или\n"
    "                        программа установлена, в ~/.config/kirlator (создаётся,\n"
    "                        если его нет; негодный сохраняется с окончанием .bak\n"
    "                        и записывается заново)\n"
    "  --encoding КОДИРОВКА  auto (по умолчанию): текст в правильном UTF-8 читается\n"
    "                        как UTF-8, любой другой как Windows-1251, и результат\n"
    "                        выводится в той же кодировке; текст только из ASCII\n"
    "                        выводится в кодировке локали (UTF-8, если её называет\n"
    "                        LC_ALL, LC_CTYPE или LANG, иначе Windows-1251);\n"
    "                        cp1251 или utf-8: эта кодировка и для ввода, и для вывода\n"
    "  --check-table         не переводить, а проверить таблицу: откуда она взята,\n"
    "                        порядок её строк, какие сочетания букв не возвращаются\n"
    "                        из латиницы без изменений; код выхода 0, если таблица\n"
    "                        обратима, 1, если нет\n"
    "  -h, --help            показать эту справку\n"
    "  --version             показать версию\n"
    "\n"
    "Коды выхода: 0 — готово, 1 — ошибка чтения, записи или кодировки,\n"
    "2 — неверные аргументы.\n";

constexpr std::string_view kStdinName = "стандартный ввод";

enum class EncodingChoice { Auto, Cp1251, Utf8 };
enum class Encoding { Cp1251, Utf8 };

struct Options {
  Direction direction = Direction::ToLatin;
  std::optional<fs::path> table;
  EncodingChoice encoding = EncodingChoice::Auto;
  bool case_aware = false;
  std::vector<std::string> inputs;
};

// What the arguments ask for: a conversion, a table check, the help, the version, or a
// usage error.
struct Parsed {
  enum class Kind { Convert, CheckTable, Help, Version, UsageError } kind = Kind::Convert;
  Options options;
  std::string error;
};

Parsed UsageError(std::string message) {
  Parsed p;
  p.kind = Parsed::Kind::UsageError;
  p.error = std::move(message);
  return p;
}

std::string Quoted(std::string_view s) {
  std::string q = "«";
  q += s;
  q += "»";
  return q;
}

std::optional<EncodingChoice> EncodingByName(std::string_view name) {
  if (name == "auto") return EncodingChoice::Auto;
  if (name == "cp1251") return EncodingChoice::Cp1251;
  if (name == "utf-8") return EncodingChoice::Utf8;
  return std::nullopt;
}

// Arguments are taken in order; the help and the version answer as soon as they are
// met. "--" ends the options; "-" is standard input wherever it stands.
Parsed Parse(const std::vector<std::string>& args) {
  Parsed p;
  std::optional<Direction> direction;
  bool check_table = false;
  bool options_done = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (options_done || a == "-" || !a.starts_with("-")) {
      p.options.inputs.push_back(a);
      continue;
    }
    if (a == "--") {
      options_done = true;
      continue;
    }
    if (a == "-h" || a == "--help") {
      p.kind = Parsed::Kind::Help;
      return p;
    }
    if (a == "--version") {
      p.kind = Parsed::Kind::Version;
      return p;
    }
    if (a == "--to-latin" || a == "--to-cyrillic") {
      const Direction d = a == "--to-latin" ? Direction::ToLatin : Direction::ToCyrillic;
      if (direction && *direction != d) {
        return UsageError("укажите только одно из --to-latin и --to-cyrillic");
      }
      direction = d;
      continue;
    }
    if (a == "--case-aware") {
      p.options.case_aware = true;
      continue;
    }
    if (a == "--check-table") {
      check_table = true;
      continue;
    }
    // --table and --encoding take their value from the next argument or after "=".
    std::string_view name = a;
    std::optional<std::string> value;
    if (const std::size_t eq = a.find('='); eq != std::string::npos) {
      name = std::string_view(a).substr(0, eq);
      value = a.substr(eq + 1);
    }
    if (name != "--table" && name != "--encoding") {
      return UsageError("неизвестный параметр " + Quoted(a));
    }
    if (!value && i + 1 < args.size()) value = args[++i];
    if (name == "--table") {
      if (!value || value->empty()) return UsageError("после --table нужен путь к файлу таблицы");
      p.options.table = fs::path(*value);
    } else {
      if (!value || value->empty()) return UsageError("после --encoding нужна кодировка");
      const std::optional<EncodingChoice> e = EncodingByName(*value);
      if (!e) {
        return UsageError("неизвестная кодировка " + Quoted(*value) +
                          ", возможны auto, cp1251 и utf-8");
      }
      p.options.encoding = *e;
    }
  }
  if (check_table) {
    if (direction) return UsageError("--check-table не сочетается с --to-latin и --to-cyrillic");
    if (p.options.case_aware) return UsageError("--check-table не сочетается с --case-aware");
    if (!p.options.inputs.empty()) {
      return UsageError("--check-table проверяет только таблицу, файлы ему не нужны");
    }
    p.kind = Parsed::Kind::CheckTable;
    return p;
  }
  if (!direction) return UsageError("укажите --to-latin или --to-cyrillic");
  p.options.direction = *direction;
  if (p.options.inputs.empty()) p.options.inputs.push_back("-");
  return p;
}

std::string Reason(std::error_code ec) { return messages::SystemError(ec); }

std::string TableReason(const TableLoadReport& r) { return messages::TableFailure(r); }

std::string DefectText(const TableLoadReport& r) {
  return messages::TableDefect(r.defect, r.bad_line);
}

// One line for standard error when the table did not simply come from its file.
std::optional<std::string> TableNote(const TableLoadReport& r) {
  const std::string file = Quoted(r.path.string());
  switch (r.outcome) {
    case TableLoadReport::Outcome::UsedFile:
      return std::nullopt;
    case TableLoadReport::Outcome::Created:
      return "создан файл таблицы " + file + " со встроенной таблицей";
    case TableLoadReport::Outcome::Repaired:
      return "файл таблицы " + file + " негоден (" + DefectText(r) + "): он сохранён как " +
             Quoted(r.backup.string()) + " и записан заново со встроенной таблицей";
    case TableLoadReport::Outcome::ReadFailed:
      return "не удаётся прочитать файл таблицы " + file + " (" + TableReason(r) +
             "), используется встроенная таблица";
    case TableLoadReport::Outcome::WriteFailed:
      if (r.bad_line == 0) {
        return "не удаётся создать файл таблицы " + file + " (" + TableReason(r) +
               "), используется встроенная таблица";
      }
      if (r.backup_failed) {
        return "файл таблицы " + file + " негоден (" + DefectText(r) +
               "), а его копию не удаётся сохранить (" + TableReason(r) +
               "): файл оставлен как есть, используется встроенная таблица";
      }
      return "файл таблицы " + file + " негоден (" + DefectText(r) +
             "), а записать его заново не удаётся (" + TableReason(r) +
             "): файл оставлен как есть, используется встроенная таблица";
  }
  return std::nullopt;
}

// Asks for huge pages for the part of [data, data + size) they fit in: a first write
// to a page of fresh memory costs a page fault, and a 10 MB text has thousands of small
// pages. Only a hint; the system may refuse.
void AdviseHugePages([[maybe_unused]] void* data, [[maybe_unused]] std::size_t size) {
#if defined(MADV_HUGEPAGE)
  constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
  const auto begin = (reinterpret_cast<std::uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(kHuge - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#endif
}

// Room for the bytes of an input, kept from one input to the next: unlike a string it
// is not cleared before the bytes are read into it.
class ByteBuffer {
 public:
  char* data() { return data_.get(); }

  // Makes room for `size` bytes, keeping the first `keep`.
  void Reserve(std::size_t size, std::size_t keep) {
    if (size <= capacity_) return;
    const std::size_t capacity = std::max(size, 2 * capacity_);
    std::unique_ptr<char[]> grown(new char[capacity]);
    AdviseHugePages(grown.get(), capacity);
    if (keep > 0) std::memcpy(grown.get(), data_.get(), keep);
    data_ = std::move(grown);
    capacity_ = capacity;
  }

 private:
  std::unique_ptr<char[]> data_;
  std::size_t capacity_ = 0;
};

#if defined(__unix__)
// A regular file mapped into memory: the converter reads its bytes straight from the
// system's file cache, without copying 10 MB into a buffer first.
class Mapping {
 public:
  Mapping() = default;
  Mapping(const Mapping&) = delete;
  Mapping& operator=(const Mapping&) = delete;
  ~Mapping() { Reset(); }

  // Maps the first `size` bytes of `fd`; false when the system will not.
  bool Map(int fd, std::size_t size) {
    Reset();
    int flags = MAP_PRIVATE;
#if defined(MAP_POPULATE)
    flags |= MAP_POPULATE;  // all pages at once instead of a fault for every few
#endif
    void* data = mmap(nullptr, size, PROT_READ, flags, fd, 0);
    if (data == MAP_FAILED) return false;
    data_ = data;
    size_ = size;
    return true;
  }

  std::string_view bytes() const { return {static_cast<const char*>(data_), size_}; }

  void Reset() {
    if (data_ != nullptr) munmap(data_, size_);
    data_ = nullptr;
    size_ = 0;
  }

 private:
  void* data_ = nullptr;
  std::size_t size_ = 0;
};

// While a mapped file converts, another program may cut it short: its pages past the
// new end are gone, and reading one raises SIGBUS. Nothing has reached standard output
// then, so the handler says which file it was and ends the program like any failed
// read.
class CutShortGuard {
 public:
  explicit CutShortGuard(std::string_view line) {
    length_ = std::min(line.size(), sizeof message_);
    std::memcpy(message_, line.data(), length_);
    struct sigaction action {};
    action.sa_handler = Handle;
    sigemptyset(&action.sa_mask);
    sigaction(SIGBUS, &action, &previous_);
  }
  CutShortGuard(const CutShortGuard&) = delete;
  CutShortGuard& operator=(const CutShortGuard&) = delete;
  ~CutShortGuard() { sigaction(SIGBUS, &previous_, nullptr); }

 private:
  static void Handle(int) {
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, message_, length_);
    _exit(1);
  }

  static inline char message_[4096];
  static inline std::size_t length_ = 0;
  struct sigaction previous_ {};
};
#else
class Mapping {
 public:
  bool Map(int, std::size_t) { return false; }
  std::string_view bytes() const { return {}; }
};
#endif

struct Input {
  std::string_view bytes;  // in the buffer the input was read into, or mapped
  bool mapped = false;
  std::optional<std::string> error;  // the whole message line, without the program name
};

Input ReadStream(std::istream& in, ByteBuffer& buffer) {
  Input input;
  constexpr std::size_t kChunk = 1 << 16;
  std::size_t size = 0;
  while (in) {
    buffer.Reserve(size + kChunk, size);
    in.read(buffer.data() + size, static_cast<std::streamsize>(kChunk));
    size += static_cast<std::size_t>(in.gcount());
  }
  input.bytes = std::string_view(buffer.data(), size);
  if (in.bad()) input.error = "не удаётся прочитать " + std::string(kStdinName);
  return input;
}

Input ReadFile(const std::string& name, ByteBuffer& buffer, Mapping& mapping) {
  Input input;
  const auto fail = [&](std::error_code ec) {
    input.error = "не удаётся прочитать " + Quoted(name) + ": " + Reason(ec);
    input.bytes = {};
    return input;
  };
  std::error_code ec;
  if (fs::is_directory(fs::path(name), ec)) {
    return fail(std::make_error_code(std::errc::is_a_directory));
  }
  struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  std::unique_ptr<std::FILE, Closer> file(std::fopen(name.c_str(), "rb"));
  if (!file) return fail(std::error_code(errno, std::generic_category()));
  // A regular file is read in one go (one byte more than its size, to see its end); a
  // pipe or a device in chunks until its end.
  constexpr std::size_t kChunk = std::size_t{1} << 16;
  std::size_t chunk = kChunk;
  if (fs::is_regular_file(fs::path(name), ec)) {
    const std::uintmax_t size = fs::file_size(fs::path(name), ec);
    if (!ec) chunk = static_cast<std::size_t>(size) + 1;
    // An empty size may belong to a file of the system's (such as /proc) that does
    // hold bytes; those are read.
    if (!ec && size > 0 && mapping.Map(fileno(file.get()), static_cast<std::size_t>(size))) {
      input.bytes = mapping.bytes();
      input.mapped = true;
      return input;
    }
  }
  std::size_t size = 0;
  for (;;) {
    buffer.Reserve(size + chunk, size);
    const std::size_t got = std::fread(buffer.data() + size, 1, chunk, file.get());
    size += got;
    if (got < chunk) break;
    chunk = std::max(chunk, kChunk);
  }
  input.bytes = std::string_view(buffer.data(), size);
  if (std::ferror(file.get())) return fail(std::error_code(errno, std::generic_category()));
  return input;
}

// Converts with the single scan when the table allows it, otherwise with the 66 passes,
// and knows where a text may be cut into pieces that convert on their own.
class Converter {
 public:
  Converter(const TranslitTable& table, Direction direction, bool case_aware)
      : table_(table),
        direction_(direction),
        case_aware_(case_aware),
        single_(SinglePassConverter::Build(table, direction)) {
    // A character that no search string holds is never replaced and no occurrence of
    // any search string can include it, in any of the 66 replacements; so the text
    // before it and the text after it convert independently, and a cut right after
    // such a character changes nothing.
    std::vector<bool> searched(0x10000, false);
    const Columns cols = ColumnsFor(table, direction);
    for (int r = 0; r < kTableRows; ++r) {
      for (char16_t c : cols.search_small[r]) searched[c] = true;
      for (char16_t c : cols.search_big[r]) searched[c] = true;
    }
    for (int b = 0; b < 256; ++b) {
      // In UTF-8 only an ASCII byte is a whole character.
      cut_after_utf8_[b] = b < 0x80 && !searched[b];
      cut_after_cp1251_[b] = !searched[cp1251::DecodeByte(static_cast<unsigned char>(b))];
    }
  }

  std::u16string operator()(std::u16string_view text) const {
    if (case_aware_) return ConvertCaseAware(table_, direction_, text);
    if (single_) return single_->Convert(text);
    std::u16string result;
    UninterruptedHost host;
    Conv(table_, direction_, text, result, host);
    return result;
  }

  bool CutAfter(unsigned char byte, Encoding encoding) const {
    return encoding == Encoding::Utf8 ? cut_after_utf8_[byte] : cut_after_cp1251_[byte];
  }

  // A one-letter word in the case-aware conversion looks at the words around it, so
  // its text is converted whole.
  bool WholeTextOnly() const { return case_aware_; }

 private:
  const TranslitTable& table_;
  Direction direction_;
  bool case_aware_;
  std::optional<SinglePassConverter> single_;
  std::array<bool, 256> cut_after_utf8_{};
  std::array<bool, 256> cut_after_cp1251_{};
};

std::u16string Decode(std::string_view bytes, Encoding encoding) {
  // A byte-order mark stays in the text, so the output keeps it.
  return encoding == Encoding::Utf8 ? utf8::Decode(bytes, /*skip_bom=*/false)
                                    : cp1251::Decode(bytes);
}

bool HasNonAscii(std::string_view bytes) {
  // Eight bytes at a time: a pure ASCII input is read to its end.
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + i, 8);
    if (word & 0x8080808080808080ull) return true;
  }
  for (; i < bytes.size(); ++i) {
    if (static_cast<unsigned char>(bytes[i]) >= 0x80) return true;
  }
  return false;
}

struct PieceResult {
  enum class Kind { Done, InvalidUtf8, Unencodable } kind = Kind::Done;
  std::size_t byte_offset = 0;  // InvalidUtf8: the first bad byte
  std::size_t bytes_done = 0;   // Unencodable: the input up to the end of the failing piece
  std::size_t unit = 0;         // Unencodable: where the character stands in the whole result
};

// Converts `bytes` a piece of about `piece_bytes` at a time, so that every step works in
// the processor's cache, and appends the encoded result to `output`. Pieces end right
// after a character where the text may be cut, so the result is that of the whole text.
PieceResult ConvertInPieces(std::string_view bytes, Encoding in, Encoding out,
                            const Converter& convert, std::size_t piece_bytes,
                            std::string& output) {
  PieceResult r;
  if (convert.WholeTextOnly()) piece_bytes = bytes.size();
  std::size_t units_before = 0;  // result code units of the pieces already done
  std::size_t pos = 0;
  const std::size_t n = bytes.size();
  std::u16string units;  // every UTF-8 piece decodes into the same buffer
  std::u16string decoded;
  while (pos < n) {
    std::size_t end = n - pos > piece_bytes ? pos + std::max<std::size_t>(piece_bytes, 1) : n;
    while (end < n && !convert.CutAfter(static_cast<unsigned char>(bytes[end - 1]), in)) ++end;
    const std::string_view piece = bytes.substr(pos, end - pos);
    std::u16string_view text;
    if (in == Encoding::Utf8) {
      // Checked and decoded in one pass; a piece never holds more units than bytes.
      if (units.size() < piece.size()) units.resize(piece.size());
      const utf8::DecodeResult d = utf8::DecodeStrict(piece, units.data());
      if (!d.valid) {
        r.kind = PieceResult::Kind::InvalidUtf8;
        r.byte_offset = pos + d.error_offset;
        return r;
      }
      text = std::u16string_view(units.data(), d.units);
    } else {
      decoded = cp1251::Decode(piece);
      text = decoded;
    }
    const std::u16string result = convert(text);
    if (out == Encoding::Utf8) {
      if (output.capacity() - output.size() < 3 * result.size()) {
        // Growing as the string would, but in huge pages again.
        output.reserve(std::max(2 * output.capacity(), output.size() + 3 * result.size()));
        AdviseHugePages(output.data(), output.capacity());
      }
      utf8::EncodeAppend(result, output);
    } else {
      const cp1251::EncodeResult encoded = cp1251::Encode(result);
      if (!encoded.ok()) {
        r.kind = PieceResult::Kind::Unencodable;
        r.bytes_done = end;
        r.unit = units_before + *encoded.unencodable_at;
        return r;
      }
      output += encoded.bytes;
    }
    units_before += result.size();
    pos = end;
  }
  return r;
}

// Appends the converted input to `output`; returns the message when it cannot.
std::optional<std::string> ConvertInput(std::string_view bytes, const std::string& display_name,
                                        EncodingChoice choice, bool locale_utf8,
                                        const Converter& convert, std::size_t piece_bytes,
                                        std::string& output) {
  Encoding in = Encoding::Cp1251;
  Encoding out = Encoding::Cp1251;
  const std::size_t mark = output.size();
  PieceResult r;
  switch (choice) {
    case EncodingChoice::Cp1251:
      r = ConvertInPieces(bytes, in, out, convert, piece_bytes, output);
      break;
    case EncodingChoice::Utf8:
      in = out = Encoding::Utf8;
      r = ConvertInPieces(bytes, in, out, convert, piece_bytes, output);
      break;
    case EncodingChoice::Auto:
      if (!HasNonAscii(bytes)) {
        // Pure ASCII reads the same either way (and is read by the faster UTF-8
        // decoder); the locale decides the output.
        in = Encoding::Utf8;
        out = locale_utf8 ? Encoding::Utf8 : Encoding::Cp1251;
        r = ConvertInPieces(bytes, in, out, convert, piece_bytes, output);
        break;
      }
      in = out = Encoding::Utf8;
      r = ConvertInPieces(bytes, in, out, convert, piece_bytes, output);
      if (r.kind == PieceResult::Kind::InvalidUtf8) {
        // Not UTF-8 after all: Windows-1251, from the start.
        output.resize(mark);
        in = out = Encoding::Cp1251;
        r = ConvertInPieces(bytes, in, out, convert, piece_bytes, output);
      }
      break;
  }
  switch (r.kind) {
    case PieceResult::Kind::Done:
      return std::nullopt;
    case PieceResult::Kind::InvalidUtf8:
      return display_name + ": недопустимый UTF-8 в байте со смещением " +
             std::to_string(r.byte_offset);
    case PieceResult::Kind::Unencodable:
      break;
  }
  // Only a failure needs the line and column: the text up to the failing piece is
  // converted again as a whole, which gives the same characters.
  const std::u16string result = convert(Decode(bytes.substr(0, r.bytes_done), in));
  const messages::TextPosition pos = messages::PositionOf(result, r.unit);
  return display_name + ", строка " + std::to_string(pos.line) + ", столбец " +
         std::to_string(pos.column) + ": символа " + messages::DescribeChar(result, r.unit) +
         " нет в кодировке Windows-1251";
}

void Say(std::ostream& err, std::string_view line) { err << kProgram << ": " << line << '\n'; }

// Flushes standard output; a write that failed (a full disk, a closed pipe) is said.
bool Flushed(std::ostream& out, std::ostream& err) {
  out.flush();
  if (out) return true;
  Say(err, "не удаётся записать стандартный вывод");
  return false;
}

fs::path TablePath(const Options& options, const Environment& env) {
  if (options.table) return *options.table;
  if (env.default_table) return env.default_table();
  return TableFilePath(env.exe_dir, "kirlator");
}

// The report on the table; where the table came from is part of it, so nothing goes to
// standard error unless the report cannot be written. Exit 0 for a reversible table.
int CheckTable(const Options& options, std::ostream& out, std::ostream& err,
               const Environment& env) {
  const TableCheckReport report = CheckTableFile(TablePath(options, env));
  const std::u16string text = FormatTableCheck(report);
  const bool utf8 = options.encoding == EncodingChoice::Utf8 ||
                    (options.encoding == EncodingChoice::Auto && env.locale_utf8);
  // Windows-1251 has no arrow; a table cell without a byte shows as "?".
  const std::string bytes =
      utf8 ? utf8::Encode(text) : cp1251::EncodeLossy(ReplaceAll(text, u"→", u"->"));
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!Flushed(out, err)) return 1;
  return report.reversible() ? 0 : 1;
}

int RunUnguarded(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                 std::ostream& err, const Environment& env);

}  // namespace

int Run(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
        std::ostream& err, const Environment& env) {
  // Nothing reaches standard output before every input has converted, so running out of
  // memory (an endless device, a table that multiplies the text) loses nothing: it ends
  // with a message instead of an abort.
  try {
    return RunUnguarded(args, in, out, err, env);
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  Say(err, "недостаточно памяти для преобразования");
  return 1;
}

namespace {

int RunUnguarded(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                 std::ostream& err, const Environment& env) {
  const Parsed parsed = Parse(args);
  switch (parsed.kind) {
    case Parsed::Kind::Help:
      out << kUsageLine << kHelpBody;
      return Flushed(out, err) ? 0 : 1;
    case Parsed::Kind::Version:
      out << kProgram << ' ' << kVersionString << '\n';
      return Flushed(out, err) ? 0 : 1;
    case Parsed::Kind::UsageError:
      Say(err, parsed.error);
      err << kUsageLine << "Справка: kirlator-cli --help\n";
      return 2;
    case Parsed::Kind::CheckTable:
      return CheckTable(parsed.options, out, err, env);
    case Parsed::Kind::Convert:
      break;
  }
  const Options& options = parsed.options;

  TranslitTable table;
  const TableLoadReport report = TableLoad(table, TablePath(options, env));
  TableSort(table);
  if (const std::optional<std::string> note = TableNote(report)) Say(err, *note);

  const Converter convert(table, options.direction, options.case_aware);
  std::string output;
  ByteBuffer buffer;
  Mapping mapping;
  for (const std::string& name : options.inputs) {
    const bool is_stdin = name == "-";
    const Input input = is_stdin ? ReadStream(in, buffer) : ReadFile(name, buffer, mapping);
    if (input.error) {
      Say(err, *input.error);
      return 1;
    }
    const std::string display = is_stdin ? std::string(kStdinName) : Quoted(name);
    // The result is about as long as the input: room for it at once saves copying it
    // while it grows, and doubling keeps many inputs linear.
    if (output.capacity() - output.size() < input.bytes.size()) {
      output.reserve(std::max(2 * output.capacity(), output.size() + input.bytes.size()));
      AdviseHugePages(output.data(), output.capacity());
    }
#if defined(__unix__)
    std::optional<CutShortGuard> guard;
    if (input.mapped) {
      guard.emplace(std::string(kProgram) + ": не удаётся прочитать " + display +
                    ": файл стал короче во время чтения\n");
    }
#endif
    if (const std::optional<std::string> error =
            ConvertInput(input.bytes, display, options.encoding, env.locale_utf8, convert,
                         env.piece_bytes, output)) {
      Say(err, *error);
      return 1;
    }
  }
  out.write(output.data(), static_cast<std::streamsize>(output.size()));
  return Flushed(out, err) ? 0 : 1;
}

}  // namespace

bool LocaleIsUtf8(const char* lc_all, const char* lc_ctype, const char* lang) {
  for (const char* value : {lc_all, lc_ctype, lang}) {
    if (value == nullptr || *value == '\0') continue;
    std::string lower(value);
    for (char& ch : lower) {
      if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    }
    return lower.find("utf-8") != std::string::npos || lower.find("utf8") != std::string::npos;
  }
  return false;
}

fs::path ExecutableDir(const char* argv0) {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (!ec && self.is_absolute()) return self.parent_path();
  const std::string name = argv0 ? argv0 : "";
  if (name.find('/') != std::string::npos) {
    const fs::path p = fs::absolute(fs::path(name), ec);
    if (!ec) return p.parent_path();
  } else if (!name.empty()) {
    if (const char* path = std::getenv("PATH")) {
      std::string_view rest = path;
      for (;;) {
        const std::size_t colon = rest.find(':');
        const std::string_view dir = rest.substr(0, colon);
        const fs::path candidate = fs::path(dir.empty() ? "." : std::string(dir)) / name;
        if (fs::is_regular_file(candidate, ec)) {
          const fs::path p = fs::absolute(candidate, ec);
          if (!ec) return p.parent_path();
        }
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
      }
    }
  }
  return fs::current_path(ec);
}

}  // namespace kirlator::cli
