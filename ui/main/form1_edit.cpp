// The Edit menu's commands of the main window.

#include "ui/main/form1.h"
#include "ui/main/textbox.h"

namespace kirlator::ui {

namespace {

// The pane that has the window's keyboard focus (its active control), or nullptr when the
// focus is elsewhere, on the font-size list for one. The four focus-bound commands then do
// nothing at all: they neither touch the clipboard nor any other control.
TextBox* ActivePane(const Form1& form) {
  for (QWidget* w = form.focusWidget(); w != nullptr && w != &form; w = w->parentWidget()) {
    if (auto* pane = qobject_cast<TextBox*>(w)) return pane;
  }
  return nullptr;
}

}  // namespace

void Form1::EditCut() {
  if (TextBox* pane = ActivePane(*this)) pane->CutToClipboard();
}

void Form1::EditCopy() {
  if (TextBox* pane = ActivePane(*this)) pane->CopyToClipboard();
}

void Form1::EditPaste() {
  if (TextBox* pane = ActivePane(*this)) pane->PasteFromClipboard();
}

void Form1::EditSelectAll() {
  if (TextBox* pane = ActivePane(*this)) pane->SelectAllText();
}

void Form1::MnuEditClearAll_Click() {
  Text1->SetText(QString());
  Text2->SetText(QString());
}

}  // namespace kirlator::ui
