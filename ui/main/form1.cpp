// The main window: its controls, menus and toolbar, start-up, the conversion commands,
// Stop, always-on-top, the pane layout and closing.

#include "ui/main/form1.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <new>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "core/conversion.h"
#include "core/messages.h"
#include "platform/platform.h"
#include "ui/main/fonts.h"
#include "ui/main/image_list.h"
#include "ui/main/progress_surface.h"
#include "ui/main/splitter_strip.h"
#include "ui/main/statusbar.h"
#include "ui/main/textbox.h"
#include "ui/main/toolbar.h"
#include "ui/main/twips.h"

namespace kirlator::ui {

namespace {

constexpr std::int16_t kTrue = -1;
constexpr std::int16_t kFalse = 0;

// The client area the window is created with, in twips.
constexpr int kClientWidth = 7920;
constexpr int kClientHeight = 5895;

// A conversion pass talks to the window through this. It holds the window by a guarded
// pointer, so that a window closed (or even destroyed) while the pass waits in the event
// loop reads as "not running" and is drawn on no more.
class ConversionLink final : public ConversionHost {
 public:
  explicit ConversionLink(Form1* form) : form_(form) {}

  void Yield() override { QCoreApplication::processEvents(QEventLoop::AllEvents); }

  std::int16_t ConvRunning() const override {
    return form_ && !form_->IsUnloaded() ? form_->ConvRunning : kFalse;
  }

  void Pict1Prn(std::int16_t SostRaschet) override {
    if (form_ && !form_->IsUnloaded())
      form_->Pict1Prn(SostRaschet);
    else
      Yield();
  }

 private:
  QPointer<Form1> form_;
};

QString Native(const std::filesystem::path& path) {
  return QDir::toNativeSeparators(QString::fromStdU16String(path.u16string()));
}

QString Why(const TableLoadReport& report) {
  return QString::fromStdString(messages::TableFailure(report));
}

QString DefectText(const TableLoadReport& report) {
  return QString::fromStdString(messages::TableDefect(report.defect, report.bad_line));
}

// What the user is told about the table file at start-up; empty when all went as usual
// (the file was read, or was missing and has been written).
QString TableLoadMessage(const TableLoadReport& report) {
  using Outcome = TableLoadReport::Outcome;
  const QString table = Native(report.path);
  switch (report.outcome) {
    case Outcome::UsedFile:
    case Outcome::Created:
      return {};
    case Outcome::Repaired:
      return QStringLiteral(
                 "Таблица %1 была испорчена (%2) и заменена стандартной; "
                 "прежний файл сохранён как %3")
          .arg(table, DefectText(report),
               QString::fromStdU16String(report.backup.filename().u16string()));
    case Outcome::ReadFailed:
      return QStringLiteral("Таблицу %1 прочитать нельзя (%2); взята стандартная таблица")
          .arg(table, Why(report));
    case Outcome::WriteFailed:
      if (report.backup_failed)
        return QStringLiteral(
                   "Таблица %1 испорчена (%2), а копию сделать нельзя (%3); "
                   "файл не изменён, взята стандартная таблица")
            .arg(table, DefectText(report), Why(report));
      return QStringLiteral("Таблицу %1 записать нельзя (%2); взята стандартная таблица")
          .arg(table, Why(report));
  }
  return {};
}

}  // namespace

Form1::Form1(StartupOptions options, QWidget* parent)
    : QMainWindow(parent), Options(std::move(options)) {
  RegisterFontSubstitutions();
  setWindowTitle(QStringLiteral("Кирлатор"));
  setWindowIcon(ProgramIcon());
  Client = new QWidget(this);
  setCentralWidget(Client);

  createActions();
  createMenus();
  createToolBar();
  createPanes();
  createStatusBar();
  createDialogs();

  setClientSize(kClientWidth, kClientHeight);
  Client->installEventFilter(this);
  load();
}

Form1::~Form1() = default;

void Form1::createActions() {
  const auto action = [this](QAction*& slot, const char* name, const QString& caption) {
    slot = new QAction(caption, this);
    slot->setObjectName(QLatin1String(name));
  };
  const auto separator = [this](QAction*& slot, const char* name) {
    slot = new QAction(this);
    slot->setObjectName(QLatin1String(name));
    slot->setSeparator(true);
  };

  action(MnuFileOpen, "MnuFileOpen", QStringLiteral("&Открыть..."));
  action(MnuFileSave, "MnuFileSave", QStringLiteral("&Сохранить"));
  action(MnuFileSaveAs, "MnuFileSaveAs", QStringLiteral("Сохранить &как..."));
  separator(MnuFile1, "MnuFile1");
  action(MnuFilePrint, "MnuFilePrint", QStringLiteral("&Печать..."));
  separator(Mnu110, "Mnu110");
  action(MnuFileExit, "MnuFileExit", QStringLiteral("В&ыход"));

  action(MnuKodCyrLat, "MnuKodCyrLat", QStringLiteral("&Латиница"));
  action(MnuKodLatCyr, "MnuKodLatCyr", QStringLiteral("Ки&риллица"));
  separator(MnuKod0, "MnuKod0");
  action(MnuKodStop, "MnuKodStop", QStringLiteral("О&становить"));
  separator(MnuKod1, "MnuKod1");
  action(MnuKodForvard, "MnuKodForvard", QStringLiteral("Поверх остальных окон"));
  action(MnuKodParam, "MnuKodParam", QStringLiteral("&Параметры..."));

  action(MnuEditCut, "MnuEditCut", QStringLiteral("&Вырезать"));
  action(MnuEditCopy, "MnuEditCopy", QStringLiteral("&Копировать"));
  action(MnuEditPaste, "MnuEditPaste", QStringLiteral("Вст&авить"));
  separator(MnuEdit1, "MnuEdit1");
  action(MnuEditSelectAll, "MnuEditSelectAll", QStringLiteral("В&ыделить все"));
  separator(MnuEdit2, "MnuEdit2");
  action(MnuEditClearAll, "MnuEditClearAll", QStringLiteral("О&чистить окна"));
  action(MnuEditPerWord, "MnuEditPerWord", QStringLiteral("Перенос по словам"));

  action(MnuHelpAbout, "MnuHelpAbout", QStringLiteral("О Программе..."));

  // The shortcuts belong to the entries, so they work wherever the focus is in the window.
  MnuEditCut->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
  MnuEditCopy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
  MnuEditPaste->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
  MnuEditSelectAll->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));

  MnuKodForvard->setCheckable(true);
  MnuKodForvard->setChecked(true);

  // Entries the menus hold but never show; they have no command.
  for (QAction* hidden : {MnuFileSave, MnuFile1, MnuFilePrint, MnuKodParam, MnuEditPerWord})
    hidden->setVisible(false);

  connect(MnuFileOpen, &QAction::triggered, this, [this] { FileOpenCD(); });
  connect(MnuFileSaveAs, &QAction::triggered, this, [this] { FileSaveCD(); });
  connect(MnuFileExit, &QAction::triggered, this, [this] { MnuFileExit_Click(); });
  connect(MnuKodCyrLat, &QAction::triggered, this, [this] { MnuKodCyrLat_Click(); });
  connect(MnuKodLatCyr, &QAction::triggered, this, [this] { MnuKodLatCyr_Click(); });
  connect(MnuKodStop, &QAction::triggered, this, [this] { MnuKodStop_Click(); });
  // Qt has already flipped the check mark of a checkable entry when it reports the
  // trigger, so only the second half of the command is left to do.
  connect(MnuKodForvard, &QAction::triggered, this, [this] { ApplyForvard(); });
  connect(MnuEditCut, &QAction::triggered, this, [this] { EditCut(); });
  connect(MnuEditCopy, &QAction::triggered, this, [this] { EditCopy(); });
  connect(MnuEditPaste, &QAction::triggered, this, [this] { EditPaste(); });
  connect(MnuEditSelectAll, &QAction::triggered, this, [this] { EditSelectAll(); });
  connect(MnuEditClearAll, &QAction::triggered, this, [this] { MnuEditClearAll_Click(); });
  connect(MnuHelpAbout, &QAction::triggered, this, [this] { MnuHelpAbout_Click(); });
}

void Form1::createMenus() {
  MnuFile = menuBar()->addMenu(QStringLiteral("&Файл"));
  MnuFile->setObjectName(QStringLiteral("MnuFile"));
  MnuFile->addActions(
      {MnuFileOpen, MnuFileSave, MnuFileSaveAs, MnuFile1, MnuFilePrint, Mnu110, MnuFileExit});

  MnuKod = menuBar()->addMenu(QStringLiteral("&Кодировка"));
  MnuKod->setObjectName(QStringLiteral("MnuKod"));
  MnuKod->addActions(
      {MnuKodCyrLat, MnuKodLatCyr, MnuKod0, MnuKodStop, MnuKod1, MnuKodForvard, MnuKodParam});

  MnuEdit = menuBar()->addMenu(QStringLiteral("&Правка"));
  MnuEdit->setObjectName(QStringLiteral("MnuEdit"));
  MnuEdit->addActions({MnuEditCut, MnuEditCopy, MnuEditPaste, MnuEdit1, MnuEditSelectAll, MnuEdit2,
                       MnuEditClearAll, MnuEditPerWord});

  MnuHelp = menuBar()->addMenu(QStringLiteral("?"));
  MnuHelp->setObjectName(QStringLiteral("MnuHelp"));
  MnuHelp->addAction(MnuHelpAbout);
}

void Form1::createToolBar() {
  Toolbar1 = new Toolbar(Client);
  Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
  connect(Toolbar1, &Toolbar::ButtonClick, this,
          [this](ToolbarButton* button) { ButtonClick(button->Index()); });

  Picture1 = new ProgressSurface(Toolbar1);
  Picture1->setObjectName(QStringLiteral("Picture1"));
  Picture1->setToolTip(QStringLiteral("Состояние процесса"));

  Combo1 = new QComboBox(Toolbar1);
  Combo1->setObjectName(QStringLiteral("Combo1"));
}

void Form1::createPanes() {
  Text1 = new TextBox(Client);
  Text1->setObjectName(QStringLiteral("Text1"));
  Text2 = new TextBox(Client);
  Text2->setObjectName(QStringLiteral("Text2"));
  Image1 = new SplitterStrip(Client);
  Image1->setObjectName(QStringLiteral("Image1"));
  connect(Image1, &SplitterStrip::MouseDown, this, &Form1::Image1_MouseDown);
  connect(Image1, &SplitterStrip::MouseUp, this, &Form1::Image1_MouseUp);
  connect(Image1, &SplitterStrip::MouseMove, this, &Form1::Image1_MouseMove);
}

void Form1::load() {
  ApplyForvard();
  centreOnScreen();
  ClockShow();
  NumFile = 1;
  InitialLayout(Layout, metrics());
  applyLayout();
  Combo1->setCurrentIndex(4);
  TableReport = TableLoad(Table, Options.table_path);
  TableSort(Table);
}

// ---- sizes and layout ----

void Form1::setClientSize(int width_twips, int height_twips) {
  const QSize wanted(TwipsToPixels(width_twips), TwipsToPixels(height_twips));
  // The menu bar's height depends on the style and the fonts; ask the window's own
  // layout where the client area ends up and correct by the difference.
  resize(wanted.width(), wanted.height() + menuBar()->sizeHint().height());
  layout()->activate();
  const QSize off = wanted - Client->size();
  if (!off.isNull()) {
    resize(size() + off);
    layout()->activate();
  }
  dockBars();
}

ClientMetrics Form1::metrics() const {
  return {PixelsToTwips(Client->width()), PixelsToTwips(Client->height()),
          PixelsToTwips(Toolbar1->height()), PixelsToTwips(StatusBar1->height())};
}

void Form1::dockBars() {
  Toolbar1->setGeometry(0, 0, Client->width(), Toolbar1->height());
  const int s = StatusBar1->height();
  StatusBar1->setGeometry(0, Client->height() - s, Client->width(), s);
}

void Form1::applyLayout() {
  const auto place = [](QWidget* w, const TwipsRect& r) {
    const PixelRect p = ToPixels(r);
    w->setGeometry(p.x, p.y, p.width, p.height);
  };
  place(Text1, Layout.Text1);
  place(Text2, Layout.Text2);
  place(Image1, Layout.Image1);
  Image1->SetTwipsOrigin({Layout.Image1.left, Layout.Image1.top});
  place(Combo1, Layout.Combo1);
  // The surface keeps its own size; only its place follows the layout.
  Picture1->move(TwipsToPixels(Layout.Picture1.left), TwipsToPixels(Layout.Picture1.top));
}

void Form1::Form_Resize() {
  if (isMinimized()) return;
  ResizeRule(Layout, metrics());
  applyLayout();

  const QRect outer = frameGeometry();
  const LeastSizeFix fix =
      LeastOuterSize(PixelsToTwips(outer.width()), PixelsToTwips(outer.height()));
  // The correction runs this rule again at once, from the resize it causes; a window
  // system that keeps refusing the size must not make that endless. The window's input
  // is not switched off around it: no input can arrive while the size is set, and a
  // disabled window would take the keyboard focus from the pane for good.
  if (fix.kind != LeastSizeFix::Kind::None && resize_depth_ < 4) {
    const QSize frame_extra = outer.size() - size();
    ++resize_depth_;
    resize(TwipsToPixelsAtLeast(fix.outer_width) - frame_extra.width(),
           TwipsToPixelsAtLeast(fix.outer_height) - frame_extra.height());
    --resize_depth_;
  }
  updateLeastSizeHint();
}

// Tells the window system the least size as well, so that it does not let the user drag
// the window smaller only to have it spring back.
void Form1::updateLeastSizeHint() {
  const QSize frame_extra = frameGeometry().size() - size();
  const QSize least(TwipsToPixelsAtLeast(kLeastOuterWidth) - frame_extra.width(),
                    TwipsToPixelsAtLeast(kLeastOuterHeight) - frame_extra.height());
  if (minimumSize() != least && width() >= least.width() && height() >= least.height())
    setMinimumSize(least);
}

void Form1::centreOnScreen() {
  const QScreen* s = screen();
  if (!s) return;
  const QRect screen_rect = s->geometry();
  const QSize outer = frameGeometry().size();
  move(screen_rect.x() + (screen_rect.width() - outer.width()) / 2,
       screen_rect.y() + (screen_rect.height() - outer.height()) / 2);
}

void Form1::resizeEvent(QResizeEvent* event) { QMainWindow::resizeEvent(event); }

bool Form1::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Client && event->type() == QEvent::Resize) {
    dockBars();
    Form_Resize();
  }
  return QMainWindow::eventFilter(watched, event);
}

void Form1::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (shown_once_) return;
  shown_once_ = true;
  // Start-up centred the window before it had a frame; where the frame is known by now,
  // centre the framed window (elsewhere the first move the window system reports does).
  if (frameGeometry().size() != size()) {
    centred_with_frame_ = true;
    centreOnScreen();
  }
  // Told once, after the window is up, where the user will see it.
  QTimer::singleShot(0, this, [this] {
    const QString message = TableLoadMessage(TableReport);
    if (!message.isEmpty() && !unloaded_) StatusBar1->SetPanelText(1, message);
  });
}

void Form1::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  // Before the window is first mapped its frame is unknown, so start-up centred only the
  // inner size. When the window system reports where it put the framed window, centre
  // once more with the frame.
  if (shown_once_ && !centred_with_frame_ && frameGeometry().size() != size()) {
    centred_with_frame_ = true;
    centreOnScreen();
    updateLeastSizeHint();
  }
}

void Form1::Image1_MouseDown(int, int, double, double Y) { StripMouseDown(SplitDrag, SplitY0, Y); }

void Form1::Image1_MouseUp(int, int, double, double) { StripMouseUp(SplitDrag); }

void Form1::Image1_MouseMove(int Button, int, double, double Y) {
  if (StripMouseMove(Layout, metrics(), SplitDrag, SplitY0, Button, Y)) applyLayout();
}

// ---- commands ----

void Form1::ButtonClick(int Index) {
  // A button runs its menu entry's command; separators have none.
  const ToolbarEntry* entry = FindToolbarEntry(Index);
  if (!entry || !entry->command) return;
  if (auto* command = findChild<QAction*>(QLatin1String(entry->command))) command->trigger();
}

void Form1::MnuKodCyrLat_Click() { convert(true); }

void Form1::MnuKodLatCyr_Click() { convert(false); }

void Form1::MnuKodStop_Click() { ConvRunning = kFalse; }

void Form1::MnuKodForvard_Click() {
  MnuKodForvard->setChecked(!MnuKodForvard->isChecked());
  ApplyForvard();
}

void Form1::ApplyForvard() { platform::SetStayOnTop(this, MnuKodForvard->isChecked()); }

void Form1::MnuFileExit_Click() { close(); }

void Form1::convert(bool to_latin) {
  if (Text1->Length() == 0) return;
  // Other commands run inside this one whenever it yields, a close among them; after each
  // yield a closed window is left alone.
  const QPointer<Form1> self(this);
  SetMousePointer(13);
  Pict1Prn(0);
  if (!self || unloaded_) return;
  Picture1->show();
  ConvRunning = kTrue;
  Text2->SetText(QString());
  // A table whose rows insert what later rows search for can make a text grow without
  // bound; running out of memory then drops the result like a stop, and says why,
  // instead of taking the window down.
  bool out_of_memory = false;
  try {
    const std::u16string source = Text1->Text().toStdU16String();
    std::u16string result;
    ConversionLink link(this);
    Conv(Table, to_latin ? Direction::ToLatin : Direction::ToCyrillic, source, result, link);
    if (!self || unloaded_) return;
    if (ConvRunning == kTrue) Text2->SetText(QString::fromStdU16String(result));
  } catch (const std::bad_alloc&) {
    out_of_memory = true;
  } catch (const std::length_error&) {
    out_of_memory = true;
  }
  if (!self || unloaded_) return;
  if (out_of_memory) {
    StatusBar1->SetPanelText(
        1, QStringLiteral("Перекодирование прервано: результату не хватает памяти"));
  }
  ConvRunning = kFalse;
  Picture1->hide();
  SetMousePointer(0);
}

void Form1::Pict1Prn(std::int16_t SostRaschet) {
  Picture1->Draw(SostRaschet);
  yield();
}

void Form1::yield() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void Form1::SetMousePointer(int shape) {
  mouse_pointer_ = shape;
  // While the program is busy the whole window says so: the panes and the strip, which
  // otherwise show pointers of their own, take the busy one too and get their own back
  // with the default shape.
  const auto show_everywhere = [this](const QCursor& busy) {
    setCursor(busy);
    Text1->viewport()->setCursor(busy);
    Text2->viewport()->setCursor(busy);
    Image1->setCursor(busy);
  };
  switch (shape) {
    case 11:
      show_everywhere(Qt::WaitCursor);
      break;
    case 13:
      show_everywhere(Qt::BusyCursor);
      break;
    default:
      unsetCursor();
      Text1->viewport()->setCursor(Qt::IBeamCursor);
      Text2->viewport()->setCursor(Qt::IBeamCursor);
      Image1->setCursor(SplitCursor());
      break;
  }
}

// ---- closing ----

void Form1::closeEvent(QCloseEvent* event) {
  StatusBar1->SetPanelText(1, QStringLiteral("Выйти из программы"));
  bool cancel = false;
  if (ConvRunning == kTrue) {
    ConvRunning = kFalse;
    cancel = true;
  }
  unloadOtherWindows();
  if (cancel) {
    event->ignore();
    return;
  }
  unloaded_ = true;
  event->accept();
}

// Every other window of the program, the most recently opened first (Qt lists them in
// the order they were made). The main window's own unload is the one under way.
void Form1::unloadOtherWindows() {
  QList<QPointer<QWindow>> windows;
  for (QWindow* w : QGuiApplication::topLevelWindows()) windows.append(w);
  for (qsizetype i = windows.size() - 1; i >= 0; --i) {
    QWindow* w = windows[i];
    if (!w || w == windowHandle() || !w->isVisible()) continue;
    w->close();
  }
}

}  // namespace kirlator::ui
