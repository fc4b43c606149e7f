#include "core/case_aware.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/single_pass.h"
#include "core/translit_table.h"
#include "core/utf8.h"

namespace kirlator {
namespace {

struct Row {
  std::u16string_view in;
  std::u16string_view out;
};

std::string Show(std::u16string_view s) { return utf8::Encode(s); }

TEST(CaseAware, IntoLatin) {
  const TranslitTable table = BuiltinTable();
  const Row rows[] = {
      {u"ЩУКА", u"SCHUKA"},
      {u"ЁЖ", u"YOZH"},
      {u"ЮЛЯ", u"YULYA"},
      {u"ЖИЗНЬ", u"ZHIZN'"},
      {u"Ё-МОЁ", u"YO-MOYO"},
      {u"Я спросил", u"Ya sprosil"},
      {u"Я ЛЮБЛЮ ЩИ", u"YA LYUBLYU SCHI"},
      {u"ОН И Я", u"ON I YA"},                  // no word follows: the one before decides
      {u"ЩИ. Я спросил", u"SCHI. Ya sprosil"},  // the word that follows decides
      {u"ПРИВЕТ, Я Маша", u"PRIVET, Ya Masha"},
      {u"Я", u"Ya"},  // no neighbour: as always
      {u"Щука", u"Schuka"},
      {u"щука", u"schuka"},
      {u"ЩУка", u"SchUka"},   // not all capitals: as always
      {u"Я GPT", u"Ya GPT"},  // Latin letters are no letters of this side
      {u"ЩИ\u0001щи\nЩИ\u0002", u"SCHI\u0001schi\nSCHI\u0002"},
      {u"", u""},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(ConvertCaseAware(table, Direction::ToLatin, r.in), r.out) << Show(r.in);
  }
}

TEST(CaseAware, IntoCyrillic) {
  const TranslitTable table = BuiltinTable();
  const Row rows[] = {
      {u"SCHUKA", u"ЩУКА"},  {u"ZH", u"Ж"},
      {u"YOLKA", u"ЁЛКА"},   {u"YA LYUBLYU SCHI", u"Я ЛЮБЛЮ ЩИ"},
      {u"ZHIZN'", u"ЖИЗНЬ"},  // the apostrophe is a letter of the word
      {u"E'TO", u"ЭТО"},     {u"Ya sprosil", u"Я спросил"},
      {u"SchUKA", u"ЩУКА"},  // not all capitals: as always
      {u"Schuka", u"Щука"},  {u"don't", u"доньт"},
      {u"SHCHI", u"ШЧИ"},    {u"QUIZ", u"QУИЗ"},  // q is no letter of the table
  };
  for (const Row& r : rows) {
    EXPECT_EQ(ConvertCaseAware(table, Direction::ToCyrillic, r.in), r.out) << Show(r.in);
  }
}

TEST(CaseAware, TextWithoutCapitalWordsConvertsAsAlways) {
  const TranslitTable table = BuiltinTable();
  const std::u16string_view cyrillic[] = {
      u"Съешь же ещё этих мягких французских булок, да выпей чаю.",
      u"Ё-моё, 5 г.\r\nHello, мир! п'ять",
      u"ЩУка и Я",
  };
  for (std::u16string_view text : cyrillic) {
    EXPECT_EQ(ConvertCaseAware(table, Direction::ToLatin, text),
              Convert(table, Direction::ToLatin, text))
        << Show(text);
  }
  const std::u16string_view latin[] = {
      u"S'esh' zhe eschyo e'tix myagkix francuzskix bulok, da vypej chayu.",
      u"Yo-moyo, 5 g.\r\nhello quiz, SchUKA",
  };
  for (std::u16string_view text : latin) {
    EXPECT_EQ(ConvertCaseAware(table, Direction::ToCyrillic, text),
              Convert(table, Direction::ToCyrillic, text))
        << Show(text);
  }
}

TEST(CaseAware, CapitalsSurviveARoundTrip) {
  const TranslitTable table = BuiltinTable();
  const std::u16string_view texts[] = {
      u"Я ЛЮБЛЮ ЩИ",
      u"ЖИЗНЬ, ЁЛКИ И ЮЛЯ",
      u"ЭТО ЧАЩА. Я спросил: «ЧЬЯ ЩУКА?»",
      u"Щука, ЁЖ и Шишкин\nЯ",
  };
  for (std::u16string_view text : texts) {
    const std::u16string latin = ConvertCaseAware(table, Direction::ToLatin, text);
    EXPECT_EQ(ConvertCaseAware(table, Direction::ToCyrillic, latin), text)
        << Show(text) << " -> " << Show(latin);
  }
}

// The rule for a single capital, decided the plain way (looking along the words for
// each one) over random runs of words whose conversions are known one by one.
TEST(CaseAware, SingleCapitalsFollowTheirNeighbourAsThePlainRuleSays) {
  const TranslitTable table = BuiltinTable();
  struct Vocabulary {
    std::u16string_view word;
    std::u16string_view ordinary;  // its conversion when it is not in capitals
    std::u16string_view capitals;  // when it is
    bool single;                   // one cased letter, a capital
    bool long_word;                // two or more cased letters
    bool own_capitals;             // a long word in capitals
  };
  const Vocabulary words[] = {
      {u"Я", u"Ya", u"YA", true, false, false},
      {u"Ж", u"Zh", u"ZH", true, false, false},
      {u"Ь", u"'", u"'", true, false, false},
      {u"ЩУКА", u"SCHUKA", u"SCHUKA", false, true, true},
      {u"ЁЖ", u"YOZH", u"YOZH", false, true, true},
      {u"щука", u"schuka", u"schuka", false, true, false},
      {u"Юля", u"Yulya", u"Yulya", false, true, false},
  };
  const std::u16string_view gaps[] = {u" ", u", ", u"\n", u" 5 "};
  std::mt19937 random(12);
  for (int run = 0; run < 2000; ++run) {
    std::vector<int> picked(1 + random() % 12);
    for (int& w : picked) w = static_cast<int>(random() % std::size(words));
    std::u16string text;
    std::u16string expected;
    for (std::size_t i = 0; i < picked.size(); ++i) {
      const Vocabulary& w = words[picked[i]];
      bool capitals = w.own_capitals;
      if (w.single) {
        const Vocabulary* neighbour = nullptr;
        for (std::size_t j = i + 1; j < picked.size() && !neighbour; ++j) {
          if (words[picked[j]].long_word) neighbour = &words[picked[j]];
        }
        for (std::size_t j = i; j-- > 0 && !neighbour;) {
          if (words[picked[j]].long_word) neighbour = &words[picked[j]];
        }
        capitals = neighbour && neighbour->own_capitals;
      }
      const std::u16string_view gap = gaps[random() % std::size(gaps)];
      text += w.word;
      text += gap;
      expected += capitals ? w.capitals : w.ordinary;
      expected += gap;
    }
    ASSERT_EQ(ConvertCaseAware(table, Direction::ToLatin, text), expected) << Show(text);
  }
}

// A million single capitals next to one long word: each takes that word's case, from
// after them or, with nothing after them, from before. Looking along the words afresh
// for every capital takes hours here (the ctest timeout ends it); one pass each way
// takes a fraction of a second.
TEST(CaseAware, ManySingleCapitalsDecideInOnePass) {
  const TranslitTable table = BuiltinTable();
  constexpr std::size_t kCapitals = 1000000;
  std::u16string capitals;
  std::u16string as_capitals;
  std::u16string as_capitalised;
  for (std::size_t i = 0; i < kCapitals; ++i) {
    capitals += u"Я ";
    as_capitals += u"YA ";
    as_capitalised += u"Ya ";
  }
  EXPECT_TRUE(ConvertCaseAware(table, Direction::ToLatin, capitals + u"ЩУКА") ==
              as_capitals + u"SCHUKA");
  EXPECT_TRUE(ConvertCaseAware(table, Direction::ToLatin, u"щука " + capitals) ==
              u"schuka " + as_capitalised);
}

}  // namespace
}  // namespace kirlator
