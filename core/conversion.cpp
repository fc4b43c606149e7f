#include "conversion.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kirlator {

namespace {

// Units after the end of a text that the vector loops may read, and after the end of a
// result that they may write. They belong to no text; what they hold never matters.
constexpr std::size_t kSlack = 40;

void CopyUnits(char16_t* dst, const char16_t* src, std::size_t n) {
  if (n != 0) std::memcpy(dst, src, n * sizeof(char16_t));
}

bool MatchesFrom(const char16_t* at, std::u16string_view search, std::size_t from) {
  for (std::size_t k = from; k < search.size(); ++k) {
    if (at[k] != search[k]) return false;
  }
  return true;
}

// Scratch text for the passes, with kSlack units of room after any length asked for.
// Its contents are dropped when it grows.
class Buffer {
 public:
  char16_t* Reserve(std::size_t n) {
    if (n > capacity_) {
      capacity_ = std::max(n, capacity_ + capacity_ / 2);
      data_ = std::make_unique<char16_t[]>(capacity_ + kSlack);
    }
    return data_.get();
  }
  char16_t* data() { return data_.get(); }
  std::size_t capacity() const { return capacity_; }

 private:
  std::unique_ptr<char16_t[]> data_;
  std::size_t capacity_ = 0;
};

// Buffers kept between conversions, so that a conversion does not pay for fresh
// memory every time. A conversion started inside another one's yield simply takes
// other buffers. Very large buffers are not kept.
class BufferPool {
 public:
  static Buffer Take() {
    auto& free = Free();
    if (free.empty()) return Buffer();
    Buffer b = std::move(free.back());
    free.pop_back();
    return b;
  }
  static void Give(Buffer b) {
    constexpr std::size_t kKeepUnits = std::size_t{1} << 20;
    auto& free = Free();
    if (b.capacity() <= kKeepUnits && free.size() < 4) free.push_back(std::move(b));
  }

 private:
  static std::vector<Buffer>& Free() {
    thread_local std::vector<Buffer> free;
    return free;
  }
};

// The text a pass works on, in `current` (with its slack), and room for the next one.
class Text {
 public:
  explicit Text(std::u16string_view source)
      : current_(BufferPool::Take()), spare_(BufferPool::Take()), length_(source.size()) {
    CopyUnits(current_.Reserve(length_), source.data(), length_);
  }
  ~Text() {
    BufferPool::Give(std::move(current_));
    BufferPool::Give(std::move(spare_));
  }
  Text(const Text&) = delete;
  Text& operator=(const Text&) = delete;

  void Replace(std::u16string_view search, std::u16string_view insert);
  void CopyTo(std::u16string& out) {
    if (length_ == 0) {
      out.clear();
    } else {
      out.assign(current_.data(), length_);
    }
  }

 private:
  Buffer current_;
  Buffer spare_;
  std::size_t length_;
};

#if defined(__SSE2__)

__m128i Load(const char16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
void Store(char16_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
unsigned UnitMask(__m128i eq) { return static_cast<unsigned>(_mm_movemask_epi8(eq)) & 0x5555u; }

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

#endif

// Position of the first occurrence of `search` (not empty) at or after `from`, or `n`.
// s[n..n+kSlack) must be readable.
std::size_t FindNext(const char16_t* s, std::size_t n, std::size_t from,
                     std::u16string_view search) {
  const std::size_t m = search.size();
  if (from + m > n) return n;
  const std::size_t last = n - m;  // the last position where an occurrence can start
#if defined(__SSE2__)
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
#else
  for (std::size_t i = from; i <= last; ++i) {
    if (s[i] == search[0] && MatchesFrom(s + i, search, 1)) return i;
  }
  return n;
#endif
}

// How many code units equal `c`: an upper bound on the number of occurrences of a
// search string that begins with `c`.
std::size_t CountUnit(const char16_t* s, std::size_t n, char16_t c) {
  std::size_t count = 0;
  std::size_t i = 0;
#if defined(__SSE2__)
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
#endif
  for (; i < n; ++i) count += (s[i] == c);
  return count;
}

// One unit for another: the text keeps its length, so it is changed where it stands.
// Returns false (and writes nothing) when `from` does not occur.
bool SubstituteUnit(char16_t* s, std::size_t n, char16_t from, char16_t to) {
  const std::size_t first = FindNext(s, n, 0, std::u16string_view(&from, 1));
  if (first == n) return false;
#if defined(__SSE2__)
  // Branch-free over whole blocks of 32 units, from the aligned chunk that holds
  // `first` (the buffer starts 16-byte aligned) and running into the slack; the units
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
#else
  for (std::size_t i = first; i < n; ++i) {
    if (s[i] == from) s[i] = to;
  }
#endif
  return true;
}

// Writes s[0..n) with every occurrence of `search` replaced into `out`, which has room
// for the whole result plus kSlack; the first occurrence is at `first`. Returns the
// length of the result.
std::size_t Rebuild(const char16_t* s, std::size_t n, std::size_t first, std::u16string_view search,
                    std::u16string_view insert, char16_t* out) {
  const std::size_t m = search.size();
  const std::size_t k = insert.size();
  const char16_t* ins = insert.data();
  CopyUnits(out, s, first);
#if defined(__SSE2__)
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
#else
  std::size_t o = first;
  std::size_t done = first;
  for (std::size_t p = first; p < n; p = FindNext(s, n, done, search)) {
    CopyUnits(out + o, s + done, p - done);
    o += p - done;
    CopyUnits(out + o, ins, k);
    o += k;
    done = p + m;
  }
  CopyUnits(out + o, s + done, n - done);
  return o + (n - done);
#endif
}

// Every non-overlapping occurrence of `search`, left to right, replaced by `insert`.
// Nothing is copied when there is none.
void Text::Replace(std::u16string_view search, std::u16string_view insert) {
  const std::size_t m = search.size();
  const std::size_t n = length_;
  if (m == 0 || m > n) return;
  char16_t* s = current_.data();
  if (m == 1 && insert.size() == 1) {
    SubstituteUnit(s, n, search[0], insert[0]);
    return;
  }
  // Room for the result: no more than the text when the insertion is not longer;
  // otherwise every occurrence could grow it. For texts of ordinary size the most it
  // could grow to is cheaper to reserve than to count the occurrences first.
  std::size_t bound = n;
  if (insert.size() > m) {
    const std::size_t growth = insert.size() - m;
    constexpr std::size_t kCheapUnits = std::size_t{1} << 20;
    if ((n / m) * growth <= kCheapUnits) {
      bound = n + (n / m) * growth;
    } else {
      const std::size_t candidates = CountUnit(s, n, search[0]);
      if (candidates == 0) return;
      bound = n + candidates * growth;
    }
  }
  const std::size_t first = FindNext(s, n, 0, search);
  if (first == n) return;
  length_ = Rebuild(s, n, first, search, insert, spare_.Reserve(bound));
  std::swap(current_, spare_);
}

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
  Text text(source);
  for (int n = 1; n <= kTableRows; ++n) {
    host.Yield();
    if (host.ConvRunning() == 0) break;
    const int i = n - 1;
    text.Replace((*cols.search_small)[i], (*cols.insert_small)[i]);
    text.Replace((*cols.search_big)[i], (*cols.insert_big)[i]);
    host.Pict1Prn(ProgressAfterRow(n));
  }
  text.CopyTo(result);
}

}  // namespace

std::u16string ReplaceAll(std::u16string_view text, std::u16string_view search,
                          std::u16string_view insert) {
  Text t(text);
  t.Replace(search, insert);
  std::u16string out;
  t.CopyTo(out);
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
