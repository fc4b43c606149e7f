#pragma once

// The search kernels in plain C++: the reference the vector versions must agree with.
// What each one does is said in kernels.h.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "units.h"

namespace kirlator::kernels::scalar {

inline std::size_t FindNext(const char16_t* s, std::size_t n, std::size_t from,
                            std::u16string_view search) {
  const std::size_t m = search.size();
  if (from + m > n) return n;
  for (std::size_t i = from; i <= n - m; ++i) {
    if (s[i] == search[0] && MatchesFrom(s + i, search, 1)) return i;
  }
  return n;
}

inline std::size_t FindUnit(const char16_t* s, std::size_t n, std::size_t from, char16_t c) {
  for (; from < n; ++from) {
    if (s[from] == c) return from;
  }
  return n;
}

inline std::size_t FindEitherUnit(const char16_t* s, std::size_t n, std::size_t from, char16_t a,
                                  char16_t b) {
  for (; from < n; ++from) {
    if (s[from] == a || s[from] == b) return from;
  }
  return n;
}

inline std::size_t CountUnit(const char16_t* s, std::size_t n, char16_t c) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < n; ++i) count += (s[i] == c);
  return count;
}

inline void SubstituteUnit(char16_t* s, std::size_t n, std::size_t first, char16_t from,
                           char16_t to) {
  for (std::size_t i = first; i < n; ++i) {
    if (s[i] == from) s[i] = to;
  }
}

inline std::size_t Rebuild(const char16_t* s, std::size_t n, std::size_t first,
                           std::u16string_view search, std::u16string_view insert, char16_t* out) {
  const std::size_t m = search.size();
  const std::size_t k = insert.size();
  std::size_t o = 0;
  std::size_t done = 0;
  for (std::size_t p = first; p < n; p = FindNext(s, n, done, search)) {
    CopyUnits(out + o, s + done, p - done);
    o += p - done;
    CopyUnits(out + o, insert.data(), k);
    o += k;
    done = p + m;
  }
  CopyUnits(out + o, s + done, n - done);
  return o + (n - done);
}

inline unsigned SecondUnitHits(const char16_t* second, char16_t next) {
  unsigned hits = 0;
  for (unsigned k = 0; k < 8; ++k) {
    if (second[k] == next) hits |= 3u << (2 * k);
  }
  return hits;
}

}  // namespace kirlator::kernels::scalar
