// The lossless mode: Latin that converts back to exactly its source, for random tables
// (repeated Latin strings, rows that contain each other, Latin letters in the Cyrillic
// column, dropped letters, context forms) and random texts that mix Russian letters, ASCII, the
// table's own Latin, the separator and the mark; whole or fed in pieces; and no sign where the
// plain Latin already comes back.

#include "core/lossless.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "core/case_aware.h"
#include "core/single_pass.h"
#include "core/translit_table.h"
#include "core/utf8.h"
#include "fuzz/random_table.h"

namespace kirlator {
namespace {

constexpr std::u16string_view kRussian =
    u"абвгдеёжзийклмнопрстуфхцчшщъыьэюяАБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ";

std::string Utf8(std::u16string_view s) { return utf8::Encode(s); }

struct Entropy {
  explicit Entropy(std::uint32_t seed) : rng(seed) {
    for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
  }
  std::mt19937 rng;
  std::array<std::uint8_t, 4096> bytes{};
};

// A random table with the shapes that defeat a plain round trip: a Latin string used by
// two rows, a row whose Latin holds another's, a Latin letter in the Cyrillic column, now
// and then a sign in the Latin column.
TranslitTable OddTable(fuzz::FuzzInput& in, std::mt19937& rng) {
  TranslitTable t = fuzz::MakeTable(in);
  const auto row = [&] { return static_cast<int>(rng() % kTableRows); };
  for (int k = 0; k < 3; ++k) {
    switch (rng() % 4) {
      case 0:
        t.LatSmall[row()] = t.LatSmall[row()];
        break;
      case 1: {
        const int r = row();
        t.LatSmall[r] = t.LatSmall[row()] + t.LatSmall[r];
        break;
      }
      case 2:
        t.CyrSmall[row()] = std::u16string(1, static_cast<char16_t>(u'a' + rng() % 26));
        break;
      default:
        if (rng() % 4 == 0) t.LatSmall[row()] += rng() % 2 ? kLosslessSeparator : kLosslessMark;
        break;
    }
  }
  EXPECT_TRUE(DeriveCase(t).ok);
  SortTable(t);
  // Half of them extended: dropped letters (an empty Latin part) and context forms.
  if (rng() % 2) fuzz::AddContextForms(t, in);
  return t;
}

// Russian letters, ASCII, the table's Latin in its three cases, the two signs.
std::u16string MixedText(const TranslitTable& t, std::mt19937& rng, std::size_t length) {
  std::u16string s;
  while (s.size() < length) {
    switch (rng() % 8) {
      case 0:
      case 1:
      case 2:
        s += kRussian[rng() % kRussian.size()];
        break;
      case 3:
        s += static_cast<char16_t>(0x20 + rng() % 0x5F);
        break;
      case 4: {
        const int r = static_cast<int>(rng() % kTableRows);
        s += rng() % 3 == 0 ? t.LatBig[r] : rng() % 2 ? t.LatSmall[r] : ToUpper(t.LatSmall[r]);
        break;
      }
      case 5:
        s += rng() % 2 ? kLosslessSeparator : kLosslessMark;
        break;
      case 6:
        s += t.CyrBig[rng() % kTableRows];
        break;
      default:
        s += u' ';
        break;
    }
  }
  return s;
}

std::u16string Streamed(const TranslitTable& t, bool case_aware, std::u16string_view text,
                        std::size_t piece) {
  LosslessLatinWriter writer(t, case_aware);
  UnitBuffer out;
  for (std::size_t at = 0; at < text.size(); at += piece) {
    EXPECT_TRUE(writer.Feed(text.substr(at, piece), out));
  }
  EXPECT_TRUE(writer.Finish(out));
  return std::u16string(out.view());
}

TEST(Lossless, RandomTablesAndTextsComeBackExactlyWholeAndInPieces) {
  for (std::uint32_t seed = 1; seed <= 800; ++seed) {
    Entropy entropy(seed);
    fuzz::FuzzInput in(entropy.bytes.data(), entropy.bytes.size());
    const TranslitTable table = OddTable(in, entropy.rng);
    std::u16string text = MixedText(table, entropy.rng, 1 + entropy.rng() % 120);
    if (seed % 3 == 0) text += fuzz::MakeString(in, 40);  // any unit at all
    for (const bool case_aware : {false, true}) {
      SCOPED_TRACE("seed " + std::to_string(seed) + (case_aware ? " case-aware" : ""));
      ConversionError error = ConversionError::None;
      const std::u16string latin =
          ConvertLossless(table, Direction::ToLatin, case_aware, text, &error);
      if (error != ConversionError::None) continue;  // a table that multiplies its text
      const std::u16string back =
          ConvertLossless(table, Direction::ToCyrillic, case_aware, latin, &error);
      ASSERT_EQ(Utf8(back), Utf8(text)) << "latin: " << Utf8(latin);
      const std::size_t piece = 1 + entropy.rng() % 9;
      ASSERT_EQ(Utf8(Streamed(table, case_aware, text, piece)), Utf8(latin)) << "piece " << piece;
    }
  }
}

// Tables that the single scan reads both ways, whose plain Latin the writer takes on the
// word of a screen of the table wherever it can: Latin from a few letters, so that rows
// share strings, hold each other and begin each other, with now and then a dropped letter.
TEST(Lossless, TablesOfOneScanComeBackWhereverTheScreenLetsThePlainLatinThrough) {
  constexpr std::u16string_view kParts[] = {u"s", u"h", u"c", u"e", u"'", u"y", u"a", u"o"};
  int tables = 0;
  for (std::uint32_t seed = 1; tables < 300 && seed <= 20000; ++seed) {
    std::mt19937 rng(seed);
    TranslitTable table = BuiltinTable();
    for (int k = 0; k < 6; ++k) {
      std::u16string latin;
      for (std::uint32_t n = rng() % 4; n > 0; --n) latin += kParts[rng() % std::size(kParts)];
      table.LatSmall[rng() % kTableRows] = latin;
    }
    if (!DeriveCase(table).ok) continue;
    SortTable(table);
    if (!SinglePassConverter::Build(table, Direction::ToLatin) ||
        !SinglePassConverter::Build(table, Direction::ToCyrillic)) {
      continue;
    }
    ++tables;
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::u16string text = MixedText(table, rng, 1 + rng() % 200);
    for (int w = 0; w < 4; ++w) text += u" сч зх ее'ы";
    ConversionError error = ConversionError::None;
    const std::u16string latin = ConvertLossless(table, Direction::ToLatin, false, text, &error);
    ASSERT_EQ(error, ConversionError::None);
    ASSERT_EQ(Utf8(ConvertLossless(table, Direction::ToCyrillic, false, latin)), Utf8(text))
        << "latin: " << Utf8(latin);
    const std::size_t piece = 1 + rng() % 9;
    ASSERT_EQ(Utf8(Streamed(table, false, text, piece)), Utf8(latin)) << "piece " << piece;
  }
  EXPECT_EQ(tables, 300);
}

// Natural text repeats its words, and what was learnt of a word is used again: random
// tables with a text of a few words, each written many times, next to different
// characters and at the very end.
TEST(Lossless, RepeatedWordsOfRandomTablesComeBackEachTime) {
  for (std::uint32_t seed = 1; seed <= 300; ++seed) {
    Entropy entropy(seed);
    fuzz::FuzzInput in(entropy.bytes.data(), entropy.bytes.size());
    const TranslitTable table = OddTable(in, entropy.rng);
    std::vector<std::u16string> words;
    for (int w = 0; w < 6; ++w) words.push_back(MixedText(table, entropy.rng, 1 + w % 4));
    constexpr std::u16string_view kBetween = u" ,.\n-";
    std::u16string text;
    for (int k = 0; k < 200; ++k) {
      text += words[entropy.rng() % words.size()];
      if (entropy.rng() % 4) text += kBetween[entropy.rng() % kBetween.size()];
    }
    for (const bool case_aware : {false, true}) {
      SCOPED_TRACE("seed " + std::to_string(seed) + (case_aware ? " case-aware" : ""));
      ConversionError error = ConversionError::None;
      const std::u16string latin =
          ConvertLossless(table, Direction::ToLatin, case_aware, text, &error);
      if (error != ConversionError::None) continue;
      ASSERT_EQ(Utf8(ConvertLossless(table, Direction::ToCyrillic, case_aware, latin)), Utf8(text))
          << "latin: " << Utf8(latin);
      ASSERT_EQ(Utf8(Streamed(table, case_aware, text, 1 + seed % 7)), Utf8(latin));
    }
  }
}

// The same letters in other company: "с" and "ч" come back alone, together they would
// read back as "щ"; a single capital takes the case of the word after it. A word seen
// before is written as its own letters need wherever it stands, however often it comes.
TEST(Lossless, AWordSeenBeforeIsWrittenAsWhereItFirstStood) {
  const TranslitTable table = BuiltinTable();
  struct Case {
    bool case_aware;
    std::u16string_view source;
    std::u16string_view latin;  // on every line but the last
    std::u16string_view last;
  } const cases[] = {
      {false, u"с ч сч щ, с. сч ч щ сч", u"s ch s·ch sch, s. s·ch ch sch s·ch",
       u"s ch s·ch sch, s. s·ch ch sch s·ch"},
      {false, u"сч, сч счсч", u"s·ch, s·ch s·chs·ch", u"s·ch, s·ch s·chs·ch"},
      // The last "Я" of a line takes the case of the next line's first word, that of the
      // text the case of the word before it.
      {true, u"Я ДОМ, Я дом. Я", u"YA DOM, Ya dom. YA", u"YA DOM, Ya dom. Ya"},
  };
  for (const Case& c : cases) {
    std::u16string source, latin;
    for (int k = 0; k < 300; ++k) {
      if (k > 0) {
        source += u'\n';
        latin += u'\n';
      }
      source += c.source;
      latin += k < 299 ? c.latin : c.last;
    }
    const std::u16string written = ConvertLossless(table, Direction::ToLatin, c.case_aware, source);
    EXPECT_EQ(Utf8(written), Utf8(latin));
    EXPECT_EQ(Utf8(ConvertLossless(table, Direction::ToCyrillic, c.case_aware, written)),
              Utf8(source));
  }
}

TEST(Lossless, EveryPieceSizeGivesTheWholeTextsLatin) {
  const TranslitTable table = BuiltinTable();
  const std::u16string text = u"Счёт: ОБЪЁМ В ЛЕСУ, Я money IQ · ¦ еь ЕЬ ыа Я\r\nсчастье Щ ЩУКА Ж";
  for (const bool case_aware : {false, true}) {
    const std::u16string whole = ConvertLossless(table, Direction::ToLatin, case_aware, text);
    EXPECT_EQ(Utf8(ConvertLossless(table, Direction::ToCyrillic, case_aware, whole)), Utf8(text));
    for (std::size_t piece = 1; piece <= text.size(); ++piece) {
      ASSERT_EQ(Utf8(Streamed(table, case_aware, text, piece)), Utf8(whole)) << piece;
    }
  }
}

// The built-in table's own failures: "сч" reads back as "щ", "ъ" as "ь", Latin in the
// source as Cyrillic.
TEST(Lossless, BuiltinTableMarksOnlyWhatWouldNotComeBack) {
  const TranslitTable table = BuiltinTable();
  struct Case {
    std::u16string_view source;
    std::u16string_view latin;
  } const cases[] = {
      {u"счёт", u"s·chyot"},
      {u"объём", u"ob¦ъyom"},
      {u"мыа еь", u"my·a e·'"},
      {u"money и IQ", u"¦money i ¦IQ"},
      {u"moneyа Яx", u"¦money·a Ya¦x"},
      {u"знаки · и ¦ и", u"znaki ¦· i ¦¦ i"},
      {u"щука, Жизнь", u"schuka, Zhizn'"},
  };
  for (const Case& c : cases) {
    const std::u16string latin = ConvertLossless(table, Direction::ToLatin, false, c.source);
    EXPECT_EQ(Utf8(latin), Utf8(c.latin));
    EXPECT_EQ(Utf8(ConvertLossless(table, Direction::ToCyrillic, false, latin)), Utf8(c.source));
  }
  // Into Cyrillic a text without signs converts as plainly; a mark at the very end takes
  // nothing and stands for itself, so a source that ends in one needs no other.
  EXPECT_EQ(Utf8(ConvertLossless(table, Direction::ToCyrillic, false, u"schuka s'el")),
            Utf8(u"щука сьел"));
  EXPECT_EQ(Utf8(ConvertLossless(table, Direction::ToCyrillic, false, u"a¦")), Utf8(u"а¦"));
  EXPECT_EQ(Utf8(ConvertLossless(table, Direction::ToLatin, false, u"а¦")), Utf8(u"a¦"));
}

// A Russian text the plain table brings back gets no sign, and the lossless Latin is the
// plain Latin, also in capitals under the case-aware conversion.
TEST(Lossless, TextThatComesBackPlainlyStaysPlain) {
  const TranslitTable table = BuiltinTable();
  const std::u16string text = u"Жил-был кот. ЩУКА В РЕКЕ, Я ЗНАЮ! «Ёжик» — 5 г.; (юла) ...\nЯ\r\n";
  for (const bool case_aware : {false, true}) {
    const std::u16string plain = case_aware ? ConvertCaseAware(table, Direction::ToLatin, text)
                                            : Convert(table, Direction::ToLatin, text);
    EXPECT_EQ(Utf8(ConvertLossless(table, Direction::ToLatin, case_aware, text)), Utf8(plain));
  }
}

// A stretch in which no piece can end (one long word, a single capital with nothing to
// decide it) is cut with a separator and still comes back.
TEST(Lossless, StretchesLongerThanTheHoldComeBack) {
  const TranslitTable table = BuiltinTable();
  const std::u16string word(LosslessLatinWriter::kMaxHold + 5000, u'щ');
  const std::u16string capital =
      u"Я" + std::u16string(LosslessLatinWriter::kMaxHold * 2, u' ') + u"ЩУКА сч";
  for (const std::u16string* text : {&word, &capital}) {
    for (const bool case_aware : {false, true}) {
      const std::u16string latin = Streamed(table, case_aware, *text, 4096);
      EXPECT_EQ(ConvertLossless(table, Direction::ToCyrillic, case_aware, latin), *text);
    }
  }
}

// A table whose own Latin holds a sign: the way back never sees that Latin whole, so the
// letters that write it come back as themselves after a mark.
TEST(Lossless, TableWhoseLatinHoldsTheSignsStillComesBack) {
  TranslitTable table;
  InstallBuiltinRows(table);
  for (int r = 0; r < kTableRows; ++r) {
    if (table.CyrSmall[r] == u"т") table.LatSmall[r] = u"t\u00B7s";
    if (table.CyrSmall[r] == u"д") table.LatSmall[r] = u"\u00A6d";
  }
  ASSERT_TRUE(DeriveCase(table).ok);
  SortTable(table);
  const std::u16string text = u"Тётя Дуся, ТОТ ДОМ · ¦ ts d";
  for (const bool case_aware : {false, true}) {
    const std::u16string latin = ConvertLossless(table, Direction::ToLatin, case_aware, text);
    EXPECT_EQ(Utf8(ConvertLossless(table, Direction::ToCyrillic, case_aware, latin)), Utf8(text))
        << Utf8(latin);
    EXPECT_EQ(Utf8(Streamed(table, case_aware, text, 1)), Utf8(latin));
  }
}

TEST(Lossless, PlanNamesThePairsTheMarkedCharactersAndTheEscapedLetters) {
  const LosslessPlan plan = PlanLossless(BuiltinTable(), false);
  EXPECT_EQ(plan.separated, (std::vector<std::u16string>{u"еь", u"сч", u"ыа", u"ыо", u"ыу"}));
  EXPECT_EQ(Utf8(plan.escaped), Utf8(u"ъЬЪ"));
  EXPECT_EQ(Utf8(plan.marked), "'ABCDEFGHIJKLMNOPRSTUVXYZabcdefghijklmnoprstuvxyz\xC2\xB7\xC2\xA6");
}

}  // namespace
}  // namespace kirlator
