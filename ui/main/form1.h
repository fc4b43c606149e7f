#pragma once

#include <QMainWindow>
#include <QPointer>
#include <cstdint>
#include <string>

#include "core/table_file.h"
#include "core/translit_table.h"
#include "ui/main/clock.h"
#include "ui/main/pane_layout.h"

class QAction;
class QComboBox;
class QMenu;
class QTimer;

namespace kirlator::ui {

class TextBox;
class Toolbar;
class ProgressSurface;
class SplitterStrip;
class StatusBar;
class CommonDialog;

// Where the program finds its table file and how it names itself (the executable's
// folder and base name); tests point it at a scratch folder.
struct StartupOptions {
  std::filesystem::path table_path;  // the .CHR file to load
  QString exe_base_name;             // e.g. "kirlator", shown by the about window
};

// The main window: owner of all of the program's state for the whole run.
class Form1 : public QMainWindow {
  Q_OBJECT

 public:
  explicit Form1(StartupOptions options, QWidget* parent = nullptr);
  ~Form1() override;

  // ---- controls (created by the constructor, owned by the window) ----
  QWidget* Client = nullptr;  // the client area: toolbar, panes, strip, status bar
  Toolbar* Toolbar1 = nullptr;
  ProgressSurface* Picture1 = nullptr;  // inside Toolbar1
  QComboBox* Combo1 = nullptr;          // inside Toolbar1
  TextBox* Text1 = nullptr;             // source pane
  TextBox* Text2 = nullptr;             // result pane
  SplitterStrip* Image1 = nullptr;
  StatusBar* StatusBar1 = nullptr;
  QTimer* Timer1 = nullptr;
  CommonDialog* CommonDialog1 = nullptr;

  // ---- menu entries, named as the menu table ----
  QMenu* MnuFile = nullptr;
  QAction* MnuFileOpen = nullptr;
  QAction* MnuFileSave = nullptr;  // never visible, no action
  QAction* MnuFileSaveAs = nullptr;
  QAction* Mnu110 = nullptr;
  QAction* MnuFile1 = nullptr;      // never visible
  QAction* MnuFilePrint = nullptr;  // never visible, no action
  QAction* MnuFileExit = nullptr;
  QMenu* MnuKod = nullptr;
  QAction* MnuKodCyrLat = nullptr;
  QAction* MnuKodLatCyr = nullptr;
  QAction* MnuKod0 = nullptr;
  QAction* MnuKodStop = nullptr;
  QAction* MnuKod1 = nullptr;
  QAction* MnuKodForvard = nullptr;
  QAction* MnuKodParam = nullptr;  // never visible, no action
  QMenu* MnuEdit = nullptr;
  QAction* MnuEditCut = nullptr;
  QAction* MnuEditCopy = nullptr;
  QAction* MnuEditPaste = nullptr;
  QAction* MnuEdit1 = nullptr;
  QAction* MnuEditSelectAll = nullptr;
  QAction* MnuEdit2 = nullptr;
  QAction* MnuEditClearAll = nullptr;
  QAction* MnuEditPerWord = nullptr;  // never visible, no action
  QMenu* MnuHelp = nullptr;
  QAction* MnuHelpAbout = nullptr;

  // ---- state ----
  std::int16_t ConvRunning = 0;  // -1 true, 0 false
  std::int16_t NumFile = 0;      // set to 1 at start-up
  std::int16_t SplitDrag = 0;    // -1 while the strip is dragged
  std::int16_t SplitY0 = 0;
  TranslitTable Table;
  TableLoadReport TableReport;
  StartupOptions Options;
  // Where the panes, the strip, Picture1 and Combo1 are meant to be, in twips; the
  // widgets show it rounded to whole pixels.
  PaneLayout Layout;

  // ---- status bar and clock ----
  // Where ClockShow reads the current time and date; the system clock unless a test
  // drives it.
  TimeSource ClockNow = SystemNow;

  // ---- procedures ----
  void Pict1Prn(std::int16_t SostRaschet);
  void ApplyForvard();
  void ClockShow();
  void ButtonClick(int Index);  // Toolbar1 ButtonClick, by the button's Index

  // Commands (menu Click handlers; the toolbar dispatches to the same ones).
  void MnuKodCyrLat_Click();
  void MnuKodLatCyr_Click();
  void MnuKodStop_Click();
  void MnuKodForvard_Click();
  void MnuFileExit_Click();
  void MnuHelpAbout_Click();
  void MnuEditClearAll_Click();

  // Edit commands on the active control.
  void EditCut();
  void EditCopy();
  void EditPaste();
  void EditSelectAll();

  // Documents.
  void FileOpenCD();
  void FileRead(const QString& path);
  void FileSaveCD();
  void FileSave(const QString& FileName);

  // Status bar hints and the font-size list (event handlers).
  void Toolbar1_MouseMove(double x_twips);
  void StatusBar1_MouseMove();
  void Text1_MouseMove();
  void Text2_MouseMove();
  void Picture1_MouseMove();
  void Combo1_GotFocus();
  void Combo1_Click();

  // Image1's pointer events, in twips from the strip's top left corner: the drag rule.
  void Image1_MouseDown(int Button, int Shift, double X, double Y);
  void Image1_MouseUp(int Button, int Shift, double X, double Y);
  void Image1_MouseMove(int Button, int Shift, double X, double Y);
  // The resize rule; raised whenever the client area changes size.
  void Form_Resize();

  // True once a close has been accepted: from then on nothing touches the controls.
  bool IsUnloaded() const { return unloaded_; }

  // Pointer shape by number: 0 default, 11 hourglass, 13 arrow with hourglass.
  void SetMousePointer(int shape);
  int MousePointer() const { return mouse_pointer_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  // Defined in form1.cpp (it watches Client's resizes); other parts of the window install
  // filter objects of their own rather than define it again.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void createActions();
  void createMenus();
  void createToolBar();
  void createPanes();
  // StatusBar1 is made a child of Client; the layout code docks it at the bottom at its
  // own height (Toolbar1 likewise at the top). Toolbar1 reports pointer moves over itself
  // and its buttons through its MouseMove signal, Picture1 through its own.
  void createStatusBar();  // also Timer1 and the hint and font-size wiring
  void createDialogs();    // CommonDialog1
  void load();

  void convert(bool to_latin);
  void yield();

  void setClientSize(int width_twips, int height_twips);
  ClientMetrics metrics() const;
  void dockBars();
  void applyLayout();
  void centreOnScreen();
  void updateLeastSizeHint();
  void unloadOtherWindows();

  int mouse_pointer_ = 0;
  bool unloaded_ = false;
  bool shown_once_ = false;
  bool centred_with_frame_ = false;
  int resize_depth_ = 0;
};

}  // namespace kirlator::ui
