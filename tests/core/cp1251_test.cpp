#include "core/cp1251.h"

#include <gtest/gtest.h>

#include <string>

namespace kirlator {
namespace {

// Windows' own table for the upper half; 0x00-0x7F are ASCII.
constexpr char16_t kExpectedHigh[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,  // C0
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,  // C8
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,  // D0
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,  // D8
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,  // E0
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,  // E8
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,  // F0
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,  // F8
};

TEST(Cp1251, EveryByteDecodesToWindowsCharacterAndEncodesBack) {
  std::string all;
  std::u16string expected;
  for (int b = 0; b < 256; ++b) {
    const char16_t want = b < 0x80 ? static_cast<char16_t>(b) : kExpectedHigh[b - 0x80];
    EXPECT_EQ(cp1251::DecodeByte(static_cast<unsigned char>(b)), want) << std::hex << b;
    EXPECT_TRUE(cp1251::Encodable(want)) << std::hex << b;
    all.push_back(static_cast<char>(b));
    expected.push_back(want);
  }
  EXPECT_EQ(cp1251::Decode(all), expected);
  const cp1251::EncodeResult back = cp1251::Encode(expected);
  EXPECT_TRUE(back.ok());
  EXPECT_EQ(back.bytes, all);
}

TEST(Cp1251, EncodeStopsAtTheFirstCharacterWithoutAByte) {
  // U+00C0 (À) and U+0451 (ё) look alike in other code pages; only ё has a byte here.
  const cp1251::EncodeResult r = cp1251::Encode(u"ёж À and ă");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(*r.unencodable_at, 3u);
  EXPECT_EQ(r.bytes, "\xB8\xE6 ");
  EXPECT_FALSE(cp1251::Encodable(u'À'));
  EXPECT_FALSE(cp1251::Encodable(0xD83D));
  EXPECT_TRUE(cp1251::Encode(u"").ok());
}

TEST(Cp1251, LossyEncodingReplacesEachMissingCharacterOnce) {
  EXPECT_EQ(cp1251::EncodeLossy(u"я\u00C0b\U0001F600c"), "\xFF?b?c");
  EXPECT_EQ(cp1251::EncodeLossy(u"\xD800x", '#'), "#x");
  EXPECT_EQ(cp1251::EncodeLossy(std::u16string(1, u'\0')), std::string(1, '\0'));
}

}  // namespace
}  // namespace kirlator
