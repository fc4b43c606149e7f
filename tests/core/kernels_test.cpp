// Every kernel, in each version the build has, against a plain statement of what it must
// do, on random texts at every length and position near the edges of a vector block.

#include "core/kernels/kernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/cp1251.h"
#include "core/utf8.h"

namespace kirlator::kernels {
namespace {

#define KERNEL_SET(name, ns)                                                                       \
  struct name {                                                                                    \
    static constexpr std::size_t kRoom = ns::kDecodeRoom;                                          \
    static std::size_t FindNext(const char16_t* s, std::size_t n, std::size_t from,                \
                                std::u16string_view search) {                                      \
      return ns::FindNext(s, n, from, search);                                                     \
    }                                                                                              \
    static std::size_t FindUnit(const char16_t* s, std::size_t n, std::size_t from, char16_t c) {  \
      return ns::FindUnit(s, n, from, c);                                                          \
    }                                                                                              \
    static std::size_t FindEitherUnit(const char16_t* s, std::size_t n, std::size_t from,          \
                                      char16_t a, char16_t b) {                                    \
      return ns::FindEitherUnit(s, n, from, a, b);                                                 \
    }                                                                                              \
    static std::size_t CountUnit(const char16_t* s, std::size_t n, char16_t c) {                   \
      return ns::CountUnit(s, n, c);                                                               \
    }                                                                                              \
    static void SubstituteUnit(char16_t* s, std::size_t n, std::size_t first, char16_t from,       \
                               char16_t to) {                                                      \
      ns::SubstituteUnit(s, n, first, from, to);                                                   \
    }                                                                                              \
    static std::size_t Rebuild(const char16_t* s, std::size_t n, std::size_t first,                \
                               std::u16string_view search, std::u16string_view insert,             \
                               char16_t* out) {                                                    \
      return ns::Rebuild(s, n, first, search, insert, out);                                        \
    }                                                                                              \
    static unsigned SecondUnitHits(const char16_t* second, char16_t next) {                        \
      return ns::SecondUnitHits(second, next);                                                     \
    }                                                                                              \
    static std::size_t Decode(const unsigned char* s, std::size_t available, char16_t* out,        \
                              std::size_t& units, bool& non_ascii, bool& stopped) {                \
      std::size_t i = 0;                                                                           \
      units = 0;                                                                                   \
      stopped = !ns::DecodeRun<true>(s, available, i, out, ns::kDecodeRoom, units, non_ascii);     \
      return i;                                                                                    \
    }                                                                                              \
    static std::size_t Validate(const unsigned char* s, std::size_t available, std::size_t& units, \
                                bool& non_ascii, bool& stopped) {                                  \
      std::size_t i = 0;                                                                           \
      units = 0;                                                                                   \
      stopped = !ns::DecodeRun<false>(s, available, i, nullptr, 0, units, non_ascii);              \
      return i;                                                                                    \
    }                                                                                              \
    static std::size_t EncodeRun(const char16_t* s, std::size_t available, unsigned char* w,       \
                                 std::size_t& written) {                                           \
      std::size_t i = 0;                                                                           \
      written = 0;                                                                                 \
      const bool took = ns::EncodeRun(s, available, i, w, written);                                \
      EXPECT_EQ(took, i > 0);                                                                      \
      return i;                                                                                    \
    }                                                                                              \
    static std::size_t CountUnits(const unsigned char* s, std::size_t n) {                         \
      return ns::CountUnits(s, n);                                                                 \
    }                                                                                              \
    static std::size_t Cp1251DecodeRun(const unsigned char* s, std::size_t n, char16_t* out) {     \
      return ns::Cp1251DecodeRun(s, n, out);                                                       \
    }                                                                                              \
    static std::size_t Cp1251EncodeRun(const char16_t* s, std::size_t n, unsigned char* out) {     \
      return ns::Cp1251EncodeRun(s, n, out);                                                       \
    }                                                                                              \
  }

KERNEL_SET(Scalar, scalar);
#if defined(KIRLATOR_KERNELS_SSE2)
KERNEL_SET(Sse2, sse2);
using Sets = ::testing::Types<Scalar, Sse2>;
#else
using Sets = ::testing::Types<Scalar>;
#endif

// A text with the slack after it, starting 16-byte aligned as the passes' buffers do.
struct Units {
  explicit Units(std::u16string_view text)
      : size(text.size()), data(std::make_unique<char16_t[]>(text.size() + kSlack)) {
    std::fill_n(data.get(), text.size() + kSlack, u'~');
    std::copy(text.begin(), text.end(), data.get());
  }
  std::u16string_view view() const { return {data.get(), size}; }
  std::size_t size;
  std::unique_ptr<char16_t[]> data;
};

std::u16string RandomText(std::mt19937& rng, std::size_t n, std::u16string_view alphabet) {
  std::u16string t(n, u' ');
  for (char16_t& c : t) c = alphabet[rng() % alphabet.size()];
  return t;
}

std::u16string ReplaceAllPlainly(std::u16string_view s, std::u16string_view search,
                                 std::u16string_view insert) {
  std::u16string out;
  std::size_t i = 0;
  for (std::size_t p; (p = s.find(search, i)) != std::u16string_view::npos; i = p + search.size()) {
    out.append(s.substr(i, p - i));
    out.append(insert);
  }
  out.append(s.substr(i));
  return out;
}

template <class K>
class Kernels : public ::testing::Test {};
TYPED_TEST_SUITE(Kernels, Sets);

TYPED_TEST(Kernels, FindCountAndSubstitute) {
  std::mt19937 rng(11);
  const std::u16string_view searches[] = {u"a", u"ab", u"aba", u"щ", u"bщa", u"\xD83D\xDE00"};
  for (std::size_t n = 0; n <= 80; ++n) {
    for (int round = 0; round < 8; ++round) {
      const std::u16string text = RandomText(rng, n, u"abщ\xD83D\xDE00");
      Units u(text);
      for (const std::u16string_view search : searches) {
        for (std::size_t from = 0; from <= n; from += 1 + n / 8) {
          const std::size_t found = text.find(search, from);
          EXPECT_EQ(TypeParam::FindNext(u.data.get(), n, from, search),
                    found == std::u16string::npos ? n : found)
              << n << " " << from;
        }
      }
      // FindUnit is given no slack: an exact copy lets the sanitizer see any read past it.
      const auto exact = std::make_unique<char16_t[]>(n);
      std::copy(text.begin(), text.end(), exact.get());
      for (std::size_t from = 0; from <= n; ++from) {
        const std::size_t found = text.find(u'щ', from);
        EXPECT_EQ(TypeParam::FindUnit(exact.get(), n, from, u'щ'),
                  found == std::u16string::npos ? n : found)
            << n << " " << from;
        const std::size_t either = text.find_first_of(u"щb", from);
        EXPECT_EQ(TypeParam::FindEitherUnit(exact.get(), n, from, u'щ', u'b'),
                  either == std::u16string::npos ? n : either)
            << n << " " << from;
      }
      EXPECT_EQ(TypeParam::CountUnit(u.data.get(), n, u'щ'),
                static_cast<std::size_t>(std::count(text.begin(), text.end(), u'щ')));
      const std::size_t first = text.find(u'a');
      if (first == std::u16string::npos) continue;
      std::u16string expected = text;
      std::replace(expected.begin(), expected.end(), u'a', u'z');
      TypeParam::SubstituteUnit(u.data.get(), n, first, u'a', u'z');
      EXPECT_EQ(u.view(), expected) << n;
    }
  }
}

TYPED_TEST(Kernels, RebuildReplacesEveryOccurrenceLeftToRight) {
  std::mt19937 rng(12);
  const std::pair<std::u16string_view, std::u16string_view> cases[] = {
      {u"a", u""},     {u"a", u"xyz"}, {u"ab", u"c"},           {u"aa", u"b"},
      {u"щ", u"shch"}, {u"ba", u"ab"}, {u"abc", u"0123456789"},
  };
  for (std::size_t n = 1; n <= 100; ++n) {
    for (int round = 0; round < 6; ++round) {
      const std::u16string text = RandomText(rng, n, u"abcщ");
      Units u(text);
      for (const auto& [search, insert] : cases) {
        const std::size_t first = text.find(search);
        if (first == std::u16string::npos) continue;
        const std::u16string expected = ReplaceAllPlainly(text, search, insert);
        std::vector<char16_t> out(n * 10 + kSlack);
        const std::size_t length =
            TypeParam::Rebuild(u.data.get(), n, first, search, insert, out.data());
        EXPECT_EQ(std::u16string_view(out.data(), length), expected);
      }
    }
  }
}

TYPED_TEST(Kernels, SecondUnitHitsMarksBothBitsOfEachEqualLane) {
  alignas(16) const char16_t second[8] = {u'o', u'u', u'a', u'o', 0, u'щ', u'e', u'o'};
  EXPECT_EQ(TypeParam::SecondUnitHits(second, u'o'), 0xC0C3u);
  EXPECT_EQ(TypeParam::SecondUnitHits(second, u'щ'), 0x0C00u);
  EXPECT_EQ(TypeParam::SecondUnitHits(second, 0), 0x0300u);
  EXPECT_EQ(TypeParam::SecondUnitHits(second, u'x'), 0u);
}

// The run the decoder may take at once: ASCII and two-byte sequences, whole.
struct ExpectedRun {
  std::size_t taken = 0;
  bool stopped = true;
};
ExpectedRun PlainRun(const unsigned char* s) {
  const auto lead = [](unsigned char b) { return b >= 0xC2 && b <= 0xDF; };
  const auto cont = [](unsigned char b) { return b >= 0x80 && b <= 0xBF; };
  std::size_t i = 0;
  while (i < 64) {
    if (s[i] < 0x80) {
      ++i;
    } else if (lead(s[i]) && i + 1 < 64 && cont(s[i + 1])) {
      i += 2;
    } else {
      break;
    }
  }
  // A lead in the last byte may be whole with the next 64; anything else stops the run.
  return {i, !(i == 64 || (i == 63 && lead(s[63])))};
}

TYPED_TEST(Kernels, DecodeRunTakesWholeAsciiAndTwoByteCharacters) {
  std::mt19937 rng(13);
  // Bytes that make ASCII, Cyrillic, three-byte characters and ill-formed pieces.
  const std::string pieces[] = {"a",    "z",        "\xD1\x89", "\xD0\x90", "\xE2\x82\xAC",
                                "\x80", "\xC0\xAF", "\xFF",     "\xDF"};
  for (int round = 0; round < 4000; ++round) {
    std::string bytes;
    // Mostly one kind (ASCII, Cyrillic, or both mixed), with the odd other piece.
    const std::size_t kind = rng() % 3;
    while (bytes.size() < 80) {
      std::size_t k = kind == 0 ? 0 : kind == 1 ? 2 : rng() % 4;
      if (rng() % 16 >= 14) k = rng() % std::size(pieces);
      bytes += pieces[k];
    }
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    const ExpectedRun expected = PlainRun(s);
    std::vector<char16_t> out(TypeParam::kRoom);
    std::size_t units = 99;
    bool non_ascii = false;
    bool stopped = false;
    const std::size_t taken =
        TypeParam::Decode(s, bytes.size(), out.data(), units, non_ascii, stopped);
    ASSERT_EQ(taken, expected.taken) << round;
    EXPECT_EQ(stopped, expected.stopped) << round;
    const std::u16string decoded = utf8::Decode(bytes.substr(0, taken), false);
    EXPECT_EQ(std::u16string_view(out.data(), units), decoded) << round;
    EXPECT_EQ(non_ascii, decoded.size() != taken) << round;

    std::size_t counted = 99;
    bool seen = false;
    EXPECT_EQ(TypeParam::Validate(s, bytes.size(), counted, seen, stopped), taken);
    EXPECT_EQ(seen, non_ascii);

    // Too few bytes for a whole window: nothing taken, the caller goes on alone.
    EXPECT_EQ(TypeParam::Decode(s, 63, out.data(), units, non_ascii, stopped), 0u);
    EXPECT_TRUE(stopped);
    EXPECT_EQ(units, 0u);
  }
}

TYPED_TEST(Kernels, EncodeRunWritesTheLeadingShortUnits) {
  std::mt19937 rng(14);
  const std::u16string_view alphabet = u"aZ\u007F\u0080щЁ\u07FF\u0800€\xD83D\xDE00";
  for (int round = 0; round < 4000; ++round) {
    const std::size_t n = rng() % 24;
    const bool ascii = rng() % 3 == 0;
    const std::u16string text = RandomText(rng, n, ascii ? u"abc" : alphabet);
    std::size_t expected_units = 0;
    if (n >= 16) {
      if (std::all_of(text.begin(), text.begin() + 16, [](char16_t c) { return c < 0x80; })) {
        expected_units = 16;
      } else {
        while (expected_units < 8 && text[expected_units] < 0x800) ++expected_units;
      }
    }
    unsigned char w[48] = {};
    std::size_t written = 99;
    const std::size_t taken = TypeParam::EncodeRun(text.data(), n, w, written);
    ASSERT_EQ(taken, expected_units) << round;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(w), written),
              utf8::Encode(std::u16string_view(text).substr(0, taken)))
        << round;
  }
}

TYPED_TEST(Kernels, CountUnitsCountsWhatWellFormedTextDecodesTo) {
  std::mt19937 rng(15);
  for (int round = 0; round < 500; ++round) {
    const std::u16string text = RandomText(rng, rng() % 200, u"aщ€\xD83D\xDE00");
    const std::string bytes = utf8::Encode(text);
    EXPECT_EQ(
        TypeParam::CountUnits(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()),
        text.size());
  }
  // Over any bytes: one per byte that is not a continuation, one more per lead of four.
  std::string any(300, '\0');
  for (char& b : any) b = static_cast<char>(rng());
  std::size_t expected = 0;
  for (const char b : any) {
    const auto u = static_cast<unsigned char>(b);
    expected += ((u & 0xC0) != 0x80) + (u >= 0xF0);
  }
  EXPECT_EQ(TypeParam::CountUnits(reinterpret_cast<const unsigned char*>(any.data()), any.size()),
            expected);
}

// The Windows-1251 runs take whole blocks of 16 up to the first block with a byte or unit
// outside ASCII and А to я, and give what the code page's table gives for them.
TYPED_TEST(Kernels, Cp1251RunsTakeTheLeadingPlainBlocks) {
  std::mt19937 rng(16);
  for (int round = 0; round < 3000; ++round) {
    const std::size_t n = rng() % 70;
    std::string bytes(n, 'a');
    for (char& b : bytes) b = static_cast<char>(rng() % 2 ? rng() % 0x80 : 0xC0 + rng() % 64);
    if (n > 0 && rng() % 2) bytes[rng() % n] = static_cast<char>(0x80 + rng() % 64);  // Ё, «, №...
    std::size_t plain = 0;
    while (plain + 16 <= n && std::none_of(bytes.begin() + plain, bytes.begin() + plain + 16,
                                           [](char b) { return (b & 0xC0) == 0x80; })) {
      plain += 16;
    }
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    std::u16string units(n, u'\0');
    ASSERT_EQ(TypeParam::Cp1251DecodeRun(in, n, units.data()), plain) << round;
    EXPECT_EQ(units.substr(0, plain), cp1251::Decode(bytes.substr(0, plain))) << round;

    const std::u16string text = cp1251::Decode(bytes);
    std::string encoded(n, '\0');
    ASSERT_EQ(TypeParam::Cp1251EncodeRun(text.data(), n,
                                         reinterpret_cast<unsigned char*>(encoded.data())),
              plain)
        << round;
    EXPECT_EQ(encoded.substr(0, plain), bytes.substr(0, plain)) << round;
  }
  // Units that have no byte at all stop the encoder's run too.
  std::u16string text(32, u'щ');
  text[20] = u'€' + 1;
  unsigned char out[32];
  EXPECT_EQ(TypeParam::Cp1251EncodeRun(text.data(), text.size(), out), 16u);
}

}  // namespace
}  // namespace kirlator::kernels
