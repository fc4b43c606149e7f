#include "utf8.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
// Processors since 2006 have SSSE3's byte shuffle, which packs the units or bytes of a
// block in one step; it is used when the processor running the program has it.
#include <tmmintrin.h>
#define KIRLATOR_UTF8_SSSE3 1
#endif
#endif

#include "cp1251.h"

namespace kirlator::utf8 {

namespace {

bool HasBom(std::string_view bytes) {
  return bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF &&
         static_cast<unsigned char>(bytes[1]) == 0xBB &&
         static_cast<unsigned char>(bytes[2]) == 0xBF;
}

// Length of the well-formed sequence starting at `i` and its code point, or 0 when the
// bytes there are not well-formed UTF-8 (overlong, surrogate, above U+10FFFF, cut short,
// or a byte that never starts a sequence).
inline std::size_t Sequence(const unsigned char* s, std::size_t n, std::size_t i, char32_t* cp) {
  const unsigned char b0 = s[i];
  if (b0 < 0x80) {
    *cp = b0;
    return 1;
  }
  auto cont = [&](std::size_t k, unsigned char lo = 0x80, unsigned char hi = 0xBF) {
    return i + k < n && s[i + k] >= lo && s[i + k] <= hi;
  };
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    if (!cont(1)) return 0;
    *cp = (char32_t(b0 & 0x1F) << 6) | (s[i + 1] & 0x3F);
    return 2;
  }
  if (b0 >= 0xE0 && b0 <= 0xEF) {
    const unsigned char lo = b0 == 0xE0 ? 0xA0 : 0x80;
    const unsigned char hi = b0 == 0xED ? 0x9F : 0xBF;
    if (!cont(1, lo, hi) || !cont(2)) return 0;
    *cp = (char32_t(b0 & 0x0F) << 12) | (char32_t(s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F);
    return 3;
  }
  if (b0 >= 0xF0 && b0 <= 0xF4) {
    const unsigned char lo = b0 == 0xF0 ? 0x90 : 0x80;
    const unsigned char hi = b0 == 0xF4 ? 0x8F : 0xBF;
    if (!cont(1, lo, hi) || !cont(2) || !cont(3)) return 0;
    *cp = (char32_t(b0 & 0x07) << 18) | (char32_t(s[i + 1] & 0x3F) << 12) |
          (char32_t(s[i + 2] & 0x3F) << 6) | (s[i + 3] & 0x3F);
    return 4;
  }
  return 0;
}

// The UTF-16 form of one code point; returns the units written.
inline std::size_t PutUnits(char32_t cp, char16_t* out) {
  if (cp < 0x10000) {
    out[0] = static_cast<char16_t>(cp);
    return 1;
  }
  cp -= 0x10000;
  out[0] = static_cast<char16_t>(0xD800 + (cp >> 10));
  out[1] = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  return 2;
}

// The UTF-8 form of one code point; returns the bytes written.
inline std::size_t PutBytes(char32_t cp, unsigned char* w) {
  if (cp < 0x80) {
    w[0] = static_cast<unsigned char>(cp);
    return 1;
  }
  if (cp < 0x800) {
    w[0] = static_cast<unsigned char>(0xC0 | (cp >> 6));
    w[1] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    return 2;
  }
  if (cp < 0x10000) {
    w[0] = static_cast<unsigned char>(0xE0 | (cp >> 12));
    w[1] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
    w[2] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    return 3;
  }
  w[0] = static_cast<unsigned char>(0xF0 | (cp >> 18));
  w[1] = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
  w[2] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
  w[3] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
  return 4;
}

#if defined(__SSE2__)

unsigned LowestBit(unsigned v) { return static_cast<unsigned>(__builtin_ctz(v)); }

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

constexpr PackTable kUnitTable = MakeUnitTable();
constexpr PackTable kByteTable = MakeByteTable();

bool HasSsse3() {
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
constexpr std::size_t kWindowRoom = 72;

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

#endif  // __SSE2__

// The decoder and the validator in one: reads s[i..n) while it is well-formed and, when
// kWrite, writes its UTF-16 form to out[o..cap). Returns where it stopped: n, or the
// first byte of the first ill-formed sequence. `non_ascii` is set once a well-formed
// sequence of more than one byte has been read.
//
// Most text is runs of ASCII and runs of two-byte sequences (all of Cyrillic), which
// the windows of 64 bytes take; the rest, and the last bytes, go a sequence at a time.
template <bool kWrite, class Pack>
std::size_t Scan(const unsigned char* s, std::size_t n, std::size_t i, char16_t* out,
                 std::size_t cap, std::size_t& o, bool& non_ascii) {
  while (i < n) {
#if defined(__SSE2__)
    if (n - i >= 64 && (!kWrite || cap - o >= kWindowRoom)) {
      std::size_t units = 0;
      bool stopped = false;
      i += Window<kWrite, Pack>(s + i, kWrite ? out + o : nullptr, units, non_ascii, stopped);
      o += units;
      if (!stopped) continue;
    }
#else
    if (n - i >= 8 && (!kWrite || cap - o >= 8)) {
      std::uint64_t word;
      std::memcpy(&word, s + i, 8);
      if ((word & 0x8080808080808080ull) == 0) {
        if constexpr (kWrite) {
          for (int k = 0; k < 8; ++k) out[o + k] = s[i + k];
        }
        i += 8;
        o += 8;
        continue;
      }
    }
#endif
    // One sequence, and any of three or four bytes right after it, which a window
    // would not take either.
    do {
      char32_t cp;
      const std::size_t len = Sequence(s, n, i, &cp);
      if (len == 0) return i;
      non_ascii = non_ascii || len > 1;
      i += len;
      if constexpr (kWrite) {
        o += PutUnits(cp, out + o);
      } else {
        o += cp < 0x10000 ? 1 : 2;
      }
    } while (i < n && s[i] >= 0xE0);
  }
  return i;
}

// Encodes s[0..n) into w, which has room for 3 bytes a unit; returns the bytes written.
template <class Pack>
std::size_t EncodeInto(const char16_t* s, std::size_t n, unsigned char* w) {
  std::size_t o = 0;
  std::size_t i = 0;
  while (i < n) {
#if defined(__SSE2__)
    // 16 units at a time when they are ASCII, otherwise the leading units of the next
    // eight that are below U+0800, one or two bytes each. Up to 16 bytes are written,
    // within the room (48 bytes at least, for the 16 units left), and bytes past those
    // kept are overwritten next.
    if (n - i >= 16) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 8));
      const __m128i zero = _mm_setzero_si128();
      const __m128i above_ascii = _mm_set1_epi16(short(0xFF80));
      if (_mm_movemask_epi8(
              _mm_cmpeq_epi16(_mm_and_si128(_mm_or_si128(a, b), above_ascii), zero)) == 0xFFFF) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(w + o), _mm_packus_epi16(a, b));
        i += 16;
        o += 16;
        continue;
      }
      const __m128i small = _mm_cmpeq_epi16(_mm_and_si128(a, _mm_set1_epi16(short(0xF800))), zero);
      const unsigned small_mask = static_cast<unsigned>(_mm_movemask_epi8(small));
      if (small_mask & 1) {
        // Testing for all eight first lets the processor run ahead to the next ones
        // without waiting for the count.
        const unsigned run = small_mask == 0xFFFF ? 8 : LowestBit(~small_mask) / 2;
        // Per unit its ASCII byte, or its two bytes: the lead 110xxxxx in the low byte
        // and the continuation 10xxxxxx in the high one, in the order they are written.
        const __m128i two =
            _mm_xor_si128(_mm_cmpeq_epi16(_mm_and_si128(a, above_ascii), zero), _mm_set1_epi16(-1));
        const __m128i lead = _mm_or_si128(_mm_srli_epi16(a, 6), _mm_set1_epi16(0x00C0));
        const __m128i cont = _mm_or_si128(_mm_slli_epi16(_mm_and_si128(a, _mm_set1_epi16(0x3F)), 8),
                                          _mm_set1_epi16(short(0x8000)));
        const __m128i lanes =
            _mm_or_si128(_mm_and_si128(two, _mm_or_si128(lead, cont)), _mm_andnot_si128(two, a));
        const unsigned two_mask =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(two, zero))) &
            ((1u << run) - 1);
        o += Pack::Bytes(lanes, two_mask, w + o) - (8 - run);
        i += run;
        continue;
      }
    }
#endif
    char32_t cp = s[i];
    ++i;
    if (cp >= 0xD800 && cp <= 0xDFFF) {
      if (cp <= 0xDBFF && i < n && s[i] >= 0xDC00 && s[i] <= 0xDFFF) {
        cp = 0x10000 + ((cp - 0xD800) << 10) + (char32_t(s[i]) - 0xDC00);
        ++i;
      } else {
        cp = 0xFFFD;  // a lone surrogate has no UTF-8 form
      }
    }
    o += PutBytes(cp, w + o);
  }
  return o;
}

#if defined(__SSE2__)
using DefaultPack = PlainPack;
#else
struct DefaultPack {};
#endif

#if defined(KIRLATOR_UTF8_SSSE3)
// The same loops with the shuffle packing inlined throughout.
[[gnu::target("ssse3"), gnu::flatten]] std::size_t ScanSsse3(const unsigned char* s, std::size_t n,
                                                             std::size_t i, char16_t* out,
                                                             std::size_t cap, std::size_t& o,
                                                             bool& non_ascii) {
  return Scan<true, Ssse3Pack>(s, n, i, out, cap, o, non_ascii);
}

[[gnu::target("ssse3"), gnu::flatten]] std::size_t EncodeSsse3(const char16_t* s, std::size_t n,
                                                               unsigned char* w) {
  return EncodeInto<Ssse3Pack>(s, n, w);
}
#endif

std::size_t ScanWriting(const unsigned char* s, std::size_t n, std::size_t i, char16_t* out,
                        std::size_t cap, std::size_t& o, bool& non_ascii) {
#if defined(KIRLATOR_UTF8_SSSE3)
  if (HasSsse3()) return ScanSsse3(s, n, i, out, cap, o, non_ascii);
#endif
  return Scan<true, DefaultPack>(s, n, i, out, cap, o, non_ascii);
}

std::size_t Encoding(const char16_t* s, std::size_t n, unsigned char* w) {
#if defined(KIRLATOR_UTF8_SSSE3)
  if (HasSsse3()) return EncodeSsse3(s, n, w);
#endif
  return EncodeInto<DefaultPack>(s, n, w);
}

// Code units that well-formed UTF-8 decodes to: one per byte that is not a
// continuation byte, one more per lead of four bytes. Over ill-formed bytes the count
// may fall short, but it is never short for a well-formed prefix.
std::size_t UnitsOf(const unsigned char* s, std::size_t n) {
  std::size_t units = 0;
  std::size_t i = 0;
#if defined(__SSE2__)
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
#endif
  for (; i < n; ++i) {
    units += (s[i] & 0xC0) != 0x80;
    units += s[i] >= 0xF0;
  }
  return units;
}

}  // namespace

ValidateResult Validate(std::string_view bytes) {
  ValidateResult r;
  r.has_bom = HasBom(bytes);
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t o = 0;
  const std::size_t stop =
      Scan<false, DefaultPack>(s, bytes.size(), 0, nullptr, 0, o, r.has_non_ascii);
  if (stop < bytes.size()) {
    r.valid = false;
    r.error_offset = stop;
  }
  return r;
}

DecodeResult DecodeStrict(std::string_view bytes, char16_t* out) {
  DecodeResult r;
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  bool non_ascii = false;
  const std::size_t stop = ScanWriting(s, bytes.size(), 0, out, bytes.size(), r.units, non_ascii);
  if (stop < bytes.size()) {
    r.valid = false;
    r.error_offset = stop;
  }
  return r;
}

std::u16string Decode(std::string_view bytes, bool skip_bom) {
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t i = (skip_bom && HasBom(bytes)) ? 3 : 0;
  // Room for the units, filled a piece at a time from a buffer that stays in the
  // cache: a long text is written once, never cleared first. The units are counted
  // exactly on the first 64 KiB; a longer text gets room in proportion and a little
  // more (reading all of it once more to count would cost more than the decoding
  // itself), and should it need still more, grows as any string does.
  constexpr std::size_t kSample = std::size_t{1} << 16;
  const std::size_t sample = std::min(n - i, kSample);
  std::size_t room = UnitsOf(s + i, sample);
  if (sample < n - i) {
    const std::size_t rest = n - i;
    room = room * (rest / sample) + room * (rest % sample) / sample + rest / 32;
  }
  std::u16string out;
  out.reserve(room);
  constexpr std::size_t kPiece = 8192;
  char16_t piece[kPiece];
  bool non_ascii = false;
  while (i < n) {
    // A piece ends before a byte that is not a continuation, so no well-formed
    // sequence is cut (only stray continuations are, which are ill-formed anyway).
    std::size_t end = std::min(n, i + kPiece);
    for (std::size_t back = end; back > i && back > end - 4; --back) {
      if (back == n || (s[back] & 0xC0) != 0x80) {
        end = back;
        break;
      }
    }
    std::size_t units = 0;
    const std::size_t stop = ScanWriting(s, end, i, piece, kPiece, units, non_ascii);
    out.append(piece, units);
    i = stop;
    if (i < end) {
      // Each byte of an ill-formed sequence becomes U+FFFD.
      out += u'\uFFFD';
      ++i;
    }
  }
  return out;
}

std::string Encode(std::u16string_view text) {
  // Two bytes a unit hold ASCII and Cyrillic; a text that needs more grows as any
  // string does.
  std::string out;
  out.reserve(2 * text.size());
  EncodeAppend(text, out);
  return out;
}

void EncodeAppend(std::u16string_view text, std::string& out) {
  // A piece at a time into a buffer that stays in the cache, then appended: the result
  // is written once, never cleared first. A piece never ends between the two halves
  // of a surrogate pair.
  constexpr std::size_t kPiece = 4096;
  unsigned char bytes[3 * kPiece];  // each unit takes at most 3 bytes, a pair 4 for its 2
  for (std::size_t i = 0; i < text.size();) {
    std::size_t n = std::min(kPiece, text.size() - i);
    if (i + n < text.size() && text[i + n - 1] >= 0xD800 && text[i + n - 1] <= 0xDBFF) --n;
    const std::size_t written = Encoding(text.data() + i, n, bytes);
    out.append(reinterpret_cast<const char*>(bytes), written);
    i += n;
  }
}

TextEncoding Detect(std::string_view bytes) {
  if (HasBom(bytes)) return TextEncoding::Utf8;
  const ValidateResult v = Validate(bytes);
  return (v.valid && v.has_non_ascii) ? TextEncoding::Utf8 : TextEncoding::Cp1251;
}

std::u16string DecodeAuto(std::string_view bytes, TextEncoding* used) {
  const TextEncoding e = Detect(bytes);
  if (used) *used = e;
  return e == TextEncoding::Utf8 ? Decode(bytes, true) : cp1251::Decode(bytes);
}

}  // namespace kirlator::utf8
