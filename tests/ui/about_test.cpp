// The about window, opened by the main window's command and driven from inside its
// modal loop.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

#include "tests/ui/qt_printers.h"
#include "ui/about/form7.h"
#include "ui/main/form1.h"

namespace kirlator::ui {
namespace {

class About : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    StartupOptions options;
    options.table_path = (dir_.path() + QStringLiteral("/TRANSLIT.CHR")).toStdString();
    options.exe_base_name = QStringLiteral("translit");
    form_ = std::make_unique<Form1>(options);
  }

  // Runs the about command; `inside` sees the about window while it is shown modally and
  // must close it. Returns how many times it ran.
  int RunAbout(const std::function<void(Form7&)>& inside) {
    int seen = 0;
    QTimer::singleShot(0, [&] {
      auto* about = qobject_cast<Form7*>(QApplication::activeModalWidget());
      if (!about) {
        ADD_FAILURE() << "the about window is not the active modal window";
        if (QWidget* w = QApplication::activeModalWidget()) w->close();
        return;
      }
      ++seen;
      inside(*about);
      if (about->isVisible()) {
        ADD_FAILURE() << "the about window is still open";
        about->reject();
      }
    });
    form_->MnuHelpAbout_Click();
    return seen;
  }

  QTemporaryDir dir_;
  std::unique_ptr<Form1> form_;
};

void Key(QWidget* target, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(target, &press);
}

TEST_F(About, ShowsCaptionTitleIconAndVersionLine) {
  const int runs = RunAbout([&](Form7& about) {
    EXPECT_EQ(about.windowTitle(), QStringLiteral("О Программе \"Кирлатор\""));
    EXPECT_EQ(about.Label1->text(), QStringLiteral("Кирлатор"));
    EXPECT_TRUE(about.Label1->font().bold());
    EXPECT_TRUE(about.Label1->wordWrap());
    EXPECT_EQ(about.Label4->text(), QStringLiteral("TRANSLIT.EXE  Версия 2.0.0"));
    EXPECT_EQ(about.Label2->text(), QStringLiteral("E-mail:"));
    EXPECT_FALSE(about.Label3->text().isEmpty());
    EXPECT_TRUE(about.Text1->isReadOnly());
    EXPECT_TRUE(about.Text1->font().underline());
    EXPECT_EQ(about.Command1->text(), QStringLiteral("ОК"));
    EXPECT_TRUE(about.Command1->font().bold());
    EXPECT_TRUE(about.isModal());
    EXPECT_EQ(about.windowIcon().cacheKey(), form_->windowIcon().cacheKey());
    EXPECT_FALSE(about.Picture1->pixmap().isNull());
    about.Command1->click();
  });
  EXPECT_EQ(runs, 1);
}

TEST_F(About, IsAFixedDialogWithoutTitleBarButtonsAndEveryControlInItsPlace) {
  RunAbout([&](Form7& about) {
    EXPECT_EQ(about.size(), QSize(313, 184));
    EXPECT_EQ(about.minimumSize(), about.maximumSize());
    const Qt::WindowFlags flags = about.windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
    for (Qt::WindowType button :
         {Qt::WindowSystemMenuHint, Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint,
          Qt::WindowCloseButtonHint, Qt::WindowContextHelpButtonHint})
      EXPECT_FALSE(flags.testFlag(button)) << button;

    // Left, top and at least the width and height given in twips, at 15 twips a pixel;
    // no text is cut off by its box.
    const std::pair<QWidget*, QRect> places[] = {
        {about.Picture1, {20, 20, 36, 36}},   {about.Label1, {80, 20, 194, 36}},
        {about.Label4, {80, 60, 193, 13}},    {about.Label3, {80, 80, 193, 13}},
        {about.Label2, {80, 100, 37, 17}},    {about.Text1, {120, 100, 153, 19}},
        {about.Command1, {80, 144, 157, 29}},
    };
    for (const auto& [w, r] : places) {
      SCOPED_TRACE(w->metaObject()->className());
      EXPECT_EQ(w->pos(), r.topLeft());
      EXPECT_GE(w->width(), r.width());
      EXPECT_GE(w->height(), r.height());
      EXPECT_GE(w->width(), w->sizeHint().width());
      EXPECT_GE(w->height(), w->sizeHint().height());
      EXPECT_TRUE(about.rect().contains(w->geometry()));
    }
    EXPECT_EQ(about.Line1->geometry(), QRect(8, 127, 297, 2));
    EXPECT_EQ(about.Line2->geometry(), QRect(8, 128, 297, 1));
    EXPECT_NE(about.Line1->palette().color(QPalette::Window),
              about.Line2->palette().color(QPalette::Window));
    about.accept();
  });
}

// The first row of dark pixels of a control as drawn in the window, from the window's top.
int FirstInkRow(QWidget& window, QWidget* control) {
  const QImage shot = window.grab().toImage();
  const qreal dpr = shot.devicePixelRatio();
  const QRect r = control->geometry();
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (qGray(shot.pixel(int(x * dpr), int(y * dpr))) < 96) return y;
  return -1;
}

TEST_F(About, FontsOfTheTitleButtonAndContactLine) {
  RunAbout([&](Form7& about) {
    struct Row {
      const char* control;
      QFont font;
      double points;
      bool bold;
      bool underline;
    };
    const Row rows[] = {
        {"Label1", about.Label1->font(), 9.75, true, false},
        {"Text1", about.Text1->font(), 8.25, false, true},
        {"Command1", about.Command1->font(), 8.25, true, false},
    };
    for (const Row& row : rows) {
      SCOPED_TRACE(row.control);
      EXPECT_EQ(row.font.family(), QStringLiteral("MS Sans Serif"));
      EXPECT_DOUBLE_EQ(row.font.pointSizeF(), row.points);
      EXPECT_EQ(row.font.bold(), row.bold);
      EXPECT_EQ(row.font.underline(), row.underline);
    }
    // "E-mail:" and the address it names read as one line.
    const int caption = FirstInkRow(about, about.Label2);
    const int address = FirstInkRow(about, about.Text1);
    ASSERT_GE(caption, 0);
    ASSERT_GE(address, 0);
    EXPECT_LE(std::abs(caption - address), 1) << caption << " " << address;
    about.accept();
  });
}

TEST_F(About, EnterAndEscapeCloseItWhicheverControlHasTheFocus) {
  for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
    for (int control = 0; control < 2; ++control) {
      SCOPED_TRACE(testing::Message() << "key " << key << " control " << control);
      const int runs = RunAbout([&](Form7& about) {
        QWidget* target = control == 0 ? static_cast<QWidget*>(about.Text1) : about.Command1;
        target->setFocus();
        Key(target, key);
        EXPECT_FALSE(about.isVisible());
      });
      EXPECT_EQ(runs, 1);
    }
  }
}

TEST_F(About, IsCentredOnTheScreenAfreshAtEveryOpening) {
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  for (int opening = 0; opening < 2; ++opening) {
    RunAbout([&](Form7& about) {
      const QRect outer = about.frameGeometry();
      EXPECT_LE(std::abs(outer.center().x() - screen.center().x()), 1) << opening;
      EXPECT_LE(std::abs(outer.center().y() - screen.center().y()), 1) << opening;
      about.move(screen.topLeft() + QPoint(5, 5));
      about.accept();
    });
  }
}

TEST_F(About, IsTopmostOnlyWhileTheMainWindowsCheckMarkIsSet) {
  for (bool checked : {true, false}) {
    form_->MnuKodForvard->setChecked(checked);
    RunAbout([&](Form7& about) {
      EXPECT_EQ(about.windowFlags().testFlag(Qt::WindowStaysOnTopHint), checked);
      // Every activation applies the main window's current choice.
      form_->MnuKodForvard->setChecked(!checked);
      QEvent activate(QEvent::WindowActivate);
      QApplication::sendEvent(&about, &activate);
      EXPECT_EQ(about.windowFlags().testFlag(Qt::WindowStaysOnTopHint), !checked);
      about.accept();
    });
  }
}

}  // namespace
}  // namespace kirlator::ui
