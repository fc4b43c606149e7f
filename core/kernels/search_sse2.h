#pragma once

// The search kernels with SSE2: eight units compared at a time. What each one does is
// said in kernels.h; search_scalar.h holds the same in plain C++.

#include <emmintrin.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "units.h"

namespace kirlator::kernels::sse2 {

namespace detail {

inline __m128i Load(const char16_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void Store(char16_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
inline unsigned UnitMask(__m128i eq) {
  return static_cast<unsigned>(_mm_movemask_epi8(eq)) & 0x5555u;
}

// Compares 8 positions at once with the first one or two units of a search string; a
// hit is an occurrence once the units after those (if any) match too.
struct Needle {
  explicit Needle(std::u16string_view s)
      : first(_mm_set1_epi16(static_cast<short>(s[0]))),
        second(_mm_set1_epi16(static_cast<short>(s.size() > 1 ? s[1] : 0))),
        pair(s.size() > 1) {}
  __m128i Hits(const char16_t* p) const {
    const __m128i h = _mm_cmpeq_epi16(Load(p), first);
    return pair ? _mm_and_si128(h, _mm_cmpeq_epi16(Load(p + 1), second)) : h;
  }
  std::size_t verified() const { return pair ? 2 : 1; }

  __m128i first;
  __m128i second;
  bool pair;
};

}  // namespace detail

inline std::size_t FindNext(const char16_t* s, std::size_t n, std::size_t from,
                            std::u16string_view search) {
  using namespace detail;
  const std::size_t m = search.size();
  if (from + m > n) return n;
  const std::size_t last = n - m;  // the last position where an occurrence can start
  const Needle needle(search);
  for (std::size_t i = from; i <= last; i += 32) {
    const __m128i h0 = needle.Hits(s + i);
    const __m128i h1 = needle.Hits(s + i + 8);
    const __m128i h2 = needle.Hits(s + i + 16);
    const __m128i h3 = needle.Hits(s + i + 24);
    if (UnitMask(_mm_or_si128(_mm_or_si128(h0, h1), _mm_or_si128(h2, h3))) == 0) continue;
    const unsigned masks[4] = {UnitMask(h0), UnitMask(h1), UnitMask(h2), UnitMask(h3)};
    for (int c = 0; c < 4; ++c) {
      for (unsigned mask = masks[c]; mask != 0; mask &= mask - 1) {
        const std::size_t p = i + 8 * c + static_cast<std::size_t>(std::countr_zero(mask)) / 2;
        if (p > last) return n;
        if (MatchesFrom(s + p, search, needle.verified())) return p;
      }
    }
  }
  return n;
}

inline std::size_t FindUnit(const char16_t* s, std::size_t n, std::size_t from, char16_t c) {
  using namespace detail;
  const __m128i needle = _mm_set1_epi16(static_cast<short>(c));
  for (; from + 8 <= n; from += 8) {
    const unsigned mask = UnitMask(_mm_cmpeq_epi16(Load(s + from), needle));
    if (mask != 0) return from + static_cast<std::size_t>(std::countr_zero(mask)) / 2;
  }
  for (; from < n; ++from) {
    if (s[from] == c) return from;
  }
  return n;
}

inline std::size_t FindEitherUnit(const char16_t* s, std::size_t n, std::size_t from, char16_t a,
                                  char16_t b) {
  using namespace detail;
  const __m128i first = _mm_set1_epi16(static_cast<short>(a));
  const __m128i second = _mm_set1_epi16(static_cast<short>(b));
  for (; from + 8 <= n; from += 8) {
    const __m128i units = Load(s + from);
    const unsigned mask =
        UnitMask(_mm_or_si128(_mm_cmpeq_epi16(units, first), _mm_cmpeq_epi16(units, second)));
    if (mask != 0) return from + static_cast<std::size_t>(std::countr_zero(mask)) / 2;
  }
  for (; from < n; ++from) {
    if (s[from] == a || s[from] == b) return from;
  }
  return n;
}

inline std::size_t CountUnit(const char16_t* s, std::size_t n, char16_t c) {
  using namespace detail;
  std::size_t count = 0;
  std::size_t i = 0;
  const __m128i needle = _mm_set1_epi16(static_cast<short>(c));
  while (i + 8 <= n) {
    // Each 16-bit lane counts its matches; lanes are summed before they can overflow.
    __m128i lanes = _mm_setzero_si128();
    const std::size_t stop = std::min(n - (n - i) % 8, i + 8 * 65535);
    for (; i < stop; i += 8) lanes = _mm_sub_epi16(lanes, _mm_cmpeq_epi16(Load(s + i), needle));
    alignas(16) std::uint16_t sums[8];
    _mm_store_si128(reinterpret_cast<__m128i*>(sums), lanes);
    for (std::uint16_t v : sums) count += v;
  }
  for (; i < n; ++i) count += (s[i] == c);
  return count;
}

inline void SubstituteUnit(char16_t* s, std::size_t n, std::size_t first, char16_t from,
                           char16_t to) {
  // Branch-free over whole blocks of 32 units, from the aligned chunk that holds
  // `first` (the text starts 16-byte aligned) and running into the slack; the units
  // before `first` hold no `from`.
  const __m128i f = _mm_set1_epi16(static_cast<short>(from));
  const __m128i t = _mm_set1_epi16(static_cast<short>(to));
  auto sub = [f, t](char16_t* p) {
    const __m128i v = _mm_load_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i eq = _mm_cmpeq_epi16(v, f);
    _mm_store_si128(reinterpret_cast<__m128i*>(p),
                    _mm_or_si128(_mm_andnot_si128(eq, v), _mm_and_si128(eq, t)));
  };
  for (std::size_t i = first & ~std::size_t{7}; i < n; i += 32) {
    sub(s + i);
    sub(s + i + 8);
    sub(s + i + 16);
    sub(s + i + 24);
  }
}

inline std::size_t Rebuild(const char16_t* s, std::size_t n, std::size_t first,
                           std::u16string_view search, std::u16string_view insert, char16_t* out) {
  using namespace detail;
  const std::size_t m = search.size();
  const std::size_t k = insert.size();
  const char16_t* ins = insert.data();
  CopyUnits(out, s, first);
  // Copy while scanning, in aligned chunks of 8 units: a chunk is stored as it is
  // (shifted by what the insertions so far added or removed); an occurrence in it then
  // overwrites its part with the insertion and stores the 8 units after it again, at
  // the new shift, which also covers the rest of its chunk. A chunk that begins inside
  // an occurrence is not stored: that store has done its part. Stores may run past the
  // result's end into the slack, where nothing matters. (Plain locals only: a vector
  // store may alias anything whose address is taken, which would keep them in memory.)
  const std::size_t last = n - m;
  const Needle needle(search);
  const std::size_t verified = needle.verified();
  alignas(16) char16_t padded[8] = {};
  if (k <= 8) std::copy(ins, ins + k, padded);
  const __m128i ins_vec = _mm_load_si128(reinterpret_cast<const __m128i*>(padded));
  const std::ptrdiff_t step = static_cast<std::ptrdiff_t>(k) - static_cast<std::ptrdiff_t>(m);
  std::ptrdiff_t shift = 0;  // s[j] goes to out[j + shift], for j at or after `done`
  std::size_t done = first;  // where the text after the last occurrence replaced begins
  auto to = [out](std::size_t j, std::ptrdiff_t sh) {
    return out + (static_cast<std::ptrdiff_t>(j) + sh);
  };
  auto aligned = [s](std::size_t j) {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(s + j));
  };
  for (std::size_t i = first & ~std::size_t{7}; i < n; i += 32) {
    const __m128i h[4] = {needle.Hits(s + i), needle.Hits(s + i + 8), needle.Hits(s + i + 16),
                          needle.Hits(s + i + 24)};
    if (done <= i &&
        UnitMask(_mm_or_si128(_mm_or_si128(h[0], h[1]), _mm_or_si128(h[2], h[3]))) == 0) {
      Store(to(i, shift), aligned(i));
      Store(to(i + 8, shift), aligned(i + 8));
      Store(to(i + 16, shift), aligned(i + 16));
      Store(to(i + 24, shift), aligned(i + 24));
      continue;
    }
    for (std::size_t c = 0; c < 4; ++c) {
      const std::size_t q = i + 8 * c;
      if (q >= done) Store(to(q, shift), aligned(q));
      for (unsigned mask = UnitMask(h[c]); mask != 0; mask &= mask - 1) {
        const std::size_t p = q + static_cast<std::size_t>(std::countr_zero(mask)) / 2;
        if (p < done || p > last || !MatchesFrom(s + p, search, verified)) continue;
        if (k <= 8) {
          Store(to(p, shift), ins_vec);
        } else {
          CopyUnits(to(p, shift), ins, k);
        }
        shift += step;
        done = p + m;
        Store(to(done, shift), Load(s + done));
      }
    }
  }
  return static_cast<std::size_t>(static_cast<std::ptrdiff_t>(n) + shift);
}

inline unsigned SecondUnitHits(const char16_t* second, char16_t next) {
  const __m128i v = _mm_set1_epi16(static_cast<short>(next));
  const __m128i lanes = _mm_load_si128(reinterpret_cast<const __m128i*>(second));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(v, lanes)));
}

}  // namespace kirlator::kernels::sse2
