#pragma once

#include <QFont>
#include <QString>

namespace kirlator::ui {

// The window asks for the fonts of the system it was written for: "Courier New Cyr" for
// the panes and "MS Sans Serif" for the font-size list, the status bar and the about
// window. Where they are missing, metric-compatible free faces stand in (Liberation
// Mono, DejaVu Sans Mono; Liberation Sans, DejaVu Sans).
inline constexpr char16_t kPaneFontName[] = u"Courier New Cyr";
inline constexpr char16_t kSansSerifFontName[] = u"MS Sans Serif";

// Registers the stand-ins as Qt font substitutions, once; anything asking Qt for the
// two names gets them.
void RegisterFontSubstitutions();

// The installed family Qt ends up with for `name`: the name itself where it is
// installed, else the first of its substitutions that is, else `name` (left to Qt's
// own fallbacks). Looked up once per name. Asking Qt for this family draws the same
// text as asking for `name`, without Qt first failing to find the name (and asking
// fontconfig for fallbacks of a family that is not there) at every size and weight.
QString InstalledFamily(const QString& name);

// The pane font at `points`.
QFont PaneFont(double points);
// The sans-serif font of the labels at `points`, bold or not.
QFont SansSerifFont(double points, bool bold);

}  // namespace kirlator::ui
