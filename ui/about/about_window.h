#pragma once

#include <QDialog>
#include <QIcon>
#include <QMargins>
#include <QString>
#include <functional>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QScreen;

namespace kirlator::ui {

// What the about window shows, and where: given by the window that opens it.
struct AboutInfo {
  QIcon icon;             // the window icon and the picture
  QString exe_base_name;  // shown upper-cased with ".EXE" and the version
  // Whether the opener's "Поверх остальных окон" is checked now; asked at every
  // activation.
  std::function<bool()> stay_on_top;
  const QScreen* screen = nullptr;  // centred on this one (the primary screen when null)
  // The frame to centre with before the window system has framed the window; none when
  // it cannot be estimated.
  QMargins frame_estimate;
  // The window that opens it. The about window is transient for it, so that window
  // managers keep the two together and offer no minimising of the dialog alone; should
  // one minimise it anyway, activating the opener brings it back (the opener takes no
  // input while the about window is up, so the program would seem frozen otherwise).
  QWidget* opener = nullptr;
};

// The about window: icon, title, the executable's name with the version, a notice line
// and a read-only contact line. Its controls carry the object names Picture1, Label1,
// Label4, Label3, Label2, Text1, Line1, Line2 and Command1. It is made afresh for every showing
// (its load steps, the centring included, run in the constructor) and lives only while it is shown.
class AboutWindow : public QDialog {
  Q_OBJECT

 public:
  // Shown with exec(), it is modal to the whole program.
  explicit AboutWindow(AboutInfo info);
  ~AboutWindow() override;

 protected:
  bool event(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void changeEvent(QEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  void createControls();
  void load();
  void centre(QMargins frame);
  void followPalette();
  void comeBack();
  // Puts the window into the always-on-top band while the opener's "Поверх остальных
  // окон" is checked, and out of it otherwise; run at every activation.
  void applyStayOnTop();

  AboutInfo info_;
  QLabel* picture_ = nullptr;
  QLabel* title_ = nullptr;
  QLabel* version_ = nullptr;
  QLabel* description_ = nullptr;
  QLabel* contactCaption_ = nullptr;
  QLineEdit* contact_ = nullptr;
  QFrame* darkRule_ = nullptr;
  QFrame* lightRule_ = nullptr;
  QPushButton* okButton_ = nullptr;
};

}  // namespace kirlator::ui
