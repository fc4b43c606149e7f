#include "core/single_pass.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace kirlator {
namespace {

std::u16string Passes(const TranslitTable& t, Direction d, std::u16string_view text) {
  UninterruptedHost host;
  std::u16string result;
  RunPasses(t, d, text, result, host);
  return result;
}

TranslitTable Table(
    std::initializer_list<std::pair<int, std::pair<std::u16string, std::u16string>>> rows,
    bool sort = true) {
  TranslitTable t;
  InstallBuiltinRows(t);
  for (const auto& [line, cells] : rows) {
    t.CyrSmall[line - 1] = cells.first;
    t.LatSmall[line - 1] = cells.second;
  }
  EXPECT_TRUE(DeriveCase(t).ok);
  if (sort) SortTable(t);
  return t;
}

TEST(SinglePass, BuiltinTableQualifiesInBothDirectionsAndAgreesWithThePasses) {
  const TranslitTable t = BuiltinTable();
  const auto to_latin = SinglePassConverter::Build(t, Direction::ToLatin);
  const auto to_cyrillic = SinglePassConverter::Build(t, Direction::ToCyrillic);
  ASSERT_TRUE(to_latin.has_value());
  ASSERT_TRUE(to_cyrillic.has_value());
  const std::u16string texts[] = {
      u"Съешь же ещё этих мягких французских булок, да выпей чаю. ЩУКА, Ёж, ЭХО!",
      u"S'esh' zhe eschyo e'tix myagkix francuzskix bulok, da vypej chayu.",
      u"SCHUKA ZH YOLKA e'' schyot shchi don't hello quiz SchUKA YoZh E'TO",
      u"",
      u"s",
      u"sc",
      u"e",
      u"Sc'",
  };
  for (const std::u16string& text : texts) {
    EXPECT_EQ(to_latin->Convert(text), Passes(t, Direction::ToLatin, text));
    EXPECT_EQ(to_cyrillic->Convert(text), Passes(t, Direction::ToCyrillic, text));
  }
  EXPECT_EQ(Convert(t, Direction::ToLatin, u"ЩУКА"), u"SchUKA");
  EXPECT_EQ(Convert(t, Direction::ToCyrillic, u"SCHUKA"), u"СЦHУКА");
}

TEST(SinglePass, RefusesTablesWhereOneScanWouldDiffer) {
  const struct {
    const char* name;
    TranslitTable table;
    Direction direction;
    std::u16string text;  // where a plain scan would go wrong
  } cases[] = {
      // An inserted "е" is found again by the later row of е.
      {"insertion searched again", Table({{7, {u"ё", u"ее"}}}), Direction::ToLatin, u"ёж"},
      // "ca" (later) starts before "ab" (earlier) in "cab".
      {"later string starts ahead of an earlier one",
       Table({{5, {u"д", u"ab"}}, {10, {u"и", u"ca"}}}), Direction::ToCyrillic, u"cab"},
      // Unsorted: "b" (row 2) lies inside the later, longer "abc".
      {"earlier string inside a later one", Table({{1, {u"а", u"abc"}}}, /*sort=*/false),
       Direction::ToCyrillic, u"abc"},
      // Deleting "zh" joins "c" and "h" into "ch", which a later row finds.
      {"deletion joins its neighbours", Table({{8, {u"", u"zh"}}}), Direction::ToCyrillic, u"czhh"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(SinglePassConverter::Build(c.table, c.direction).has_value());
    EXPECT_EQ(Convert(c.table, c.direction, c.text), Passes(c.table, c.direction, c.text));
  }
  EXPECT_EQ(Convert(cases[0].table, Direction::ToLatin, u"ёж"), u"eezh");
}

TEST(SinglePass, DeletionFollowedOnlyBySingleCharactersQualifies) {
  const TranslitTable t = Table({{23, {u"", u"x"}}});  // the line " x"
  const auto conv = SinglePassConverter::Build(t, Direction::ToCyrillic);
  ASSERT_TRUE(conv.has_value());
  EXPECT_EQ(conv->Convert(u"e'xo Xor"), u"эо ор");
}

// Random tables over small alphabets, so that overlaps between search strings and
// between insertions and search strings are common; wherever the single scan is
// accepted it must give exactly the text of the 66 passes.
TEST(SinglePass, AgreesWithThePassesOnRandomTables) {
  std::mt19937 rng(20240611);
  auto pick = [&](std::u16string_view from) { return from[rng() % from.size()]; };
  const std::u16string_view cyr = u"абвгд";
  const std::u16string_view lat = u"abcde'";
  const std::u16string_view text_chars = u"абвгдАБВГДabcdeABCDE' ";
  int accepted = 0;
  int refused = 0;
  for (int round = 0; round < 3000; ++round) {
    // Each round its own mix: how often a row has no letter, how often a Latin
    // equivalent is longer than one character, and
    // how many rows are mere filler ("я z", letters found in no other row), which
    // leaves a handful of rows that meet.
    const unsigned no_letter = 2 + rng() % 14;
    const unsigned longer = 2 + rng() % 31;
    const unsigned filler = rng() % 2 == 0 ? 0 : 50 + rng() % 45;
    TranslitTable t;
    for (int i = 0; i < kTableRows; ++i) {
      if (rng() % 100 < filler) {
        t.CyrSmall[i] = u"я";
        t.LatSmall[i] = u"z";
        continue;
      }
      if (rng() % no_letter != 0) t.CyrSmall[i] = std::u16string(1, pick(cyr));
      const std::size_t length = rng() % longer == 0 ? 2 + rng() % 2 : 1;
      for (std::size_t k = 0; k < length; ++k) {
        t.LatSmall[i] += rng() % 40 == 0 ? pick(cyr) : pick(lat);
      }
    }
    ASSERT_TRUE(DeriveCase(t).ok);
    if (rng() % 4 != 0) SortTable(t);
    for (Direction d : {Direction::ToLatin, Direction::ToCyrillic}) {
      const auto conv = SinglePassConverter::Build(t, d);
      if (!conv) {
        ++refused;
        continue;
      }
      ++accepted;
      // Texts made of the table's own strings and loose characters, so that
      // occurrences meet, overlap and straddle each other.
      const auto& strings = (rng() % 2 == 0) == (d == Direction::ToLatin) ? t.CyrSmall : t.LatSmall;
      for (int k = 0; k < 5; ++k) {
        std::u16string text;
        for (unsigned pieces = rng() % 16; pieces > 0; --pieces) {
          if (rng() % 2 == 0) {
            text += pick(text_chars);
          } else {
            std::u16string piece = strings[rng() % kTableRows];
            if (!piece.empty() && rng() % 3 == 0) piece[0] = ToUpperChar(piece[0]);
            text += piece;
          }
        }
        ASSERT_EQ(conv->Convert(text), Passes(t, d, text)) << "round " << round;
      }
    }
  }
  // Both branches are exercised in earnest.
  EXPECT_GT(accepted, 500);
  EXPECT_GT(refused, 500);
}

TEST(SinglePass, LongTextsGrowTheOutputAsNeeded) {
  TranslitTable t = Table({{1, {u"а", u"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"}}});
  const auto conv = SinglePassConverter::Build(t, Direction::ToLatin);
  ASSERT_TRUE(conv.has_value());
  const std::u16string text(100000, u'а');
  const std::u16string out = conv->Convert(text);
  EXPECT_EQ(out.size(), 100000u * 52u);
  EXPECT_EQ(out, Passes(t, Direction::ToLatin, text));
}

}  // namespace
}  // namespace kirlator
