#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "translit_table.h"
#include "utf8.h"

namespace kirlator {

// The table file's path: the folder, the executable's base name upper-cased, ".CHR"
// ("kirlator" -> <dir>/KIRLATOR.CHR), joined with the platform's separator.
std::filesystem::path TableFilePath(const std::filesystem::path& exe_dir,
                                    std::string_view exe_base_name);

// What TableLoad did, so that its caller can tell the user. Whatever the outcome,
// the table is filled and case-derived on return (the caller still sorts it).
struct TableLoadReport {
  enum class Outcome {
    UsedFile,      // the file was read as it is and left untouched
    Created,       // there was no file: the built-in rows were written to it
    Repaired,      // the file was unusable: kept as `backup`, rewritten with the built-in rows
    ReadFailed,    // the file exists but could not be read: built-in rows, file untouched
    WriteFailed,   // the built-in rows could not be written (create or rewrite): built-in rows
  };
  Outcome outcome = Outcome::UsedFile;
  std::filesystem::path path;
  std::filesystem::path backup;            // Repaired: where the user's file was kept
  int bad_line = 0;                        // Repaired: 1-based line that made the file unusable
  std::string reason;                      // ReadFailed/WriteFailed (and a failed backup): why
  utf8::TextEncoding encoding = utf8::TextEncoding::Cp1251;  // how the file was read

  bool table_from_file() const { return outcome == Outcome::UsedFile; }
};

// Fills all four columns from the file at `path`, or from the built-in rows, and ends
// with the case derivation. Never throws; any bytes in the file are handled.
TableLoadReport TableLoad(TranslitTable& table, const std::filesystem::path& path);

// Installs the built-in rows into CyrSmall and LatSmall and writes them to `path`
// (33 lines "letter space Latin" CR LF, Windows-1251, 174 bytes) atomically: a
// temporary file in the same folder, flushed, then renamed over the old one.
// Returns false and sets `reason` when the file could not be written.
bool TableDefault(TranslitTable& table, const std::filesystem::path& path,
                  std::string* reason = nullptr);

// The bytes TableDefault writes.
std::string BuiltinTableFileBytes();

}  // namespace kirlator
