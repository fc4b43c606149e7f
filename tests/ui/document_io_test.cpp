// Reading source files and the bytes of a UTF-8 result, without the window.

#include "ui/documents/document_io.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <string>

#include "tests/ui/qt_printers.h"

namespace kirlator::ui {
namespace {

using utf8::TextEncoding;
using Status = SourceText::Status;

std::string Repeat(const std::string& piece, int times) {
  std::string out;
  out.reserve(piece.size() * static_cast<std::size_t>(times));
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

class SourceFiles : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

  QString Write(const std::string& bytes) {
    const QString path = dir_.filePath(QStringLiteral("source.txt"));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    EXPECT_EQ(f.write(bytes.data(), static_cast<qint64>(bytes.size())),
              static_cast<qint64>(bytes.size()));
    return path;
  }

  QTemporaryDir dir_;
};

const std::string kBom = "\xEF\xBB\xBF";
const std::string kYa = "\xD1\x8F";             // я: two bytes, one character
const std::string kEuro = "\xE2\x82\xAC";       // €: three bytes, one character
const std::string kEmoji = "\xF0\x9F\x98\x80";  // U+1F600: four bytes, two units
const std::string kYaCp1251 = "\xFF";           // я in Windows-1251

// Windows-1251 is limited by bytes, as it always was; UTF-8 by the characters the
// pane will hold, so a Russian UTF-8 text of 40,000 letters (80,000 bytes) opens.
TEST_F(SourceFiles, TheLimitIsThePanesCharactersInEitherEncoding) {
  struct Row {
    const char* name;
    std::string bytes;
    Status status;
    TextEncoding encoding;
    int length;  // of the text, when read
  };
  const Row rows[] = {
      {"Windows-1251 at the limit", Repeat(kYaCp1251, 65500), Status::Ok, TextEncoding::Cp1251,
       65500},
      {"Windows-1251 a byte over", Repeat(kYaCp1251, 65501), Status::TooLarge, TextEncoding::Cp1251,
       0},
      {"ASCII a byte over", std::string(65501, 'a'), Status::TooLarge, TextEncoding::Cp1251, 0},
      {"Russian UTF-8 of 40,000 letters", Repeat(kYa, 40000), Status::Ok, TextEncoding::Utf8,
       40000},
      {"UTF-8 at the limit", Repeat(kYa, 65500), Status::Ok, TextEncoding::Utf8, 65500},
      {"UTF-8 a character over", Repeat(kYa, 65501), Status::TooLarge, TextEncoding::Utf8, 0},
      {"three-byte characters and a mark at the limit", kBom + Repeat(kEuro, 65500), Status::Ok,
       TextEncoding::Utf8, 65500},
      {"three-byte characters one over", Repeat(kEuro, 65501), Status::TooLarge, TextEncoding::Utf8,
       0},
      {"longer than any UTF-8 text that fits", kBom + Repeat(kEuro, 65502), Status::TooLarge,
       TextEncoding::Utf8, 0},
      {"cut inside a character past the longest", Repeat(kEuro, 70000) + "a", Status::TooLarge,
       TextEncoding::Utf8, 0},
      {"pairs count two", Repeat(kEmoji, 32750), Status::Ok, TextEncoding::Utf8, 65500},
      {"pairs one over", Repeat(kEmoji, 32750) + "a", Status::TooLarge, TextEncoding::Utf8, 0},
      {"mark and ASCII one over", kBom + std::string(65501, 'a'), Status::TooLarge,
       TextEncoding::Utf8, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const SourceText read = ReadSourceFile(Write(row.bytes));
    EXPECT_EQ(read.status, row.status);
    EXPECT_EQ(read.encoding, row.encoding);
    EXPECT_EQ(read.text.size(), row.length);
  }
}

TEST(SourceFileMessages, TooLargeSaysWhatIsTooLarge) {
  EXPECT_EQ(TooLargeMessage(QStringLiteral("/tmp/a.txt"), TextEncoding::Cp1251),
            QStringLiteral("Файл /tmp/a.txt отрыть нельзя, так как его размер превышает 64 Kb!"));
  EXPECT_EQ(TooLargeMessage(QStringLiteral("/tmp/a.txt"), TextEncoding::Utf8),
            QStringLiteral("Файл /tmp/a.txt открыть нельзя, так как в нём больше 65500 знаков!"));
}

TEST(Utf8Result, HasNoByteOrderMarkAndKeepsTheLineEnds) {
  EXPECT_EQ(Utf8FileBytes(QStringLiteral("Щи\r\nx\ny\rя")).toStdString(),
            "\xD0\xA9\xD0\xB8\r\nx\ny\r\xD1\x8F");
  EXPECT_EQ(Utf8FileBytes(QString()).size(), 0);
}

// What a UTF-8 save writes, opened again, is the text that was saved.
TEST_F(SourceFiles, AUtf8ResultOpensAsTheSameText) {
  const QString texts[] = {
      QStringLiteral("Съешь же ещё этих мягких французских булок\r\nда выпей чаю"),
      QStringLiteral("Shchi i kasha \u2014 pishcha nasha \u20AC \U0001F600\n\r"),
      QStringLiteral("only ASCII\r\n"),
      QString(),
      QString(65500, u'ж'),
  };
  for (const QString& text : texts) {
    SCOPED_TRACE(text.left(20).toStdString());
    const QByteArray bytes = Utf8FileBytes(text);
    const SourceText read = ReadSourceFile(Write(bytes.toStdString()));
    EXPECT_EQ(read.status, Status::Ok);
    EXPECT_EQ(read.text, text);
  }
}

}  // namespace
}  // namespace kirlator::ui
