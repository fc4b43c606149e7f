#include <gtest/gtest.h>

#include <QImage>
#include <QString>

namespace {

QImage Load(const char* relative) {
  QImage image(QString::fromUtf8(KIRLATOR_SOURCE_DIR "/") + QString::fromUtf8(relative));
  return image.convertToFormat(QImage::Format_ARGB32);
}

// The installed icons are copies of the window's own art (the large one scaled up
// pixel for pixel, so it stays crisp); redrawing the art must not leave them behind.
TEST(InstalledIcons, AreTheWindowsArtAtEachSize) {
  struct Row {
    const char* installed;
    const char* art;
    int scale;
  };
  const Row rows[] = {
      {"packaging/icons/kirlator-16.png", "ui/main/icons/kirlator16.xpm", 1},
      {"packaging/icons/kirlator-32.png", "ui/main/icons/kirlator32.xpm", 1},
      {"packaging/icons/kirlator-128.png", "ui/main/icons/kirlator32.xpm", 4},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.installed);
    const QImage installed = Load(row.installed);
    const QImage art = Load(row.art);
    ASSERT_FALSE(installed.isNull());
    ASSERT_FALSE(art.isNull());
    ASSERT_EQ(installed.size(), art.size() * row.scale);
    int differing = 0;
    for (int y = 0; y < installed.height(); ++y)
      for (int x = 0; x < installed.width(); ++x) {
        const QRgb a = installed.pixel(x, y);
        const QRgb b = art.pixel(x / row.scale, y / row.scale);
        // Fully transparent pixels match whatever colour they carry.
        if (qAlpha(a) != qAlpha(b) || (qAlpha(a) != 0 && a != b)) ++differing;
      }
    EXPECT_EQ(differing, 0);
  }
}

}  // namespace
