/*
 * Checks the in-memory table in the order a program fills it: small columns are installed,
 * DeriveCase computes the capitals, and SortTable puts longer Latin strings first. Tests work on
 * the four parallel columns, where one index is one row, and use the Cyrillic letter to tell which
 * row ended up where. Sorting must move whole rows and keep load order among equal lengths.
 */
#include "core/translit_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

namespace kirlator {
namespace {

// The initialisers rely on this order: both small forms, then both capital forms.
struct Row {
  std::u16string cyr_small, lat_small, cyr_big, lat_big;
};

// The expected order is the three-letter row, the seven two-letter rows and the 25 single ones,
// each group in load order. Therefore щ leads although it is row 27 when loaded.
TEST(TranslitTable, BuiltinRowsDerivedAndSortedGiveTheOrderedTable) {
  const Row expected[kTableRows] = {
      {u"щ", u"sch", u"Щ", u"Sch"}, {u"ё", u"yo", u"Ё", u"Yo"}, {u"ж", u"zh", u"Ж", u"Zh"},
      {u"ч", u"ch", u"Ч", u"Ch"},   {u"ш", u"sh", u"Ш", u"Sh"}, {u"э", u"e'", u"Э", u"E'"},
      {u"ю", u"yu", u"Ю", u"Yu"},   {u"я", u"ya", u"Я", u"Ya"}, {u"а", u"a", u"А", u"A"},
      {u"б", u"b", u"Б", u"B"},     {u"в", u"v", u"В", u"V"},   {u"г", u"g", u"Г", u"G"},
      {u"д", u"d", u"Д", u"D"},     {u"е", u"e", u"Е", u"E"},   {u"з", u"z", u"З", u"Z"},
      {u"и", u"i", u"И", u"I"},     {u"й", u"j", u"Й", u"J"},   {u"к", u"k", u"К", u"K"},
      {u"л", u"l", u"Л", u"L"},     {u"м", u"m", u"М", u"M"},   {u"н", u"n", u"Н", u"N"},
      {u"о", u"o", u"О", u"O"},     {u"п", u"p", u"П", u"P"},   {u"р", u"r", u"Р", u"R"},
      {u"с", u"s", u"С", u"S"},     {u"т", u"t", u"Т", u"T"},   {u"у", u"u", u"У", u"U"},
      {u"ф", u"f", u"Ф", u"F"},     {u"х", u"x", u"Х", u"X"},   {u"ц", u"c", u"Ц", u"C"},
      {u"ь", u"'", u"Ь", u"'"},     {u"ы", u"y", u"Ы", u"Y"},   {u"ъ", u"'", u"Ъ", u"'"},
  };
  const TranslitTable t = BuiltinTable();
  for (int i = 0; i < kTableRows; ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(t.CyrSmall[i], expected[i].cyr_small);
    EXPECT_EQ(t.LatSmall[i], expected[i].lat_small);
    EXPECT_EQ(t.CyrBig[i], expected[i].cyr_big);
    EXPECT_EQ(t.LatBig[i], expected[i].lat_big);
  }
}

TEST(TranslitTable, CaseMappingIsOneToOneAndKeepsLength) {
  EXPECT_EQ(ToUpper(u"абвгдеёжзийклмнопрстуфхцчшщъыьэюя"), u"АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ");
  EXPECT_EQ(ToLower(u"АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"), u"абвгдеёжзийклмнопрстуфхцчшщъыьэюя");
  EXPECT_EQ(ToUpper(u"abcxyz"), u"ABCXYZ");
  EXPECT_EQ(ToLower(u"ABCXYZ"), u"abcxyz");
  // Caseless characters stay; other alphabets use their ordinary pairs.
  EXPECT_EQ(ToUpper(u"'09 .-\t№"), u"'09 .-\t№");
  // The usual capital of ß is the two letters SS, which would change the length, so it stays as it
  // is.
  EXPECT_EQ(ToUpper(u"іїєґўäößαω"), u"ІЇЄҐЎÄÖßΑΩ");
  // The pair Ÿ and ÿ lies far apart, at U+0178 and U+00FF, so no fixed offset covers it.
  EXPECT_EQ(ToLower(u"ІЇЄҐЎÄÖΑΩŸ"), u"іїєґўäöαωÿ");
  // Capitals have even codes at Ā (U+0100) but odd ones at Ĺ (U+0139) and Ž (U+017D), so parity
  // alone cannot decide the case.
  EXPECT_EQ(ToLower(u"ĀāĹĺŽž"), u"āāĺĺžž");
  EXPECT_EQ(ToUpper(u"ĀāĹĺŽž"), u"ĀĀĹĹŽŽ");
}

// Small columns are lowered first, then the Cyrillic side is raised whole and the Latin side only
// in its first character: "YO" gives "yo" and "Yo". A caseless first character does not pass the
// capital on, so "'a" stays "'a". An empty Cyrillic side is accepted.
TEST(TranslitTable, DeriveCaseFillsTheCapitalColumns) {
  struct Case {
    std::u16string cyr, lat;
    Row derived;
  } cases[] = {
      {u"ё", u"YO", {u"ё", u"yo", u"Ё", u"Yo"}}, {u"Щ", u"sCH", {u"щ", u"sch", u"Щ", u"Sch"}},
      {u"ж", u"'a", {u"ж", u"'a", u"Ж", u"'a"}}, {u"", u"x", {u"", u"x", u"", u"X"}},
      {u"ъ", u"'", {u"ъ", u"'", u"Ъ", u"'"}},
  };
  for (const Case& c : cases) {
    TranslitTable t;
    InstallBuiltinRows(t);
    t.CyrSmall[4] = c.cyr;
    t.LatSmall[4] = c.lat;
    ASSERT_TRUE(DeriveCase(t).ok);
    EXPECT_EQ(t.CyrSmall[4], c.derived.cyr_small);
    EXPECT_EQ(t.LatSmall[4], c.derived.lat_small);
    EXPECT_EQ(t.CyrBig[4], c.derived.cyr_big);
    EXPECT_EQ(t.LatBig[4], c.derived.lat_big);
  }
}

TEST(TranslitTable, DeriveCaseStopsAtTheFirstEmptyLatinEquivalent) {
  TranslitTable t;
  InstallBuiltinRows(t);
  t.LatSmall[9].clear();
  // The second gap shows that the first one is reported: index 9 is row 10.
  t.LatSmall[20].clear();
  const DeriveResult r = DeriveCase(t);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.failed_row, 10);
  EXPECT_EQ(t.LatBig[8], u"Z");  // rows before it are derived
  EXPECT_EQ(t.LatBig[10], u"");  // rows after it are not
}

// Keeps the built-in Cyrillic letters as labels for the rows and returns them unsorted. The array
// reference accepts only an array of exactly kTableRows strings.
TranslitTable Loaded(const std::u16string (&lat)[kTableRows]) {
  TranslitTable t;
  for (int i = 0; i < kTableRows; ++i) {
    t.CyrSmall[i] = BuiltinRows()[i].cyr;
    t.LatSmall[i] = lat[i];
  }
  EXPECT_TRUE(DeriveCase(t).ok);
  return t;
}

TEST(TranslitTable, SortKeepsLoadOrderAmongEqualLengths) {
  // Runs of equal length that 33 passes of a sort exchanging equal rows would rotate
  // to somewhere else, not back to where they started (as 33 equal rows would be).
  std::u16string lat[kTableRows];
  for (int i = 0; i < kTableRows; ++i) lat[i] = u"q";
  for (int i : {1, 4, 10}) lat[i] = u"qq";
  for (int i : {7, 20}) lat[i] = u"qqq";
  TranslitTable t = Loaded(lat);
  // SortTable works in place, so the load order has to be copied first.
  const TranslitTable before = t;
  SortTable(t);
  // Holds the load index expected at each position. The stable sort gives 7, 20, then 1, 4, 10,
  // then 0, 2, 3 and so on.
  std::vector<int> order(kTableRows);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return lat[a].size() > lat[b].size(); });
  for (int i = 0; i < kTableRows; ++i) {
    SCOPED_TRACE(i);
    // Rows of equal length have identical Latin text here, so only the Cyrillic letter shows
    // whether two of them changed places.
    EXPECT_EQ(t.CyrSmall[i], before.CyrSmall[order[i]]);
    EXPECT_EQ(t.LatBig[i], before.LatBig[order[i]]);
  }
}

TEST(TranslitTable, SortMovesRowsWholeByDescendingLength) {
  // Lengths in load order: 1, 2, 1, 4, 2, then 1s; the last row is the longest of all.
  std::u16string lat[kTableRows];
  for (int i = 0; i < kTableRows; ++i) lat[i] = u"q";
  lat[1] = u"bb";
  lat[3] = u"dddd";
  lat[4] = u"ee";
  lat[32] = u"zzzzz";
  TranslitTable t = Loaded(lat);
  SortTable(t);
  const std::u16string order[] = {u"я", u"г", u"б", u"д", u"а", u"в", u"е"};
  const std::u16string big[] = {u"Zzzzz", u"Dddd", u"Bb", u"Ee", u"Q", u"Q", u"Q"};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(t.CyrSmall[i], order[i]) << i;
    // The capitals must have travelled with their small letters; a column left behind would pair я
    // with another row's capital.
    EXPECT_EQ(t.CyrBig[i], ToUpper(order[i])) << i;
    EXPECT_EQ(t.LatBig[i], big[i]) << i;
    EXPECT_EQ(t.LatSmall[i], ToLower(big[i])) << i;
  }
  // The loop above covers seven rows; this one checks the order down to the last.
  for (int i = 1; i < kTableRows; ++i) EXPECT_GE(t.LatBig[i - 1].size(), t.LatBig[i].size());
}

TEST(TranslitTable, HardSignLoadedFirstStaysFirst) {
  TranslitTable t;
  InstallBuiltinRows(t);
  // Lines "ъ '" and "ь '" swapped in the file.
  std::swap(t.CyrSmall[27], t.CyrSmall[29]);
  ASSERT_TRUE(DeriveCase(t).ok);
  SortTable(t);
  // The reverse of the built-in order, where the soft sign is at 30 and the hard sign at 32: both
  // have "'" as their Latin side, so load order alone decides.
  EXPECT_EQ(t.CyrSmall[30], u"ъ");
  EXPECT_EQ(t.CyrSmall[32], u"ь");
}

}  // namespace
}  // namespace kirlator
