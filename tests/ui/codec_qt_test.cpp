// The core's Windows-1251 codec against the one Qt carries (through ICU), byte by byte;
// both keep 0x98, the byte Windows leaves unassigned, as U+0098.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>
#include <string>

#include "core/cp1251.h"

namespace {

TEST(Cp1251AgainstQt, EveryByteDecodesAndEncodesAlike) {
  QStringDecoder decoder("windows-1251");
  QStringEncoder encoder("windows-1251");
  if (!decoder.isValid() || !encoder.isValid()) GTEST_SKIP() << "this Qt has no windows-1251";

  int compared = 0;
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    const char byte = static_cast<char>(b);
    const QString qt = decoder.decode(QByteArrayView(&byte, 1));
    ASSERT_EQ(qt.size(), 1);
    const char16_t ours = kirlator::cp1251::DecodeByte(static_cast<unsigned char>(b));
    EXPECT_EQ(ours, qt.at(0).unicode());
    const std::u16string text(1, ours);
    const QByteArray qt_bytes = encoder.encode(QStringView(text.data(), 1));
    const kirlator::cp1251::EncodeResult encoded = kirlator::cp1251::Encode(text);
    ASSERT_TRUE(encoded.ok());
    EXPECT_EQ(encoded.bytes,
              std::string(qt_bytes.constData(), static_cast<std::size_t>(qt_bytes.size())));
    EXPECT_EQ(encoded.bytes, std::string(1, byte));
    ++compared;
  }
  EXPECT_EQ(compared, 256);
}

}  // namespace
