// The window's fonts: asked for by the families Qt ends up with for the names the window
// gives ("Courier New Cyr", "MS Sans Serif"), so that the text looks the same as when
// asked for by those names, without Qt first looking for faces that are not there.

#include "ui/widgets/fonts.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>

#include "tests/ui/font_faces.h"
#include "tests/ui/window_access.h"

namespace kirlator::ui {
namespace {

using test::FamilyFor;
using test::QtHasFaces;

QImage Drawn(const QFont& font) {
  QImage image(420, 40, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setFont(font);
  // Cyrillic, Latin, and signs the stand-ins may not have.
  painter.drawText(4, 28, QString::fromUtf8("Съешь же ещё Yo ё № ∑ ☺ ₽ Ѣ"));
  return image;
}

TEST(Fonts, TheFamiliesQtEndsUpWithForTheNamesGiven) {
  const QString pane = FamilyFor(kPaneFontName);
  const QString sans = FamilyFor(kSansSerifFontName);
  EXPECT_EQ(PaneFont(12).family(), pane);
  if (QtHasFaces()) EXPECT_EQ(QFontInfo(PaneFont(12)).family(), pane);
  EXPECT_EQ(SansSerifFont(8.25, true).family(), sans);
  if (QtHasFaces()) EXPECT_EQ(QFontInfo(SansSerifFont(8.25, false)).family(), sans);
  // The same text, drawn the same way, as when the names themselves are asked for.
  QFont byName(QString::fromUtf16(kPaneFontName));
  byName.setStyleHint(QFont::TypeWriter);
  byName.setPointSizeF(12);
  EXPECT_EQ(Drawn(PaneFont(12)), Drawn(byName));
  QFont sansByName(QString::fromUtf16(kSansSerifFontName));
  sansByName.setStyleHint(QFont::SansSerif);
  sansByName.setPointSizeF(8.25);
  sansByName.setBold(true);
  EXPECT_EQ(Drawn(SansSerifFont(8.25, true)), Drawn(sansByName));
}

TEST(Fonts, InstalledFamilyOfANameAndItsSubstitutions) {
  // Nothing installed: the name, left to Qt's own fallbacks.
  QFont::insertSubstitution(QStringLiteral("Kirlator No Face"), QStringLiteral("No Such Face 2"));
  EXPECT_EQ(InstalledFamily(QStringLiteral("Kirlator No Face")),
            QStringLiteral("Kirlator No Face"));
  EXPECT_EQ(InstalledFamily(QStringLiteral("Kirlator Unknown")),
            QStringLiteral("Kirlator Unknown"));
  // The test command installs DejaVu; Wine's offscreen platform has no font at all.
  if (!QFontDatabase::hasFamily(QStringLiteral("DejaVu Sans Mono"))) {
    GTEST_SKIP() << "DejaVu Sans Mono is not installed";
  }
  // The first installed of the substitutions, in the database's spelling.
  QFont::insertSubstitutions(QStringLiteral("Kirlator Test Face"),
                             {QStringLiteral("No Such Face 1"), QStringLiteral("dejavu sans mono"),
                              QStringLiteral("DejaVu Sans")});
  EXPECT_EQ(InstalledFamily(QStringLiteral("Kirlator Test Face")),
            QStringLiteral("DejaVu Sans Mono"));
  // An installed name is itself, whatever its substitutions.
  QFont::insertSubstitution(QStringLiteral("DejaVu Sans"), QStringLiteral("DejaVu Sans Mono"));
  EXPECT_EQ(InstalledFamily(QStringLiteral("DejaVu Sans")), QStringLiteral("DejaVu Sans"));
}

TEST(Fonts, EveryControlOfTheWindowHasTheFaceOfItsName) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  StartupOptions options;
  options.table_path = (dir.path() + QStringLiteral("/KIRLATOR.CHR")).toStdString();
  options.exe_base_name = QStringLiteral("kirlator");
  MainWindow window(options);
  window.show();
  const MainWindowParts parts(window);
  const QString pane = FamilyFor(kPaneFontName);
  const QString sans = FamilyFor(kSansSerifFontName);
  const std::pair<const QWidget*, const QString*> controls[] = {
      {parts.Text1, &pane},
      {parts.Text2, &pane},
      {parts.Combo1, &sans},
      {parts.Picture1, &sans},
      {parts.StatusBar1->Panel(StatusPanel::Message), &sans},
      {parts.StatusBar1->Panel(StatusPanel::Date), &sans},
  };
  for (const auto& [control, face] : controls) {
    SCOPED_TRACE(control->objectName().toStdString());
    EXPECT_EQ(control->font().family(), *face);
    if (QtHasFaces()) EXPECT_EQ(QFontInfo(control->font()).family(), *face);
  }
}

}  // namespace
}  // namespace kirlator::ui
