#include "single_pass.h"

#include <algorithm>
#include <bitset>
#include <memory>

namespace kirlator {

namespace {

struct Replacement {
  std::u16string_view search;
  std::u16string_view insert;
};

std::vector<Replacement> PassOrder(const TranslitTable& t, Direction d) {
  std::vector<Replacement> order;
  for (int i = 0; i < kTableRows; ++i) {
    if (d == Direction::ToLatin) {
      order.push_back({t.CyrSmall[i], t.LatSmall[i]});
      order.push_back({t.CyrBig[i], t.LatBig[i]});
    } else {
      order.push_back({t.LatSmall[i], t.CyrSmall[i]});
      order.push_back({t.LatBig[i], t.CyrBig[i]});
    }
  }
  // An empty search string changes nothing.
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
  const std::vector<Replacement> order = PassOrder(table, direction);
  if (!Qualifies(order)) return std::nullopt;

  SinglePassConverter conv;
  conv.lookup_.resize(65536);
  for (std::uint32_t c = 0; c < 65536; ++c) conv.lookup_[c] = c;

  // Per first code unit, the search strings that start with it in order of precedence.
  // A one-unit string always matches, so nothing after it in its list is ever taken.
  std::vector<std::vector<const Replacement*>> lists(65536);
  std::vector<bool> closed(65536);
  for (const Replacement& r : order) {
    const char16_t c = r.search[0];
    if (closed[c]) continue;
    lists[c].push_back(&r);
    if (r.search.size() == 1) closed[c] = true;
    conv.max_insert_ = std::max(conv.max_insert_, r.insert.size());
    conv.never_longer_ = conv.never_longer_ && r.insert.size() <= r.search.size();
  }
  for (std::uint32_t c = 0; c < 65536; ++c) {
    const std::vector<const Replacement*>& list = lists[c];
    if (list.empty()) continue;
    if (list.size() == 1 && list[0]->search.size() == 1 && list[0]->insert.size() == 1) {
      conv.lookup_[c] = list[0]->insert[0];
      continue;
    }
    const auto start = static_cast<std::uint32_t>(conv.candidates_.size());
    for (const Replacement* r : list) {
      const std::u16string_view rest = r->search.substr(1);
      Candidate cand;
      cand.rest_length = static_cast<std::uint32_t>(rest.size());
      cand.insert_length = static_cast<std::uint32_t>(r->insert.size());
      cand.rest_at = static_cast<std::uint32_t>(conv.units_.size());
      conv.units_ += rest;
      cand.insert_at = static_cast<std::uint32_t>(conv.units_.size());
      conv.units_ += r->insert;
      std::copy_n(rest.begin(), std::min<std::size_t>(rest.size(), kInline), cand.rest);
      std::copy_n(r->insert.begin(), std::min<std::size_t>(r->insert.size(), kInline),
                  cand.insert);
      conv.candidates_.push_back(cand);
    }
    if (list.size() == 1 && list[0]->search.size() == 1) {
      conv.lookup_[c] = kInsert | start;
    } else {
      conv.lookup_[c] = kCandidates | static_cast<std::uint32_t>(list.size()) << 16 | start;
    }
  }
  return conv;
}

std::u16string SinglePassConverter::Convert(std::u16string_view text) const {
  const char16_t* s = text.data();
  const std::size_t n = text.size();
  const std::uint32_t* lookup = lookup_.data();
  const Candidate* candidates = candidates_.data();
  const char16_t* units = units_.data();

  // Every step consumes at least one unit and writes at most `widest` units (a short
  // insertion is written kInline units wide), so a block of `block` units never needs
  // more than block * widest of room. When no insertion is longer than its search
  // string, the text's own length and that room are enough for all of it.
  const std::size_t widest = std::max<std::size_t>(max_insert_, kInline);
  const std::size_t block = std::max<std::size_t>(64, 16384 / widest);
  const std::size_t room = block * widest;
  std::u16string out;
  out.resize((never_longer_ ? n : n + n / 4) + room);
  std::size_t o = 0;
  std::size_t p = 0;
  while (p < n) {
    if (out.size() - o < room) out.resize(std::max(out.size() * 2, o + room));
    char16_t* w = out.data();
    const std::size_t end = std::min(n, p + block);
    while (p < end) {
      const char16_t c = s[p];
      const std::uint32_t e = lookup[c];
      if (e < kInsert) {
        w[o++] = static_cast<char16_t>(e);
        ++p;
        continue;
      }
      const Candidate* taken = candidates + (e & 0xFFFF);
      if (e >= kCandidates) {
        const Candidate* const stop = taken + ((e >> 16) & 0x3FFF);
        const std::size_t available = n - p - 1;
        for (; taken != stop; ++taken) {
          const std::uint32_t r = taken->rest_length;
          if (r > available) continue;
          if (r <= kInline) {
            if (r >= 1 && s[p + 1] != taken->rest[0]) continue;
            if (r >= 2 && s[p + 2] != taken->rest[1]) continue;
            if (r >= 3 && s[p + 3] != taken->rest[2]) continue;
            break;
          }
          if (std::equal(units + taken->rest_at, units + taken->rest_at + r, s + p + 1)) break;
        }
        if (taken == stop) {
          w[o++] = c;
          ++p;
          continue;
        }
      }
      const std::uint32_t k = taken->insert_length;
      if (k <= kInline) {
        // Three units are written whatever the length; the next steps overwrite the rest.
        w[o] = taken->insert[0];
        w[o + 1] = taken->insert[1];
        w[o + 2] = taken->insert[2];
      } else {
        std::copy_n(units + taken->insert_at, k, w + o);
      }
      o += k;
      p += 1 + taken->rest_length;
    }
  }
  out.resize(o);
  return out;
}

std::u16string Convert(const TranslitTable& table, Direction direction, std::u16string_view text) {
  if (auto single = SinglePassConverter::Build(table, direction)) return single->Convert(text);
  UninterruptedHost host;
  std::u16string result;
  Conv(table, direction, text, result, host);
  return result;
}

}  // namespace kirlator
