#pragma once

// How the window tests print Qt values in their failure messages. Every test file that
// compares such values includes this one header: the printer GoogleTest picks for a type
// must be the same in the whole test program.

#include <QColor>
#include <QString>
#include <ostream>

// A text in double quotes, as UTF-8, with the characters that would hide in a message
// written out: line ends (a lone CR, a lone LF and CR LF look alike otherwise), tabs,
// quotes, backslashes and other control characters.
inline void PrintTo(const QString& text, std::ostream* os) {
  QString shown;
  shown.reserve(text.size() + 2);
  for (const QChar c : text) {
    switch (c.unicode()) {
      case u'\r':
        shown += QLatin1String("\\r");
        break;
      case u'\n':
        shown += QLatin1String("\\n");
        break;
      case u'\t':
        shown += QLatin1String("\\t");
        break;
      case u'"':
        shown += QLatin1String("\\\"");
        break;
      case u'\\':
        shown += QLatin1String("\\\\");
        break;
      default:
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c.unicode() == 0x2029)
          shown += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
          shown += c;
    }
  }
  *os << '"' << shown.toStdString() << '"';
}

// A colour as "#rrggbb" (with the alpha in front where it is not opaque).
inline void PrintTo(const QColor& colour, std::ostream* os) {
  *os << colour.name(colour.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb).toStdString();
}
