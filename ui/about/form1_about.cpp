// The main window's about command.

#include "ui/about/form7.h"
#include "ui/main/form1.h"

namespace kirlator::ui {

void Form1::MnuHelpAbout_Click() {
  // Loaded afresh for every showing, so its load steps (the centring included) run each
  // time; it is gone again when the command returns.
  Form7 about(*this);
  about.exec();
}

}  // namespace kirlator::ui
