#include "single_pass.h"

#include <algorithm>
#include <bitset>
#include <memory>

#include "context_forms.h"
#include "kernels/kernels.h"

namespace kirlator {

namespace {

// The replacements in pass order; an empty search string changes nothing.
std::vector<Replacement> PassOrder(const TranslitTable& t, Direction d) {
  std::vector<Replacement> order = Replacements(t, d);
  std::erase_if(order, [](const Replacement& r) { return r.search.empty(); });
  return order;
}

// True when `later`, placed at some offset d > 0 before an occurrence of `earlier`,
// agrees with it on every character they share.
bool StartsAheadOf(std::u16string_view later, std::u16string_view earlier) {
  for (std::size_t d = 1; d < later.size(); ++d) {
    const std::size_t overlap = std::min(later.size() - d, earlier.size());
    if (later.substr(d, overlap) == earlier.substr(0, overlap)) return true;
  }
  return false;
}

bool Qualifies(const std::vector<Replacement>& order) {
  auto inserted = std::make_unique<std::bitset<65536>>();
  bool deleted = false;
  for (std::size_t j = 0; j < order.size(); ++j) {
    const Replacement& y = order[j];
    if (y.search.size() > SinglePassConverter::kMaxSearchLength) return false;
    if (deleted && y.search.size() > 1) return false;
    for (char16_t c : y.search) {
      if (inserted->test(c)) return false;
    }
    for (std::size_t i = 0; i < j; ++i) {
      if (StartsAheadOf(y.search, order[i].search)) return false;
    }
    for (char16_t c : y.insert) inserted->set(c);
    if (y.insert.empty()) deleted = true;
  }
  return true;
}

}  // namespace

std::optional<SinglePassConverter> SinglePassConverter::Build(const TranslitTable& table,
                                                              Direction direction) {
  // Context forms look at neighbours, which the single scan does not.
  if (HasContextForms(table)) return std::nullopt;
  const std::vector<Replacement> order = PassOrder(table, direction);
  if (!Qualifies(order)) return std::nullopt;

  SinglePassConverter conv;
  conv.lookup_.resize(65536);
  for (std::uint32_t c = 0; c < 65536; ++c) conv.lookup_[c] = c;

  // Per first code unit, the search strings that start with it in order of precedence.
  // A one-unit string always matches, so nothing after it in its list is ever taken.
  // There are at most 66, so plain lists do (a table per code unit would cost more to
  // set up than the rest of a conversion of a short text).
  std::vector<std::pair<char16_t, const Replacement*>> listed;
  for (const Replacement& r : order) {
    const char16_t c = r.search[0];
    const bool closed = std::any_of(listed.begin(), listed.end(), [c](const auto& l) {
      return l.first == c && l.second->search.size() == 1;
    });
    if (closed) continue;
    listed.emplace_back(c, &r);
    conv.max_insert_ = std::max(conv.max_insert_, r.insert.size());
    conv.never_longer_ = conv.never_longer_ && r.insert.size() <= r.search.size();
  }
  std::stable_sort(listed.begin(), listed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::pair<std::uint32_t, std::uint32_t>> lists;  // start and count of each
  for (auto group = listed.begin(); group != listed.end();) {
    const char16_t c = group->first;
    const auto group_end =
        std::find_if(group, listed.end(), [c](const auto& l) { return l.first != c; });
    const auto count = static_cast<std::uint32_t>(group_end - group);
    const Replacement* first = group->second;
    if (count == 1 && first->search.size() == 1 && first->insert.size() == 1) {
      conv.lookup_[c] = first->insert[0];
      group = group_end;
      continue;
    }
    const auto start = static_cast<std::uint32_t>(conv.candidates_.size());
    for (; group != group_end; ++group) {
      const Replacement* r = group->second;
      const std::u16string_view rest = r->search.substr(1);
      Candidate cand;
      cand.rest_length = static_cast<std::uint32_t>(rest.size());
      cand.insert_length = static_cast<std::uint32_t>(r->insert.size());
      cand.rest_at = static_cast<std::uint32_t>(conv.units_.size());
      conv.units_ += rest;
      cand.insert_at = static_cast<std::uint32_t>(conv.units_.size());
      conv.units_ += r->insert;
      std::copy_n(rest.begin(), std::min<std::size_t>(rest.size(), kInline), cand.rest);
      std::copy_n(r->insert.begin(), std::min<std::size_t>(r->insert.size(), kInline), cand.insert);
      conv.candidates_.push_back(cand);
    }
    if (count == 1 && first->search.size() == 1) {
      conv.lookup_[c] = kInsert | start;
    } else {
      conv.lookup_[c] = kCandidates | count << 16 | start;
      lists.emplace_back(start, count);
    }
  }
  conv.quick_.resize(conv.candidates_.size());
  for (const auto& [start, count] : lists) conv.SetUpQuickList(start, count);
  conv.SetUpAsciiPairs();
  return conv;
}

void SinglePassConverter::SetUpQuickList(std::uint32_t start, std::uint32_t count) {
  const Candidate* list = candidates_.data() + start;
  Quick& q = quick_[start];
  q.usable = count <= 8;
  if (!q.usable) return;
  for (std::uint32_t k = 0; k < count; ++k) {
    if (list[k].rest_length == 0) {
      q.last = static_cast<int>(k);
      break;  // nothing after a one-unit string is ever taken
    }
    q.second[k] = list[k].rest[0];
    q.lanes |= 3u << (2 * k);
  }
}

// Latin text into Cyrillic meets a lead of a list in one unit of five, and whether the
// next unit is taken with it is a coin toss for the processor's branch prediction. For
// ASCII, where those leads are, this table gives each unit's one-unit result, lead or
// not, and for each pair of units whether the pair may start a longer string: only
// then does the scan step aside.
void SinglePassConverter::SetUpAsciiPairs() {
  for (std::uint32_t c = 0; c < 128; ++c) {
    const std::uint32_t e = lookup_[c];
    near_[c] = static_cast<char16_t>(e);
    if (e < kInsert) continue;
    bool simple = false;
    if (e >= kCandidates) {
      const Quick& q = quick_[e & 0xFFFF];
      const Candidate* list = candidates_.data() + (e & 0xFFFF);
      if (q.usable) {
        simple = q.last < 0 || list[q.last].insert_length == 1;
        near_[c] = q.last < 0 ? static_cast<char16_t>(c) : list[q.last].insert[0];
        // A second unit beyond ASCII needs no mark: the scan steps aside for it anyway.
        for (unsigned k = 0; k < 8; ++k) {
          const char16_t d = q.second[k];
          if ((q.lanes & (1u << (2 * k))) && d < 128) {
            pairs_[c][d >> 6] |= std::uint64_t{1} << (d & 63);
          }
        }
      }
    }
    if (!simple) pairs_[c][0] = pairs_[c][1] = ~std::uint64_t{0};  // always step aside
  }
}

// The scan over one text. The converter's tables are held as plain pointers and the
// positions are passed by value, so that the loop keeps them in registers.
class SinglePassConverter::Scan {
 public:
  // With `stops` the scan stops in front of the first unit they stop it at; `final`
  // says whether text may follow.
  Scan(const SinglePassConverter& conv, std::u16string_view text, const Stops* stops = nullptr,
       bool final = true)
      : conv_(conv),
        s_(text.data()),
        n_(text.size()),
        lookup_(conv.lookup_.data()),
        candidates_(conv.candidates_.data()),
        quick_(conv.quick_.data()),
        units_(conv.units_.data()),
        stop_bits_(stops ? stops->bits.data() : nullptr),
        final_(final) {}

  // Writes the result into `out` from `base` on and gives its length, or npos when it
  // outgrows ResultLimit of the text. `out` only ever grows: what lies beyond the
  // result is left for the caller to cut off or to write over next time.
  std::size_t Run(std::u16string& out, std::size_t base, std::size_t limit) const {
    // A scan with stops restarts after each of them, and into Latin, where it is used,
    // the ASCII tables are seldom read at all.
    if (stop_bits_) {
      return final_ ? RunWith<false, kStopsFinal>(out, base, limit)
                    : RunWith<false, kStopsMore>(out, base, limit);
    }
    // Copying the ASCII tables costs more than a short text's whole scan.
    return n_ >= kCopyTablesFrom ? RunWith<true, kNoStops>(out, base, limit)
                                 : RunWith<false, kNoStops>(out, base, limit);
  }
  // Where the last Run stopped: n_ when it converted the whole text.
  std::size_t stopped() const { return stopped_; }

 private:
  static constexpr std::size_t kCopyTablesFrom = 512;
  static constexpr std::size_t kFirstBlock = 256;

  // Without stops, with stops in a text that more text may follow, or in the last text.
  static constexpr int kNoStops = 0, kStopsMore = 1, kStopsFinal = 2;
  template <bool kCopyTables, int kStops>
  std::size_t RunWith(std::u16string& out, std::size_t base, std::size_t limit) const;

  struct At {
    std::size_t p;
    std::size_t o;
  };

  const Candidate* Match(const Candidate* taken, const Candidate* stop, std::size_t p) const;
  [[gnu::always_inline]] At Step(std::uint32_t e, std::size_t p, std::size_t o, char16_t* w) const;
  [[gnu::always_inline]] const Candidate* Choose(const Candidate* list, const Candidate* stop,
                                                 const Quick& quick, std::size_t p) const;

  const SinglePassConverter& conv_;
  mutable std::size_t stopped_ = 0;
  const char16_t* const s_;
  const std::size_t n_;
  const std::uint32_t* const lookup_;
  const Candidate* const candidates_;
  const Quick* const quick_;
  const char16_t* const units_;
  const std::uint16_t* const stop_bits_;
  const bool final_;
};

// The first candidate of [taken, stop) that occurs at p, or stop.
inline const SinglePassConverter::Candidate* SinglePassConverter::Scan::Match(
    const Candidate* taken, const Candidate* stop, std::size_t p) const {
  const std::size_t available = n_ - p - 1;
  for (; taken != stop; ++taken) {
    const std::uint32_t r = taken->rest_length;
    if (r > available) continue;
    if (r <= kInline) {
      if (r >= 1 && s_[p + 1] != taken->rest[0]) continue;
      if (r >= 2 && s_[p + 2] != taken->rest[1]) continue;
      if (r >= 3 && s_[p + 3] != taken->rest[2]) continue;
      break;
    }
    if (std::equal(units_ + taken->rest_at, units_ + taken->rest_at + r, s_ + p + 1)) break;
  }
  return taken;
}

// Of the candidates [list, stop), whose quick choice is `q`, the one that occurs at p, or
// stop.
inline const SinglePassConverter::Candidate* SinglePassConverter::Scan::Choose(
    const Candidate* list, const Candidate* stop, const Quick& q, std::size_t p) const {
  if (!q.usable || p + 1 >= n_) return Match(list, stop, p);
  const unsigned hit = kernels::active::SecondUnitHits(q.second, s_[p + 1]) & q.lanes;
  if (hit == 0) return q.last >= 0 ? list + q.last : stop;
  const Candidate* taken = list + static_cast<unsigned>(__builtin_ctz(hit)) / 2;
  // A longer string needs its other units checked, and on a miss the ones after it are
  // tried.
  if (taken->rest_length > 1) taken = Match(taken, stop, p);
  return taken;
}

// One step from p for a unit with an insertion or candidates (e >= kInsert), writing at
// w + o; returns the new p and o.
inline SinglePassConverter::Scan::At SinglePassConverter::Scan::Step(std::uint32_t e, std::size_t p,
                                                                     std::size_t o,
                                                                     char16_t* w) const {
  const Candidate* taken = candidates_ + (e & 0xFFFF);
  if (e >= kCandidates) {
    const Candidate* const stop = taken + ((e >> 16) & 0x3FFF);
    taken = Choose(taken, stop, quick_[e & 0xFFFF], p);
    if (taken == stop) {
      w[o] = s_[p];
      return {p + 1, o + 1};
    }
  }
  // The common lengths are tested for, not added: the processor can then go on to the
  // next unit before the candidate's lengths are read, instead of waiting on a chain of
  // loads for every candidate.
  const std::uint32_t k = taken->insert_length;
  if (k == 1) {
    w[o++] = taken->insert[0];
  } else if (k <= kInline) {
    // Three units are written whatever the length; the next steps overwrite the rest.
    w[o] = taken->insert[0];
    w[o + 1] = taken->insert[1];
    w[o + 2] = taken->insert[2];
    o += k;
  } else {
    std::copy_n(units_ + taken->insert_at, k, w + o);
    o += k;
  }
  const std::uint32_t rest = taken->rest_length;
  if (rest == 0) return {p + 1, o};
  if (rest == 1) return {p + 2, o};
  return {p + 1 + rest, o};
}

template <bool kCopyTables, int kStops>
std::size_t SinglePassConverter::Scan::RunWith(std::u16string& target, std::size_t base,
                                               std::size_t result_limit) const {
  stopped_ = n_;
  // Worked on as a string of the scan's own (moved, not copied), which lets the loop
  // keep the text and the table in registers: through the reference it did not.
  std::u16string out = std::move(target);
  const char16_t* const s = s_;
  const std::size_t n = n_;
  const std::uint32_t* const lookup = lookup_;
  const Candidate* const candidates = candidates_;
  // Held here, where the loop keeps them in registers, as it does not through `this`. The
  // stop test takes the same way for every unit, so that the processor never guesses
  // wrong at the units that only may stop the scan, which are many.
  const std::uint16_t* const bits = stop_bits_;
  constexpr unsigned end_of_text = kStops == kStopsFinal ? Stops::kAlways : 0xFF;
  const auto stops_at = [&](std::size_t at) {
    const unsigned next = at + 1 < n ? bits[s[at + 1]] : end_of_text;
    return ((bits[s[at]] >> 8) & next) != 0;
  };
  // The ASCII tables copied onto the stack: the loop then reads them at fixed offsets
  // from the stack pointer instead of through a register of its own, which it needs
  // for the scan (about a tenth fewer instructions into Cyrillic).
  alignas(16) char16_t near_copy[kCopyTables ? 128 : 1];
  std::uint64_t pairs_copy[kCopyTables ? 128 : 1][2];
  const char16_t* near = conv_.near_.data();
  const std::array<std::uint64_t, 2>* pairs_table = conv_.pairs_.data();
  if constexpr (kCopyTables) {
    std::copy(conv_.near_.begin(), conv_.near_.end(), near_copy);
    for (std::uint32_t c = 0; c < 128; ++c) {
      pairs_copy[c][0] = conv_.pairs_[c][0];
      pairs_copy[c][1] = conv_.pairs_[c][1];
    }
    near = near_copy;
  }
  const auto pair_bits = [&](char16_t c, char16_t d) {
    if constexpr (kCopyTables) {
      return pairs_copy[c][d >> 6];
    } else {
      return pairs_table[c][d >> 6];
    }
  };

  // Every step consumes at least one unit and writes at most `widest` units (a short
  // insertion is written kInline units wide), so a block of `block` units (or a text
  // shorter than that) never needs more than block * widest of room: a short text asks
  // for no more room than its own, which a new result then fills with nothing more.
  // When no insertion is longer than its search string, the text's own length and that
  // room are enough for all of it.
  const std::size_t widest = std::max<std::size_t>(conv_.max_insert_, kInline);
  const std::size_t block = std::max<std::size_t>(64, 16384 / widest);
  const std::size_t room = std::min(block, n) * widest;
  if (const std::size_t first = (conv_.never_longer_ ? n : n + n / 4) + room;
      out.size() - base < first) {
    out.resize(base + first);
  }
  std::size_t o = base;  // the result is written from out[base] on
  std::size_t p = 0;
  const std::size_t limit = base + result_limit;

  // Which loop a block takes follows from what the block before it met.
  // The first block is short, so that a short text (such as a stretch between two signs
  // of lossless Latin) soon takes the loop that suits it.
  bool ascii_leads = false;
  std::size_t this_block = std::min<std::size_t>(block, kFirstBlock);
  while (p < n) {
    if (out.size() - o < room) {
      // Checked only when the result outgrows its room, which a result within its limit
      // seldom does.
      if (o > limit) {
        target = std::move(out);
        return std::u16string::npos;
      }
      out.resize(std::max(out.size() * 2, o + room));
    }
    char16_t* const w = out.data();
    const std::size_t end = std::min(n, p + this_block);
    std::size_t wide = 0;   // units beyond ASCII the table has no answer for
    std::size_t leads = 0;  // ASCII leads of lists
    if (ascii_leads) {
      // The unit after p is read, so the last unit of the text goes to the loop below.
      const std::size_t stop_at = std::min(end, n - 1);
      while (p < stop_at) {
        const char16_t c = s[p];
        const char16_t d = s[p + 1];
        if ((c | d) < 128 && !((pair_bits(c, d) >> (d & 63)) & 1)) {
          w[o++] = near[c];
          ++p;
          continue;
        }
        if constexpr (kStops != kNoStops) {
          if (stops_at(p)) {
            stopped_ = p;
            p = n;
            break;
          }
        }
        const std::uint32_t e = lookup[c];
        if (e < kInsert) {
          w[o++] = static_cast<char16_t>(e);
          ++p;
        } else {
          const At at = Step(e, p, o, w);
          p = at.p;
          o = at.o;
        }
        wide += c >= 128;
      }
    }
    // With stops, the bits of the unit at p, carried from one unit to the next.
    unsigned here = kStops != kNoStops && p < end ? bits[s[p]] : 0;
    while (p < end) {
      if constexpr (kStops != kNoStops) {
        const unsigned next = p + 1 < n ? bits[s[p + 1]] : end_of_text;
        if ((here >> 8) & next) {
          stopped_ = p;
          p = n;
          break;
        }
        here = next;
      }
      const std::uint32_t e = lookup[s[p]];
      if (e < kInsert) {
        w[o++] = static_cast<char16_t>(e);
        ++p;
        continue;
      }
      if (e < kCandidates && candidates[e & 0xFFFF].insert_length <= kInline) {
        // A unit with a short insertion (Cyrillic into Latin): no candidates to try.
        const Candidate& taken = candidates[e & 0xFFFF];
        w[o] = taken.insert[0];
        w[o + 1] = taken.insert[1];
        w[o + 2] = taken.insert[2];
        o += taken.insert_length;
        ++p;
        continue;
      }
      leads += e >= kCandidates && s[p] < 128;
      const At at = Step(e, p, o, w);
      if constexpr (kStops != kNoStops) {
        if (at.p != p + 1 && at.p < n) here = bits[s[at.p]];
      }
      p = at.p;
      o = at.o;
    }
    ascii_leads = ascii_leads ? wide * 8 < this_block : leads * 32 > this_block;
    this_block = block;
  }
  target = std::move(out);
  return o > limit ? std::u16string::npos : o - base;
}

std::u16string SinglePassConverter::Convert(std::u16string_view text,
                                            ConversionError* error) const {
  std::u16string out;
  const std::size_t length = Scan(*this, text).Run(out, 0, ResultLimit(text.size()));
  const bool ok = length != std::u16string::npos;
  if (error) *error = ok ? ConversionError::None : ConversionError::ResultTooLong;
  out.resize(ok ? length : 0);
  return out;
}

bool SinglePassConverter::ConvertAppend(std::u16string_view text, UnitBuffer& out) const {
  return ConvertAppend(text, out, ResultLimit(text.size()));
}

bool SinglePassConverter::ConvertAppend(std::u16string_view text, UnitBuffer& out,
                                        std::size_t limit) const {
  const std::size_t length = Scan(*this, text).Run(out.storage(), out.size(), limit);
  if (length == std::u16string::npos) return false;
  out.Grow(length);
  return true;
}

std::size_t SinglePassConverter::ConvertAppendUntil(std::u16string_view text, UnitBuffer& out,
                                                    const Stops& stops, bool final) const {
  const Scan scan(*this, text, &stops, final);
  const std::size_t length = scan.Run(out.storage(), out.size(), ResultLimit(text.size()));
  if (length == std::u16string::npos) return length;
  out.Grow(length);
  return scan.stopped();
}

std::u16string Convert(const TranslitTable& table, Direction direction, std::u16string_view text,
                       ConversionError* error) {
  return Convert(SinglePassConverter::Build(table, direction), table, direction, text, error);
}

std::u16string Convert(const std::optional<SinglePassConverter>& single, const TranslitTable& table,
                       Direction direction, std::u16string_view text, ConversionError* error) {
  if (single) return single->Convert(text, error);
  UninterruptedHost host;
  std::u16string result;
  const ConversionError e = RunPasses(table, direction, text, result, host);
  if (error) *error = e;
  return result;
}

std::u16string Convert(const std::optional<SinglePassConverter>& single, const TranslitTable& table,
                       Direction direction, std::u16string_view text, std::size_t limit,
                       ConversionError* error) {
  ConversionError e = ConversionError::None;
  std::u16string result;
  if (single) {
    UnitBuffer out;
    if (single->ConvertAppend(text, out, limit)) {
      result.assign(out.view());
    } else {
      e = ConversionError::ResultTooLong;
    }
  } else {
    PassLengths room;
    room.fill(limit);
    PassLengths lengths{};
    e = RunPassesWithin(table, direction, text, result, room, lengths);
  }
  if (error) *error = e;
  return result;
}

}  // namespace kirlator
