#include "utf8.h"

#include <cstdint>
#include <cstring>

#include "cp1251.h"

namespace kirlator::utf8 {

namespace {

constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

bool HasBom(std::string_view bytes) {
  return bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF &&
         static_cast<unsigned char>(bytes[1]) == 0xBB &&
         static_cast<unsigned char>(bytes[2]) == 0xBF;
}

// Length of the well-formed sequence starting at `i` and its code point, or 0 when the
// bytes there are not well-formed UTF-8 (overlong, surrogate, above U+10FFFF, cut short).
std::size_t Sequence(const unsigned char* s, std::size_t n, std::size_t i, char32_t* cp) {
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

}  // namespace

ValidateResult Validate(std::string_view bytes) {
  ValidateResult r;
  r.has_bom = HasBom(bytes);
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i < n) {
    // Plain ASCII, the bulk of most texts, eight bytes at a time.
    if (i + 8 <= n) {
      std::uint64_t word;
      std::memcpy(&word, s + i, 8);
      if ((word & kHighBits) == 0) {
        i += 8;
        continue;
      }
    }
    if (s[i] < 0x80) {
      ++i;
      continue;
    }
    char32_t cp;
    const std::size_t len = Sequence(s, n, i, &cp);
    if (len == 0) {
      r.valid = false;
      r.error_offset = i;
      return r;
    }
    r.has_non_ascii = true;
    i += len;
  }
  return r;
}

std::u16string Decode(std::string_view bytes, bool skip_bom) {
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::u16string out;
  out.resize(n);  // never more code units than bytes
  std::size_t o = 0;
  std::size_t i = (skip_bom && HasBom(bytes)) ? 3 : 0;
  while (i < n) {
    if (s[i] < 0x80) {
      out[o++] = s[i++];
      continue;
    }
    char32_t cp;
    const std::size_t len = Sequence(s, n, i, &cp);
    if (len == 0) {
      out[o++] = 0xFFFD;
      ++i;
      continue;
    }
    i += len;
    if (cp < 0x10000) {
      out[o++] = static_cast<char16_t>(cp);
    } else {
      cp -= 0x10000;
      out[o++] = static_cast<char16_t>(0xD800 + (cp >> 10));
      out[o++] = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    }
  }
  out.resize(o);
  return out;
}

std::string Encode(std::u16string_view text) {
  std::string out;
  out.resize(text.size() * 3);  // a BMP unit takes at most 3 bytes, a pair 4 for 2 units
  std::size_t o = 0;
  auto put = [&](char32_t cp) {
    if (cp < 0x80) {
      out[o++] = static_cast<char>(cp);
    } else if (cp < 0x800) {
      out[o++] = static_cast<char>(0xC0 | (cp >> 6));
      out[o++] = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out[o++] = static_cast<char>(0xE0 | (cp >> 12));
      out[o++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out[o++] = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out[o++] = static_cast<char>(0xF0 | (cp >> 18));
      out[o++] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out[o++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out[o++] = static_cast<char>(0x80 | (cp & 0x3F));
    }
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c < 0xD800 || c > 0xDFFF) {
      put(c);
    } else if (c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
               text[i + 1] <= 0xDFFF) {
      put(0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00));
      ++i;
    } else {
      put(0xFFFD);  // a lone surrogate has no UTF-8 form
    }
  }
  out.resize(o);
  return out;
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
