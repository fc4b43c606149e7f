#pragma once

#include <QDialog>
#include <QMargins>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kirlator::ui {

class Form1;

// The about window: icon, title, the executable's name with the version, a notice line
// and a read-only contact line. It is made afresh for every showing (its load steps,
// the centring included, run in the constructor) and lives only while it is shown.
class Form7 : public QDialog {
  Q_OBJECT

 public:
  // `main` gives the icon, the executable's name and the always-on-top check mark; it is
  // not the dialog's owner, so the dialog is modal to the whole program.
  explicit Form7(const Form1& main);
  ~Form7() override;

  QLabel* Picture1 = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label4 = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* Label2 = nullptr;
  QLineEdit* Text1 = nullptr;
  QFrame* Line1 = nullptr;
  QFrame* Line2 = nullptr;
  QPushButton* Command1 = nullptr;

  // Puts the window into the always-on-top band while the main window's "Поверх
  // остальных окон" is checked, and out of it otherwise; run at every activation.
  void Activate();

 protected:
  bool event(QEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  void createControls();
  void Load();
  void centre(QMargins frame);
  void Command1_Click();

  const Form1& main_;
};

}  // namespace kirlator::ui
