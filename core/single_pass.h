#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conversion.h"
#include "translit_table.h"
#include "unit_buffer.h"

namespace kirlator {

// The 66 replacements of a pass done as one left-to-right scan, for tables where that
// provably gives the same text for every input. At each position the scan takes the
// first search string, in the order of the 66 replacements, that occurs there and
// writes its insertion string; otherwise it copies the character.
//
// Build accepts a table only when, with the non-empty search strings listed in that
// order:
//  (a) no search string holds a character of an insertion string listed before it, so
//      nothing inserted is ever found again;
//  (b) no search string Y, placed d > 0 units before an earlier search string X,
//      agrees with X on all the units they share (Y could otherwise start in front of
//      an occurrence of X, which the earlier replacement takes first);
//  (c) an empty insertion string (a deletion, which joins its neighbours) is followed
//      only by one-character search strings, which cannot span the join;
//  (d) no search string is longer than kMaxSearchLength, which bounds the cost of (b).
class SinglePassConverter {
 public:
  static constexpr std::size_t kMaxSearchLength = 256;

  static std::optional<SinglePassConverter> Build(const TranslitTable& table, Direction direction);
  // A result that would outgrow ResultLimit(text) is not made: empty, with `error` (when
  // given) set to ResultTooLong.
  std::u16string Convert(std::u16string_view text, ConversionError* error = nullptr) const;
  // The same result appended to `out`, which keeps its room from one text to the next;
  // false, with `out` as it was, where Convert gives ResultTooLong.
  bool ConvertAppend(std::u16string_view text, UnitBuffer& out) const;
  // The same with `limit` in place of ResultLimit(text), for a text that is part of a
  // longer one the limit applies to.
  bool ConvertAppend(std::u16string_view text, UnitBuffer& out, std::size_t limit) const;

  // Units a scan stops in front of instead of converting them, for a caller that looks
  // closer at a few places of a text and takes the scan's word for the rest. Each unit
  // has two sets of bits: those in front of which it stops (the high byte of its entry
  // in `bits`) and those it stands for as the unit after another (the low byte). The
  // scan stops in front of a unit whose first set meets the second set of the unit after
  // it. Every unit's second set holds kAlways, so a unit whose first set holds it always
  // stops the scan; the end of a text that more text may follow holds every bit.
  struct Stops {
    static constexpr std::uint16_t kAlways = 0x80;
    std::vector<std::uint16_t> bits;  // an entry for every unit
  };
  // Appends the conversion of `text` up to the first unit in front of which `stops`
  // stop the scan, and gives how many units it converted (text.size() when none stops
  // it), or npos when the result would outgrow ResultLimit(text), with `out` as it was.
  // `final`: no text follows this one.
  std::size_t ConvertAppendUntil(std::u16string_view text, UnitBuffer& out, const Stops& stops,
                                 bool final) const;

 private:
  SinglePassConverter() = default;

  // A search string that starts with a given unit, in order of precedence. Short
  // strings are held in place, since most tables hold nothing else.
  static constexpr std::uint32_t kInline = 3;
  struct Candidate {
    std::uint32_t rest_length = 0;  // units after the first
    std::uint32_t insert_length = 0;
    std::uint32_t rest_at = 0;    // in units_, when longer than kInline
    std::uint32_t insert_at = 0;  // in units_, when longer than kInline
    char16_t rest[kInline] = {};
    char16_t insert[kInline] = {};
  };

  // One entry per code unit. Below kInsert: the unit to write (the unit itself, or the
  // one-unit insertion of a one-unit search string). kInsert | i: the search string is
  // the unit alone and its insertion is candidates_[i]'s. kCandidates | count << 16 | i:
  // candidates_[i .. i + count) are tried in order, else the unit is copied.
  static constexpr std::uint32_t kInsert = 0x40000000u;
  static constexpr std::uint32_t kCandidates = 0x80000000u;

  // A list of candidates is usually a few strings of two units and a last one of one
  // unit ("yo", "yu", "ya", "y"): which one occurs is decided by the next unit alone,
  // which one comparison of eight units finds.
  struct Quick {
    alignas(16) char16_t second[8] = {};  // each candidate's unit after the first
    unsigned lanes = 0;   // SecondUnitHits bits of the candidates that have such a unit
    int last = -1;        // the candidate of one unit, taken when no other one matches
    bool usable = false;  // at most eight candidates
  };

  // The scan over a text, in the .cpp file.
  class Scan;

  void SetUpQuickList(std::uint32_t start, std::uint32_t count);
  void SetUpAsciiPairs();

  std::vector<std::uint32_t> lookup_;
  std::vector<Candidate> candidates_;
  std::vector<Quick> quick_;  // by the index of a list's first candidate
  std::u16string units_;
  std::size_t max_insert_ = 1;
  bool never_longer_ = true;  // no insertion is longer than its search string
  // For ASCII units: each one's one-unit result, lead of a list or not, and for each
  // pair of ASCII units whether the pair may start a longer string (pairs_[c][d >> 6]
  // bit d & 63).
  std::array<char16_t, 128> near_{};
  std::array<std::array<std::uint64_t, 2>, 128> pairs_{};
};

// The converted text: by the single scan when the table allows it, otherwise by the 66
// passes without interruption. Empty, with `error` (when given) set, when it would
// outgrow ResultLimit(text).
std::u16string Convert(const TranslitTable& table, Direction direction, std::u16string_view text,
                       ConversionError* error = nullptr);
// The same with the single scan built beforehand (nothing when the table does not allow
// it), for callers that convert many texts with one table.
std::u16string Convert(const std::optional<SinglePassConverter>& single, const TranslitTable& table,
                       Direction direction, std::u16string_view text,
                       ConversionError* error = nullptr);
// The same with `limit` in place of ResultLimit(text), on the way and for the result.
std::u16string Convert(const std::optional<SinglePassConverter>& single, const TranslitTable& table,
                       Direction direction, std::u16string_view text, std::size_t limit,
                       ConversionError* error);

}  // namespace kirlator
