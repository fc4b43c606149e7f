#pragma once

// What every kernel relies on: the slack after a text and two plain helpers.

#include <cstddef>
#include <cstring>
#include <string_view>

namespace kirlator::kernels {

// Units after the end of a text that the vector loops may read, and after the end of a
// result that they may write. They belong to no text; what they hold never matters.
inline constexpr std::size_t kSlack = 40;

inline void CopyUnits(char16_t* dst, const char16_t* src, std::size_t n) {
  if (n != 0) std::memcpy(dst, src, n * sizeof(char16_t));
}

// Whether the units of `search` from index `from` on stand at `at` onwards.
inline bool MatchesFrom(const char16_t* at, std::u16string_view search, std::size_t from) {
  for (std::size_t k = from; k < search.size(); ++k) {
    if (at[k] != search[k]) return false;
  }
  return true;
}

}  // namespace kirlator::kernels
