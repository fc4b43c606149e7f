#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "translit_table.h"
#include "utf8.h"

namespace kirlator {

// The table file's path: the folder, the executable's base name upper-cased, ".CHR"
// ("kirlator" -> <dir>/KIRLATOR.CHR), joined with the platform's separator.
std::filesystem::path TableFilePath(const std::filesystem::path& exe_dir,
                                    std::string_view exe_base_name);

// A table line is a letter and a few Latin characters; a longer line (binary data, a
// file that is not a table) makes the file unusable instead of being read into memory.
inline constexpr std::size_t kMaxTableLineBytes = 4096;

// The line that makes the lines after it extensions of the table (see docs/tables.md):
// line 34, or line 35 after a description line. No file without it is read any other
// way than the 33 rows, whatever follows them.
inline constexpr std::string_view kExtensionLine = "#extensions";
// The lines after it that are read; a table of more is unusable.
inline constexpr int kMaxFormLines = 256;

// Where a table came from and what is wrong with its file, for both ways of reading one:
// what LoadTableFile did with the default table file (its recovery included), or what
// ReadTableFile found in a file it only reads. Whatever LoadTableFile's outcome, the table
// is filled and case-derived on return (the caller still sorts it).
struct TableReport {
  enum class Outcome {
    UsedFile,     // the table came from the file, which was left untouched
    Created,      // there was no file: the built-in rows were written to it
    Repaired,     // the file was unusable: kept as `backup`, rewritten with the built-in rows
    ReadFailed,   // the file could not be read (`failure` says why), and was left untouched:
                  // LoadTableFile uses the built-in rows; for ReadTableFile a missing
                  // file is one too
    WriteFailed,  // the built-in rows could not be written (create or rewrite): built-in rows
    Unusable,     // ReadTableFile: the file was read, but `bad_line` makes it no table
  };
  // Why a file was unusable (Repaired, Unusable, or WriteFailed with bad_line set).
  enum class Defect {
    None,
    MissingLine,   // fewer than 33 lines: bad_line is the first one missing
    EmptyLine,     // an empty line among the first 33
    EmptyLatin,    // a line with nothing but spaces after its first character
    LineTooLong,   // a line longer than kMaxTableLineBytes
    NotText,       // a NUL character, or UTF-16 that does not decode: binary data
    BadForm,       // after the extension line: a line that is no context form
    TooManyForms,  // after the extension line: more than kMaxFormLines lines
  };
  // Why a file could not be read or written (ReadFailed, WriteFailed).
  enum class Failure {
    None,
    SystemError,     // `error` holds what the system said
    NotRegularFile,  // a pipe, a device, a socket: neither read, which could block, nor replaced
  };
  Outcome outcome = Outcome::UsedFile;
  std::filesystem::path path;
  std::filesystem::path backup;  // Repaired: where the user's file was kept
  int bad_line = 0;              // 1-based first line that makes the file unusable
  Defect defect = Defect::None;  // what is wrong with that line
  bool backup_failed = false;    // WriteFailed: no backup could be made, so the
                                 // unusable file was left as it is
  Failure failure = Failure::None;
  std::error_code error;  // Failure::SystemError: the system's error
  utf8::TextEncoding encoding = utf8::TextEncoding::Cp1251;  // how the file was read

  // Created by LoadTableFile(..., MissingTable::WriteLater): the file is still to be
  // written by WritePendingTable.
  bool write_pending = false;

  // The table came from the file.
  bool ok() const { return outcome == Outcome::UsedFile; }
};

// When LoadTableFile writes the built-in rows into a table file that is not there: at
// once, or when the caller calls WritePendingTable (a window writes it once its first
// frame is on the screen, so that a first start does not wait for the disk).
enum class MissingTable { WriteNow, WriteLater };

// Fills all four columns from the file at `path`, or from the built-in rows, and ends
// with the case derivation. Never throws; any bytes in the file are handled. Reads no
// more of the file than its first 35 lines, and the extension lines when line 34 or 35
// is kExtensionLine. A file that is valid UTF-8 with a non-ASCII
// byte in those lines, or that starts with the UTF-8 byte-order mark, is read as UTF-8
// (and left so); a file in UTF-16 of either byte order, with or without its mark, as
// UTF-16 (and left so); any other as Windows-1251. A NUL character in those lines (binary
// data) makes the file unusable, as does UTF-16 that does not decode. An unusable file is first
// kept as PATH.bak (or PATH.bak1, PATH.bak2, ... when that exists) and then rewritten; when no
// backup can be made, it is not rewritten.
// With MissingTable::WriteLater a missing file leaves the table the built-in one and the
// report Created with write_pending set; every other case is the same as WriteNow.
TableReport LoadTableFile(TranslitTable& table, const std::filesystem::path& path,
                          MissingTable missing = MissingTable::WriteNow);

// Writes the built-in rows into the file of a report with write_pending set (and clears
// it), exactly as LoadTableFile would have, unless a file of that name has appeared
// since, which is kept: where writing fails, the report becomes WriteFailed with the
// system's error, the table staying the built-in one. Does nothing for any other report.
// Never throws.
void WritePendingTable(TableReport& report);

// Reads the table at `path` by the rules of LoadTableFile, without its recovery: it never
// creates, repairs, backs up or rewrites anything. On success all four columns are
// filled and case-derived (the caller still sorts); otherwise what `table` holds is of no use.
TableReport ReadTableFile(TranslitTable& table, const std::filesystem::path& path);

// Keeps the file at `path` beside it, as a repair keeps a damaged table file: under the
// first free name of PATH.bak, PATH.bak1, PATH.bak2, ..., or the existing one that holds
// the same bytes; `backup` receives the name.
std::error_code KeepBackupOf(const std::filesystem::path& path, std::filesystem::path* backup);

// The bytes LoadTableFile writes when it installs the built-in rows: 33 lines "letter space
// Latin" CR LF, in Windows-1251, 174 bytes.
std::string BuiltinTableFileBytes();

}  // namespace kirlator
