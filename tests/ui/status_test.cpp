#include <gtest/gtest.h>

#include <QLabel>
#include <cmath>
#include <vector>

#include "ui/main/clock.h"
#include "ui/main/fonts.h"
#include "ui/main/hints.h"
#include "ui/main/statusbar.h"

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
  ToolbarSpans bar{};  // every entry at 0 with width 0 ...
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
  const char16_t* texts[] = {u"Готов к работе", u"11:11", u"11.11.1999"};
  const char16_t* tips[] = {u"Строка состояния", u"Текущее время", u"Текущая дата"};
  for (int i = 1; i <= 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(bar.PanelText(i), QString::fromUtf16(texts[i - 1]));
    EXPECT_EQ(bar.Panel(i)->toolTip(), QString::fromUtf16(tips[i - 1]));
    EXPECT_EQ(bar.Panel(i)->frameShape(), QFrame::Panel);
    EXPECT_EQ(bar.Panel(i)->frameShadow(), QFrame::Sunken);
  }
  EXPECT_EQ(bar.PanelText(0), QString());
  EXPECT_EQ(bar.PanelText(4), QString());
  EXPECT_EQ(bar.Panel(4), nullptr);
}

TEST(StatusBarPanels, WritesAreReportedEvenWhenUnchanged) {
  StatusBar bar;
  std::vector<int> writes;
  QObject::connect(&bar, &StatusBar::PanelTextChanged, [&writes](int i) { writes.push_back(i); });
  bar.SetPanelText(1, QStringLiteral("Готов к работе"));
  bar.SetPanelText(3, QStringLiteral("05.03.2001"));
  bar.SetPanelText(4, QStringLiteral("ignored"));
  EXPECT_EQ(writes, (std::vector<int>{1, 3}));
  EXPECT_EQ(bar.PanelText(3), QStringLiteral("05.03.2001"));
}

// Widths in twips, to the pixel (a pixel is 15 twips).
double WidthTwips(const StatusBar& bar, int panel) { return bar.Panel(panel)->width() * 15.0; }

TEST(StatusBarPanels, PanelOneTakesTheSpareWidth) {
  RegisterFontSubstitutions();
  StatusBar bar;
  bar.resize(528, 21);
  bar.show();  // the window's initial width of 7920 twips
  EXPECT_NEAR(WidthTwips(bar, 1), 6000, 7.5);
  EXPECT_NEAR(WidthTwips(bar, 2), 600, 7.5);
  EXPECT_NEAR(WidthTwips(bar, 3), 1000, 7.5);
  bar.resize(628, 21);  // 1500 twips wider
  EXPECT_NEAR(WidthTwips(bar, 1), 7500, 7.5);
  EXPECT_NEAR(WidthTwips(bar, 2), 600, 7.5);
  EXPECT_NEAR(WidthTwips(bar, 3), 1000, 7.5);
  EXPECT_LE(bar.Panel(3)->geometry().right(), bar.width());
  bar.resize(200, 21);  // far narrower: panel 1 stops at its minimum
  EXPECT_NEAR(WidthTwips(bar, 1), 1440, 7.5);
  EXPECT_NEAR(WidthTwips(bar, 2), 600, 7.5);
}

TEST(StatusBarPanels, TimeAndDateStayReadable) {
  StatusBar bar;  // in whatever face the system gives, substituted or not
  bar.resize(528, 21);
  bar.show();
  bar.SetPanelText(2, QStringLiteral("23:59"));
  bar.SetPanelText(3, QStringLiteral("28.08.2088"));
  for (int i : {2, 3}) {
    const QLabel* panel = bar.Panel(i);
    EXPECT_LE(panel->fontMetrics().horizontalAdvance(panel->text()),
              panel->contentsRect().width() - panel->indent())
        << i;
  }
  EXPECT_LE(bar.Panel(3)->geometry().right(), bar.width());
}

}  // namespace
}  // namespace kirlator::ui
