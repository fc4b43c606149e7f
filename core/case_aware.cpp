#include "case_aware.h"

#include <bitset>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

#include "single_pass.h"

namespace kirlator {

namespace {

using LetterSet = std::bitset<0x10000>;

// The letters of the table for one direction, with their case worked out once.
struct Letters {
  LetterSet letter;
  LetterSet cased;  // has a case: upper and lower forms differ
  LetterSet upper;  // cased and in upper case
};

std::unique_ptr<Letters> TableLetters(const TranslitTable& t, Direction direction) {
  auto letters = std::make_unique<Letters>();
  const auto& small = direction == Direction::ToLatin ? t.CyrSmall : t.LatSmall;
  const auto& big = direction == Direction::ToLatin ? t.CyrBig : t.LatBig;
  for (const auto* column : {&small, &big}) {
    for (const std::u16string& cell : *column) {
      for (char16_t c : cell) {
        for (char16_t form : {c, ToUpperChar(c), ToLowerChar(c)}) {
          const bool cased = ToUpperChar(form) != ToLowerChar(form);
          letters->letter.set(form);
          letters->cased.set(form, cased);
          letters->upper.set(form, cased && form == ToUpperChar(form));
        }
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

struct Word {
  std::size_t begin = 0;
  std::size_t end = 0;
  int letters = 0;  // cased letters
  bool capitals = false;
  bool single_capital = false;  // its only cased letter is a capital
};

std::vector<Word> SplitWords(std::u16string_view text, const Letters& letters) {
  std::vector<Word> words;
  std::size_t i = 0;
  while (i < text.size()) {
    if (!letters.letter.test(text[i])) {
      ++i;
      continue;
    }
    Word w;
    w.begin = i;
    int upper = 0;
    for (; i < text.size() && letters.letter.test(text[i]); ++i) {
      if (letters.cased.test(text[i])) ++w.letters;
      if (letters.upper.test(text[i])) ++upper;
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

struct Stretch {
  std::size_t begin = 0;
  std::size_t end = 0;
  bool capitals = false;
};

// The text cut where words of one kind give way to the other; what lies between two
// words goes with the word before it.
std::vector<Stretch> Stretches(std::size_t size, const std::vector<Word>& words) {
  std::vector<Stretch> stretches{{0, size, false}};
  for (const Word& w : words) {
    if (w.capitals == stretches.back().capitals) continue;
    stretches.back().end = w.begin;
    stretches.push_back({w.begin, size, w.capitals});
  }
  return stretches;
}

// A character found neither in the text nor in any cell of the tables, if there is one.
// No replacement matches it or inserts it, so stretches joined by it convert each on
// its own in a single call.
std::optional<char16_t> Separator(std::u16string_view text,
                                  std::initializer_list<const TranslitTable*> tables) {
  auto used = std::make_unique<LetterSet>();
  for (char16_t c : text) used->set(c);
  for (const TranslitTable* t : tables) {
    for (const auto* column : {&t->CyrSmall, &t->LatSmall, &t->CyrBig, &t->LatBig}) {
      for (const std::u16string& cell : *column) {
        for (char16_t c : cell) used->set(c);
      }
    }
  }
  for (std::size_t c = 1; c < used->size(); ++c) {
    if (!used->test(c)) return static_cast<char16_t>(c);
  }
  return std::nullopt;
}

// The converted text of each stretch of one kind.
std::vector<std::u16string> ConvertStretches(const TranslitTable& table, Direction direction,
                                             std::u16string_view text,
                                             const std::vector<Stretch>& stretches, bool capitals,
                                             std::optional<char16_t> separator) {
  std::vector<std::u16string> converted;
  if (!separator) {
    for (const Stretch& s : stretches) {
      if (s.capitals == capitals) {
        converted.push_back(Convert(table, direction, text.substr(s.begin, s.end - s.begin)));
      }
    }
    return converted;
  }
  std::u16string joined;
  for (const Stretch& s : stretches) {
    if (s.capitals != capitals) continue;
    joined += text.substr(s.begin, s.end - s.begin);
    joined += *separator;
  }
  const std::u16string all = Convert(table, direction, joined);
  for (std::size_t start = 0, end; (end = all.find(*separator, start)) != all.npos;
       start = end + 1) {
    converted.push_back(all.substr(start, end - start));
  }
  return converted;
}

}  // namespace

std::u16string ConvertCaseAware(const TranslitTable& ordered, Direction direction,
                                std::u16string_view text) {
  const std::unique_ptr<Letters> letters = TableLetters(ordered, direction);
  std::vector<Word> words = SplitWords(text, *letters);
  DecideSingleCapitals(words);

  // Converting a stretch of words and what lies between them in one piece gives the
  // same text as converting word by word, since no replacement reaches past a word.
  const std::vector<Stretch> stretches = Stretches(text.size(), words);
  const TranslitTable caps = CapitalsTable(ordered, direction);
  const std::optional<char16_t> separator = Separator(text, {&ordered, &caps});
  const std::vector<std::u16string> ordinary =
      ConvertStretches(ordered, direction, text, stretches, false, separator);
  const std::vector<std::u16string> capitals =
      ConvertStretches(caps, direction, text, stretches, true, separator);

  std::u16string out;
  std::size_t next_ordinary = 0;
  std::size_t next_capitals = 0;
  for (const Stretch& s : stretches) {
    out += s.capitals ? capitals[next_capitals++] : ordinary[next_ordinary++];
  }
  return out;
}

}  // namespace kirlator
