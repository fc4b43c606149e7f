#include "case_aware.h"

#include <bitset>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "single_pass.h"

namespace kirlator {

namespace {

using LetterSet = std::bitset<0x10000>;

std::unique_ptr<LetterSet> TableLetters(const TranslitTable& t, Direction direction) {
  auto letters = std::make_unique<LetterSet>();
  const auto& small = direction == Direction::ToLatin ? t.CyrSmall : t.LatSmall;
  const auto& big = direction == Direction::ToLatin ? t.CyrBig : t.LatBig;
  for (const auto* column : {&small, &big}) {
    for (const std::u16string& cell : *column) {
      for (char16_t c : cell) {
        letters->set(c);
        letters->set(ToUpperChar(c));
        letters->set(ToLowerChar(c));
      }
    }
  }
  return letters;
}

// The table a word in capitals converts with: every insertion into Latin in capitals;
// into Cyrillic the upper-case pair searches the equivalent in capitals, and both pairs
// insert the capital letter (only a caseless equivalent such as the apostrophe can
// match the lower-case pair inside a word in capitals).
TranslitTable CapitalsTable(const TranslitTable& t, Direction direction) {
  TranslitTable caps = t;
  for (int r = 0; r < kTableRows; ++r) {
    const std::u16string upper = ToUpper(t.LatSmall[r]);
    if (direction == Direction::ToLatin) {
      caps.LatSmall[r] = upper;
      caps.LatBig[r] = upper;
    } else {
      caps.CyrSmall[r] = t.CyrBig[r];
      caps.LatBig[r] = upper;
    }
  }
  return caps;
}

bool IsCased(char16_t c) { return ToUpperChar(c) != ToLowerChar(c); }
bool IsUpper(char16_t c) { return IsCased(c) && c == ToUpperChar(c); }

struct Word {
  std::size_t begin = 0;
  std::size_t end = 0;
  int letters = 0;  // cased letters
  bool capitals = false;
  bool single_capital = false;  // its only cased letter is a capital
};

std::vector<Word> SplitWords(std::u16string_view text, const LetterSet& letters) {
  std::vector<Word> words;
  std::size_t i = 0;
  while (i < text.size()) {
    if (!letters.test(text[i])) {
      ++i;
      continue;
    }
    Word w;
    w.begin = i;
    int upper = 0;
    for (; i < text.size() && letters.test(text[i]); ++i) {
      if (IsCased(text[i])) ++w.letters;
      if (IsUpper(text[i])) ++upper;
    }
    w.end = i;
    w.capitals = w.letters >= 2 && upper == w.letters;
    w.single_capital = w.letters == 1 && upper == 1;
    words.push_back(w);
  }
  return words;
}

// A single capital takes the case of the next word of two or more letters, or of the
// previous one when none follows.
void DecideSingleCapitals(std::vector<Word>& words) {
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (!words[i].single_capital) continue;
    const Word* neighbour = nullptr;
    for (std::size_t j = i + 1; j < words.size() && !neighbour; ++j) {
      if (words[j].letters >= 2) neighbour = &words[j];
    }
    for (std::size_t j = i; j-- > 0 && !neighbour;) {
      if (words[j].letters >= 2) neighbour = &words[j];
    }
    words[i].capitals = neighbour && neighbour->capitals;
  }
}

// The ordinary conversion with one table, its single scan built once for all stretches.
class Converter {
 public:
  Converter(const TranslitTable& table, Direction direction)
      : table_(table), direction_(direction), scan_(SinglePassConverter::Build(table, direction)) {}

  std::u16string operator()(std::u16string_view text) const {
    if (scan_) return scan_->Convert(text);
    UninterruptedHost host;
    std::u16string result;
    Conv(table_, direction_, text, result, host);
    return result;
  }

 private:
  const TranslitTable& table_;
  Direction direction_;
  std::optional<SinglePassConverter> scan_;
};

}  // namespace

std::u16string ConvertCaseAware(const TranslitTable& ordered, Direction direction,
                                std::u16string_view text) {
  const std::unique_ptr<LetterSet> letters = TableLetters(ordered, direction);
  std::vector<Word> words = SplitWords(text, *letters);
  DecideSingleCapitals(words);

  // Stretches of words of one kind convert in one call together with what lies
  // between them; the result is the same as converting word by word.
  std::u16string out;
  const TranslitTable caps = CapitalsTable(ordered, direction);
  const Converter ordinary(ordered, direction);
  const Converter capitals(caps, direction);
  std::size_t start = 0;
  bool in_capitals = false;
  for (const Word& w : words) {
    if (w.capitals == in_capitals) continue;
    out += (in_capitals ? capitals : ordinary)(text.substr(start, w.begin - start));
    start = w.begin;
    in_capitals = w.capitals;
  }
  out += (in_capitals ? capitals : ordinary)(text.substr(start));
  return out;
}

}  // namespace kirlator
