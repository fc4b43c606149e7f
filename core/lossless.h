#pragma once

// Lossless Latin: Latin that converts back to exactly the Cyrillic it came from, for any
// table and any text.
//
// It is the plain (or case-aware) conversion into Latin with two signs added only where
// the way back would not give the source:
//  - the separator, U+00B7 MIDDLE DOT, ends a stretch of Latin: the stretches on either
//    side convert back each on its own, so two letters whose Latin would be read back as
//    something else together come back apart ("сч" is written "s·ch", not "sch");
//  - the mark, U+00A6 BROKEN BAR, takes what follows it as it is: a run of the table's
//    Latin letters that the source held ("¦money"), or else one character: the
//    separator or the mark itself, or a Cyrillic letter whose Latin alone comes back as
//    another letter (a table that writes the same string for two letters).
// Back into Cyrillic, each stretch between separators and marks converts as the plain
// (or case-aware) conversion converts a whole text, and a marked character is taken as
// it is. A Latin text without either sign therefore converts back exactly as it does
// without the lossless mode.
//
// The Latin is made in pieces that end after a character no conversion ever changes or
// reaches across, and each piece is written plain when the way back gives it exactly;
// only a piece that would not come back gets marks, then separators, and at worst a mark
// before every character. Every piece written is checked against the way back itself,
// which is what makes the result exact whatever the table.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "conversion.h"
#include "kernels/kernels.h"
#include "translit_table.h"
#include "unit_buffer.h"

namespace kirlator {

inline constexpr char16_t kLosslessSeparator = 0x00B7;
inline constexpr char16_t kLosslessMark = 0x00A6;

struct LosslessParts;

// Into lossless Latin a piece at a time: the pieces may be cut anywhere, and the result
// is the same as that of the whole text. It holds back at most kMaxHold units of text
// before it writes; a longer stretch in which no piece can end is cut with a separator.
// `ordered` must outlive it.
class LosslessLatinWriter {
 public:
  static constexpr std::size_t kMaxHold = std::size_t{1} << 16;

  LosslessLatinWriter(const TranslitTable& ordered, bool case_aware);
  ~LosslessLatinWriter();
  LosslessLatinWriter(const LosslessLatinWriter&) = delete;
  LosslessLatinWriter& operator=(const LosslessLatinWriter&) = delete;

  // The Latin so far is appended to `out`. False when a conversion would outgrow its
  // limit (ResultLimit); nothing more is then worth feeding.
  bool Feed(std::u16string_view text, UnitBuffer& out);
  bool Finish(UnitBuffer& out);

 private:
  friend class LosslessConverter;
  class Writer;
  std::shared_ptr<const LosslessParts> parts_;
  std::unique_ptr<Writer> writer_;
};

// A whole text in either direction, set up once for a table, a direction and the
// case-aware flag: into Latin as LosslessLatinWriter writes it, into Cyrillic with the
// separators and marks read and taken off. `ordered` must outlive it; one thread at a
// time may use it (it keeps buffers and what it has learnt of the table's letters).
class LosslessConverter {
 public:
  LosslessConverter(const TranslitTable& ordered, Direction direction, bool case_aware);
  ~LosslessConverter();

  // Empty, with `error` (when given) set, when a conversion would outgrow its limit.
  std::u16string Convert(std::u16string_view text, ConversionError* error = nullptr) const;

 private:
  std::shared_ptr<const LosslessParts> parts_;
  Direction direction_;
};

// Reads the signs of lossless Latin a piece at a time (the pieces cut anywhere) and hands
// on, in order: text of the current stretch, the end of a stretch, and characters taken
// as they are. A mark takes the run of the table's Latin letters after it, or else the
// one character after it; a mark at the very end stands for itself.
class LosslessSignReader {
 public:
  enum class Part { Stretch, StretchEnd, Taken };

  explicit LosslessSignReader(const TranslitTable& ordered);
  // With the table's Latin letters given: 0x10000 entries, non-zero for a letter; they
  // must outlive the reader.
  explicit LosslessSignReader(const std::uint8_t* latin_letters) : latin_(latin_letters) {}
  LosslessSignReader(const LosslessSignReader&) = delete;
  LosslessSignReader& operator=(const LosslessSignReader&) = delete;

  // `hand(Part, std::u16string_view)` returns false to stop; Feed and Finish then do.
  template <class Hand>
  bool Feed(std::u16string_view text, Hand&& hand);
  template <class Hand>
  bool Finish(Hand&& hand);

 private:
  bool RunLetter(char16_t c) const { return latin_[c] != 0; }

  std::vector<std::uint8_t> own_;
  const std::uint8_t* latin_;  // the table's Latin letters, neither sign among them
  enum class State { Text, AfterMark, InRun, AfterHigh } state_ = State::Text;
  char16_t high_ = 0;
};

template <class Hand>
bool LosslessSignReader::Feed(std::u16string_view text, Hand&& hand) {
  const std::size_t n = text.size();
  std::size_t start = 0;
  std::size_t i = 0;
  while (i < n) {
    const char16_t c = text[i];
    switch (state_) {
      case State::Text:
        if (c != kLosslessSeparator && c != kLosslessMark) {
          // Signs are few: the next one is searched for a block of units at a time.
          i = kernels::active::FindEitherUnit(text.data(), n, i + 1, kLosslessSeparator,
                                              kLosslessMark);
          continue;
        }
        if (i > start && !hand(Part::Stretch, text.substr(start, i - start))) return false;
        if (!hand(Part::StretchEnd, std::u16string_view())) return false;
        if (c == kLosslessMark) state_ = State::AfterMark;
        start = ++i;
        continue;
      case State::AfterMark:
        if (RunLetter(c)) {
          state_ = State::InRun;
          start = i++;
        } else if (c >= 0xD800 && c <= 0xDBFF) {
          high_ = c;
          state_ = State::AfterHigh;
          start = ++i;
        } else {
          if (!hand(Part::Taken, text.substr(i, 1))) return false;
          state_ = State::Text;
          start = ++i;
        }
        continue;
      case State::InRun:
        if (RunLetter(c)) {
          ++i;
          continue;
        }
        if (!hand(Part::Taken, text.substr(start, i - start))) return false;
        state_ = State::Text;
        start = i;
        continue;
      case State::AfterHigh:
        state_ = State::Text;
        if (c >= 0xDC00 && c <= 0xDFFF) {
          const char16_t pair[2] = {high_, c};
          if (!hand(Part::Taken, std::u16string_view(pair, 2))) return false;
          start = ++i;
        } else {
          if (!hand(Part::Taken, std::u16string_view(&high_, 1))) return false;
          start = i;
        }
        continue;
    }
  }
  if (state_ == State::Text && n > start) return hand(Part::Stretch, text.substr(start));
  if (state_ == State::InRun && n > start) return hand(Part::Taken, text.substr(start));
  return true;
}

template <class Hand>
bool LosslessSignReader::Finish(Hand&& hand) {
  const State state = state_;
  state_ = State::Text;
  if (state == State::AfterMark && !hand(Part::Taken, std::u16string_view(&kLosslessMark, 1))) {
    return false;
  }
  if (state == State::AfterHigh && !hand(Part::Taken, std::u16string_view(&high_, 1))) {
    return false;
  }
  return hand(Part::StretchEnd, std::u16string_view());
}

std::u16string ConvertLossless(const TranslitTable& ordered, Direction direction, bool case_aware,
                               std::u16string_view text, ConversionError* error = nullptr);

// What the lossless mode writes for a table beyond its plain Latin.
struct LosslessPlan {
  // Pairs of letters (as lower-case letters) that get a separator between them: written
  // together, their Latin would come back as something else.
  std::vector<std::u16string> separated;
  // Cyrillic letters whose Latin alone comes back as another letter: they are written as
  // the mark and the letter itself.
  std::u16string escaped;
  // The characters a source may hold that get a mark: every character of the table's
  // Latin column in either case (that is no letter of its Cyrillic column), then the
  // separator and the mark.
  std::u16string marked;
};
LosslessPlan PlanLossless(const TranslitTable& ordered, bool case_aware);

// The plan in Russian, one item a line, ending with a line end.
std::u16string FormatLosslessPlan(const LosslessPlan& plan);

}  // namespace kirlator
