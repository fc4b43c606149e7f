#include "core/case_aware.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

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

}  // namespace
}  // namespace kirlator
