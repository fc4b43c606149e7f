#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace kirlator {

inline constexpr int kTableRows = 33;

// The 33 letter correspondences. The four columns are parallel arrays that only
// ever move together: a row is the n-th string of every column (index 0 is row 1).
struct TranslitTable {
  std::array<std::u16string, kTableRows> CyrSmall;
  std::array<std::u16string, kTableRows> LatSmall;
  std::array<std::u16string, kTableRows> CyrBig;
  std::array<std::u16string, kTableRows> LatBig;

  bool operator==(const TranslitTable&) const = default;
};

struct BuiltinRow {
  std::u16string_view cyr;
  std::u16string_view lat;
};

// The built-in rows in their load order (row 1 first).
const std::array<BuiltinRow, kTableRows>& BuiltinRows();

// Puts the built-in rows into CyrSmall and LatSmall; CyrBig and LatBig are left alone.
void InstallBuiltinRows(TranslitTable& table);

// Length-preserving, one character to one character. Russian letters (with ё/Ё)
// and ASCII letters map as expected; other cased BMP letters use the ordinary
// one-to-one Unicode mapping where one exists; everything else is unchanged.
char16_t ToLowerChar(char16_t c);
char16_t ToUpperChar(char16_t c);
std::u16string ToLower(std::u16string_view s);
std::u16string ToUpper(std::u16string_view s);

// Outcome of the case derivation: ok, or the 1-based row whose LatSmall is empty
// (the derivation stops there, rows before it are already derived).
struct DeriveResult {
  bool ok = true;
  int failed_row = 0;
};

// Lower-cases CyrSmall and LatSmall, then fills CyrBig and LatBig from them, row 1 to 33.
DeriveResult DeriveCase(TranslitTable& table);

// 33 full passes of adjacent exchanges on strictly shorter LatBig; ties keep load order.
void SortTable(TranslitTable& table);

// The built-in rows, derived and sorted: the table the program runs with when no
// usable file exists.
TranslitTable BuiltinTable();

}  // namespace kirlator
