#pragma once

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QString>

#include "ui/widgets/fonts.h"

namespace kirlator::test {

// Whether Qt has any face at all: on the offscreen platform under Wine no font is
// installed, and Qt then names no family for any font.
inline bool QtHasFaces() { return !QFontDatabase::families().isEmpty(); }

// The family Qt gives for `name` itself, through the program's substitutions; where Qt
// has no face at all, the name itself, which the window then keeps.
inline QString FamilyFor(const char16_t* name) {
  ui::RegisterFontSubstitutions();
  const QString family = QFontInfo(QFont(QString::fromUtf16(name))).family();
  return family.isEmpty() && !QtHasFaces() ? QString::fromUtf16(name) : family;
}

}  // namespace kirlator::test
