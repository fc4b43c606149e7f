/*
 * Runs short byte strings through validation, conversion and encoding detection and compares the
 * results with values written out by hand. Validation and detection walk tables of named rows, and
 * the name is printed on failure. Detection and automatic decoding get the same bytes, so both
 * must settle on the same encoding.
 */
#include "core/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace kirlator {
namespace {

TEST(Utf8, ValidateFindsTheFirstIllFormedSequence) {
  struct Case {
    const char* name;
    std::string bytes;
    bool valid;
    // Where the bad sequence starts, not the byte that breaks it: in D1 89 D1 the pair at 0 is
    // whole and the cut one starts at 2. Valid rows hold a 0 that is not compared.
    std::size_t offset;
    // Set by well-formed sequences only: the surrogate row is true because of the D1 89 before the
    // error, while the windows-1251 row stays false despite its high bytes.
    bool non_ascii;
  } cases[] = {
      {"empty", "", true, 0, false},
      {"ascii longer than a word", "plain ascii text, 30 bytes...", true, 0, false},
      {"cyrillic", "\xD1\x89\xD1\x83\xD0\xBA\xD0\xB0", true, 0, true},
      {"four bytes", "a\xF0\x9F\x98\x80", true, 0, true},
      {"highest code point", "\xF4\x8F\xBF\xBF", true, 0, true},
      {"windows-1251 cyrillic", "abc\xF9\xF3\xEA\xE0", false, 3, false},
      {"overlong slash", "ab\xC0\xAF", false, 2, false},
      {"overlong three bytes", "\xE0\x80\xAF", false, 0, false},
      {"surrogate", "\xD1\x89\xED\xA0\x80", false, 2, true},
      {"above U+10FFFF", "\xF4\x90\x80\x80", false, 0, false},
      {"cut short at the end", "\xD1\x89\xD1", false, 2, true},
      {"lone continuation", "abcdefghij\x80", false, 10, false},
      {"lead byte then ascii", "\xD1z", false, 0, false},
      {"F5 is never a lead", "\xF5\x80\x80\x80", false, 0, false},
  };
  for (const Case& c : cases) {
    const utf8::ValidateResult r = utf8::Validate(c.bytes);
    EXPECT_EQ(r.valid, c.valid) << c.name;
    if (!c.valid) {
      EXPECT_EQ(r.error_offset, c.offset) << c.name;
    }
    EXPECT_EQ(r.has_non_ascii, c.non_ascii) << c.name;
  }
  EXPECT_TRUE(utf8::Validate("\xEF\xBB\xBFx").has_bom);
  EXPECT_FALSE(utf8::Validate("x\xEF\xBB\xBF").has_bom);
}

TEST(Utf8, DecodeAndEncodeRoundTrip) {
  const std::string bytes = "Ё-моё \xF0\x9F\x98\x80 €";
  const std::u16string text = u"Ё-моё \U0001F600 €";
  EXPECT_EQ(utf8::Decode(bytes), text);
  EXPECT_EQ(utf8::Encode(text), bytes);
  EXPECT_EQ(utf8::Decode("\xEF\xBB\xBFя"), u"я");
  EXPECT_EQ(utf8::Decode("\xEF\xBB\xBFя", /*skip_bom=*/false), u"\uFEFFя");
  EXPECT_EQ(utf8::Decode(std::string("a\0b", 3)), std::u16string(u"a\0b", 3));
  // Never valid, but never unsafe either.
  EXPECT_EQ(utf8::Decode("a\xFF\xD1"), u"a\uFFFD\uFFFD");
  // The literal is split because "b" is a hex digit and would be read as part of the \xDC00
  // escape. Each lone surrogate must become EF BF BD.
  EXPECT_EQ(utf8::Encode(u"a\xDC00"
                         u"b\xD800"),
            "a\xEF\xBF\xBD"
            "b\xEF\xBF\xBD");
}

TEST(Utf8, DetectPrefersUtf8OnlyWhenTheBytesSaySo) {
  struct Case {
    const char* name;
    std::string bytes;
    utf8::TextEncoding expected;
    std::u16string text;
  } cases[] = {
      {"utf-8 cyrillic", "\xD1\x89 sch", utf8::TextEncoding::Utf8, u"щ sch"},
      {"windows-1251 cyrillic", "\xF9 sch", utf8::TextEncoding::Cp1251, u"щ sch"},
      {"pure ascii", "sch", utf8::TextEncoding::Cp1251, u"sch"},
      {"byte-order mark only", "\xEF\xBB\xBF", utf8::TextEncoding::Utf8, u""},
      {"byte-order mark and ascii", "\xEF\xBB\xBFok", utf8::TextEncoding::Utf8, u"ok"},
      // Windows-1251 "Рё" happens to be the UTF-8 bytes of "ё".
      {"windows-1251 that is valid utf-8", "\xD1\x91", utf8::TextEncoding::Utf8, u"ё"},
  };
  for (const Case& c : cases) {
    // Starts as Cp1251, so the Utf8 rows pass only if DecodeAuto writes the encoding it used.
    utf8::TextEncoding used = utf8::TextEncoding::Cp1251;
    EXPECT_EQ(utf8::Detect(c.bytes), c.expected) << c.name;
    EXPECT_EQ(utf8::DecodeAuto(c.bytes, &used), c.text) << c.name;
    EXPECT_EQ(used, c.expected) << c.name;
  }
}

}  // namespace
}  // namespace kirlator
