#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFontInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "tests/ui/font_faces.h"
#include "tests/ui/qt_printers.h"
#include "tests/ui/window_access.h"
#include "ui/main/clock.h"
#include "ui/main/hints.h"
#include "ui/main/progress_surface.h"
#include "ui/main/statusbar.h"
#include "ui/main/toolbar.h"
#include "ui/widgets/fonts.h"
#include "ui/widgets/textbox.h"

namespace kirlator::ui {
namespace {

// A toolbar of ten buttons 345 twips wide that touch each other, with separators of 120
// between the groups, and the font list further right.
ToolbarSpans SampleToolbar() {
  ToolbarSpans spans{};
  float left = 30;
  for (int index = 1; index <= 13; ++index) {
    const bool separator = index == 4 || index == 8 || index == 12;
    const float width = separator ? 120.0f : 345.0f;
    spans[static_cast<std::size_t>(index - 1)] = {left, width};
    left += width;
  }
  return spans;
}

constexpr TwipsSpan kList{6540, 675};

TEST(ToolbarHintZones, ButtonsAreTriedInOrderWithBothEdgesInclusive) {
  const ToolbarSpans bar = SampleToolbar();
  // Button n spans [L, L + W]; 1 to 3 from 30, 4 (separator) at 1065, 5 from 1185.
  struct Row {
    const char* name;
    float x;
    int button;
  };
  const Row rows[] = {
      {"left edge of 1", 30, 1},
      {"middle of 1", 202.5f, 1},
      {"edge shared by 1 and 2", 375, 1},
      {"just right of that edge", 375.5f, 2},
      {"right edge of 3, where separator 4 begins", 1065, 3},
      {"over separator 4", 1100, 0},
      {"left edge of 5, where separator 4 ends", 1185, 5},
      {"edge shared by 10 and 11", 30 + 8 * 345 + 2 * 120.0f, 10},
      {"over separator 12", 30 + 9 * 345 + 2 * 120 + 60.0f, 0},
      {"right edge of 13", 30 + 10 * 345 + 3 * 120.0f, 13},
      {"left of the first button", 29.5f, 0},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(ToolbarHintButton(row.x, bar), row.button) << row.name;
  }
}

TEST(ToolbarHintZones, SeparatorsAreNeverTested) {
  ToolbarSpans bar{};   // every entry at 0 with width 0 ...
  bar[3] = {500, 100};  // ... but separator 4 covering 500 to 600
  EXPECT_EQ(ToolbarHintButton(550, bar), 0);
  EXPECT_EQ(ToolbarHintButton(0, bar), 1);  // the first match wins, even at width 0
}

TEST(ToolbarHintZones, RightEdgeIsTheSumInSinglePrecision) {
  ToolbarSpans bar{};
  for (auto& span : bar) span = {-1000, 1};
  bar[0] = {0.1f, 0.2f};
  // 0.1f + 0.2f is 0.30000000447 in double precision and 0.30000001192 in single.
  const float edge = 0.30000001192092896f;
  EXPECT_EQ(ToolbarHintButton(edge, bar), 1);
  EXPECT_EQ(ToolbarHintButton(std::nextafter(edge, 1.0f), bar), 0);
}

TEST(ToolbarHintZones, FontListZoneReaches100TwipsEitherSide) {
  EXPECT_TRUE(InFontListZone(6440, kList));
  EXPECT_TRUE(InFontListZone(7315, kList));
  EXPECT_TRUE(InFontListZone(6900, kList));
  EXPECT_FALSE(InFontListZone(6439, kList));
  EXPECT_FALSE(InFontListZone(7316, kList));
  // Bounds rounded to single precision: 0.1f - 100 and 0.2f + 0.1f + 100 each fall between
  // two floats; the rounded bound itself is inside, the next float out is not.
  const TwipsSpan tiny{0.1f, 0.2f};
  const float low = -99.90000152587890625f;
  const float high = 100.30000305175781f;
  EXPECT_TRUE(InFontListZone(low, tiny));
  EXPECT_TRUE(InFontListZone(high, tiny));
  EXPECT_FALSE(InFontListZone(std::nextafter(low, -1000.0f), tiny));
  EXPECT_FALSE(InFontListZone(std::nextafter(high, 1000.0f), tiny));
}

TEST(ToolbarHintZones, TextsForEachZone) {
  const ToolbarSpans bar = SampleToolbar();
  EXPECT_EQ(ToolbarHint(30, bar, kList), QStringLiteral("Очистить текстовые окна"));
  EXPECT_EQ(ToolbarHint(1100, bar, kList), QStringLiteral("Готов к работе"));
  EXPECT_EQ(ToolbarHint(6440, bar, kList), QStringLiteral("Выберите размер шрифта"));
  EXPECT_EQ(ToolbarHint(6439, bar, kList), QStringLiteral("Готов к работе"));
  // A button inside the list's zone still gives its own hint.
  ToolbarSpans near_list = bar;
  near_list[12] = {6400, 345};
  EXPECT_EQ(ToolbarHint(6500, near_list, kList), QStringLiteral("Выйти из программы"));
}

TEST(Clock, Formats) {
  EXPECT_EQ(ClockTimeText(QTime(9, 5, 59)), QStringLiteral("9:05"));
  EXPECT_EQ(ClockTimeText(QTime(23, 59)), QStringLiteral("23:59"));
  EXPECT_EQ(ClockTimeText(QTime(0, 0)), QStringLiteral("0:00"));
  EXPECT_EQ(ClockTimeText(QTime(12, 30)), QStringLiteral("12:30"));
  EXPECT_EQ(ClockDateText(QDate(2001, 3, 5)), QStringLiteral("05.03.2001"));
  EXPECT_EQ(ClockDateText(QDate(1999, 12, 31)), QStringLiteral("31.12.1999"));
}

TEST(StatusBarPanels, InitialTextsTooltipsAndBevel) {
  StatusBar bar;
  const struct {
    StatusPanel panel;
    const char16_t* text;
    const char16_t* tip;
  } rows[] = {{StatusPanel::Message, u"Готов к работе", u"Строка состояния"},
              {StatusPanel::Time, u"11:11", u"Текущее время"},
              {StatusPanel::Date, u"11.11.1999", u"Текущая дата"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(QString::fromUtf16(row.tip).toStdString());
    EXPECT_EQ(bar.PanelText(row.panel), QString::fromUtf16(row.text));
    EXPECT_EQ(bar.Panel(row.panel)->toolTip(), QString::fromUtf16(row.tip));
    EXPECT_EQ(bar.Panel(row.panel)->frameShape(), QFrame::Panel);
    EXPECT_EQ(bar.Panel(row.panel)->frameShadow(), QFrame::Sunken);
  }
  // From the left, in that order.
  EXPECT_LT(bar.Panel(StatusPanel::Message)->x(), bar.Panel(StatusPanel::Time)->x());
  EXPECT_LT(bar.Panel(StatusPanel::Time)->x(), bar.Panel(StatusPanel::Date)->x());
}

TEST(StatusBarPanels, WritesAreReportedEvenWhenUnchanged) {
  StatusBar bar;
  std::vector<StatusPanel> writes;
  QObject::connect(&bar, &StatusBar::PanelTextChanged,
                   [&writes](StatusPanel panel) { writes.push_back(panel); });
  bar.SetPanelText(StatusPanel::Message, QStringLiteral("Готов к работе"));
  bar.SetPanelText(StatusPanel::Date, QStringLiteral("05.03.2001"));
  EXPECT_EQ(writes, (std::vector<StatusPanel>{StatusPanel::Message, StatusPanel::Date}));
  EXPECT_EQ(bar.PanelText(StatusPanel::Date), QStringLiteral("05.03.2001"));
}

// Widths in twips, to the pixel (a pixel is 15 twips).
double WidthTwips(const StatusBar& bar, StatusPanel panel) {
  return bar.Panel(panel)->width() * 15.0;
}

TEST(StatusBarPanels, PanelOneTakesTheSpareWidth) {
  RegisterFontSubstitutions();
  StatusBar bar;
  bar.resize(528, 21);
  bar.show();  // the window's initial width of 7920 twips
  EXPECT_NEAR(WidthTwips(bar, StatusPanel::Message), 6000, 7.5);
  EXPECT_NEAR(WidthTwips(bar, StatusPanel::Time), 600, 7.5);
  EXPECT_NEAR(WidthTwips(bar, StatusPanel::Date), 1000, 7.5);
  bar.resize(628, 21);  // 1500 twips wider
  EXPECT_NEAR(WidthTwips(bar, StatusPanel::Message), 7500, 7.5);
  EXPECT_NEAR(WidthTwips(bar, StatusPanel::Time), 600, 7.5);
  EXPECT_NEAR(WidthTwips(bar, StatusPanel::Date), 1000, 7.5);
  EXPECT_LE(bar.Panel(StatusPanel::Date)->geometry().right(), bar.width());
  bar.resize(200, 21);  // far narrower: the message panel stops at its minimum
  EXPECT_NEAR(WidthTwips(bar, StatusPanel::Message), 1440, 7.5);
  EXPECT_NEAR(WidthTwips(bar, StatusPanel::Time), 600, 7.5);
}

TEST(StatusBarPanels, TimeAndDateStayReadable) {
  StatusBar bar;  // in whatever face the system gives, substituted or not
  bar.resize(528, 21);
  bar.show();
  bar.SetPanelText(StatusPanel::Time, QStringLiteral("23:59"));
  bar.SetPanelText(StatusPanel::Date, QStringLiteral("28.08.2088"));
  for (StatusPanel i : {StatusPanel::Time, StatusPanel::Date}) {
    const QLabel* panel = bar.Panel(i);
    EXPECT_LE(panel->fontMetrics().horizontalAdvance(panel->text()),
              panel->contentsRect().width() - panel->indent())
        << panel->text().toStdString();
  }
  EXPECT_LE(bar.Panel(StatusPanel::Date)->geometry().right(), bar.width());
}

// ---- on the real window ----

class StatusWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    StartupOptions options;
    options.table_path = (dir_.path() + QStringLiteral("/KIRLATOR.CHR")).toStdString();
    options.exe_base_name = QStringLiteral("kirlator");
    form_ = std::make_unique<MainWindow>(options);
  }

  MainWindow& form() { return *form_; }
  MainWindowParts parts() const { return MainWindowParts(*form_); }
  QString Panel1() { return parts().StatusBar1->PanelText(StatusPanel::Message); }

  // A pointer move without a button, delivered as the window system would.
  static void MoveOver(QWidget* w, QPoint at = QPoint(3, 3)) {
    QMouseEvent move(QEvent::MouseMove, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
  }

  // The toolbar hint at x twips, with the message panel first set to something else so that every
  // event is seen to write.
  QString HintAt(double x) {
    parts().StatusBar1->SetPanelText(StatusPanel::Message, QStringLiteral("-"));
    MainWindowTestAccess::showToolbarHint(*form_, x);
    return Panel1();
  }

  QTemporaryDir dir_;
  std::unique_ptr<MainWindow> form_;
};

// The hint of every button that runs a command, as the user reads it.
const std::pair<int, const char16_t*> kButtonHints[] = {
    {1, u"Очистить текстовые окна"},
    {2, u"Открыть файл с исходным текстом"},
    {3, u"Сохранить файл с перекодированным текстом"},
    {5, u"Перекодировать исходный текст в латиницу"},
    {6, u"Перекодировать исходный текст в кириллицу"},
    {7, u"Остановить процесс перекодирования"},
    {9, u"Переместить выделенный фрагмент текста в буфер обмена"},
    {10, u"Копировать выделенный фрагмент текста в буфер обмена"},
    {11, u"Вставить текст из буфера обмена"},
    {13, u"Выйти из программы"},
};

TEST_F(StatusWindow, ToolbarHintsOnTheRealToolbar) {
  form().show();
  QString previous_hint;
  QRectF previous;
  for (const auto& [index, hint] : kButtonHints) {
    SCOPED_TRACE(index);
    const QRectF r = parts().Toolbar1->ButtonRectTwips(index);
    ASSERT_GT(r.width(), 0);
    const QString expected = QString::fromUtf16(hint);
    // A left edge that the button before it shares is that button's (next test).
    const bool shared = !previous.isNull() && previous.left() + previous.width() == r.left();
    EXPECT_EQ(HintAt(r.left()), shared ? previous_hint : expected);
    EXPECT_EQ(HintAt(r.left() + 15), expected);  // one pixel in
    EXPECT_EQ(HintAt(r.left() + r.width()), expected);
    EXPECT_EQ(HintAt(r.center().x()), expected);
    previous = r;
    previous_hint = expected;
  }
  for (int separator : {4, 8, 12}) {
    SCOPED_TRACE(separator);
    const QRectF r = parts().Toolbar1->ButtonRectTwips(separator);
    EXPECT_EQ(HintAt(r.center().x()), QStringLiteral("Готов к работе"));
  }
}

TEST_F(StatusWindow, SharedEdgeGoesToTheLowerButton) {
  form().show();
  // Neighbouring buttons with no separator between them touch: the right edge of one is
  // the left edge of the next, and the lower index is tested first.
  int shared = 0;
  for (std::size_t i = 0; i + 1 < std::size(kButtonHints); ++i) {
    const int index = kButtonHints[i].first;
    if (kButtonHints[i + 1].first != index + 1) continue;
    const QRectF lower = parts().Toolbar1->ButtonRectTwips(index);
    const QRectF upper = parts().Toolbar1->ButtonRectTwips(index + 1);
    if (lower.left() + lower.width() != upper.left()) continue;
    ++shared;
    EXPECT_EQ(HintAt(upper.left()), QString::fromUtf16(kButtonHints[i].second)) << index;
  }
  EXPECT_GT(shared, 0) << "no two buttons of the toolbar touch";
}

TEST_F(StatusWindow, FontListZoneAndTheHiddenProgressSurface) {
  form().show();
  const double left = parts().Combo1->x() * 15.0;
  const double right = left + parts().Combo1->width() * 15.0;
  EXPECT_EQ(HintAt(left - 100), QStringLiteral("Выберите размер шрифта"));
  EXPECT_EQ(HintAt(right + 100), QStringLiteral("Выберите размер шрифта"));
  EXPECT_EQ(HintAt(left - 101), QStringLiteral("Готов к работе"));
  EXPECT_EQ(HintAt(right + 101), QStringLiteral("Готов к работе"));
  // Picture1 is hidden while no conversion runs: its area gets the toolbar's hints, the
  // font list's near the list and the ready message further left.
  ASSERT_FALSE(parts().Picture1->isVisible());
  const QRect p = parts().Picture1->geometry();
  EXPECT_EQ(HintAt((p.x() + p.width()) * 15.0), QStringLiteral("Выберите размер шрифта"));
  EXPECT_EQ(HintAt(p.center().x() * 15.0), QStringLiteral("Готов к работе"));
  // And a real pointer move over the hidden surface's place reaches the toolbar.
  parts().StatusBar1->SetPanelText(StatusPanel::Message, QStringLiteral("-"));
  MoveOver(parts().Toolbar1, p.center());
  EXPECT_EQ(Panel1(), QStringLiteral("Готов к работе"));
}

TEST_F(StatusWindow, PointerMovesOverEachPart) {
  form().show();
  MoveOver(parts().Toolbar1->Button(6));
  EXPECT_EQ(Panel1(), QStringLiteral("Перекодировать исходный текст в кириллицу"));
  MoveOver(parts().StatusBar1->Panel(StatusPanel::Time));
  EXPECT_EQ(Panel1(), QStringLiteral("Готов к работе"));
  parts().Picture1->show();
  MoveOver(parts().Picture1);
  EXPECT_EQ(Panel1(), QStringLiteral("Состояние процесса перекодирования"));
  parts().Picture1->hide();
  MoveOver(parts().Text1->viewport());
  EXPECT_EQ(Panel1(), QStringLiteral("Исходный текст (0 символов)"));
  // The font list has no pointer handler of its own, and a move over it is not one over
  // the toolbar: the last hint stays.
  MoveOver(parts().Combo1);
  EXPECT_EQ(Panel1(), QStringLiteral("Исходный текст (0 символов)"));
}

TEST_F(StatusWindow, PaneCountsInPanelAndTooltip) {
  form().show();
  TextBox& text1 = *parts().Text1;
  TextBox& text2 = *parts().Text2;
  MoveOver(text1.viewport());
  EXPECT_EQ(Panel1(), QStringLiteral("Исходный текст (0 символов)"));
  EXPECT_EQ(text1.toolTip(), QStringLiteral("Исходный текст (0 символов)"));

  text1.setFocus();
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  QApplication::sendEvent(&text1, &enter);
  MoveOver(text1.viewport());
  EXPECT_EQ(Panel1(), QStringLiteral("Исходный текст (2 символов)"));
  EXPECT_EQ(text1.toolTip(), QStringLiteral("Исходный текст (2 символов)"));

  text2.SetText(QString(65500, u'ё'));
  MoveOver(text2.viewport());
  EXPECT_EQ(Panel1(), QStringLiteral("Перекодированный текст (65500 символов)"));
  EXPECT_EQ(text2.toolTip(), QStringLiteral("Перекодированный текст (65500 символов)"));
}

TEST_F(StatusWindow, FontListGainingTheFocus) {
  form().show();
  form().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form()));
  parts().StatusBar1->SetPanelText(StatusPanel::Message, QStringLiteral("-"));
  parts().Combo1->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(Panel1(), QStringLiteral("Выберите размер шрифта"));
}

TEST_F(StatusWindow, ClockWritesTimeThenDate) {
  // The time is read first and the date after it: across midnight the panels show the
  // last minute of one day and the date of the next.
  std::vector<QDateTime> readings{QDateTime(QDate(2001, 3, 4), QTime(23, 59, 59)),
                                  QDateTime(QDate(2001, 3, 5), QTime(0, 0, 0))};
  std::size_t next = 0;
  MainWindowTestAccess::setClock(form(),
                                 [&] { return readings[std::min(next++, readings.size() - 1)]; });
  std::vector<StatusPanel> writes;
  QObject::connect(parts().StatusBar1, &StatusBar::PanelTextChanged,
                   [&writes](StatusPanel panel) { writes.push_back(panel); });
  MainWindowTestAccess::showClock(form());
  EXPECT_EQ(parts().StatusBar1->PanelText(StatusPanel::Time), QStringLiteral("23:59"));
  EXPECT_EQ(parts().StatusBar1->PanelText(StatusPanel::Date), QStringLiteral("05.03.2001"));
  EXPECT_EQ(writes, (std::vector<StatusPanel>{StatusPanel::Time, StatusPanel::Date}));
}

TEST_F(StatusWindow, TimerRefreshesTheClock) {
  EXPECT_EQ(parts().Timer1->interval(), 30000);
  EXPECT_TRUE(parts().Timer1->isActive());
  MainWindowTestAccess::setClock(form(),
                                 [] { return QDateTime(QDate(2001, 3, 5), QTime(9, 5, 30)); });
  QMetaObject::invokeMethod(parts().Timer1, "timeout");
  EXPECT_EQ(parts().StatusBar1->PanelText(StatusPanel::Time), QStringLiteral("9:05"));
  EXPECT_EQ(parts().StatusBar1->PanelText(StatusPanel::Date), QStringLiteral("05.03.2001"));
}

TEST_F(StatusWindow, FontListStartsAtTwelve) {
  QComboBox& list = *parts().Combo1;
  ASSERT_EQ(list.count(), 7);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(list.itemText(i), QString::number(8 + i));
  EXPECT_FALSE(list.isEditable());
  EXPECT_EQ(list.toolTip(), QStringLiteral("Размер шрифта"));
  EXPECT_EQ(list.font().family(), test::FamilyFor(kSansSerifFontName));
  EXPECT_TRUE(list.font().bold());
  EXPECT_EQ(list.palette().color(QPalette::ButtonText), QColor(0, 0, 255));
  EXPECT_EQ(list.currentText(), QStringLiteral("12"));
  EXPECT_EQ(parts().Text1->FontSize(), 12.0);
  EXPECT_EQ(parts().Text2->FontSize(), 12.0);
  EXPECT_EQ(form().focusWidget(), parts().Text1);
}

// The list's blue text holds in its drop-down part too, not only in the closed box.
TEST_F(StatusWindow, FontListEntriesAreBlueWhenDroppedDown) {
  form().show();
  QComboBox& list = *parts().Combo1;
  list.showPopup();
  QAbstractItemView* view = list.view();
  ASSERT_TRUE(view->isVisible());
  const QImage shot = view->viewport()->grab().toImage();
  const qreal dpr = shot.devicePixelRatio();
  const auto inkOf = [&](int row) {
    const QRect r = view->visualRect(list.model()->index(row, 0)) &
                    QRect(QPoint(0, 0), (QSizeF(shot.size()) / dpr).toSize());
    struct Ink {
      int blue = 0, dark = 0, light = 0;
    } ink;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x) {
        const QColor c = shot.pixelColor(int(x * dpr), int(y * dpr));
        if (c.blue() > 160 && c.red() < 100 && c.green() < 100)
          ++ink.blue;
        else if (qGray(c.rgb()) < 100 && c.blue() < c.red() + 60)
          ++ink.dark;
        else if (qGray(c.rgb()) > 240)
          ++ink.light;
      }
    return ink;
  };
  const auto plain = inkOf(0);    // "8"
  const auto current = inkOf(4);  // "12", highlighted
  list.hidePopup();
  EXPECT_GT(plain.blue, 0);
  EXPECT_EQ(plain.dark, 0) << "entry drawn in another dark colour";
  // The highlighted entry stays readable: light text on the highlight, not blue on it.
  EXPECT_EQ(current.blue, 0);
  EXPECT_GT(current.light, 0);
}

TEST_F(StatusWindow, ChoosingASizeSetsBothPanesAndFocusesTheSource) {
  form().show();
  parts().Text2->setFocus();
  parts().Combo1->setCurrentIndex(0);  // "8"
  EXPECT_EQ(parts().Text1->FontSize(), 8.0);
  EXPECT_EQ(parts().Text2->FontSize(), 8.0);
  EXPECT_EQ(form().focusWidget(), parts().Text1);
  // Each run of the handler moves the focus, whether or not the size changes.
  parts().Text2->setFocus();
  MainWindowTestAccess::applyFontSize(form());
  EXPECT_EQ(parts().Text1->FontSize(), 8.0);
  EXPECT_EQ(form().focusWidget(), parts().Text1);
}

}  // namespace
}  // namespace kirlator::ui
