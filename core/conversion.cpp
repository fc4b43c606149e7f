#include "conversion.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kirlator {

namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

void CopyUnits(char16_t* dst, const char16_t* src, std::size_t n) {
  if (n != 0) std::memcpy(dst, src, n * sizeof(char16_t));
}

bool RestMatches(const char16_t* at, std::u16string_view search) {
  for (std::size_t k = 1; k < search.size(); ++k) {
    if (at[k] != search[k]) return false;
  }
  return true;
}

// Position of the first occurrence of `search` (not empty) that starts at or after
// `from`, or `n` when there is none.
std::size_t FindNext(const char16_t* s, std::size_t n, std::size_t from,
                     std::u16string_view search) {
  const std::size_t m = search.size();
  if (from + m > n) return n;
  const std::size_t last = n - m;  // the last position where an occurrence can start
  const char16_t first = search[0];
  std::size_t i = from;
#if defined(__SSE2__)
  const __m128i needle = _mm_set1_epi16(static_cast<short>(first));
  for (; i + 8 <= n; i += 8) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    // Two mask bits per code unit; keep one.
    unsigned mask =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(chunk, needle))) & 0x5555u;
    while (mask != 0) {
      const std::size_t p = i + static_cast<std::size_t>(std::countr_zero(mask)) / 2;
      if (p > last) return n;
      if (RestMatches(s + p, search)) return p;
      mask &= mask - 1;
    }
  }
#endif
  for (; i <= last; ++i) {
    if (s[i] == first && RestMatches(s + i, search)) return i;
  }
  return n;
}

// How many code units equal `c`: an upper bound on the number of occurrences of a
// search string that begins with `c`.
std::size_t CountUnit(const char16_t* s, std::size_t n, char16_t c) {
  std::size_t count = 0;
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i needle = _mm_set1_epi16(static_cast<short>(c));
  for (; i + 8 <= n; i += 8) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const unsigned mask =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(chunk, needle)));
    count += static_cast<std::size_t>(std::popcount(mask)) / 2;
  }
#endif
  for (; i < n; ++i) count += (s[i] == c);
  return count;
}

// One replacement over s[0..n). `reserve(bound)` is asked, once and only when there is
// an occurrence, for room for `bound` units, enough for the whole result; the result is
// written there in one left-to-right pass. Returns its length, or kNone when `search`
// does not occur (nothing is reserved or written then).
template <typename Reserve>
std::size_t ReplaceInto(const char16_t* s, std::size_t n, std::u16string_view search,
                        std::u16string_view insert, Reserve&& reserve) {
  const std::size_t m = search.size();
  if (m == 0 || m > n) return kNone;
  std::size_t bound = n;
  if (insert.size() > m) {
    const std::size_t candidates = CountUnit(s, n, search[0]);
    if (candidates == 0) return kNone;
    bound = n + candidates * (insert.size() - m);
  }
  std::size_t p = FindNext(s, n, 0, search);
  if (p == n) return kNone;
  char16_t* out = reserve(bound);
  std::size_t o = 0;
  std::size_t done = 0;  // s[0..done) has been written
  const char16_t* ins = insert.data();
  const std::size_t k = insert.size();
  while (p < n) {
    CopyUnits(out + o, s + done, p - done);
    o += p - done;
    if (k == 1) {
      out[o] = ins[0];
    } else {
      CopyUnits(out + o, ins, k);
    }
    o += k;
    done = p + m;
    p = FindNext(s, n, done, search);
  }
  CopyUnits(out + o, s + done, n - done);
  return o + (n - done);
}

// Scratch text for the passes: grows without clearing, since every unit is written
// before it is read.
class Buffer {
 public:
  char16_t* Reserve(std::size_t n) {
    if (n > capacity_) {
      capacity_ = std::max(n, capacity_ + capacity_ / 2);
      data_ = std::make_unique_for_overwrite<char16_t[]>(capacity_);
    }
    return data_.get();
  }
  char16_t* data() { return data_.get(); }

 private:
  std::unique_ptr<char16_t[]> data_;
  std::size_t capacity_ = 0;
};

struct PassColumns {
  const std::array<std::u16string, kTableRows>* search_small;
  const std::array<std::u16string, kTableRows>* insert_small;
  const std::array<std::u16string, kTableRows>* search_big;
  const std::array<std::u16string, kTableRows>* insert_big;
};

PassColumns ColumnsFor(const TranslitTable& t, Direction d) {
  if (d == Direction::ToLatin) return {&t.CyrSmall, &t.LatSmall, &t.CyrBig, &t.LatBig};
  return {&t.LatSmall, &t.CyrSmall, &t.LatBig, &t.CyrBig};
}

void RunPasses(const TranslitTable& table, Direction direction, std::u16string_view source,
               std::u16string& result, ConversionHost& host) {
  const PassColumns cols = ColumnsFor(table, direction);
  // The pass works on its own copy: the source may change while the event loop runs.
  Buffer current;
  Buffer spare;
  std::size_t length = source.size();
  CopyUnits(current.Reserve(length), source.data(), length);

  auto apply = [&](std::u16string_view search, std::u16string_view insert) {
    const std::size_t n = ReplaceInto(current.data(), length, search, insert,
                                      [&](std::size_t bound) { return spare.Reserve(bound); });
    if (n != kNone) {
      std::swap(current, spare);
      length = n;
    }
  };
  auto deliver = [&] {
    if (length == 0) {
      result.clear();
    } else {
      result.assign(current.data(), length);
    }
  };

  for (int n = 1; n <= kTableRows; ++n) {
    host.Yield();
    if (host.ConvRunning() == 0) {
      deliver();
      return;
    }
    const int i = n - 1;
    apply((*cols.search_small)[i], (*cols.insert_small)[i]);
    apply((*cols.search_big)[i], (*cols.insert_big)[i]);
    host.Pict1Prn(ProgressAfterRow(n));
  }
  deliver();
}

}  // namespace

std::u16string ReplaceAll(std::u16string_view text, std::u16string_view search,
                          std::u16string_view insert) {
  std::u16string out;
  const std::size_t n = ReplaceInto(text.data(), text.size(), search, insert,
                                    [&](std::size_t bound) {
                                      out.resize(bound);
                                      return out.data();
                                    });
  if (n == kNone) return std::u16string(text);
  out.resize(n);
  return out;
}

std::int16_t ProgressAfterRow(int n) {
  return static_cast<std::int16_t>(std::lround(n / 33.0 * 100.0));
}

void ConvCyrLat(const TranslitTable& table, std::u16string_view source, std::u16string& result,
                ConversionHost& host) {
  RunPasses(table, Direction::ToLatin, source, result, host);
}

void ConvLatCyr(const TranslitTable& table, std::u16string_view source, std::u16string& result,
                ConversionHost& host) {
  RunPasses(table, Direction::ToCyrillic, source, result, host);
}

void Conv(const TranslitTable& table, Direction direction, std::u16string_view source,
          std::u16string& result, ConversionHost& host) {
  RunPasses(table, direction, source, result, host);
}

}  // namespace kirlator
