#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QImage>
#include <QPixmap>
#include <QTest>
#include <QWidget>
#include <cmath>
#include <vector>

#include "tests/ui/paint_log.h"
#include "tests/ui/qt_printers.h"
#include "ui/main/progress_surface.h"
#include "ui/widgets/fonts.h"

namespace kirlator::ui {
namespace {

TEST(ProgressCaption, LiteralThenNumberAndPercent) {
  EXPECT_EQ(ProgressCaption(0), QStringLiteral(" Перекодировано: 0%"));
  EXPECT_EQ(ProgressCaption(52), QStringLiteral(" Перекодировано: 52%"));
  EXPECT_EQ(ProgressCaption(100), QStringLiteral(" Перекодировано: 100%"));
  EXPECT_EQ(ProgressCaption(7), QStringLiteral(" Перекодировано: 7%"));
}

TEST(ProgressBarRight, NinetyNineHundredthsOfTheOuterWidth) {
  EXPECT_EQ(ProgressBarRight(1935, 52), 996.138f);
  EXPECT_EQ(ProgressBarRight(1935, 100), 1915.65f);
  EXPECT_EQ(ProgressBarRight(1935, 0), 0.0f);
  EXPECT_EQ(ProgressBarRight(1935, 3), 57.4695f);
}

TEST(MergePenNotDestination, PenOrInverseOfEachPixelInside) {
  QImage image(4, 2, QImage::Format_RGB32);
  image.setPixel(0, 0, qRgb(0x12, 0x34, 0x56));
  image.setPixel(1, 0, qRgb(0xFF, 0xFF, 0xFF));
  image.setPixel(2, 0, qRgb(0xC0, 0xC0, 0xC0));
  image.setPixel(3, 0, qRgb(0x01, 0x02, 0x03));
  image.setPixel(0, 1, qRgb(0, 0, 0));
  image.setPixel(1, 1, qRgb(0x80, 0x80, 0x80));
  image.setPixel(2, 1, qRgb(0xEF, 0xEF, 0xEF));
  image.setPixel(3, 1, qRgb(0x01, 0x02, 0x03));

  QImage black = image;
  MergePenNotDestination(black, QRect(0, 0, 3, 2), qRgb(0, 0, 0));
  EXPECT_EQ(black.pixel(0, 0), qRgb(0xED, 0xCB, 0xA9));
  EXPECT_EQ(black.pixel(1, 0), qRgb(0, 0, 0));
  EXPECT_EQ(black.pixel(2, 0), qRgb(0x3F, 0x3F, 0x3F));
  EXPECT_EQ(black.pixel(0, 1), qRgb(0xFF, 0xFF, 0xFF));
  EXPECT_EQ(black.pixel(1, 1), qRgb(0x7F, 0x7F, 0x7F));
  EXPECT_EQ(black.pixel(2, 1), qRgb(0x10, 0x10, 0x10));
  EXPECT_EQ(black.pixel(3, 0), qRgb(0x01, 0x02, 0x03)) << "right of the box";
  EXPECT_EQ(black.pixel(3, 1), qRgb(0x01, 0x02, 0x03)) << "right of the box";

  QImage red = image;  // any other pen is merged bit by bit
  MergePenNotDestination(red, QRect(0, 0, 1, 1), qRgb(0xFF, 0, 0));
  EXPECT_EQ(red.pixel(0, 0), qRgb(0xFF, 0xCB, 0xA9));

  QImage outside = image;  // a box reaching past the image is cut to it
  MergePenNotDestination(outside, QRect(2, -5, 100, 100), qRgb(0, 0, 0));
  EXPECT_EQ(outside.pixel(3, 1), qRgb(0xFE, 0xFD, 0xFC));
  EXPECT_EQ(outside.pixel(1, 1), qRgb(0x80, 0x80, 0x80));
}

// The surface on a window of its own, as inside the toolbar.
class Surface : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterFontSubstitutions();
    host_.resize(200, 40);
    surface_ = new ProgressSurface(&host_);
    surface_->move(10, 10);
    host_.show();
  }
  // The number of image columns the bar of `percent` covers.
  int BarColumns(int percent) const {
    const double px = ProgressBarRight(surface_->WidthTwips(), percent) / 15.0 *
                      surface_->Image().devicePixelRatio();
    return std::min(static_cast<int>(std::lround(px)), surface_->Image().width());
  }

  QWidget host_;
  ProgressSurface* surface_ = nullptr;
};

TEST_F(Surface, StartsHiddenWithItsOuterSize) {
  EXPECT_FALSE(surface_->isVisible());
  EXPECT_EQ(surface_->size(), QSize(129, 19));
  EXPECT_FLOAT_EQ(surface_->WidthTwips(), 1935);
  EXPECT_FLOAT_EQ(surface_->HeightTwips(), 285);
}

TEST_F(Surface, BarInvertsWhatIsUnderItAndNothingRightOfIt) {
  surface_->Draw(0);
  const QImage plain = surface_->Image().copy();
  surface_->Draw(52);
  const QImage barred = surface_->Image();
  ASSERT_EQ(plain.size(), barred.size());

  // Both captions share the literal; only the number after it differs.
  const qreal dpr = barred.devicePixelRatio();
  const int literal = static_cast<int>(
      QFontMetricsF(surface_->font()).horizontalAdvance(QStringLiteral(" Перекодировано: ")) * dpr);
  const int columns = BarColumns(52);
  ASSERT_GT(columns, 0);
  ASSERT_LT(columns, literal);
  int letters_turned_white = 0;
  for (int y = 0; y < barred.height(); ++y) {
    for (int x = 0; x < literal; ++x) {
      const QRgb before = plain.pixel(x, y);
      const QRgb after = barred.pixel(x, y);
      if (x < columns) {
        ASSERT_EQ(after & 0xFFFFFF, ~before & 0xFFFFFF) << x << "," << y;
        if (qGray(before) < 64) ++letters_turned_white;
      } else {
        ASSERT_EQ(after, before) << x << "," << y;
      }
    }
  }
  EXPECT_GT(letters_turned_white, 0) << "the caption under the bar was not drawn black";
}

TEST_F(Surface, HundredInvertsTheWholeArea) {
  surface_->Draw(100);
  const QImage& image = surface_->Image();
  const QRgb inverted_background = ~surface_->palette().color(QPalette::Button).rgb() & 0xFFFFFF;
  const int caption = static_cast<int>(
      std::ceil(QFontMetricsF(surface_->font()).horizontalAdvance(ProgressCaption(100)) *
                image.devicePixelRatio()));
  ASSERT_LT(caption, image.width()) << "the caption does not fit the surface";
  int white_letters = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (x >= caption)
        ASSERT_EQ(image.pixel(x, y) & 0xFFFFFF, inverted_background) << x << "," << y;
      else if (qGray(image.pixel(x, y)) > 192)
        ++white_letters;
    }
  }
  EXPECT_GT(white_letters, 0);
}

TEST_F(Surface, EveryDrawStartsAfresh) {
  surface_->Draw(0);
  const QImage zero = surface_->Image().copy();
  surface_->Draw(100);
  surface_->Draw(0);
  EXPECT_EQ(surface_->Image(), zero) << "a trace of the earlier bar is left";
  surface_->Draw(52);
  const QImage fifty_two = surface_->Image().copy();
  surface_->Draw(97);
  surface_->Draw(52);
  EXPECT_EQ(surface_->Image(), fifty_two);
}

TEST_F(Surface, DrawingWhileHiddenShowsWhenShown) {
  int drawn = -1;
  QObject::connect(surface_, &ProgressSurface::Drawn, [&](int n) { drawn = n; });
  ASSERT_FALSE(surface_->isVisible());
  surface_->Draw(52);
  EXPECT_EQ(drawn, 52);
  surface_->show();
  const QImage on_screen = surface_->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QRect area = surface_->DrawingArea();
  EXPECT_EQ(on_screen.copy(area), surface_->Image().convertToFormat(QImage::Format_RGB32));
  // The border lies outside the drawing area.
  EXPECT_EQ(area, surface_->rect().adjusted(2, 2, -2, -2));
}

// Steps drawn in a burst reach the screen once the frame after the last paint is over,
// as the last of them; a drawing left waiting when the surface is hidden is not painted.
TEST_F(Surface, PaintsAtMostOneDrawingAFrame) {
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&host_));
  PaintLog log(surface_);
  const auto wait_for_paints = [&log](std::size_t n) {
    const QDeadlineTimer deadline(5000);
    while (log.Painted().size() < n && !deadline.hasExpired()) QTest::qWait(5);
  };
  surface_->Draw(0);
  surface_->show();
  wait_for_paints(1);
  ASSERT_EQ(log.Painted(), std::vector<int>{0});

  QElapsedTimer burst;
  burst.start();
  for (int n : {3, 6, 9}) {
    surface_->Draw(n);
    QCoreApplication::processEvents();
  }
  // Only a machine too slow to draw three steps within a frame paints one of them now.
  if (burst.elapsed() < 16) {
    EXPECT_EQ(log.Painted(), std::vector<int>{0}) << "a step within the frame was painted";
  }
  wait_for_paints(2);
  ASSERT_GE(log.Painted().size(), 2u);
  EXPECT_EQ(log.Painted().back(), 9) << "the last drawing is not what the screen shows";

  const std::size_t before = log.Painted().size();
  surface_->Draw(12);
  surface_->hide();
  QTest::qWait(60);
  EXPECT_EQ(log.Painted().size(), before) << "the hidden surface was painted";
  // Shown again, it shows its last drawing at once.
  surface_->show();
  wait_for_paints(before + 1);
  ASSERT_GT(log.Painted().size(), before);
  EXPECT_EQ(log.Painted().back(), 12);
}

}  // namespace
}  // namespace kirlator::ui
