#include "ui/widgets/fonts.h"

#include <QFontDatabase>
#include <QHash>
#include <QStringList>
#include <algorithm>

namespace kirlator::ui {

namespace {

// A family as QFontDatabase::families() lists it, without the " [foundry]" it adds
// where several foundries make a family of that name.
QString WithoutFoundry(const QString& listed) {
  const qsizetype bracket = listed.indexOf(QLatin1String(" ["));
  return bracket < 0 ? listed : listed.left(bracket);
}

}  // namespace

void RegisterFontSubstitutions() {
  static const bool registered = [] {
    QFont::insertSubstitutions(QString::fromUtf16(kPaneFontName),
                               {QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"),
                                QStringLiteral("DejaVu Sans Mono")});
    QFont::insertSubstitutions(QString::fromUtf16(kSansSerifFontName),
                               {QStringLiteral("Microsoft Sans Serif"),
                                QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    return true;
  }();
  (void)registered;
}

QString InstalledFamily(const QString& name) {
  // The window's fonts are made on the GUI thread only.
  static QHash<QString, QString> found;
  const auto known = found.constFind(name);
  if (known != found.cend()) return *known;
  RegisterFontSubstitutions();
  // Qt tries the name, then its substitutions in order, each by its family name.
  QStringList wanted{name};
  wanted += QFont::substitutes(name);
  const QStringList installed = QFontDatabase::families();
  QString family = name;
  for (const QString& w : wanted) {
    const auto it = std::find_if(installed.cbegin(), installed.cend(), [&w](const QString& f) {
      return WithoutFoundry(f).compare(w, Qt::CaseInsensitive) == 0;
    });
    if (it != installed.cend()) {
      family = WithoutFoundry(*it);
      break;
    }
  }
  found.insert(name, family);
  return family;
}

QFont PaneFont(double points) {
  QFont font(InstalledFamily(QString::fromUtf16(kPaneFontName)));
  font.setStyleHint(QFont::TypeWriter);
  font.setPointSizeF(points);
  return font;
}

QFont SansSerifFont(double points, bool bold) {
  QFont font(InstalledFamily(QString::fromUtf16(kSansSerifFontName)));
  font.setStyleHint(QFont::SansSerif);
  font.setPointSizeF(points);
  font.setBold(bold);
  return font;
}

}  // namespace kirlator::ui
