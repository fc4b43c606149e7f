// The UTF-8 codec reads and writes text in blocks of 16 bytes, taking runs of ASCII and
// of two-byte characters at a time. These tests put every kind of sequence, good and
// bad, at every position around those blocks and compare the codec with a plain
// byte-by-byte reading of the rules.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/utf8.h"

namespace kirlator {
namespace {

// The rules one byte at a time: the code point and length of the sequence at `i`, or
// length 0 when it is ill-formed.
std::size_t ReferenceSequence(const std::string& b, std::size_t i, char32_t* cp) {
  const auto at = [&](std::size_t k) { return static_cast<unsigned char>(b[i + k]); };
  const unsigned char b0 = at(0);
  std::size_t len;
  char32_t min;
  if (b0 < 0x80) {
    *cp = b0;
    return 1;
  } else if ((b0 & 0xE0) == 0xC0) {
    len = 2, min = 0x80, *cp = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, min = 0x800, *cp = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, min = 0x10000, *cp = b0 & 0x07;
  } else {
    return 0;
  }
  if (i + len > b.size()) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    if ((at(k) & 0xC0) != 0x80) return 0;
    *cp = (*cp << 6) | (at(k) & 0x3F);
  }
  if (*cp < min || *cp > 0x10FFFF || (*cp >= 0xD800 && *cp <= 0xDFFF)) return 0;
  return len;
}

struct Reference {
  bool valid = true;
  std::size_t error_offset = 0;
  bool has_non_ascii = false;  // a sequence of more than one byte before any error
  std::u16string strict;       // the text up to the first error
  std::u16string lossy;        // every byte of an ill-formed sequence as U+FFFD
};

void Put(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out += static_cast<char16_t>(cp);
  } else {
    out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
    out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
  }
}

Reference Read(const std::string& b) {
  Reference r;
  for (std::size_t i = 0; i < b.size();) {
    char32_t cp = 0;
    const std::size_t len = ReferenceSequence(b, i, &cp);
    if (len == 0) {
      if (r.valid) r.valid = false, r.error_offset = i;
      r.lossy += u'\uFFFD';
      ++i;
      continue;
    }
    if (r.valid) {
      Put(r.strict, cp);
      r.has_non_ascii = r.has_non_ascii || len > 1;
    }
    Put(r.lossy, cp);
    i += len;
  }
  return r;
}

std::string ReferenceEncode(const std::u16string& t) {
  std::string out;
  for (std::size_t i = 0; i < t.size(); ++i) {
    char32_t cp = t[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < t.size() && t[i + 1] >= 0xDC00 &&
        t[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (t[++i] - 0xDC00);
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

// Checks every entry point of the decoder on `bytes` against the reference; returns
// false (after reporting) on the first difference, so a loop stops at its first fault.
bool DecodesLikeTheRules(const std::string& bytes) {
  const Reference want = Read(bytes);
  const utf8::ValidateResult v = utf8::Validate(bytes);
  std::u16string buffer(bytes.size(), u'\0');
  const utf8::DecodeResult d = utf8::DecodeStrict(bytes, buffer.data());
  buffer.resize(d.units);
  const std::u16string lossy = utf8::Decode(bytes, /*skip_bom=*/false);
  EXPECT_EQ(v.valid, want.valid);
  EXPECT_EQ(d.valid, want.valid);
  if (!want.valid) {
    EXPECT_EQ(v.error_offset, want.error_offset);
    EXPECT_EQ(d.error_offset, want.error_offset);
  }
  EXPECT_EQ(v.has_non_ascii, want.has_non_ascii);
  EXPECT_EQ(buffer, want.strict);
  EXPECT_EQ(lossy, want.lossy);
  if (want.valid) {
    EXPECT_EQ(utf8::Encode(lossy), bytes);
  }
  return !::testing::Test::HasFailure();
}

// Sequences of every kind: well-formed ones of each length and each kind of fault.
const std::vector<std::string>& Pieces() {
  static const std::vector<std::string> pieces = {
      "a",
      " ",
      "\x7F",
      "\xD0\xB0",
      "\xD1\x8F",
      "\xC2\x80",
      "\xDF\xBF",
      "\xE2\x82\xAC",
      "\xEF\xBF\xBD",
      "\xF0\x9F\x98\x80",
      "\xF4\x8F\xBF\xBF",
      "\xC0\xAF",
      "\xC1\xBF",
      "\xE0\x80\xAF",
      "\xED\xA0\x80",
      "\xF4\x90\x80\x80",
      "\xF5\x80\x80\x80",
      "\x80",
      "\xBF",
      "\xFF",
      "\xD0",
      "\xD0z",
      "\xE2\x82",
      "\xF0\x9F\x98",
      "\xD0\xD0",
  };
  return pieces;
}

TEST(Utf8Blocks, EverySequenceAtEveryPositionOfABlock) {
  // The filler is the run the sequence interrupts; the sequence sits at each offset
  // in and around two blocks, and the text ends at each length around it.
  const std::string fillers[] = {"x", "\xD0\xB6"};
  for (const std::string& filler : fillers) {
    for (const std::string& piece : Pieces()) {
      for (std::size_t before = 0; before <= 34; ++before) {
        for (std::size_t after : {0, 1, 5, 17}) {
          std::string bytes;
          for (std::size_t k = 0; k < before; ++k) bytes += filler;
          bytes += piece;
          for (std::size_t k = 0; k < after; ++k) bytes += filler;
          ASSERT_TRUE(DecodesLikeTheRules(bytes))
              << "filler " << ::testing::PrintToString(filler) << ", piece "
              << ::testing::PrintToString(piece) << ", " << before << " before, " << after
              << " after";
        }
      }
    }
  }
}

TEST(Utf8Blocks, EveryPairOfBytesInsideARunOfCyrillic) {
  // Two-byte runs are checked eight pairs at a time: any two bytes, on either side of
  // the lead's position in a pair, amid well-formed ones.
  const std::string run = "\xD0\xBF\xD1\x80\xD0\xB8";
  for (int b0 = 0x80; b0 < 0x100; ++b0) {
    for (int b1 = 0; b1 < 0x100; ++b1) {
      for (const std::string& prefix : {std::string(), std::string("\xD0\xB0"
                                                                   "a")}) {
        const std::string bytes = prefix + run + char(b0) + char(b1) + run + run + run;
        ASSERT_TRUE(DecodesLikeTheRules(bytes)) << std::hex << b0 << " " << b1;
      }
    }
  }
}

TEST(Utf8Blocks, RandomMixturesOfSequences) {
  std::mt19937 random(20261222);
  const std::vector<std::string>& pieces = Pieces();
  for (int round = 0; round < 3000; ++round) {
    std::string bytes;
    const int count = static_cast<int>(random() % 60);
    // Mostly well-formed, as real text is: the first eleven pieces.
    const bool faulty = round % 4 == 0;
    for (int k = 0; k < count; ++k) {
      bytes += pieces[random() % (faulty ? pieces.size() : 11)];
    }
    ASSERT_TRUE(DecodesLikeTheRules(bytes)) << ::testing::PrintToString(bytes);
  }
}

TEST(Utf8Blocks, LongTextsAcrossThePiecesOfTheDecoder) {
  // The decoder works through a long text a few thousand bytes at a time: sequences of
  // every kind fall on each side of those ends.
  std::mt19937 random(7);
  const std::vector<std::string>& pieces = Pieces();
  for (int round = 0; round < 40; ++round) {
    std::string bytes;
    while (bytes.size() < 30000) {
      bytes += pieces[random() % (round % 2 ? pieces.size() : 11)];
    }
    ASSERT_TRUE(DecodesLikeTheRules(bytes)) << "round " << round;
  }
}

TEST(Utf8Blocks, LongTextsAcrossThePiecesOfTheEncoder) {
  // The encoder too goes a few thousand units at a time: a surrogate pair, a lone half
  // or a Cyrillic letter on each side of those ends.
  const std::u16string tails[] = {u"\U0001F600",
                                  u"\xD83D"
                                  u"x",
                                  u"\xDE00"
                                  u"x",
                                  u"ж\U0001F600ж"};
  for (const std::u16string& tail : tails) {
    for (std::size_t before = 4090; before <= 4100; ++before) {
      std::u16string text(before, u'ы');
      text += tail;
      text += std::u16string(5000, u'x') + tail;
      ASSERT_EQ(utf8::Encode(text), ReferenceEncode(text)) << before;
    }
  }
}

TEST(Utf8Blocks, EncodeEveryCodeUnitInRuns) {
  // Each unit in a run of ASCII, in a run of two-byte characters, and after a high
  // surrogate, at every offset of a block.
  for (std::uint32_t u = 0; u < 0x10000; ++u) {
    const auto unit = static_cast<char16_t>(u);
    for (const char16_t filler : {u'x', u'ж', u'\xD83D'}) {
      const std::size_t before = u % 19;
      std::u16string text(before, filler);
      text += unit;
      text.append(17, u == 'x' ? u'ж' : u'x');
      const std::string bytes = utf8::Encode(text);
      ASSERT_EQ(bytes, ReferenceEncode(text))
          << std::hex << "U+" << u << " after U+" << unsigned{filler};
      std::string appended = "kept";
      utf8::EncodeAppend(text, appended);
      ASSERT_EQ(appended, "kept" + bytes);
    }
  }
}

}  // namespace
}  // namespace kirlator
