#pragma once

// The UTF-8 kernels in plain C++: the reference the vector versions must agree with.
// What each one does is said in kernels.h.

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace kirlator::kernels::scalar {

// The packing the vector versions choose between; plain C++ needs none.
struct DefaultPack {};

inline constexpr std::size_t kDecodeRoom = 72;

template <bool kWrite, class Pack = DefaultPack>
inline bool DecodeRun(const unsigned char* s, std::size_t n, std::size_t& i, char16_t* out,
                      std::size_t cap, std::size_t& o, bool& non_ascii) {
  if (n - i < 64 || (kWrite && cap - o < kDecodeRoom)) return false;
  const unsigned char* b = s + i;
  // The first byte that breaks the pattern: a byte above ASCII that is neither a
  // continuation nor a two-byte lead (C2..DF), a continuation not right after a lead,
  // or anything else right after one.
  std::size_t q = 0;
  bool after_lead = false;
  for (; q < 64; ++q) {
    const bool cont = b[q] >= 0x80 && b[q] < 0xC0;
    const bool lead = b[q] >= 0xC2 && b[q] < 0xE0;
    if ((b[q] >= 0x80) != (cont || lead) || cont != after_lead) break;
    after_lead = lead;
  }
  // Less a lead right before that byte, whose continuation is missing or lies beyond.
  const std::size_t taken = q == 0 ? 0 : q - (after_lead ? 1 : 0);
  for (std::size_t k = 0; k < taken; ++k) {
    if (b[k] < 0x80) {
      if constexpr (kWrite) out[o++] = b[k];
    } else {
      non_ascii = true;
      if constexpr (kWrite)
        out[o++] = static_cast<char16_t>((b[k] & 0x1F) << 6 | (b[k + 1] & 0x3F));
      ++k;
    }
  }
  i += taken;
  return q == 64;
}

template <class Pack = DefaultPack>
inline bool EncodeRun(const char16_t* s, std::size_t n, std::size_t& i, unsigned char* w,
                      std::size_t& o) {
  if (n - i < 16) return false;
  const char16_t* u = s + i;
  if (std::all_of(u, u + 16, [](char16_t c) { return c < 0x80; })) {
    for (std::size_t k = 0; k < 16; ++k) w[o + k] = static_cast<unsigned char>(u[k]);
    i += 16;
    o += 16;
    return true;
  }
  std::size_t run = 0;
  for (; run < 8 && u[run] < 0x800; ++run) {
    if (u[run] < 0x80) {
      w[o++] = static_cast<unsigned char>(u[run]);
    } else {
      w[o++] = static_cast<unsigned char>(0xC0 | (u[run] >> 6));
      w[o++] = static_cast<unsigned char>(0x80 | (u[run] & 0x3F));
    }
  }
  i += run;
  return run > 0;
}

inline std::size_t CountUnits(const unsigned char* s, std::size_t n) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < n; ++i) {
    units += (s[i] & 0xC0) != 0x80;
    units += s[i] >= 0xF0;
  }
  return units;
}

}  // namespace kirlator::kernels::scalar
