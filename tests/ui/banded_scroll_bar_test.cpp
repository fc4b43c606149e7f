// The panes' scroll bars, painted in bands so that Qt draws them without its pool of
// drawing threads: the same pixels as Qt's own scroll bars, in the light and the dark
// palette, on a lone pane and on the window as it is on the screen.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include "tests/ui/palettes.h"
#include "tests/ui/window_access.h"
#include "ui/widgets/textbox.h"

namespace kirlator::ui {
namespace {

// Lines wider and more than the pane shows, scrolled a little both ways.
void Fill(TextBox& box) {
  QString text;
  for (int i = 0; i < 60; ++i)
    text += QStringLiteral("Строка %1 длинного текста, шире панели в несколько раз\r\n").arg(i);
  box.SetText(text);
  box.verticalScrollBar()->setValue(7);
  box.horizontalScrollBar()->setValue(40);
}

// Puts Qt's own scroll bars on the pane, in the state its own have.
void UsePlainScrollBars(TextBox& box) {
  for (const Qt::Orientation o : {Qt::Vertical, Qt::Horizontal}) {
    QScrollBar* banded = o == Qt::Vertical ? box.verticalScrollBar() : box.horizontalScrollBar();
    auto* plain = new QScrollBar(o);
    plain->setRange(banded->minimum(), banded->maximum());
    plain->setPageStep(banded->pageStep());
    plain->setSingleStep(banded->singleStep());
    plain->setValue(banded->value());
    if (o == Qt::Vertical)
      box.setVerticalScrollBar(plain);
    else
      box.setHorizontalScrollBar(plain);
  }
  QCoreApplication::processEvents();
}

int Differing(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return -1;
  int n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
  return n;
}

TEST(BandedScrollBars, TheSamePixelsAsQtsOwn) {
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark palette" : "light palette");
    const test::ApplicationPalette palette(dark ? test::DarkPalette() : QApplication::palette());
    for (const QSize size : {QSize(528, 180), QSize(300, 700), QSize(900, 140)}) {
      SCOPED_TRACE(size.width());
      TextBox box;
      Fill(box);
      box.resize(size);
      box.show();
      QCoreApplication::processEvents();
      ASSERT_GT(box.verticalScrollBar()->height(), 95);
      ASSERT_GT(box.horizontalScrollBar()->width(), 95);
      const QImage banded = box.grab().toImage();
      UsePlainScrollBars(box);
      EXPECT_EQ(Differing(box.grab().toImage(), banded), 0);
    }
  }
}

TEST(BandedScrollBars, TheWindowOnTheScreenLooksTheSame) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  StartupOptions options;
  options.table_path = (dir.path() + QStringLiteral("/KIRLATOR.CHR")).toStdString();
  options.exe_base_name = QStringLiteral("kirlator");
  MainWindow window(options);
  const MainWindowParts parts(window);
  Fill(*parts.Text1);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QCoreApplication::processEvents();
  const QImage banded = window.screen()->grabWindow(window.winId()).toImage();
  if (banded.isNull()) GTEST_SKIP() << "this platform gives no picture of a window";
  UsePlainScrollBars(*parts.Text1);
  UsePlainScrollBars(*parts.Text2);
  window.repaint();
  QCoreApplication::processEvents();
  EXPECT_EQ(Differing(window.screen()->grabWindow(window.winId()).toImage(), banded), 0);
}

#ifdef __linux__
int Threads() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("Threads:")) return line.mid(8).trimmed().toInt();
  return -1;
}

// Qt's raster engine gives a fill of more than 95 rows, or a line of more than 95
// pixels, to threads of its own and waits for them; a pane's paint starts none.
TEST(BandedScrollBars, APaneIsPaintedWithoutDrawingThreads) {
  TextBox box;
  Fill(box);
  box.resize(528, 400);
  const int before = Threads();
  ASSERT_GT(before, 0);
  box.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
  QCoreApplication::processEvents();
  box.repaint();
  EXPECT_EQ(Threads(), before);
}
#endif

}  // namespace
}  // namespace kirlator::ui
