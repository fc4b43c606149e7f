#pragma once

#include <QApplication>
#include <QPalette>

namespace kirlator::test {

// A dark desktop theme's palette, as the usual dark colour schemes give it: light text
// on dark grey.
inline QPalette DarkPalette() {
  QPalette p(QColor(0x35, 0x35, 0x35));
  for (const QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
    p.setColor(g, QPalette::Window, QColor(0x35, 0x35, 0x35));
    p.setColor(g, QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    p.setColor(g, QPalette::Base, QColor(0x24, 0x24, 0x24));
    p.setColor(g, QPalette::AlternateBase, QColor(0x2c, 0x2c, 0x2c));
    p.setColor(g, QPalette::Text, QColor(0xe0, 0xe0, 0xe0));
    p.setColor(g, QPalette::Button, QColor(0x40, 0x40, 0x40));
    p.setColor(g, QPalette::ButtonText, QColor(0xee, 0xee, 0xee));
    p.setColor(g, QPalette::Highlight, QColor(0x30, 0x60, 0xa0));
    p.setColor(g, QPalette::HighlightedText, Qt::white);
  }
  p.setColor(QPalette::Disabled, QPalette::Base, QColor(0x30, 0x30, 0x30));
  p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
  return p;
}

// Puts a palette on the whole program for the life of the object, as a desktop that
// switches its theme does, and puts the one before back afterwards.
class ApplicationPalette {
 public:
  // Qt hands the new palette to the widgets through posted events; they have it once
  // these have been delivered.
  explicit ApplicationPalette(const QPalette& palette) : before_(QApplication::palette()) {
    QApplication::setPalette(palette);
    QCoreApplication::sendPostedEvents();
  }
  ~ApplicationPalette() {
    QApplication::setPalette(before_);
    QCoreApplication::sendPostedEvents();
  }
  ApplicationPalette(const ApplicationPalette&) = delete;
  ApplicationPalette& operator=(const ApplicationPalette&) = delete;

 private:
  QPalette before_;
};

}  // namespace kirlator::test
