#pragma once

// The UTF-8 kernels in plain C++: the reference the vector versions must agree with.
// What each one does is said in kernels.h.

#include <cstddef>
#include <cstdint>

namespace kirlator::kernels::scalar {

// The packing the vector versions choose between; plain C++ needs none.
struct DefaultPack {};

inline constexpr std::size_t kDecodeRoom = 72;

template <bool kWrite, class Pack = DefaultPack>
inline std::size_t DecodeRun(const unsigned char* s, std::size_t available, char16_t* out,
                             std::size_t room, std::size_t& units, bool& non_ascii, bool& stopped) {
  units = 0;
  stopped = true;
  if (available < 64 || (kWrite && room < kDecodeRoom)) return 0;
  // The first byte that breaks the pattern: a byte above ASCII that is neither a
  // continuation nor a two-byte lead (C2..DF), a continuation not right after a lead,
  // or anything else right after one.
  std::size_t q = 0;
  bool after_lead = false;
  for (; q < 64; ++q) {
    const unsigned char b = s[q];
    const bool cont = b >= 0x80 && b < 0xC0;
    const bool lead = b >= 0xC2 && b < 0xE0;
    if ((b >= 0x80) != (cont || lead) || cont != after_lead) break;
    after_lead = lead;
  }
  // Less a lead right before that byte, whose continuation is missing or lies beyond.
  const std::size_t taken = q == 0 ? 0 : q - (after_lead ? 1 : 0);
  stopped = q < 64;
  for (std::size_t i = 0; i < taken; ++i) {
    if (s[i] < 0x80) {
      if constexpr (kWrite) out[units] = s[i];
    } else {
      non_ascii = true;
      if constexpr (kWrite)
        out[units] = static_cast<char16_t>((s[i] & 0x1F) << 6 | (s[i + 1] & 0x3F));
      ++i;
    }
    ++units;
  }
  return taken;
}

template <class Pack = DefaultPack>
inline std::size_t EncodeRun(const char16_t* s, std::size_t available, unsigned char* w,
                             std::size_t& written) {
  written = 0;
  if (available < 16) return 0;
  bool ascii = true;
  for (std::size_t k = 0; k < 16; ++k) ascii = ascii && s[k] < 0x80;
  if (ascii) {
    for (std::size_t k = 0; k < 16; ++k) w[k] = static_cast<unsigned char>(s[k]);
    written = 16;
    return 16;
  }
  std::size_t run = 0;
  for (; run < 8 && s[run] < 0x800; ++run) {
    const char16_t u = s[run];
    if (u < 0x80) {
      w[written++] = static_cast<unsigned char>(u);
    } else {
      w[written++] = static_cast<unsigned char>(0xC0 | (u >> 6));
      w[written++] = static_cast<unsigned char>(0x80 | (u & 0x3F));
    }
  }
  return run;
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
