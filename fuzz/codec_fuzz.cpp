// The Windows-1251 codec: decoding any bytes and encoding them again gives back every
// byte; encoding any UTF-16 text reports exactly the first character that has no byte,
// and the lossy form replaces exactly the characters without one. The UTF-8 codec:
// valid bytes come back unchanged, an invalid input is valid up to the offset reported
// and invalid right there, and any UTF-16 text encodes to valid UTF-8 that decodes to
// the same text (a lone surrogate becoming U+FFFD).

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/cp1251.h"
#include "core/utf8.h"
#include "fuzz_input.h"

namespace {

using kirlator::fuzz::FuzzInput;
namespace cp1251 = kirlator::cp1251;

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

void CheckBytes(std::string_view bytes) {
  const std::u16string text = cp1251::Decode(bytes);
  FUZZ_CHECK(text.size() == bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    FUZZ_CHECK(text[i] == cp1251::DecodeByte(static_cast<unsigned char>(bytes[i])));
  }
  const cp1251::EncodeResult back = cp1251::Encode(text);
  FUZZ_CHECK(back.ok());
  FUZZ_CHECK(back.bytes == bytes);
  FUZZ_CHECK(cp1251::EncodeLossy(text) == bytes);
}

// Text drawn mostly from characters near the code page's own, so that both outcomes
// of Encode happen often.
std::u16string MakeText(FuzzInput& in) {
  static constexpr char16_t kNear[] = {u'a',   u'Z',   u'\'',  u'\r',  u'\n',  0x0000,
                                       0x0098, 0x0401, 0x0451, 0x0410, 0x044F, 0x2116,
                                       0x20AC, 0x0500, 0x00FF, 0xD83D, 0xDE00, 0xFFFF};
  std::u16string text;
  const unsigned length = in.Below(64);
  for (unsigned i = 0; i < length && !in.Empty(); ++i) {
    switch (in.Below(3)) {
      case 0:
        text += cp1251::DecodeByte(in.Byte());
        break;
      case 1:
        text += kNear[in.Below(std::size(kNear))];
        break;
      default:
        text += static_cast<char16_t>(in.U16());
        break;
    }
  }
  return text;
}

void CheckText(const std::u16string& text) {
  std::size_t first_bad = text.size();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!cp1251::Encodable(text[i])) {
      first_bad = i;
      break;
    }
  }
  const cp1251::EncodeResult r = cp1251::Encode(text);
  if (first_bad == text.size()) {
    FUZZ_CHECK(r.ok());
    FUZZ_CHECK(cp1251::Decode(r.bytes) == text);
  } else {
    FUZZ_CHECK(!r.ok());
    FUZZ_CHECK(*r.unencodable_at == first_bad);
    FUZZ_CHECK(cp1251::Decode(r.bytes) == text.substr(0, first_bad));
  }

  // Lossy: every character without a byte (a surrogate pair counts as one) becomes
  // exactly one replacement byte; everything else keeps its byte.
  std::u16string expected;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (cp1251::Encodable(text[i])) {
      expected += text[i];
      continue;
    }
    if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) ++i;
    expected += u'?';
  }
  FUZZ_CHECK(cp1251::Decode(cp1251::EncodeLossy(text, '?')) == expected);
}

void CheckUtf8Bytes(std::string_view bytes) {
  const kirlator::utf8::ValidateResult v = kirlator::utf8::Validate(bytes);
  bool non_ascii = false;
  for (const char b : bytes) non_ascii = non_ascii || static_cast<unsigned char>(b) >= 0x80;
  if (v.valid) {
    FUZZ_CHECK(v.has_non_ascii == non_ascii);
    FUZZ_CHECK(kirlator::utf8::Encode(kirlator::utf8::Decode(bytes, false)) == bytes);
    return;
  }
  FUZZ_CHECK(v.error_offset < bytes.size());
  FUZZ_CHECK(kirlator::utf8::Validate(bytes.substr(0, v.error_offset)).valid);
  const kirlator::utf8::ValidateResult rest =
      kirlator::utf8::Validate(bytes.substr(v.error_offset));
  FUZZ_CHECK(!rest.valid && rest.error_offset == 0);
}

void CheckUtf8Text(const std::u16string& text) {
  std::u16string expected;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      expected += text[i];
      expected += text[++i];
    } else if (IsHighSurrogate(text[i]) || IsLowSurrogate(text[i])) {
      expected += u'\uFFFD';
    } else {
      expected += text[i];
    }
  }
  const std::string bytes = kirlator::utf8::Encode(text);
  FUZZ_CHECK(kirlator::utf8::Validate(bytes).valid);
  FUZZ_CHECK(kirlator::utf8::Decode(bytes, false) == expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CheckBytes(bytes);
  CheckUtf8Bytes(bytes);
  FuzzInput in(data, size);
  const std::u16string text = MakeText(in);
  CheckText(text);
  CheckUtf8Text(text);
  return 0;
}
