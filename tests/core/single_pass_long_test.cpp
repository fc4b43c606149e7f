// The single scan takes long texts a block of a few thousand units at a time, and where
// ASCII leads of several search strings are common (Latin into Cyrillic) it switches to
// a table of ASCII pairs for the blocks that follow. These tests give it texts long
// enough to switch, back and forth, and compare it with the 66 passes.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/single_pass.h"

namespace kirlator {
namespace {

std::u16string Passes(const TranslitTable& t, Direction d, std::u16string_view text) {
  UninterruptedHost host;
  std::u16string result;
  RunPasses(t, d, text, result, host);
  return result;
}

// Stretches of a few thousand units, each drawn from the table's own strings of one
// direction or of the other, or from loose characters, so that the scan meets blocks
// full of leads, blocks without any, and blocks beyond ASCII.
std::u16string LongText(const TranslitTable& t, std::mt19937& rng) {
  const std::u16string_view loose = u"абвгдАБВГДabcdeABCDE' \u0416\u00E9\u20AC";
  std::u16string text;
  for (int stretch = 0; stretch < 6; ++stretch) {
    const unsigned kind = rng() % 3;
    const std::size_t length = 1000 + rng() % 9000;
    const std::size_t until = text.size() + length;
    while (text.size() < until) {
      if (kind == 2 || rng() % 4 == 0) {
        text += loose[rng() % loose.size()];
        continue;
      }
      const auto& strings =
          kind == 0 ? (rng() % 2 ? t.LatSmall : t.LatBig) : (rng() % 2 ? t.CyrSmall : t.CyrBig);
      text += strings[rng() % kTableRows];
    }
  }
  return text;
}

TEST(SinglePassLong, BuiltinTableOnLongTexts) {
  const TranslitTable t = BuiltinTable();
  std::mt19937 rng(5);
  for (int round = 0; round < 6; ++round) {
    const std::u16string text = LongText(t, rng);
    for (Direction d : {Direction::ToLatin, Direction::ToCyrillic}) {
      const auto conv = SinglePassConverter::Build(t, d);
      ASSERT_TRUE(conv.has_value());
      ASSERT_EQ(conv->Convert(text), Passes(t, d, text)) << "round " << round;
    }
  }
}

TEST(SinglePassLong, LeadWhoseOneUnitStringIsDeleted) {
  // The line " x" deletes "x", and "xf" is ф: after "x" the scan writes nothing unless
  // an "f" follows.
  TranslitTable t;
  InstallBuiltinRows(t);
  t.CyrSmall[22] = u"";
  t.LatSmall[21] = u"xf";
  ASSERT_TRUE(DeriveCase(t).ok);
  SortTable(t);
  const auto conv = SinglePassConverter::Build(t, Direction::ToCyrillic);
  ASSERT_TRUE(conv.has_value());
  std::u16string text;
  while (text.size() < 40000) text += u"axbxf xx scha'x";
  const std::u16string converted = conv->Convert(text);
  EXPECT_EQ(converted.substr(0, 8), u"абф  щаь");
  EXPECT_EQ(converted, Passes(t, Direction::ToCyrillic, text));
}

TEST(SinglePassLong, RandomTablesOnLongTexts) {
  // Small alphabets, so that search strings share leads and second units, with now and
  // then a second unit beyond ASCII or a deletion.
  std::mt19937 rng(20261222);
  const std::u16string_view cyr = u"абвгд";
  const std::u16string_view lat = u"abcde'";
  int accepted = 0;
  for (int round = 0; round < 300 && accepted < 60; ++round) {
    TranslitTable t;
    for (int i = 0; i < kTableRows; ++i) {
      if (rng() % 3 == 0) {
        t.CyrSmall[i] = u"я";
        t.LatSmall[i] = u"z";
        continue;
      }
      if (rng() % 12 != 0) t.CyrSmall[i] = std::u16string(1, cyr[rng() % cyr.size()]);
      const std::size_t length = rng() % 5 == 0 ? 2 + rng() % 2 : 1;
      for (std::size_t k = 0; k < length; ++k) {
        t.LatSmall[i] += rng() % 30 == 0 ? u'\u00E9' : lat[rng() % lat.size()];
      }
    }
    ASSERT_TRUE(DeriveCase(t).ok);
    SortTable(t);
    for (Direction d : {Direction::ToLatin, Direction::ToCyrillic}) {
      const auto conv = SinglePassConverter::Build(t, d);
      if (!conv) continue;
      ++accepted;
      const std::u16string text = LongText(t, rng);
      ASSERT_EQ(conv->Convert(text), Passes(t, d, text)) << "round " << round;
    }
  }
  EXPECT_GE(accepted, 60);
}

}  // namespace
}  // namespace kirlator
