// The about window, opened by the main window's command and driven from inside its
// modal loop.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFontInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <functional>

#include "tests/ui/font_faces.h"
#include "tests/ui/palettes.h"
#include "tests/ui/qt_printers.h"
#include "tests/ui/window_access.h"
#include "ui/about/about_window.h"
#include "ui/widgets/fonts.h"

namespace kirlator::ui {
namespace {

// The about window's controls, each found by its object name.
struct AboutParts {
  explicit AboutParts(const QWidget& about)
      : Picture1(test::child<QLabel>(&about, "Picture1")),
        Label1(test::child<QLabel>(&about, "Label1")),
        Label4(test::child<QLabel>(&about, "Label4")),
        Label3(test::child<QLabel>(&about, "Label3")),
        Label2(test::child<QLabel>(&about, "Label2")),
        Text1(test::child<QLineEdit>(&about, "Text1")),
        Line1(test::child<QFrame>(&about, "Line1")),
        Line2(test::child<QFrame>(&about, "Line2")),
        Command1(test::child<QPushButton>(&about, "Command1")) {}

  QLabel* Picture1;
  QLabel* Label1;
  QLabel* Label4;
  QLabel* Label3;
  QLabel* Label2;
  QLineEdit* Text1;
  QFrame* Line1;
  QFrame* Line2;
  QPushButton* Command1;
};

class About : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    StartupOptions options;
    options.table_path = (dir_.path() + QStringLiteral("/TRANSLIT.CHR")).toStdString();
    options.exe_base_name = QStringLiteral("translit");
    form_ = std::make_unique<MainWindow>(options);
  }

  // Runs the about command; `inside` sees the about window while it is shown modally and
  // must close it. Returns how many times it ran.
  int RunAbout(const std::function<void(AboutWindow&)>& inside) {
    int seen = 0;
    QTimer::singleShot(0, [&] {
      auto* about = qobject_cast<AboutWindow*>(QApplication::activeModalWidget());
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
    form_->showAbout();
    return seen;
  }

  MainWindowParts parts() const { return MainWindowParts(*form_); }

  QTemporaryDir dir_;
  std::unique_ptr<MainWindow> form_;
};

void Key(QWidget* target, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(target, &press);
}

TEST_F(About, ShowsCaptionTitleIconAndVersionLine) {
  const int runs = RunAbout([&](AboutWindow& about) {
    const AboutParts ui(about);
    EXPECT_EQ(about.windowTitle(), QStringLiteral("О Программе \"Кирлатор\""));
    EXPECT_EQ(ui.Label1->text(), QStringLiteral("Кирлатор"));
    EXPECT_TRUE(ui.Label1->font().bold());
    EXPECT_TRUE(ui.Label1->wordWrap());
    EXPECT_EQ(ui.Label4->text(), QStringLiteral("TRANSLIT.EXE  Версия 2.0.0"));
    EXPECT_EQ(ui.Label2->text(), QStringLiteral("E-mail:"));
    EXPECT_FALSE(ui.Label3->text().isEmpty());
    EXPECT_TRUE(ui.Text1->isReadOnly());
    EXPECT_TRUE(ui.Text1->font().underline());
    EXPECT_EQ(ui.Command1->text(), QStringLiteral("ОК"));
    EXPECT_TRUE(ui.Command1->font().bold());
    EXPECT_TRUE(about.isModal());
    EXPECT_EQ(about.windowIcon().cacheKey(), form_->windowIcon().cacheKey());
    EXPECT_FALSE(ui.Picture1->pixmap().isNull());
    ui.Command1->click();
  });
  EXPECT_EQ(runs, 1);
}

TEST_F(About, IsAFixedDialogWithoutTitleBarButtonsAndEveryControlInItsPlace) {
  RunAbout([&](AboutWindow& about) {
    const AboutParts ui(about);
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
        {ui.Picture1, {20, 20, 36, 36}},   {ui.Label1, {80, 20, 194, 36}},
        {ui.Label4, {80, 60, 193, 13}},    {ui.Label3, {80, 80, 193, 13}},
        {ui.Label2, {80, 100, 37, 17}},    {ui.Text1, {120, 100, 153, 19}},
        {ui.Command1, {80, 144, 157, 29}},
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
    EXPECT_EQ(ui.Line1->geometry(), QRect(8, 127, 297, 2));
    EXPECT_EQ(ui.Line2->geometry(), QRect(8, 128, 297, 1));
    EXPECT_NE(ui.Line1->palette().color(QPalette::Window),
              ui.Line2->palette().color(QPalette::Window));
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
  RunAbout([&](AboutWindow& about) {
    const AboutParts ui(about);
    struct Row {
      const char* control;
      QFont font;
      double points;
      bool bold;
      bool underline;
    };
    // The face Qt gives for the name, through the program's substitutions.
    const QString sans = test::FamilyFor(kSansSerifFontName);
    const Row rows[] = {
        {"Label1", ui.Label1->font(), 9.75, true, false},
        {"Text1", ui.Text1->font(), 8.25, false, true},
        {"Command1", ui.Command1->font(), 8.25, true, false},
    };
    for (const Row& row : rows) {
      SCOPED_TRACE(row.control);
      EXPECT_EQ(row.font.family(), sans);
      EXPECT_DOUBLE_EQ(row.font.pointSizeF(), row.points);
      EXPECT_EQ(row.font.bold(), row.bold);
      EXPECT_EQ(row.font.underline(), row.underline);
    }
    // "E-mail:" and the address it names read as one line.
    const int caption = FirstInkRow(about, ui.Label2);
    const int address = FirstInkRow(about, ui.Text1);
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
      const int runs = RunAbout([&](AboutWindow& about) {
        const AboutParts ui(about);
        QWidget* target = control == 0 ? static_cast<QWidget*>(ui.Text1) : ui.Command1;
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
    RunAbout([&](AboutWindow& about) {
      const AboutParts ui(about);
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
    parts().MnuKodForvard->setChecked(checked);
    RunAbout([&](AboutWindow& about) {
      const AboutParts ui(about);
      EXPECT_EQ(about.windowFlags().testFlag(Qt::WindowStaysOnTopHint), checked);
      // Every activation applies the main window's current choice.
      parts().MnuKodForvard->setChecked(!checked);
      QEvent activate(QEvent::WindowActivate);
      QApplication::sendEvent(&about, &activate);
      EXPECT_EQ(about.windowFlags().testFlag(Qt::WindowStaysOnTopHint), !checked);
      about.accept();
    });
  }
}

// The contact line showed as a lighter box on a dark palette. It lies on the window's
// own background, and the rules take the palette's dark and light shades, under the
// palette the window opens with and after a change while it is open.
TEST_F(About, FieldsFollowThePalette) {
  const auto follows = [](AboutWindow& about) {
    const AboutParts ui(about);
    const QPalette& window = about.palette();
    EXPECT_EQ(ui.Text1->palette().color(QPalette::Base), window.color(QPalette::Window));
    EXPECT_EQ(ui.Text1->palette().color(QPalette::Text), window.color(QPalette::Text));
    EXPECT_EQ(ui.Line1->palette().color(QPalette::Window), window.color(QPalette::Dark));
    EXPECT_EQ(ui.Line2->palette().color(QPalette::Window), window.color(QPalette::Light));
  };
  RunAbout([&](AboutWindow& about) {
    follows(about);
    {
      test::ApplicationPalette dark(test::DarkPalette());
      EXPECT_EQ(about.palette().color(QPalette::Window), QColor(0x35, 0x35, 0x35));
      follows(about);
    }
    follows(about);
    about.accept();
  });
  test::ApplicationPalette dark(test::DarkPalette());
  RunAbout([&](AboutWindow& about) {
    follows(about);
    about.accept();
  });
}

// Transient for the main window, so that window managers keep the two together; and
// minimised all the same, it comes back when the main window is activated.
TEST_F(About, BelongsToTheMainWindowAndComesBackWithIt) {
  form_->show();
  RunAbout([&](AboutWindow& about) {
    ASSERT_NE(about.windowHandle(), nullptr);
    EXPECT_EQ(about.windowHandle()->transientParent(), form_->windowHandle());
    EXPECT_TRUE(about.isWindow());
    about.showMinimized();
    ASSERT_TRUE(about.isMinimized());
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(form_.get(), &activate);
    EXPECT_FALSE(about.isMinimized());
    EXPECT_TRUE(about.isVisible());
    about.accept();
  });
}

// The main window's controls are found by name while the about window is open: the
// about window's Text1 and Picture1 are not among the main window's children.
TEST_F(About, LeavesTheMainWindowsNamesItsOwn) {
  form_->show();
  RunAbout([&](AboutWindow& about) {
    for (const char* name : {"Text1", "Picture1"}) {
      SCOPED_TRACE(name);
      EXPECT_EQ(form_->findChildren<QObject*>(QLatin1String(name)).size(), 1);
      EXPECT_EQ(about.findChildren<QObject*>(QLatin1String(name)).size(), 1);
    }
    about.accept();
  });
}

// The executable's name is the user's: shown as it is, never read as markup.
TEST(AboutText, TheExecutablesNameIsPlainText) {
  AboutInfo info;
  info.exe_base_name = QStringLiteral("<b>x</b>");
  AboutWindow about(info);
  const AboutParts ui(about);
  EXPECT_EQ(ui.Label4->textFormat(), Qt::PlainText);
  EXPECT_TRUE(ui.Label4->text().startsWith(QStringLiteral("<B>X</B>.EXE")));
}

}  // namespace
}  // namespace kirlator::ui
