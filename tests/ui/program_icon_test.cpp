#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>

#include "ui/main/image_list.h"

namespace kirlator::ui {
namespace {

// The window shows the drawing made for each size, the same pictures the icon theme
// gets, and never one picture scaled to another size.
TEST(ProgramIcon, IsTheDrawingOfEachSize) {
  const QIcon icon = ProgramIcon();
  ASSERT_FALSE(icon.isNull());
  for (const int size : kProgramIconSizes) {
    SCOPED_TRACE(size);
    EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size)));
    const QImage shown = icon.pixmap(QSize(size, size))
                             .toImage()
                             .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage drawn = QImage(QStringLiteral(":/kirlator/program-icon/kirlator-%1.png").arg(size))
                             .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ASSERT_FALSE(drawn.isNull());
    // Compared as Qt keeps a pixmap (premultiplied), so that no rounding of a nearly
    // transparent edge pixel counts as a difference.
    EXPECT_EQ(shown, drawn);
  }
}

}  // namespace
}  // namespace kirlator::ui
