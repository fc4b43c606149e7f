#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <cstdlib>

namespace {

// The sizes the icon theme gets, and which of them are drawn pixel by pixel; the
// others are rendered from the vector drawing at their own size.
constexpr int kSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
bool HandDrawn(int size) { return size <= 32; }

QString IconPath(const QString& name) {
  return QString::fromUtf8(KIRLATOR_SOURCE_DIR "/packaging/icons/") + name;
}

QImage Load(const QString& path) { return QImage(path).convertToFormat(QImage::Format_ARGB32); }

QImage Installed(int size) { return Load(IconPath(QStringLiteral("kirlator-%1.png").arg(size))); }

// Pixels that differ, allowing `tolerance` in each channel; fully transparent pixels
// match whatever colour they carry.
int Differing(const QImage& a, const QImage& b, int tolerance) {
  int differing = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y);
      const QRgb q = b.pixel(x, y);
      if (qAlpha(p) == 0 && qAlpha(q) == 0) continue;
      if (std::abs(qRed(p) - qRed(q)) > tolerance || std::abs(qGreen(p) - qGreen(q)) > tolerance ||
          std::abs(qBlue(p) - qBlue(q)) > tolerance || std::abs(qAlpha(p) - qAlpha(q)) > tolerance)
        ++differing;
    }
  return differing;
}

// True when every `factor` x `factor` block of the image holds one colour: a smaller
// picture enlarged pixel for pixel.
bool IsBlockEnlargement(const QImage& image, int factor) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != image.pixel(x - x % factor, y - y % factor)) return false;
  return true;
}

TEST(InstalledIcons, EverySizeIsThereAndNoneIsAnEnlargedCopy) {
  for (const int size : kSizes) {
    SCOPED_TRACE(size);
    const QImage image = Installed(size);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(size, size));
    EXPECT_TRUE(image.hasAlphaChannel());
    for (int factor = 2; factor <= size / 8; ++factor) {
      if (size % factor != 0) continue;
      EXPECT_FALSE(IsBlockEnlargement(image, factor)) << factor;
    }
  }
}

// The small sizes are the pixel pictures, unchanged: the 16 and 32 pixel ones are the
// window's icon as it always was.
TEST(InstalledIcons, SmallSizesAreThePixelPictures) {
  for (const int size : kSizes) {
    if (!HandDrawn(size)) continue;
    SCOPED_TRACE(size);
    const QImage drawn = Load(IconPath(QStringLiteral("kirlator-%1.xpm").arg(size)));
    const QImage installed = Installed(size);
    ASSERT_FALSE(drawn.isNull());
    ASSERT_EQ(installed.size(), drawn.size());
    EXPECT_EQ(Differing(installed, drawn, 0), 0);
  }
}

// The large sizes are the vector drawing as it is now, rendered at each size: a
// change to the drawing that was not rendered again shows here.
TEST(InstalledIcons, LargeSizesAreTheVectorDrawingRenderedAtEachSize) {
  const QString renderer = QStandardPaths::findExecutable(QStringLiteral("rsvg-convert"));
  ASSERT_FALSE(renderer.isEmpty()) << "rsvg-convert (librsvg2-bin) is missing";
  for (const int size : kSizes) {
    if (HandDrawn(size)) continue;
    SCOPED_TRACE(size);
    QProcess render;
    render.start(renderer,
                 {QStringLiteral("--width"), QString::number(size), QStringLiteral("--height"),
                  QString::number(size), IconPath(QStringLiteral("kirlator.svg"))});
    ASSERT_TRUE(render.waitForFinished(30000));
    ASSERT_EQ(render.exitCode(), 0) << render.readAllStandardError().toStdString();
    const QImage rendered = QImage::fromData(render.readAllStandardOutput(), "PNG")
                                .convertToFormat(QImage::Format_ARGB32);
    const QImage installed = Installed(size);
    ASSERT_EQ(rendered.size(), installed.size());
    // Another version of the renderer may round an edge differently.
    EXPECT_LE(Differing(installed, rendered, 8), size / 4);
  }
}

}  // namespace
