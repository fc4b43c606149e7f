#include "lossless.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <set>
#include <unordered_map>

#include "case_aware.h"
#include "context_forms.h"
#include "kernels/kernels.h"
#include "single_pass.h"

namespace kirlator {

namespace {

constexpr char16_t kSeparator = kLosslessSeparator;
constexpr char16_t kMark = kLosslessMark;

// What a code unit is to the two conversions. A letter of a side is a unit of that
// side's column in any case (the words of the case-aware conversion); a still unit is
// in no cell in any case and is neither sign: no conversion changes it, inserts it or
// reaches across it, and the way back reads it as itself.
enum : std::uint8_t {
  kCyrLetter = 1,
  kCyrCased = 2,
  kCyrUpper = 4,
  kLatLetter = 8,
  kLatCased = 16,
  kLatUpper = 32,
  kStill = 64,
};

struct Side {
  std::uint8_t letter, cased, upper;
};
constexpr Side kCyr{kCyrLetter, kCyrCased, kCyrUpper};
constexpr Side kLat{kLatLetter, kLatCased, kLatUpper};

bool IsHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }
bool IsSign(char16_t u) { return u == kSeparator || u == kMark; }

// A surrogate pair is one character: a mark takes both of its halves.
std::size_t CharLength(std::u16string_view s, std::size_t i) {
  return IsHigh(s[i]) && i + 1 < s.size() && IsLow(s[i + 1]) ? 2 : 1;
}

// The plain or the case-aware conversion of one direction, set up once.
class OneWay {
 public:
  OneWay(const TranslitTable& table, Direction direction, bool case_aware)
      : table_(table),
        direction_(direction),
        single_(case_aware ? std::nullopt : SinglePassConverter::Build(table, direction)),
        case_aware_(case_aware ? std::make_unique<CaseAwareConverter>(table, direction) : nullptr),
        context_(!case_aware && HasContextForms(table)
                     ? std::make_unique<ContextConverter>(table, direction)
                     : nullptr) {}

  // Appends the conversion of `text`; false when it would outgrow its limit.
  bool Append(std::u16string_view text, std::u16string& out) const {
    if (text.empty()) return true;
    ConversionError error = ConversionError::None;
    if (case_aware_) {
      out += case_aware_->Convert(text, &error);
    } else if (single_ || context_) {
      buffer_.clear();
      if (single_ ? !single_->ConvertAppend(text, buffer_)
                  : !context_->ConvertAppend(text, buffer_)) {
        return false;
      }
      out += buffer_.view();
    } else {
      out += Convert(single_, table_, direction_, text, &error);
    }
    return error == ConversionError::None;
  }

  // Whether the conversion is the single scan alone: at each place the first search
  // string in the order of the replacements that occurs there.
  bool SingleScanOnly() const { return single_ && !case_aware_ && !context_; }
  const SinglePassConverter& single() const { return *single_; }

 private:
  const TranslitTable& table_;
  Direction direction_;
  std::optional<SinglePassConverter> single_;
  std::unique_ptr<CaseAwareConverter> case_aware_;
  std::unique_ptr<ContextConverter> context_;
  mutable UnitBuffer buffer_;
};

// The words of one side up to some point of a text, as the case-aware conversion sees
// them: whether a single capital waits for the next word of two or more cased letters,
// and the last such word with the unit after it. That word decides a single capital that
// no such word follows; put before a later piece, it gives the piece the same decisions
// as the whole text gives it, and converts the same on its own.
struct Words {
  bool waiting = false;
  std::u16string anchor;
};

// Follows the words of `text`. With `signs` the text is lossless Latin: a separator, or
// a mark with the character it takes, ends the stretch the way back converts on its own.
void Follow(std::u16string_view text, const std::uint8_t* classes, Side side, bool signs,
            Words& words) {
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const char16_t c = text[i];
    if (signs && IsSign(c)) {
      words = {};
      ++i;
      if (c == kMark && i < n) {
        if (!(classes[text[i]] & kLatLetter) || IsSign(text[i])) {
          i += CharLength(text, i);
        } else {
          while (i < n && (classes[text[i]] & kLatLetter) && !IsSign(text[i])) ++i;
        }
      }
      continue;
    }
    if (!(classes[c] & side.letter)) {
      ++i;
      continue;
    }
    const std::size_t begin = i;
    int cased = 0;
    int upper = 0;
    for (; i < n && (classes[text[i]] & side.letter) && !(signs && IsSign(text[i])); ++i) {
      cased += (classes[text[i]] & side.cased) != 0;
      upper += (classes[text[i]] & side.upper) != 0;
    }
    if (cased >= 2) {
      words.waiting = false;
      words.anchor.clear();
      if (i < n && !(signs && IsSign(text[i]))) words.anchor = text.substr(begin, i + 1 - begin);
    } else if (cased == 1 && upper == 1) {
      words.waiting = true;
    }
  }
}

// The same from the end, for a text that holds neither sign: it stops at the last word
// that settles anything.
void FollowTail(std::u16string_view text, const std::uint8_t* classes, Side side, Words& words) {
  const std::size_t n = text.size();
  std::size_t i = n;
  bool settled = false;
  while (i > 0) {
    if (!(classes[text[i - 1]] & side.letter)) {
      --i;
      continue;
    }
    const std::size_t end = i;
    int cased = 0;
    int upper = 0;
    for (; i > 0 && (classes[text[i - 1]] & side.letter); --i) {
      cased += (classes[text[i - 1]] & side.cased) != 0;
      upper += (classes[text[i - 1]] & side.upper) != 0;
    }
    if (cased >= 2) {
      if (!settled) words.waiting = false;
      words.anchor.clear();
      if (end < n) words.anchor = text.substr(i, end + 1 - i);
      return;
    }
    if (cased == 1 && upper == 1 && !settled) {
      settled = true;
      words.waiting = true;
    }
  }
}

// Whether a single capital waits, with no word of two or more cased letters after it, at
// the end of the text's first stretch (with `signs`, at its first sign): only then does
// the text before it decide anything in it.
bool HoldsSign(std::u16string_view text);

bool WaitsAtFirstStretchEnd(std::u16string_view text, const std::uint8_t* classes, Side side,
                            bool signs) {
  if (!signs || !HoldsSign(text)) {
    // One stretch: from its end, the last word that settles anything.
    for (std::size_t i = text.size(); i > 0;) {
      if (!(classes[text[i - 1]] & side.letter)) {
        --i;
        continue;
      }
      int cased = 0;
      int upper = 0;
      for (; i > 0 && (classes[text[i - 1]] & side.letter); --i) {
        cased += (classes[text[i - 1]] & side.cased) != 0;
        upper += (classes[text[i - 1]] & side.upper) != 0;
      }
      if (cased >= 2) return false;
      if (cased == 1 && upper == 1) return true;
    }
    return false;
  }
  bool waiting = false;
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    if (signs && IsSign(text[i])) return waiting;
    if (!(classes[text[i]] & side.letter)) {
      ++i;
      continue;
    }
    int cased = 0;
    int upper = 0;
    for (; i < n && (classes[text[i]] & side.letter) && !(signs && IsSign(text[i])); ++i) {
      cased += (classes[text[i]] & side.cased) != 0;
      upper += (classes[text[i]] & side.upper) != 0;
    }
    if (cased >= 2) {
      waiting = false;
    } else if (cased == 1 && upper == 1) {
      waiting = true;
    }
  }
  return waiting;
}

bool HoldsSign(std::u16string_view text) {
  return kernels::active::FindUnit(text.data(), text.size(), 0, kSeparator) != text.size() ||
         kernels::active::FindUnit(text.data(), text.size(), 0, kMark) != text.size();
}

// What each code unit is to the two conversions of a table.
std::vector<std::uint8_t> UnitClasses(const TranslitTable& t) {
  // Every unit is still but the high surrogates, the signs and the letters of the cells.
  std::vector<std::uint8_t> classes(0x10000, kStill);
  std::fill(classes.begin() + 0xD800, classes.begin() + 0xDC00, 0);
  classes[kSeparator] = classes[kMark] = 0;
  const auto add = [&](const auto& column, Side side) {
    for (const std::u16string& cell : column) {
      for (char16_t c : cell) {
        for (char16_t form : {c, ToUpperChar(c), ToLowerChar(c)}) {
          const bool cased = ToUpperChar(form) != ToLowerChar(form);
          std::uint8_t& k = classes[form];
          k &= ~kStill;
          k |= side.letter;
          if (cased) k |= side.cased;
          if (cased && form == ToUpperChar(form)) k |= side.upper;
        }
      }
    }
  };
  add(t.CyrSmall, kCyr);
  add(t.CyrBig, kCyr);
  add(t.LatSmall, kLat);
  add(t.LatBig, kLat);
  // Context forms search and name letters of their own.
  add(std::array<std::u16string, 1>{FormUnits(t, Direction::ToLatin)}, kCyr);
  add(std::array<std::u16string, 1>{FormUnits(t, Direction::ToCyrillic)}, kLat);
  return classes;
}

// The letters a mark takes a run of: the Latin letters, never a sign.
std::vector<std::uint8_t> LatinLetters(const std::vector<std::uint8_t>& classes) {
  // Eight units at a time: the bit of a Latin letter moved down to 1 in each byte.
  static_assert(kLatLetter == 8);
  std::vector<std::uint8_t> letters(classes.size(), 0);
  for (std::size_t u = 0; u < classes.size(); u += 8) {
    std::uint64_t eight;
    std::memcpy(&eight, classes.data() + u, 8);
    eight = (eight >> 3) & 0x0101010101010101u;
    std::memcpy(letters.data() + u, &eight, 8);
  }
  letters[kSeparator] = letters[kMark] = 0;
  return letters;
}

// Tells, from the source alone, the places where the plain Latin surely comes back, for
// a table whose conversions both ways are the single scan and whose every search string
// into Latin is one unit: each unit of the source is then written as its own Latin (or
// as itself), and the way back reads that Latin again at the same place. It reads it
// right when, going through the search strings back in their order, none that comes
// before the one that gives the unit back occurs there. A string that the unit's Latin
// is a prefix of occurs only when the Latin of the units after it goes on with the rest
// of that string, which is checked where the unit stands; every other string either
// always occurs there or never does, which is known beforehand. A place the screen does
// not clear is not necessarily lost: the writer then checks the way back itself.
class Screen {
 public:
  Screen(const TranslitTable& table, bool applies) {
    if (!applies) return;
    // The Latin each unit of the source is written as, by the first search string that
    // is that unit; 0 in index_ is a unit copied as it is.
    index_.assign(0x10000, 0);
    latin_.emplace_back();
    units_.push_back(0);
    for (const Replacement& r : Replacements(table, Direction::ToLatin)) {
      if (r.search.empty()) continue;
      if (r.search.size() != 1) return;
      const char16_t u = r.search[0];
      if (index_[u] != 0) continue;
      if (!Add(u, r.insert)) return;
    }
    first_copied_ = latin_.size();
    back_ = Replacements(table, Direction::ToCyrillic);
    std::erase_if(back_, [](const Replacement& r) { return r.search.empty(); });
    // A unit copied as it is stands for itself, and only a unit that some search string
    // back starts with can be read as anything else.
    for (const Replacement& r : back_) {
      const char16_t u = r.search[0];
      if (index_[u] == 0 && !Add(u, std::u16string_view(&r.search[0], 1))) return;
    }
    code_.assign(0x10000, kSafe);
    follows_.resize(latin_.size());
    reaching_.resize(latin_.size());
    std::vector<char16_t> starters;  // the first units of the rests, a bit each
    for (std::size_t k = 1; k < latin_.size(); ++k) {
      const std::uint8_t verdict = Judge(k);
      code_[units_[k]] = verdict == kCheck ? static_cast<std::uint8_t>(k + kCheck) : verdict;
    }
    // The signs are read before any search string.
    code_[kSeparator] = code_[kMark] = kLost;
    // Where the scan stops: in front of a unit that never comes back, and in front of
    // one whose Latin a rest may follow when the Latin of the next unit may begin it (a
    // bit for each of the first six first units of a rest, the seventh for all the
    // others). A unit whose Latin is empty may join its neighbours, so it may begin any.
    stops_.bits.assign(0x10000, SinglePassConverter::Stops::kAlways);
    for (std::size_t k = 1; k < latin_.size(); ++k) {
      unsigned before = code_[units_[k]] == kLost ? SinglePassConverter::Stops::kAlways : 0;
      for (const std::u16string& rest : follows_[k]) before |= StarterBit(rest[0], starters);
      stops_.bits[units_[k]] |= static_cast<std::uint16_t>(before << 8);
    }
    for (const char16_t sign : {kSeparator, kMark}) {
      stops_.bits[sign] |= SinglePassConverter::Stops::kAlways << 8;
    }
    // Only the units of the table and the starters themselves, copied as they are, may
    // begin a rest.
    for (std::size_t k = 1; k < latin_.size(); ++k) {
      if (latin_[k].empty()) {
        stops_.bits[units_[k]] |= 0x7F;
      } else if (std::find(starters.begin(), starters.end(), latin_[k][0]) != starters.end()) {
        stops_.bits[units_[k]] |= StarterBit(latin_[k][0], starters);
      }
    }
    for (const char16_t first : std::vector<char16_t>(starters)) {
      if (index_[first] == 0) stops_.bits[first] |= StarterBit(first, starters);
    }
    usable_ = true;
  }

  bool usable() const { return usable_; }

  // The scan into Latin that stops in front of every unit the screen does not clear
  // by the unit after it.
  const SinglePassConverter::Stops& stops() const { return stops_; }

  // Whether the unit at `i`, where the scan stopped, comes back after all: the Latin
  // after it does not go on with any rest that would be taken there first.
  bool Clears(std::u16string_view text, std::size_t i, bool final) const {
    const std::uint8_t c = code_[text[i]];
    return c >= kCheck && !Continued(text, i, c - kCheck, final);
  }
  // Whether the plain Latin of the piece around the unit at `i`, where the scan stopped
  // and which Clears does not clear, surely does not come back: the way back, right up
  // to the unit, there takes a search string that gives another unit in its place.
  bool SurelyLost(std::u16string_view text, std::size_t i, bool final) const {
    const char16_t u = text[i];
    if (IsSign(u)) return false;  // a mark at the very end stands for itself
    const std::uint8_t k = index_[u];
    const bool copied = k == 0 || k >= first_copied_;
    const std::u16string_view own = LatinOf(text[i]);
    if (own.empty() || std::any_of(own.begin(), own.end(), IsSign)) return false;
    const auto gives_another = [&](const Replacement& r) {
      return copied || r.insert.size() != 1 || r.insert[0] != u;
    };
    for (const Replacement& r : k == 0 ? back_ : reaching_[k]) {
      if (own.substr(0, r.search.size()) == r.search) return gives_another(r);
      if (r.search.size() > own.size() && r.search.substr(0, own.size()) == own) {
        const Answer follows =
            Follows(text, i, std::u16string_view(r.search).substr(own.size()), final);
        if (follows == Answer::kUnknown) return false;
        if (follows == Answer::kYes) return gives_another(r);
      }
    }
    return false;
  }

  // The Latin of one unit, and the length of the Latin of a text.
  std::u16string_view LatinOf(const char16_t& u) const {
    const std::uint8_t k = index_[u];
    return k == 0 ? std::u16string_view(&u, 1) : std::u16string_view(latin_[k]);
  }
  std::size_t LatinLength(std::u16string_view text) const {
    std::size_t length = 0;
    for (char16_t u : text) {
      const std::uint8_t k = index_[u];
      length += k == 0 ? 1 : latin_[k].size();
    }
    return length;
  }

 private:
  static constexpr std::uint8_t kSafe = 0, kLost = 1, kCheck = 2;

  bool Add(char16_t u, std::u16string_view latin) {
    if (latin_.size() + kCheck > 0xFF) return false;
    index_[u] = static_cast<std::uint8_t>(latin_.size());
    latin_.emplace_back(latin);
    units_.push_back(u);
    return true;
  }

  // Whether the unit of index k comes back where it stands: always (kSafe), never
  // (kLost), or unless the Latin after it goes on with a rest in follows_[k] (kCheck).
  std::uint8_t Judge(std::size_t k) {
    const std::u16string_view own = latin_[k];
    const char16_t u = units_[k];
    const bool copied = k >= first_copied_;
    if (own.empty()) return kLost;  // a dropped letter: nothing brings it back
    if (std::any_of(own.begin(), own.end(), IsSign)) return kLost;
    for (const Replacement& r : back_) {
      const bool prefix = own.substr(0, r.search.size()) == r.search;
      if (prefix || (r.search.size() > own.size() && r.search.substr(0, own.size()) == own)) {
        reaching_[k].push_back(r);
      }
      if (prefix) {
        // This string occurs wherever the unit stands, and is taken there.
        const bool right =
            !copied && r.search.size() == own.size() && r.insert.size() == 1 && r.insert[0] == u;
        return right ? (follows_[k].empty() ? kSafe : kCheck) : kLost;
      }
      if (r.search.size() > own.size() && r.search.substr(0, own.size()) == own) {
        follows_[k].emplace_back(r.search.substr(own.size()));
      }
    }
    if (!copied) return kLost;  // nothing reads the Latin back at all
    return follows_[k].empty() ? kSafe : kCheck;
  }

  static std::uint16_t StarterBit(char16_t first, std::vector<char16_t>& starters) {
    auto found = std::find(starters.begin(), starters.end(), first);
    if (found == starters.end()) {
      starters.push_back(first);
      found = starters.end() - 1;
    }
    const auto bit = static_cast<std::size_t>(found - starters.begin());
    return static_cast<std::uint16_t>(1u << std::min<std::size_t>(bit, 6));
  }
  // Whether the Latin of the units after `i` goes on with `rest`: kYes, kNo, or kUnknown
  // where the text ends first and more may follow (`final`: none does), or a dropped
  // letter may join its neighbours.
  enum class Answer { kYes, kNo, kUnknown };
  Answer Follows(std::u16string_view text, std::size_t i, std::u16string_view rest,
                 bool final) const {
    std::size_t at = 0;
    for (std::size_t j = i + 1; at < rest.size(); ++j) {
      if (j >= text.size()) return final ? Answer::kNo : Answer::kUnknown;
      const std::uint8_t k = index_[text[j]];
      if (k != 0 && latin_[k].empty()) return Answer::kUnknown;
      const std::u16string_view next = k == 0 ? text.substr(j, 1) : latin_[k];
      const std::size_t m = std::min(next.size(), rest.size() - at);
      if (next.substr(0, m) != rest.substr(at, m)) return Answer::kNo;
      at += m;
    }
    return Answer::kYes;
  }

  // Whether the Latin after the unit at `i` may go on with the rest of a search string
  // that would be taken there first.
  bool Continued(std::u16string_view text, std::size_t i, std::size_t k, bool final) const {
    return std::any_of(follows_[k].begin(), follows_[k].end(), [&](const std::u16string& rest) {
      return Follows(text, i, rest, final) != Answer::kNo;
    });
  }

  bool usable_ = false;
  std::vector<std::uint8_t> code_;   // kSafe, kLost, or kCheck + the unit's index
  std::vector<std::uint8_t> index_;  // into latin_, units_ and follows_
  std::vector<std::u16string> latin_;
  std::u16string units_;
  std::size_t first_copied_ = 0;  // the indices from here on are of units copied as they are
  std::vector<Replacement> back_;
  std::vector<std::vector<std::u16string>> follows_;
  // The search strings back that may be taken where a unit stands, in their order: those
  // its Latin begins with, up to the first, and those that begin with its Latin.
  std::vector<std::vector<Replacement>> reaching_;
  SinglePassConverter::Stops stops_;
};

}  // namespace

struct LosslessParts {
  LosslessParts(const TranslitTable& t, bool aware)
      : table(t),
        case_aware(aware),
        to_latin(t, Direction::ToLatin, aware),
        to_cyrillic(t, Direction::ToCyrillic, aware),
        classes(UnitClasses(t)),
        screen(t, !aware && to_latin.SingleScanOnly() && to_cyrillic.SingleScanOnly()) {
    for (char16_t c = 0xFDD0; c <= 0xFDEF; ++c) {
      if (classes[c] & kStill) stand_ins.push_back(c);
    }
    run_letters = LatinLetters(classes);
  }

  // The conversion into Latin of `text` coming after `anchor` (a word and the unit after
  // it, or nothing), appended to `out`; false when it would outgrow its limit.
  bool Forward(std::u16string_view anchor, std::u16string_view text, std::u16string& out) const {
    if (!case_aware || anchor.empty() ||
        !WaitsAtFirstStretchEnd(text, classes.data(), kCyr, false)) {
      return to_latin.Append(text, out);
    }
    std::u16string joined(anchor);
    joined += text;
    std::u16string both;
    std::u16string alone;
    if (!to_latin.Append(joined, both) || !to_latin.Append(anchor, alone)) return false;
    if (both.compare(0, alone.size(), alone) != 0) return to_latin.Append(text, out);
    out.append(both, alone.size());
    return true;
  }

  // Lossless Latin back into Cyrillic, appended to `out`: each stretch between signs
  // converts on its own, a mark takes the character after it (a mark at the very end
  // stands for itself). False when a stretch would outgrow its limit.
  bool Decode(std::u16string_view text, std::u16string& out) const {
    if (!HoldsSign(text)) return to_cyrillic.Append(text, out);  // one stretch, as most are
    LosslessSignReader reader(run_letters.data());
    // A stretch that arrives whole converts where it lies.
    std::u16string_view whole;
    std::u16string joined;
    bool ok = true;
    const auto hand = [&](LosslessSignReader::Part part, std::u16string_view t) {
      switch (part) {
        case LosslessSignReader::Part::Stretch:
          if (whole.empty() && joined.empty()) {
            whole = t;
          } else {
            if (!whole.empty()) joined.assign(whole);
            whole = {};
            joined += t;
          }
          return true;
        case LosslessSignReader::Part::StretchEnd:
          ok = to_cyrillic.Append(whole.empty() ? std::u16string_view(joined) : whole, out);
          whole = {};
          joined.clear();
          return ok;
        case LosslessSignReader::Part::Taken:
          out.append(t);
          return true;
      }
      return true;
    };
    return reader.Feed(text, hand) && reader.Finish(hand) && ok;
  }

  // The way back of `text` as it reads after `anchor` in the same stretch. False when it
  // cannot be told: a conversion would outgrow its limit, or the anchor does not convert
  // on its own.
  bool DecodeAfter(std::u16string_view anchor, std::u16string_view text,
                   std::u16string& out) const {
    if (!case_aware || anchor.empty() ||
        !WaitsAtFirstStretchEnd(text, classes.data(), kLat, true)) {
      return Decode(text, out);
    }
    std::u16string joined(anchor);
    joined += text;
    std::u16string both;
    std::u16string alone;
    if (!Decode(joined, both) || !to_cyrillic.Append(anchor, alone)) return false;
    if (both.compare(0, alone.size(), alone) != 0) return false;
    out.append(both, alone.size());
    return true;
  }

  // Whether a letter's Latin alone comes back as another letter, and whether two letters'
  // Latin written together does: worked out when first asked for, since a text that
  // comes back plainly never asks. Like the conversions' buffers, what is learnt belongs
  // to the one writer or converter these parts were made for, used by one thread at a
  // time.
  bool Escaped(char16_t c) const {
    std::int8_t& known = escaped_[c];
    if (known < 0) known = ComesBack(std::u16string_view(&c, 1)) ? 0 : 1;
    return known == 1;
  }
  bool Separated(char16_t first, char16_t second) const {
    // The letters asked about are few: each gets a number, and their pairs a square.
    const std::uint8_t a = PairIndex(first);
    const std::uint8_t b = PairIndex(second);
    std::int8_t* known = a != 0 && b != 0 ? &pairs_[std::size_t{a} << 8 | b] : nullptr;
    if (known && *known >= 0) return *known == 1;
    const std::uint32_t key = std::uint32_t{first} << 16 | second;
    if (!known) {
      const auto found = separated_.find(key);
      if (found != separated_.end()) return found->second;
    }
    const char16_t pair[2] = {first, second};
    const bool separated = !ComesBack(std::u16string_view(pair, 2));
    if (known) {
      *known = separated ? 1 : 0;
    } else {
      separated_[key] = separated;
    }
    return separated;
  }
  std::uint8_t PairIndex(char16_t c) const {
    std::uint8_t& index = pair_index_[c];
    if (index == 0 && pair_letters_ < 0xFF) {
      if (pairs_.empty()) pairs_.assign(0x10000, -1);
      index = static_cast<std::uint8_t>(++pair_letters_);
    }
    return index;
  }
  bool ComesBack(std::u16string_view x) const {
    std::u16string latin;
    std::u16string back;
    return to_latin.Append(x, latin) && Decode(latin, back) && back == x;
  }
  // Every unit of the Cyrillic column, in table order.
  std::u16string Letters() const {
    std::u16string letters;
    for (const auto* column : {&table.CyrSmall, &table.CyrBig}) {
      for (const std::u16string& cell : *column) {
        for (char16_t c : cell) {
          if (letters.find(c) == std::u16string::npos) letters += c;
        }
      }
    }
    return letters;
  }

  const TranslitTable& table;
  const bool case_aware;
  const OneWay to_latin;
  const OneWay to_cyrillic;
  std::vector<std::uint8_t> classes;
  std::vector<std::uint8_t> run_letters;  // what a mark takes a run of
  Screen screen;
  // Noncharacters in no cell: a piece being marked holds one where a sign will go, so
  // that the conversion sees the letters around it apart.
  std::u16string stand_ins;

 private:
  mutable std::vector<std::int8_t> escaped_ = std::vector<std::int8_t>(0x10000, -1);
  mutable std::unordered_map<std::uint32_t, bool> separated_;  // beyond the square
  mutable std::vector<std::uint8_t> pair_index_ = std::vector<std::uint8_t>(0x10000, 0);
  mutable unsigned pair_letters_ = 0;
  mutable std::vector<std::int8_t> pairs_;  // -1 not known yet, 0 or 1
};

class LosslessLatinWriter::Writer {
 public:
  explicit Writer(const LosslessParts& parts) : p_(parts), k_(parts.classes.data()) {}

  bool Feed(std::u16string_view text, UnitBuffer& out) {
    if (p_.screen.usable()) return FeedScreened(text, out);
    pending_ += text;
    return FeedPending(out);
  }

  // With the screen, the text is written where it lies, up to its last still unit; only
  // the rest after it waits for the next text.
  bool FeedScreened(std::u16string_view text, UnitBuffer& out) {
    if (!pending_.empty()) {
      // What waits is written once the text brings the next still unit.
      std::size_t first = 0;
      while (first < text.size() && !(k_[text[first]] & kStill)) ++first;
      if (first == text.size() || pending_.size() + first >= kMaxHold) {
        pending_ += text;
        return FeedPending(out);
      }
      pending_ += text.substr(0, first + 1);
      text.remove_prefix(first + 1);
      if (!FeedPending(out)) return false;
      if (!pending_.empty()) {
        pending_ += text;
        return FeedPending(out);
      }
    }
    // Up to the last still unit of the text, as long as no stretch in it is longer than
    // the hold; the rest waits, or (after a long stretch) goes the way of all text that
    // waits. The last still unit of each half hold is looked for from its end: no
    // stretch between two of them is longer than their distance, and so few reads ahead
    // of the scan seldom wait for memory.
    std::size_t cut = 0;
    for (std::size_t block = 0; block < text.size();) {
      const std::size_t end = std::min(text.size(), block + kMaxHold / 2);
      std::size_t j = end;
      while (j > block && !(k_[text[j - 1]] & kStill)) --j;
      if (j == block || j - cut > kMaxHold) break;
      cut = j;
      block = end;
    }
    if (cut > 0 && !Screened(text.substr(0, cut), false, out)) return false;
    pending_.assign(text.substr(cut));
    scanned_ = cut_ = 0;
    return pending_.empty() || FeedPending(out);
  }

  bool FeedPending(UnitBuffer& out) {
    for (;;) {
      FindCut();
      if (cut_ > 0 && p_.screen.usable()) {
        const std::size_t cut = cut_;
        if (!Screened(std::u16string_view(pending_).substr(0, cut), false, out)) return false;
        Drop(cut);
      }
      if (cut_ > 0 && !p_.case_aware) {
        // Batches of about kBatch units: most of them come back whole, and only one that
        // does not is walked through piece by piece. Every still unit ends a piece, so
        // where the batches end changes nothing in the Latin.
        const std::size_t cut = cut_;
        for (std::size_t from = 0; from < cut;) {
          std::size_t to = std::min(cut, from + kBatch);
          while (to < cut && !(k_[pending_[to - 1]] & kStill)) ++to;
          if (Batch(std::u16string_view(pending_).substr(from, to - from), false, out) ==
              Outcome::TooLong) {
            return false;
          }
          from = to;
        }
        Drop(cut);
      }
      if (cut_ > 0) {
        // Batches from one place where a piece may end to another about kBatch units on,
        // as above; a batch whose Latin ends where a single capital waits goes on to the
        // next such place.
        const std::size_t cut = cut_;
        cuts_.push_back(cut);
        std::size_t start = 0;
        Outcome outcome = Outcome::Written;
        for (const std::size_t to : cuts_) {
          if (to <= start) continue;
          outcome = Batch(std::u16string_view(pending_).substr(start, to - start), false, out);
          if (outcome == Outcome::TooLong) return false;
          if (outcome == Outcome::Written) start = to;
        }
        cuts_.pop_back();
        Drop(start);
        if (outcome == Outcome::Written) continue;
        // The Latin ends where a single capital waits: a later cut decides.
      }
      if (!overflow_) return true;
      // No piece ends for too long: cut after the last still unit of the second half of
      // the hold, or at its end, and write a separator there, so that the way back starts
      // afresh after it. The place depends on the text alone, not on how it arrives.
      std::size_t at = kMaxHold;
      while (at > kMaxHold / 2 && !(k_[pending_[at - 1]] & kStill)) --at;
      if (at == kMaxHold / 2) at = kMaxHold;
      if (IsHigh(pending_[at - 1])) --at;
      const bool ok = Piece(std::u16string_view(pending_).substr(0, at), false, true, out);
      Drop(at);
      scan_ = {};
      scanned_ = 0;
      cuts_.clear();
      if (!ok) return false;
    }
  }

  bool Finish(UnitBuffer& out) {
    const bool ok =
        pending_.empty() || (p_.screen.usable() ? Screened(pending_, true, out)
                                                : Batch(pending_, true, out) == Outcome::Written);
    pending_.clear();
    scanned_ = cut_ = 0;
    cuts_.clear();
    return ok;
  }

 private:
  enum class Outcome { Written, Waits, TooLong };
  static constexpr std::size_t kBatch = 1024;

  // Where the pending text may end a piece: right after a still unit, and for the
  // case-aware conversion only where no single capital waits for its word. cut_ is the
  // last such place (0: none); overflow_ says that the scan stopped at a stretch of more
  // than kMaxHold units after it.
  void FindCut() {
    overflow_ = false;
    const std::size_t n = pending_.size();
    if (!p_.case_aware) {
      // Block by block from the end of each, where a still unit is soon found: once the
      // last one of a block lies within kMaxHold of the last cut, no stretch between
      // the two is longer. Only a block without one is looked at unit by unit.
      constexpr std::size_t kBlock = 2048;
      while (scanned_ < n) {
        const std::size_t end = std::min(n, scanned_ + kBlock);
        std::size_t j = end;
        while (j > scanned_ && !(k_[pending_[j - 1]] & kStill)) --j;
        if (j == scanned_ || j - cut_ > kMaxHold) break;
        cut_ = j;
        scanned_ = end;
      }
    }
    // Worked on in locals, which the loop keeps in registers, as it does not the members.
    const char16_t* const text = pending_.data();
    const std::uint8_t* const classes = k_;
    const bool case_aware = p_.case_aware;
    auto scan = scan_;
    std::size_t cut = cut_;
    std::size_t i = scanned_;
    for (; i < n; ++i) {
      if (i - cut >= kMaxHold) {
        overflow_ = true;
        break;
      }
      const std::uint8_t k = classes[text[i]];
      if (!case_aware) {
        if (k & kStill) cut = i + 1;
        continue;
      }
      if (k & kCyrLetter) {
        if (!scan.in_word) {
          scan.in_word = true;
          scan.cased = scan.upper = 0;
        }
        scan.cased += (k & kCyrCased) != 0;
        scan.upper += (k & kCyrUpper) != 0;
        continue;
      }
      if (scan.in_word) {
        scan.in_word = false;
        if (scan.cased >= 2) {
          scan.waiting = false;
        } else if (scan.cased == 1 && scan.upper == 1) {
          scan.waiting = true;
        }
      }
      if ((k & kStill) && !scan.waiting) {
        cut = i + 1;
        if (cut - (cuts_.empty() ? 0 : cuts_.back()) >= kBatch) cuts_.push_back(cut);
      }
    }
    scan_ = scan;
    cut_ = cut;
    scanned_ = i;
  }

  void Drop(std::size_t n) {
    pending_.erase(0, n);
    scanned_ = scanned_ > n ? scanned_ - n : 0;
    cut_ = 0;
    std::erase_if(cuts_, [n](std::size_t c) { return c <= n; });
    for (std::size_t& c : cuts_) c -= n;
  }

  // Text that ends after a still unit (or the end of the text, `final`): the plain Latin
  // straight where the screen clears it, and each piece it does not clear as Piece
  // makes it (plain still, when the way back gives it).
  bool Screened(std::u16string_view text, bool final, UnitBuffer& out) {
    const std::size_t n = text.size();
    std::size_t written = 0;  // the end of the last piece written as Piece makes it
    std::size_t done = 0;     // the plain Latin is written up to here
    while (done < n) {
      const std::size_t converted =
          p_.to_latin.single().ConvertAppendUntil(text.substr(done), out, p_.screen.stops(), final);
      if (converted == std::u16string::npos) return false;
      const std::size_t doubt = done + converted;
      if (doubt == n) return true;
      if (p_.screen.Clears(text, doubt, final)) {
        out.append(p_.screen.LatinOf(text[doubt]));
        done = doubt + 1;
        continue;
      }
      // The piece around the doubt: its plain Latin so far is taken back.
      std::size_t begin = doubt;
      while (begin > written && !(k_[text[begin - 1]] & kStill)) --begin;
      std::size_t end = doubt + 1;
      while (end < n && !(k_[text[end - 1]] & kStill)) ++end;
      out.Keep(out.size() - p_.screen.LatinLength(text.substr(begin, doubt - begin)));
      if (!Piece(text.substr(begin, end - begin), final && end == n, false, out,
                 p_.screen.SurelyLost(text, doubt, final))) {
        return false;
      }
      written = done = end;
    }
    return true;
  }

  // A batch of pieces: its plain Latin, when the way back gives the batch exactly, else
  // piece by piece.
  Outcome Batch(std::u16string_view batch, bool final, UnitBuffer& out) {
    latin_.clear();
    if (!p_.Forward(cyr_.anchor, batch, latin_)) return Outcome::TooLong;
    const bool signs = p_.case_aware && HoldsSign(latin_);
    Words lat = lat_;
    if (p_.case_aware) {
      if (signs) {
        Follow(latin_, k_, kLat, true, lat);
      } else {
        FollowTail(latin_, k_, kLat, lat);
      }
      if (!final && lat.waiting) return Outcome::Waits;
    }
    back_.clear();
    const bool told = p_.DecodeAfter(lat_.anchor, latin_, back_);
    if (told && back_ == batch && !signs) {
      out.append(latin_);
      if (p_.case_aware) {
        lat_ = std::move(lat);
        FollowTail(batch, k_, kCyr, cyr_);
      }
      return Outcome::Written;
    }
    return Walk(batch, told, final, out) ? Outcome::Written : Outcome::TooLong;
  }

  // The batch, its plain Latin and the way back of that, side by side: every still unit
  // stands in all three, in the same order, since no conversion changes or inserts one.
  // A piece ends at a still unit after which no single capital waits on either side;
  // the pieces whose way back matched are written plain, the others as Piece makes them.
  bool Walk(std::u16string_view batch, bool told, bool final, UnitBuffer& out) {
    const std::u16string_view latin = latin_;
    const std::u16string_view back = back_;
    const auto next_still = [&](std::u16string_view s, std::size_t from) {
      while (from < s.size() && !(k_[s[from]] & kStill)) ++from;
      return from;
    };
    // Where the batch and its way back, lined up with the way back `delta` units on,
    // first differ from `from` on.
    std::ptrdiff_t delta = 0;
    const auto agree_until = [&](std::size_t from) {
      const std::size_t k = from + delta;
      const std::size_t n = std::min(batch.size() - from, back.size() - std::min(k, back.size()));
      return static_cast<std::size_t>(
          std::mismatch(batch.begin() + from, batch.begin() + from + n, back.begin() + k).first -
          batch.begin());
    };
    std::size_t agreed = told ? agree_until(0) : 0;
    std::size_t at_batch = 0, at_latin = 0, at_back = 0;
    std::size_t piece_batch = 0, piece_latin = 0;
    // Pieces that come back as they are go out together.
    std::size_t plain_batch = 0, plain_latin = 0;
    const auto flush = [&] {
      if (piece_latin > plain_latin) {
        Emit(batch.substr(plain_batch, piece_batch - plain_batch),
             latin.substr(plain_latin, piece_latin - plain_latin), out, false);
      }
    };
    bool same = told;
    bool signs = false;
    bool cyr_waiting = false;
    bool lat_waiting = false;
    while (at_batch < batch.size()) {
      const std::size_t nb = next_still(batch, at_batch);
      const std::size_t nl = next_still(latin, at_latin);
      const bool end_b = nb == batch.size();
      if (end_b != (nl == latin.size()) || (!end_b && batch[nb] != latin[nl])) {
        // Out of step, which no table should bring about: the rest is one piece.
        flush();
        return Piece(batch.substr(piece_batch), final, false, out);
      }
      const std::size_t eb = end_b ? nb : nb + 1;
      const std::size_t el = end_b ? nl : nl + 1;
      if (told) {
        if (!end_b && eb <= agreed) {
          at_back = eb + delta;  // the same units, the same still unit ending them
        } else {
          const std::size_t nk = next_still(back, at_back);
          const std::size_t ek = nk == back.size() ? nk : nk + 1;
          same = same && (nk == back.size()) == end_b &&
                 batch.substr(at_batch, eb - at_batch) == back.substr(at_back, ek - at_back);
          at_back = ek;
          delta = static_cast<std::ptrdiff_t>(at_back) - static_cast<std::ptrdiff_t>(eb);
          agreed = at_back <= back.size() ? agree_until(eb) : eb;
        }
      }
      const std::u16string_view latin_step = latin.substr(at_latin, el - at_latin);
      if (p_.case_aware) {
        cyr_waiting = Waiting(batch.substr(at_batch, eb - at_batch), kCyr, false, cyr_waiting);
        lat_waiting = Waiting(latin_step, kLat, true, lat_waiting, &signs);
      }
      at_batch = eb;
      at_latin = el;
      const bool at_end = at_batch == batch.size();
      if (!at_end && (cyr_waiting || lat_waiting)) continue;
      // A piece's way back depends on what comes before it only where a single capital
      // waits at the end of its stretch: at a sign, or at the end of the text.
      const bool plain =
          same && (!p_.case_aware || (!signs && (!at_end || (!final && !lat_waiting))));
      if (!plain) {
        flush();
        const std::u16string_view x = batch.substr(piece_batch, at_batch - piece_batch);
        if (!Piece(x, final && at_end, false, out)) return false;
        plain_batch = at_batch;
        plain_latin = at_latin;
      }
      piece_batch = at_batch;
      piece_latin = at_latin;
      same = told;
      signs = false;
    }
    flush();
    return true;
  }

  // Whether a single capital waits after `text`, given whether one waited before it;
  // `seen` is set when `signs` and the text holds one.
  bool Waiting(std::u16string_view text, Side side, bool signs, bool waiting,
               bool* seen = nullptr) const {
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
      const char16_t c = text[i];
      if (signs && IsSign(c)) {
        if (seen) *seen = true;
        waiting = false;
        ++i;
        if (c == kMark && i < n) {
          if (!p_.run_letters[text[i]]) {
            i += CharLength(text, i);
          } else {
            while (i < n && p_.run_letters[text[i]]) ++i;
          }
        }
        continue;
      }
      if (!(k_[c] & side.letter)) {
        ++i;
        continue;
      }
      int cased = 0;
      int upper = 0;
      for (; i < n && (k_[text[i]] & side.letter) && !(signs && IsSign(text[i])); ++i) {
        cased += (k_[text[i]] & side.cased) != 0;
        upper += (k_[text[i]] & side.upper) != 0;
      }
      if (cased >= 2) {
        waiting = false;
      } else if (cased == 1 && upper == 1) {
        waiting = true;
      }
    }
    return waiting;
  }

  // Writes `y`, the Latin of `x`, and follows the words of both; `signs`: `y` may hold
  // signs (otherwise its words are followed from its end).
  void Emit(std::u16string_view x, std::u16string_view y, UnitBuffer& out, bool signs = true) {
    out.append(y);
    if (!p_.case_aware) return;
    if (signs) {
      Follow(y, k_, kLat, true, lat_);
    } else {
      FollowTail(y, k_, kLat, lat_);
    }
    FollowTail(x, k_, kCyr, cyr_);
  }

  // One piece that its plain Latin does not bring back (or that ends where the way back
  // needs the text before it), in the first form that comes back: plain, with marks,
  // with separators where pairs of letters need them, with separators between all
  // letters, with a mark before every character that is not still. `end`: the text or
  // the stretch ends after it; `forced`: a separator follows it.
  bool Piece(std::u16string_view x, bool end, bool forced, UnitBuffer& out,
             bool surely_lost = false) {
    // Marks change nothing in a piece that holds nothing to mark.
    const bool marks = std::any_of(x.begin(), x.end(), [&](char16_t c) {
      return k_[c] & kCyrLetter ? p_.Escaped(c) : p_.run_letters[c] || IsSign(c);
    });
    for (int level = surely_lost ? 1 : 0; level <= 4; ++level) {
      if (level == 1 && !marks) continue;
      candidate_.clear();
      if (!Candidate(x, level, candidate_)) continue;
      if (Settle(x, end, forced)) {
        Emit(x, candidate_, out);
        if (forced) cyr_ = {};
        return true;
      }
    }
    // Marks alone after a separator, with no text before it in its stretch: this always
    // comes back.
    lat_ = {};
    candidate_.assign(1, kSeparator);
    Candidate(x, 4, candidate_);
    Settle(x, end, forced);
    Emit(x, candidate_, out);
    if (forced) cyr_ = {};
    return true;
  }

  // Adds the separator a candidate needs at its end, and tells whether it comes back.
  bool Settle(std::u16string_view x, bool end, bool forced) {
    if (forced) {
      candidate_ += kSeparator;
    } else if (!end && p_.case_aware) {
      Words lat = lat_;
      Follow(candidate_, k_, kLat, true, lat);
      if (lat.waiting) candidate_ += kSeparator;
    }
    check_.clear();
    return p_.DecodeAfter(lat_.anchor, candidate_, check_) && check_ == x;
  }

  // The Latin of a piece at one level, appended to `y`; false when that level cannot
  // make it.
  bool Candidate(std::u16string_view x, int level, std::u16string& y) {
    if (level == 0) return p_.Forward(cyr_.anchor, x, y);
    if (level == 4) {
      for (std::size_t i = 0; i < x.size();) {
        const std::size_t length = CharLength(x, i);
        if (!(k_[x[i]] & kStill)) y += kMark;
        y.append(x.substr(i, length));
        i += length;
      }
      return true;
    }
    const auto stand_in = std::find_if(p_.stand_ins.begin(), p_.stand_ins.end(), [&](char16_t c) {
      return x.find(c) == std::u16string_view::npos;
    });
    if (stand_in == p_.stand_ins.end()) return false;
    source_.clear();
    signs_.clear();
    bool after_letter = false;
    bool in_run = false;  // the last stand-in takes a run of Latin letters, still open
    char16_t previous = 0;
    for (std::size_t i = 0; i < x.size();) {
      const std::size_t length = CharLength(x, i);
      const char16_t c = x[i];
      const std::uint8_t k = k_[c];
      const bool letter = k & kCyrLetter;
      const bool latin = !letter && p_.run_letters[c];
      if (latin || IsSign(c) || (letter && p_.Escaped(c))) {
        // A run of the source's Latin letters takes one mark.
        if (in_run && latin) {
          signs_.pop_back();
          signs_.append(x.substr(i, length));
        } else {
          source_ += *stand_in;
          signs_ += kMark;
          signs_.append(x.substr(i, length));
        }
        signs_ += *stand_in;
        in_run = latin;
        after_letter = false;
      } else {
        if (letter && after_letter && (level == 3 || (level == 2 && p_.Separated(previous, c)))) {
          source_ += *stand_in;
          signs_ += kSeparator;
          signs_ += *stand_in;
        }
        source_.append(x.substr(i, length));
        after_letter = letter;
        in_run = false;
        previous = c;
      }
      i += length;
    }
    converted_.clear();
    if (!p_.Forward(cyr_.anchor, source_, converted_)) return false;
    // Each stand-in becomes its sign, in order; a mark whose run of Latin letters the next
    // Latin would carry on is closed with a separator.
    std::size_t next = 0;
    for (std::size_t i = 0; i < converted_.size(); ++i) {
      const char16_t u = converted_[i];
      if (u != *stand_in) {
        y += u;
        continue;
      }
      const std::size_t end = signs_.find(*stand_in, next);
      if (end == std::u16string::npos) return false;
      y.append(signs_, next, end - next);
      next = end + 1;
      if (p_.run_letters[y.back()] && i + 1 < converted_.size() &&
          p_.run_letters[converted_[i + 1]]) {
        y += kSeparator;
      }
    }
    return next == signs_.size();
  }

  const LosslessParts& p_;
  const std::uint8_t* k_;
  std::u16string pending_;
  std::size_t scanned_ = 0;
  std::size_t cut_ = 0;
  // Case-aware: places where a piece may end, about kBatch units apart, before cut_.
  std::vector<std::size_t> cuts_;
  bool overflow_ = false;
  struct {
    bool in_word = false;
    int cased = 0;
    int upper = 0;
    bool waiting = false;
  } scan_;
  Words cyr_;  // the source so far
  Words lat_;  // the Latin written so far, in its last stretch
  std::u16string latin_, back_, candidate_, check_, source_, signs_, converted_;
};

LosslessSignReader::LosslessSignReader(const TranslitTable& ordered)
    : own_(LatinLetters(UnitClasses(ordered))), latin_(own_.data()) {}

LosslessLatinWriter::LosslessLatinWriter(const TranslitTable& ordered, bool case_aware)
    : parts_(std::make_shared<LosslessParts>(ordered, case_aware)),
      writer_(std::make_unique<Writer>(*parts_)) {}

LosslessLatinWriter::~LosslessLatinWriter() = default;

bool LosslessLatinWriter::Feed(std::u16string_view text, UnitBuffer& out) {
  return writer_->Feed(text, out);
}

bool LosslessLatinWriter::Finish(UnitBuffer& out) { return writer_->Finish(out); }

LosslessConverter::LosslessConverter(const TranslitTable& ordered, Direction direction,
                                     bool case_aware)
    : parts_(std::make_shared<LosslessParts>(ordered, case_aware)), direction_(direction) {}

LosslessConverter::~LosslessConverter() = default;

std::u16string LosslessConverter::Convert(std::u16string_view text, ConversionError* error) const {
  std::u16string result;
  bool ok = true;
  if (direction_ == Direction::ToCyrillic) {
    ok = parts_->Decode(text, result);
  } else {
    LosslessLatinWriter::Writer writer(*parts_);
    UnitBuffer out;
    ok = writer.Feed(text, out) && writer.Finish(out);
    result.assign(out.view());
  }
  if (!ok) result.clear();
  if (error) *error = ok ? ConversionError::None : ConversionError::ResultTooLong;
  return result;
}

std::u16string ConvertLossless(const TranslitTable& ordered, Direction direction, bool case_aware,
                               std::u16string_view text, ConversionError* error) {
  return LosslessConverter(ordered, direction, case_aware).Convert(text, error);
}

LosslessPlan PlanLossless(const TranslitTable& ordered, bool case_aware) {
  const LosslessParts parts(ordered, case_aware);
  const std::u16string letters = parts.Letters();
  LosslessPlan plan;
  std::set<std::u16string> pairs;
  for (char16_t first : letters) {
    if (parts.Escaped(first)) continue;
    for (char16_t second : letters) {
      if (parts.Escaped(second) || !parts.Separated(first, second)) continue;
      const char16_t pair[2] = {ToLowerChar(first), ToLowerChar(second)};
      pairs.insert(std::u16string(pair, 2));
    }
  }
  plan.separated.assign(pairs.begin(), pairs.end());
  for (char16_t c : letters) {
    if (parts.Escaped(c)) plan.escaped += c;
  }
  for (std::size_t u = 0; u < parts.classes.size(); ++u) {
    const std::uint8_t k = parts.classes[u];
    if ((k & kLatLetter) && !(k & kCyrLetter) && !IsSign(static_cast<char16_t>(u))) {
      plan.marked += static_cast<char16_t>(u);
    }
  }
  plan.marked += kSeparator;
  plan.marked += kMark;
  return plan;
}

std::u16string FormatLosslessPlan(const LosslessPlan& plan) {
  std::u16string text = u"Без потерь (-R):\n";
  text += u"  разделитель «·» ставится между буквами: ";
  if (plan.separated.empty()) {
    text += u"ни между какими";
  } else {
    for (std::size_t i = 0; i < plan.separated.size(); ++i) {
      if (i > 0) text += u", ";
      text += plan.separated[i];
    }
  }
  text += u"\n  знаком «¦» отмечаются символы исходного текста: ";
  for (std::size_t i = 0; i < plan.marked.size(); ++i) {
    if (i > 0) text += u' ';
    text += plan.marked[i];
  }
  text += u"\n  буквы, которые пишутся знаком «¦» и самой буквой: ";
  if (plan.escaped.empty()) {
    text += u"нет";
  } else {
    for (std::size_t i = 0; i < plan.escaped.size(); ++i) {
      if (i > 0) text += u' ';
      text += plan.escaped[i];
    }
  }
  text += u'\n';
  return text;
}

}  // namespace kirlator
