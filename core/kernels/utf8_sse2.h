#pragma once

// The UTF-8 kernels with SSE2 (and SSSE3's byte shuffle where the processor has it):
// 64 bytes or 16 units at a time. What each one does is said in kernels.h;
// utf8_scalar.h holds the same in plain C++.

#include <emmintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
// Processors since 2006 have SSSE3's byte shuffle, which packs the units or bytes of a
// block in one step; it is used when the processor running the program has it.
#include <tmmintrin.h>
#define KIRLATOR_UTF8_SSSE3 1
#endif

namespace kirlator::kernels::sse2 {

namespace detail {

inline unsigned LowestBit(unsigned v) { return static_cast<unsigned>(__builtin_ctz(v)); }

// How a block's pieces are packed together: one 16-bit unit per chosen lane for the
// decoder, the low byte of every lane and the high byte of the chosen ones for the
// encoder. Both may write a whole register's width past what they keep.
struct PlainPack {
  // Eight registers of eight units each; `chosen` has one bit per unit.
  static std::size_t Units(const __m128i* units, std::uint64_t chosen, char16_t* out) {
    alignas(16) char16_t row[64];
    for (int g = 0; g < 8; ++g) _mm_store_si128(reinterpret_cast<__m128i*>(row + 8 * g), units[g]);
    char16_t* w = out;
    for (; chosen != 0; chosen &= chosen - 1) *w++ = row[__builtin_ctzll(chosen)];
    return static_cast<std::size_t>(w - out);
  }

  static std::size_t Bytes(__m128i lanes, unsigned chosen, unsigned char* out) {
    alignas(16) unsigned char row[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(row), lanes);
    std::size_t o = 0;
    for (int k = 0; k < 8; ++k) {
      out[o] = row[2 * k];
      out[o + 1] = row[2 * k + 1];
      o += 1 + ((chosen >> k) & 1);
    }
    return o;
  }
};

#if defined(KIRLATOR_UTF8_SSSE3)
// For each choice among eight lanes, the byte shuffle that packs the chosen pieces to
// the front, and how many bytes they make.
struct PackTable {
  alignas(16) unsigned char shuffle[256][16];
  unsigned char bytes[256];
};

// The decoder's: both bytes of each chosen lane.
constexpr PackTable MakeUnitTable() {
  PackTable t{};
  for (int m = 0; m < 256; ++m) {
    int j = 0;
    for (int lane = 0; lane < 8; ++lane) {
      if (m & (1 << lane)) {
        t.shuffle[m][j++] = static_cast<unsigned char>(2 * lane);
        t.shuffle[m][j++] = static_cast<unsigned char>(2 * lane + 1);
      }
    }
    t.bytes[m] = static_cast<unsigned char>(j);
    while (j < 16) t.shuffle[m][j++] = 0x80;
  }
  return t;
}

// The encoder's: the low byte of every lane, then its high byte when chosen.
constexpr PackTable MakeByteTable() {
  PackTable t{};
  for (int m = 0; m < 256; ++m) {
    int j = 0;
    for (int lane = 0; lane < 8; ++lane) {
      t.shuffle[m][j++] = static_cast<unsigned char>(2 * lane);
      if (m & (1 << lane)) t.shuffle[m][j++] = static_cast<unsigned char>(2 * lane + 1);
    }
    t.bytes[m] = static_cast<unsigned char>(j);
    while (j < 16) t.shuffle[m][j++] = 0x80;
  }
  return t;
}

inline constexpr PackTable kUnitTable = MakeUnitTable();
inline constexpr PackTable kByteTable = MakeByteTable();

inline bool HasSsse3() {
  static const bool has = __builtin_cpu_supports("ssse3");
  return has;
}

struct Ssse3Pack {
  [[gnu::target("ssse3")]] static std::size_t Units(const __m128i* units, std::uint64_t chosen,
                                                    char16_t* out) {
    char16_t* w = out;
    for (int g = 0; g < 8; ++g) {
      const unsigned m = static_cast<unsigned>(chosen >> (8 * g)) & 0xFF;
      const __m128i shuffle =
          _mm_load_si128(reinterpret_cast<const __m128i*>(kUnitTable.shuffle[m]));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(w), _mm_shuffle_epi8(units[g], shuffle));
      w += kUnitTable.bytes[m] / 2;
    }
    return static_cast<std::size_t>(w - out);
  }

  [[gnu::target("ssse3")]] static std::size_t Bytes(__m128i lanes, unsigned chosen,
                                                    unsigned char* out) {
    const __m128i shuffle =
        _mm_load_si128(reinterpret_cast<const __m128i*>(kByteTable.shuffle[chosen]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(lanes, shuffle));
    return kByteTable.bytes[chosen];
  }
};
#endif

// Units a window may write: its 64 bytes decode to at most 64 units, and the packing
// writes up to 8 beyond the last.
inline constexpr std::size_t kWindowRoom = 72;

// 64 bytes at s, which hold only ASCII and two-byte sequences up to some point: takes
// the longest such prefix that ends on a whole character, and when kWrite writes its
// units to out (kWindowRoom of room). Returns the bytes taken and sets `stopped` when
// the byte after them may start a sequence of another kind (or an ill-formed one),
// which the caller then reads.
//
// The work is done on bit masks of the 64 bytes, so that nothing waits on the length
// of the character before: a byte is a continuation exactly when the byte before it is
// a two-byte lead, and the units are picked from a row of 64 candidates, one per byte,
// at the bytes where characters start.
template <bool kWrite, class Pack>
[[gnu::always_inline]] inline std::size_t Window(const unsigned char* s, char16_t* out,
                                                 std::size_t& units, bool& non_ascii,
                                                 bool& stopped) {
  __m128i v[4];
  std::uint64_t high = 0;
  std::uint64_t cont = 0;
  std::uint64_t lead = 0;
#pragma GCC unroll 4
  for (int k = 0; k < 4; ++k) {
    v[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16 * k));
    // As signed bytes, continuations (80..BF) lie below C0 and two-byte leads without
    // the overlong C0 and C1 lie between C1 and E0, where no ASCII byte is.
    const __m128i c = _mm_cmplt_epi8(v[k], _mm_set1_epi8(char(0xC0)));
    const __m128i l = _mm_and_si128(_mm_cmpgt_epi8(v[k], _mm_set1_epi8(char(0xC1))),
                                    _mm_cmplt_epi8(v[k], _mm_set1_epi8(char(0xE0))));
    high |= std::uint64_t(static_cast<unsigned>(_mm_movemask_epi8(v[k]))) << (16 * k);
    cont |= std::uint64_t(static_cast<unsigned>(_mm_movemask_epi8(c))) << (16 * k);
    lead |= std::uint64_t(static_cast<unsigned>(_mm_movemask_epi8(l))) << (16 * k);
  }
  const std::uint64_t bad = (high ^ (cont | lead)) | (cont ^ (lead << 1));
  // The prefix ends at the first byte that breaks the pattern, less a lead right before
  // it (a lead whose continuation is missing, or lies beyond the 64 bytes).
  const unsigned q = bad == 0 ? 64 : static_cast<unsigned>(__builtin_ctzll(bad));
  const std::size_t taken = q == 0 ? 0 : q - ((lead >> (q - 1)) & 1);
  stopped = q < 64;
  units = 0;
  if (taken == 0) return 0;
  const std::uint64_t within = taken == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << taken) - 1;
  non_ascii = non_ascii || (high & within) != 0;
  if constexpr (kWrite) {
    const __m128i zero = _mm_setzero_si128();
    if ((high & within) == 0) {
      // ASCII only: all 64 bytes widened, as many kept as were taken.
#pragma GCC unroll 4
      for (int k = 0; k < 4; ++k) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * k), _mm_unpacklo_epi8(v[k], zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * k + 8),
                         _mm_unpackhi_epi8(v[k], zero));
      }
      units = taken;
      return taken;
    }
    if (taken == 64 && lead == 0x5555555555555555ull) {
      // Two-byte characters only, from the first byte on: eight to a register.
#pragma GCC unroll 4
      for (int k = 0; k < 4; ++k) {
        const __m128i hi = _mm_slli_epi16(_mm_and_si128(v[k], _mm_set1_epi16(0x001F)), 6);
        const __m128i lo = _mm_and_si128(_mm_srli_epi16(v[k], 8), _mm_set1_epi16(0x003F));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8 * k), _mm_or_si128(hi, lo));
      }
      units = 32;
      return taken;
    }
    // The unit a character starting at each byte would decode to: the byte itself for
    // ASCII; for a lead, its five bits and the next byte's six, built a byte at a time
    // (low byte: 2 bits of the lead, 6 of the next; high byte: 3 bits of the lead).
    __m128i candidate[8];
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k) {
      __m128i next = _mm_srli_si128(v[k], 1);
      if (k < 3) next = _mm_or_si128(next, _mm_slli_si128(v[k + 1], 15));
      const __m128i is_lead = _mm_cmplt_epi8(v[k], zero);
      const __m128i joined =
          _mm_or_si128(_mm_and_si128(_mm_slli_epi16(v[k], 6), _mm_set1_epi8(char(0xC0))),
                       _mm_and_si128(next, _mm_set1_epi8(0x3F)));
      const __m128i lo =
          _mm_or_si128(_mm_and_si128(is_lead, joined), _mm_andnot_si128(is_lead, v[k]));
      const __m128i hi =
          _mm_and_si128(_mm_and_si128(_mm_srli_epi16(v[k], 2), _mm_set1_epi8(0x07)), is_lead);
      candidate[2 * k] = _mm_unpacklo_epi8(lo, hi);
      candidate[2 * k + 1] = _mm_unpackhi_epi8(lo, hi);
    }
    units = Pack::Units(candidate, ~cont & within, out);
  }
  return taken;
}

}  // namespace detail

using detail::PlainPack;
#if defined(KIRLATOR_UTF8_SSSE3)
using detail::HasSsse3;
using detail::Ssse3Pack;
#endif
using DefaultPack = PlainPack;

inline constexpr std::size_t kDecodeRoom = detail::kWindowRoom;

template <bool kWrite, class Pack = DefaultPack>
[[gnu::always_inline]] inline bool DecodeRun(const unsigned char* s, std::size_t n, std::size_t& i,
                                             char16_t* out, std::size_t cap, std::size_t& o,
                                             bool& non_ascii) {
  if (n - i < 64 || (kWrite && cap - o < kDecodeRoom)) return false;
  std::size_t units = 0;
  bool stopped = false;
  i += detail::Window<kWrite, Pack>(s + i, kWrite ? out + o : nullptr, units, non_ascii, stopped);
  o += units;
  return !stopped;
}

template <class Pack = DefaultPack>
[[gnu::always_inline]] inline bool EncodeRun(const char16_t* s, std::size_t n, std::size_t& i,
                                             unsigned char* w, std::size_t& o) {
  if (n - i < 16) return false;
  // 16 units at a time when they are ASCII, otherwise the leading units of the next
  // eight that are below U+0800, one or two bytes each. Up to 16 bytes are written,
  // and bytes past those kept are overwritten next.
  const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
  const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 8));
  const __m128i zero = _mm_setzero_si128();
  const __m128i above_ascii = _mm_set1_epi16(short(0xFF80));
  if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(_mm_or_si128(a, b), above_ascii), zero)) ==
      0xFFFF) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(w + o), _mm_packus_epi16(a, b));
    i += 16;
    o += 16;
    return true;
  }
  const __m128i small = _mm_cmpeq_epi16(_mm_and_si128(a, _mm_set1_epi16(short(0xF800))), zero);
  const unsigned small_mask = static_cast<unsigned>(_mm_movemask_epi8(small));
  if ((small_mask & 1) == 0) return false;
  // Testing for all eight first lets the processor run ahead to the next ones without
  // waiting for the count.
  const unsigned run = small_mask == 0xFFFF ? 8 : detail::LowestBit(~small_mask) / 2;
  // Per unit its ASCII byte, or its two bytes: the lead 110xxxxx in the low byte and the
  // continuation 10xxxxxx in the high one, in the order they are written.
  const __m128i two =
      _mm_xor_si128(_mm_cmpeq_epi16(_mm_and_si128(a, above_ascii), zero), _mm_set1_epi16(-1));
  const __m128i lead = _mm_or_si128(_mm_srli_epi16(a, 6), _mm_set1_epi16(0x00C0));
  const __m128i cont = _mm_or_si128(_mm_slli_epi16(_mm_and_si128(a, _mm_set1_epi16(0x3F)), 8),
                                    _mm_set1_epi16(short(0x8000)));
  const __m128i lanes =
      _mm_or_si128(_mm_and_si128(two, _mm_or_si128(lead, cont)), _mm_andnot_si128(two, a));
  const unsigned two_mask =
      static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(two, zero))) & ((1u << run) - 1);
  o += Pack::Bytes(lanes, two_mask, w + o) - (8 - run);
  i += run;
  return true;
}

inline std::size_t CountUnits(const unsigned char* s, std::size_t n) {
  std::size_t units = 0;
  std::size_t i = 0;
  // Compared as signed bytes, a continuation byte (80..BF) is below C0 and a lead of
  // four bytes (F0..FF, with F5..FF never valid) lies between EF and 0. Each block adds
  // up to 16 to each of the two sums, so they are taken every 65536 blocks.
  const __m128i zero = _mm_setzero_si128();
  const __m128i one = _mm_set1_epi8(1);
  while (n - i >= 16) {
    const std::size_t blocks = std::min<std::size_t>((n - i) / 16, 65536);
    __m128i sums = zero;
    for (std::size_t b = 0; b < blocks; ++b, i += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
      const __m128i cont = _mm_cmplt_epi8(v, _mm_set1_epi8(char(0xC0)));
      const __m128i four =
          _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(char(0xEF))), _mm_cmplt_epi8(v, zero));
      const __m128i per_byte = _mm_add_epi8(_mm_andnot_si128(cont, one), _mm_and_si128(four, one));
      sums = _mm_add_epi64(sums, _mm_sad_epu8(per_byte, zero));
    }
    units += static_cast<std::uint32_t>(_mm_cvtsi128_si32(sums)) +
             static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
  }
  for (; i < n; ++i) {
    units += (s[i] & 0xC0) != 0x80;
    units += s[i] >= 0xF0;
  }
  return units;
}

}  // namespace kirlator::kernels::sse2
