/*
 * Pins down how text is converted between Cyrillic and Latin: a conversion goes through the table
 * row by row, yields to its host before a row and reports a percentage after it. Two helpers run a
 * conversion to its end, while a recording host logs the calls it gets and can stop the run or
 * interfere from inside a yield. Tests that edit the table install the builtin rows, change
 * lower-case cells, derive the capitals and only then sort, since sorting moves rows away from the
 * indexes the edits use. Plain substring replacement is checked separately, against fixed cases
 * and a naive model.
 */
#include "core/conversion.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace kirlator {
namespace {

// The result starts as "stale" so that a conversion which appends to its output, or leaves it
// untouched for an empty source, fails the comparison.
std::u16string ToLatin(const TranslitTable& t, std::u16string_view s) {
  UninterruptedHost host;
  std::u16string r = u"stale";
  ConvertToLatin(t, s, r, host);
  return r;
}

std::u16string ToCyrillic(const TranslitTable& t, std::u16string_view s) {
  UninterruptedHost host;
  std::u16string r = u"stale";
  ConvertToCyrillic(t, s, r, host);
  return r;
}

struct Example {
  std::u16string source;
  std::u16string result;
};

TEST(Conversion, IntoLatinWithTheBuiltinTable) {
  // A capital maps to a capitalised equivalent whatever its neighbours are, so ЩУКА gives SchUKA,
  // not SCHUKA. Both ъ and ь become an apostrophe, and characters without a row, such as Ї, і and
  // №, pass through unchanged.
  const Example examples[] = {
      {u"щука", u"schuka"},
      {u"Щука", u"Schuka"},
      {u"ЩУКА", u"SchUKA"},
      {u"ёж", u"yozh"},
      {u"ЁЖ", u"YoZh"},
      {u"ЮЛЯ", u"YuLYa"},
      {u"объём", u"ob'yom"},
      {u"съел", u"s'el"},
      {u"эхо", u"e'xo"},
      {u"ЭХО", u"E'XO"},
      {u"Жизнь", u"Zhizn'"},
      {u"Ё-моё, 5 г.", u"Yo-moyo, 5 g."},
      {u"Hello, мир!", u"Hello, mir!"},
      {u"Съешь же ещё этих мягких французских булок, да выпей чаю.",
       u"S'esh' zhe eschyo e'tix myagkix francuzskix bulok, da vypej chayu."},
      {u"счёт", u"schyot"},
      {u"Ї і\r\n\t№", u"Ї і\r\n\t№"},
      {u"Latin text, 123 'quoted'", u"Latin text, 123 'quoted'"},
      {u"", u""},
  };
  const TranslitTable t = BuiltinTable();
  for (const Example& e : examples) EXPECT_EQ(ToLatin(t, e.source), e.result);
}

TEST(Conversion, IntoCyrillicWithTheBuiltinTable) {
  // Matching is by exact case: SCHUKA contains neither "sch" nor "Sch", so S and C convert singly
  // and H, having no row, stays Latin. The way back loses information: an apostrophe left over
  // after e' is taken yields ь, turning ob'yom into обьём, and schyot, which счёт also produces,
  // comes back as щёт.
  const Example examples[] = {
      {u"schuka", u"щука"},
      {u"Schuka", u"Щука"},
      {u"SchUKA", u"ЩУКА"},
      {u"YoZh", u"ЁЖ"},
      {u"SCHUKA", u"СЦHУКА"},
      {u"ZH", u"ЗH"},
      {u"YOLKA", u"ЫОЛКА"},
      {u"ob'yom", u"обьём"},
      {u"e'xo", u"эхо"},
      {u"E'TO", u"ЭТО"},
      {u"e''", u"эь"},
      {u"schyot", u"щёт"},
      {u"shchi", u"шчи"},
      {u"don't", u"доньт"},
      {u"hello", u"hелло"},
      {u"quiz", u"qуиз"},
      {u"S'esh' zhe eschyo e'tix myagkix francuzskix bulok, da vypej chayu.",
       u"Сьешь же ещё этих мягких французских булок, да выпей чаю."},
      {u"п'ять", u"пьять"},
      {u"", u""},
  };
  const TranslitTable t = BuiltinTable();
  for (const Example& e : examples) EXPECT_EQ(ToCyrillic(t, e.source), e.result);
}

// Every user of a direction (the passes, the single scan, the checker, case-aware
// conversion, the converter's cuts) takes its columns from here.
TEST(Conversion, ReplacementsSearchOneScriptAndInsertTheOther) {
  TranslitTable t;
  // Gives each cell a distinct value, a column letter plus a character for the row, so a swapped
  // column, wrong case or shifted row cannot compare equal by chance.
  for (int r = 0; r < kTableRows; ++r) {
    const auto n = static_cast<char16_t>(u'0' + r);
    t.CyrSmall[r] = {u'c', n};
    t.LatSmall[r] = {u'l', n};
    t.CyrBig[r] = {u'C', n};
    t.LatBig[r] = {u'L', n};
  }
  for (const Direction d : {Direction::ToLatin, Direction::ToCyrillic}) {
    const bool latin = d == Direction::ToLatin;
    const std::vector<Replacement> list = Replacements(t, d);
    ASSERT_EQ(list.size(), 66u);
    for (int r = 0; r < kTableRows; ++r) {
      SCOPED_TRACE(r);
      // Row r fills two neighbouring entries, lower case at 2r and capitals at 2r + 1, while the
      // stored row number counts from 1. Rows 0 to 32 thus cover all 66 entries.
      const Replacement& small = list[2 * r];
      const Replacement& big = list[2 * r + 1];
      EXPECT_EQ(small.row, r + 1);
      EXPECT_EQ(big.row, r + 1);
      EXPECT_EQ(small.search, latin ? t.CyrSmall[r] : t.LatSmall[r]);
      EXPECT_EQ(small.insert, latin ? t.LatSmall[r] : t.CyrSmall[r]);
      EXPECT_EQ(big.search, latin ? t.CyrBig[r] : t.LatBig[r]);
      EXPECT_EQ(big.insert, latin ? t.LatBig[r] : t.CyrBig[r]);
      const Columns cols = ColumnsFor(t, d);
      // Compares addresses, not text: the columns must refer to the table's own cells rather than
      // to copies, so the table has to outlive them.
      EXPECT_EQ(&cols.search_big[r], latin ? &t.CyrBig[r] : &t.LatBig[r]);
    }
  }
}

TEST(Conversion, ReplaceAllScansLeftToRightWithoutOverlap) {
  struct Case {
    std::u16string text, search, insert, expected;
  } cases[] = {
      {u"aaaa", u"aa", u"b", u"bb"},
      {u"aaa", u"aa", u"b", u"ba"},
      {u"abab", u"ab", u"ba", u"baba"},  // the inserted text is not searched again
      {u"xax", u"a", u"aaa", u"xaaax"},
      {u"banana", u"ana", u"_", u"b_na"},
      {u"abc", u"", u"z", u"abc"},      // empty search: unchanged
      {u"abcabc", u"b", u"", u"acac"},  // empty insert: deletion
      {u"", u"a", u"b", u""},
      {u"ab", u"abc", u"z", u"ab"},  // longer than the text
      {u"Aa", u"a", u"b", u"Ab"},    // case-sensitive
      // Long enough for the vector scan, with matches across its 8-unit blocks, at
      // both ends and in the short tail.
      {u"abcdefgXhijklmnoXXpqrstuvX", u"X", u"<>", u"abcdefg<>hijklmno<><>pqrstuv<>"},
      {u"1234567ab234567abab", u"ab", u"-", u"1234567-234567--"},
      {u"0123456aa0123456", u"aa", u"", u"01234560123456"},
      {u"abcdefgh", u"gh", u"!", u"abcdef!"},
      {u"abcdefghi", u"hi", u"!", u"abcdefg!"},
      {u"aaaaaaaaaaaaaaaaa", u"aaa", u"b", u"bbbbbaa"},
      {u"xxxxxxxxxxxxxxxa", u"ab", u"!", u"xxxxxxxxxxxxxxxa"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReplaceAll(c.text, c.search, c.insert), c.expected)
        << std::string(c.text.begin(), c.text.end()) << " / "
        << std::string(c.search.begin(), c.search.end());
  }
}

TEST(Conversion, ReplaceAllMatchesANaiveReplacementOnRandomTexts) {
  // The fixed seed makes a failing round reproducible. Unsigned arithmetic wraps by definition,
  // and the shift drops the low bits, which vary least in this kind of generator.
  std::uint32_t seed = 12345;
  auto next = [&] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  // Reference model: at each position it either takes a whole match and jumps past it, or copies
  // one unit. Inserted text goes only to the output, so it is never searched.
  auto naive = [](std::u16string_view text, std::u16string_view search,
                  std::u16string_view insert) {
    std::u16string out;
    std::size_t i = 0;
    while (i < text.size()) {
      // Near the end substr returns a shorter piece, which cannot equal the search text. Without
      // the empty check an empty search would match forever without advancing.
      if (!search.empty() && text.substr(i, search.size()) == search) {
        out += insert;
        i += search.size();
      } else {
        out += text[i++];
      }
    }
    return out;
  };
  for (int round = 0; round < 5000; ++round) {
    // Lengths run from 0 to max inclusive, so empty texts, searches and insertions occur too. Just
    // three letters are used, to make matches and near misses frequent.
    auto word = [&](std::size_t max) {
      std::u16string s(next() % (max + 1), u'a');
      for (char16_t& c : s) c = static_cast<char16_t>(u'a' + next() % 3);
      return s;
    };
    // Long enough for several 32-unit blocks; insertions longer than 8 units too.
    const std::u16string text = word(300), search = word(4), insert = word(11);
    ASSERT_EQ(ReplaceAll(text, search, insert), naive(text, search, insert)) << round;
  }
}

// Records everything the passes do with their host; `on_yield` may stop them.
class RecordingHost : public ConversionHost {
 public:
  void Yield() override {
    // Counted before the callback runs, so on_yield sees 1 during the first yield, the one before
    // row 1.
    ++yields;
    if (on_yield) on_yield(*this);
  }
  bool KeepGoing() const override { return running; }
  void ReportProgress(int percent) override { reports.push_back(percent); }

  bool running = true;
  int yields = 0;
  std::vector<int> reports;
  std::function<void(RecordingHost&)> on_yield;
};

TEST(Conversion, ReportsProgressAfterEveryRow) {
  // The percentage is rounded to nearest, not truncated: row 16 gives 48.48 and so 48, row 17
  // gives 51.52 and so 52.
  const std::vector<int> expected = {3,  6,  9,  12, 15, 18, 21, 24, 27, 30, 33,
                                     36, 39, 42, 45, 48, 52, 55, 58, 61, 64, 67,
                                     70, 73, 76, 79, 82, 85, 88, 91, 94, 97, 100};
  for (int n = 1; n <= kTableRows; ++n) EXPECT_EQ(ProgressAfterRow(n), expected[n - 1]);

  const TranslitTable t = BuiltinTable();
  // An empty source still walks through all the rows, so the host sees the same calls as for real
  // text.
  for (const std::u16string& source : {std::u16string(u"щука"), std::u16string()}) {
    RecordingHost host;
    std::u16string result;
    ConvertToLatin(t, source, result, host);
    EXPECT_EQ(host.reports, expected);
    EXPECT_EQ(host.yields, kTableRows);  // none after row 33
  }
}

TEST(Conversion, StopBeforeRowNKeepsRowsBeforeIt) {
  const TranslitTable t = BuiltinTable();
  // Ordered rows: 1 щ, 8 я, 9 а, 33 ъ.
  const std::u16string source = u"Щука яма ъ";
  // Stopping at yield N leaves N - 1 rows applied, each in both cases. With 9, rows 1 to 8 have
  // run, so щ and я are converted but а is not. Only 33 yields happen, so 34 never triggers.
  const struct {
    int stop_before;
    std::u16string result;
  } cases[] = {
      {1, u"Щука яма ъ"},     {2, u"Schука яма ъ"},   {9, u"Schука yaма ъ"},
      {10, u"Schукa yaмa ъ"}, {33, u"Schuka yama ъ"}, {34, u"Schuka yama '"},  // never stopped
  };
  for (const auto& c : cases) {
    RecordingHost host;
    host.on_yield = [&](RecordingHost& h) {
      if (h.yields == c.stop_before) h.running = false;
    };
    // A stopped conversion still stores its partial text: stopping before row 1 must give the
    // unconverted source, not "stale".
    std::u16string result = u"stale";
    ConvertToLatin(t, source, result, host);
    EXPECT_EQ(result, c.result) << c.stop_before;
    // Has to be an ASSERT, because back() below is undefined on an empty vector.
    ASSERT_EQ(host.reports.size(), static_cast<std::size_t>(c.stop_before - 1));
    if (c.stop_before > 1) {
      EXPECT_EQ(host.reports.back(), ProgressAfterRow(c.stop_before - 1));
    }
  }
}

TEST(Conversion, FlagClearedAfterTheLastRowIsNotSeen) {
  const TranslitTable t = BuiltinTable();
  std::u16string result;
  // Clears the flag from within the final report, after the last yield, when the whole text is
  // already converted.
  struct ClearingHost : RecordingHost {
    void ReportProgress(int p) override {
      RecordingHost::ReportProgress(p);
      if (p == 100) running = false;
    }
  } clearing;
  ConvertToLatin(t, u"да", result, clearing);
  EXPECT_EQ(result, u"da");
  EXPECT_EQ(clearing.reports.size(), 33u);
}

TEST(Conversion, SourceIsCopiedBeforeTheFirstYield) {
  const TranslitTable t = BuiltinTable();
  std::u16string pane = u"щука";
  RecordingHost host;
  // Assigning a longer text may reallocate pane and leave the view passed below dangling, so the
  // conversion must not read its source once it has yielded.
  host.on_yield = [&](RecordingHost&) { pane = u"something else entirely, and longer"; };
  std::u16string result;
  ConvertToLatin(t, std::u16string_view(pane), result, host);
  EXPECT_EQ(result, u"schuka");

  // Source and result are the same string here, so the output must not be written while the source
  // is still needed.
  std::u16string same = u"ёж";
  UninterruptedHost quiet;
  ConvertToLatin(t, same, same, quiet);
  EXPECT_EQ(same, u"yozh");
}

TEST(Conversion, ConversionStartedInsideAYieldLeavesTheOuterOneIntact) {
  const TranslitTable t = BuiltinTable();
  // Different text, length and direction for the inner run make any working storage shared between
  // the two conversions show up as a damaged result.
  const std::u16string outer_source(3000, u'ж');
  std::u16string inner_result;
  RecordingHost host;
  host.on_yield = [&](RecordingHost& h) {
    if (h.yields == 5) inner_result = ToCyrillic(t, std::u16string(5000, u'y'));
  };
  std::u16string result;
  ConvertToLatin(t, outer_source, result, host);
  EXPECT_EQ(inner_result, std::u16string(5000, u'ы'));
  std::u16string expected;
  for (int i = 0; i < 3000; ++i) expected += u"zh";
  EXPECT_EQ(result, expected);
}

TEST(Conversion, RowWithEmptyCyrillicDeletesItsLatinInCyrillicDirection) {
  TranslitTable t;
  InstallBuiltinRows(t);
  // Index 22 is valid only in the unsorted builtin order. Into Latin, the empty search matches
  // nothing and х stays; into Cyrillic, x is replaced by nothing. The capital follows because
  // DeriveCase runs after the edit.
  t.CyrSmall[22].clear();  // the line " x": х has no letter
  ASSERT_TRUE(DeriveCase(t).ok);
  SortTable(t);
  EXPECT_EQ(ToLatin(t, u"эхо Хор"), u"e'хo Хor");
  EXPECT_EQ(ToCyrillic(t, u"e'xo Xor"), u"эо ор");
}

TEST(Conversion, LaterRowsActOnWhatEarlierRowsInserted) {
  TranslitTable t;
  InstallBuiltinRows(t);
  t.LatSmall[6] = u"ее";  // ё written as two Cyrillic е, which the row of е finds later
  ASSERT_TRUE(DeriveCase(t).ok);
  SortTable(t);
  // The row of ё runs first and leaves "ее" in Cyrillic, then the row of е turns both letters into
  // Latin "ee". For the capital the steps are Ё, "Ее", "Ee".
  EXPECT_EQ(ToLatin(t, u"ёж Ёж"), u"eezh Eezh");
}

TEST(Conversion, LongerLatinEquivalentsAreReplacedFirst) {
  TranslitTable t;
  InstallBuiltinRows(t);
  t.LatSmall[0] = u"bb";  // а, loaded before б
  ASSERT_TRUE(DeriveCase(t).ok);
  SortTable(t);
  // "bb" becomes а first and the remaining "b" becomes б; taking "b" first would give "ббб".
  EXPECT_EQ(ToCyrillic(t, u"bbb"), u"аб");
  // Each row replaces its lower-case pair first: "bb" inside "Bbb" goes before "Bb".
  EXPECT_EQ(ToCyrillic(t, u"Bbb"), u"Ба");
}

}  // namespace
}  // namespace kirlator
