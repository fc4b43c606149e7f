// The main window: its controls, menus and toolbar, start-up, the conversion commands,
// Stop, always-on-top, the pane layout and closing.

#include "ui/main/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <utility>

#include "core/conversion.h"
#include "core/live_conversion.h"
#include "platform/platform.h"
#include "ui/about/about_window.h"
#include "ui/documents/document_commands.h"
#include "ui/documents/file_drop.h"
#include "ui/main/conversion_runner.h"
#include "ui/main/image_list.h"
#include "ui/main/print_text.h"
#include "ui/main/progress_surface.h"
#include "ui/main/splitter_strip.h"
#include "ui/main/statusbar.h"
#include "ui/main/table_notice.h"
#include "ui/main/toolbar.h"
#include "ui/main/toolbar_entries.h"
#include "ui/widgets/exact_string.h"
#include "ui/widgets/file_dialog.h"
#include "ui/widgets/fonts.h"
#include "ui/widgets/messagebox.h"
#include "ui/widgets/textbox.h"
#include "ui/widgets/twips.h"

namespace kirlator::ui {

namespace {

// The client area the window is created with, in twips.
constexpr int kClientWidth = 7920;
constexpr int kClientHeight = 5895;

}  // namespace

MainWindow::MainWindow(StartupOptions options, QWidget* parent)
    : QMainWindow(parent), options_(std::move(options)) {
  RegisterFontSubstitutions();
  setWindowTitle(QStringLiteral("Кирлатор"));
  setWindowIcon(ProgramIcon(kFirstFrameIconSize));
  client_ = new QWidget(this);
  client_->setObjectName(QStringLiteral("Client"));
  setCentralWidget(client_);

  createActions();
  createMenus();
  createToolBar();
  createPanes();
  createStatusBar();
  createDocumentCommands();
  createConversionRunner();

  setClientSize(kClientWidth, kClientHeight);
  client_->installEventFilter(this);
  load();
}

// A window that was never shown still leaves its table file behind.
MainWindow::~MainWindow() { WritePendingTable(tableReport_); }

void MainWindow::createActions() {
  const auto action = [this](const char* name, const QString& caption) {
    auto* a = new QAction(caption, this);
    a->setObjectName(QLatin1String(name));
    return a;
  };
  openAction_ = action("MnuFileOpen", QStringLiteral("&Открыть..."));
  saveAction_ = action("MnuFileSave", QStringLiteral("&Сохранить"));
  saveAsAction_ = action("MnuFileSaveAs", QStringLiteral("Сохранить &как..."));
  printAction_ = action("MnuFilePrint", QStringLiteral("&Печать..."));
  exitAction_ = action("MnuFileExit", QStringLiteral("В&ыход"));

  toLatinAction_ = action("MnuKodCyrLat", QStringLiteral("&Латиница"));
  toCyrillicAction_ = action("MnuKodLatCyr", QStringLiteral("Ки&риллица"));
  stopAction_ = action("MnuKodStop", QStringLiteral("О&становить"));
  stayOnTopAction_ = action("MnuKodForvard", QStringLiteral("Поверх остальных окон"));
  settingsAction_ = action("MnuKodParam", QStringLiteral("&Параметры..."));

  cutAction_ = action("MnuEditCut", QStringLiteral("&Вырезать"));
  copyAction_ = action("MnuEditCopy", QStringLiteral("&Копировать"));
  pasteAction_ = action("MnuEditPaste", QStringLiteral("Вст&авить"));
  selectAllAction_ = action("MnuEditSelectAll", QStringLiteral("В&ыделить все"));
  clearAction_ = action("MnuEditClearAll", QStringLiteral("О&чистить окна"));
  wordWrapAction_ = action("MnuEditPerWord", QStringLiteral("Перенос по словам"));

  aboutAction_ = action("MnuHelpAbout", QStringLiteral("О Программе..."));

  // The shortcuts belong to the entries, so they work wherever the focus is in the window.
  cutAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
  copyAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
  pasteAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
  selectAllAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
  // The usual keys of a desktop program, where the menus had none.
  openAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  saveAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  saveAsAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
  printAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
  exitAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

  stayOnTopAction_->setCheckable(true);
  stayOnTopAction_->setChecked(true);
  wordWrapAction_->setCheckable(true);

  connect(openAction_, &QAction::triggered, this, [this] { openFile(); });
  connect(saveAction_, &QAction::triggered, this, &MainWindow::saveResult);
  connect(saveAsAction_, &QAction::triggered, this, &MainWindow::saveResultAs);
  connect(printAction_, &QAction::triggered, this, &MainWindow::printResult);
  connect(settingsAction_, &QAction::triggered, this, &MainWindow::showSettings);
  connect(wordWrapAction_, &QAction::triggered, this, [this] {
    applyWordWrap();
    saveSettings();
  });
  connect(exitAction_, &QAction::triggered, this, &MainWindow::close);
  connect(toLatinAction_, &QAction::triggered, this, &MainWindow::convertToLatin);
  connect(toCyrillicAction_, &QAction::triggered, this, &MainWindow::convertToCyrillic);
  connect(stopAction_, &QAction::triggered, this, &MainWindow::stop);
  // Qt has already flipped the check mark of a checkable entry when it reports the
  // trigger; what is left is to apply it.
  connect(stayOnTopAction_, &QAction::triggered, this, &MainWindow::applyStayOnTop);
  connect(cutAction_, &QAction::triggered, this, &MainWindow::cut);
  connect(copyAction_, &QAction::triggered, this, &MainWindow::copy);
  connect(pasteAction_, &QAction::triggered, this, &MainWindow::paste);
  connect(selectAllAction_, &QAction::triggered, this, &MainWindow::selectAll);
  connect(clearAction_, &QAction::triggered, this, &MainWindow::clearPanes);
  connect(aboutAction_, &QAction::triggered, this, &MainWindow::showAbout);
}

void MainWindow::createMenus() {
  const auto menu = [this](const char* name, const QString& caption) {
    QMenu* m = menuBar()->addMenu(caption);
    m->setObjectName(QLatin1String(name));
    return m;
  };
  const auto separator = [this](QMenu* m, const char* name) {
    m->addSeparator()->setObjectName(QLatin1String(name));
  };

  QMenu* file = menu("MnuFile", QStringLiteral("&Файл"));
  file->addActions({openAction_, saveAction_, saveAsAction_});
  separator(file, "MnuFile1");
  file->addAction(printAction_);
  separator(file, "Mnu110");
  file->addAction(exitAction_);

  QMenu* coding = menu("MnuKod", QStringLiteral("&Кодировка"));
  coding->addActions({toLatinAction_, toCyrillicAction_});
  separator(coding, "MnuKod0");
  coding->addAction(stopAction_);
  separator(coding, "MnuKod1");
  coding->addActions({stayOnTopAction_, settingsAction_});

  QMenu* edit = menu("MnuEdit", QStringLiteral("&Правка"));
  edit->addActions({cutAction_, copyAction_, pasteAction_});
  separator(edit, "MnuEdit1");
  edit->addAction(selectAllAction_);
  separator(edit, "MnuEdit2");
  edit->addActions({clearAction_, wordWrapAction_});

  QMenu* help = menu("MnuHelp", QStringLiteral("?"));
  help->addAction(aboutAction_);
}

void MainWindow::createToolBar() {
  toolbar_ = new Toolbar(client_);
  toolbar_->setObjectName(QStringLiteral("Toolbar1"));
  for (const ToolbarEntry& entry : kToolbarEntries) {
    if (entry.command)
      toolbarCommands_[static_cast<std::size_t>(entry.index - 1)] =
          findChild<QAction*>(QLatin1String(entry.command), Qt::FindDirectChildrenOnly);
  }
  connect(toolbar_, &Toolbar::ButtonClick, this,
          [this](ToolbarButton* button) { onToolbarButton(button->Index()); });

  progress_ = new ProgressSurface(toolbar_);
  progress_->setObjectName(QStringLiteral("Picture1"));
  progress_->setToolTip(QStringLiteral("Состояние процесса"));

  fontSizeList_ = new QComboBox(toolbar_);
  fontSizeList_->setObjectName(QStringLiteral("Combo1"));
}

void MainWindow::createPanes() {
  sourcePane_ = new TextBox(client_);
  sourcePane_->setObjectName(QStringLiteral("Text1"));
  resultPane_ = new TextBox(client_);
  resultPane_->setObjectName(QStringLiteral("Text2"));
  strip_ = new SplitterStrip(client_);
  strip_->setObjectName(QStringLiteral("Image1"));
  connect(strip_, &SplitterStrip::MouseDown, this,
          [this](Qt::MouseButton, Qt::KeyboardModifiers, QPointF at) { onStripPressed(at.y()); });
  connect(strip_, &SplitterStrip::MouseUp, this, &MainWindow::onStripReleased);
  connect(strip_, &SplitterStrip::MouseMove, this,
          [this](Qt::MouseButtons buttons, Qt::KeyboardModifiers, QPointF at) {
            onStripMoved(buttons, at.y());
          });
}

void MainWindow::createDocumentCommands() {
  fileDialog_ = new FileDialog(this);
  fileDialog_->setObjectName(QStringLiteral("CommonDialog1"));
  documents_ = new DocumentCommands(
      {this, sourcePane_, resultPane_, fileDialog_,
       [this](bool busy) { setPointer(busy ? Pointer::Hourglass : Pointer::Default); }},
      this);
  // A file dragged from a file manager onto either pane opens as a chosen one; a dragged
  // text is still refused. The panes take the drop rather than the window as a whole:
  // with every widget of the window open to drops, X11 showed a conversion's progress
  // late (its first frames came after a short conversion had ended).
  for (TextBox* pane : {sourcePane_, resultPane_})
    new FileDropTarget(pane->viewport(), [this](const QString& path) { openFile(path); });
}

void MainWindow::createConversionRunner() {
  conversion_ = new ConversionRunner(
      {[this] { return unloaded_; }, [this] { setPointer(Pointer::ArrowAndHourglass); },
       [this](int percent) { progress_->Draw(percent); }, [this] { progress_->show(); },
       // An empty pane is left as it is: emptying it again would lay the pane out anew
       // and redraw it for nothing.
       [this] {
         if (resultPane_->Length() != 0) resultPane_->SetText(QString());
       },
       [this] { return sourcePane_->Text().toStdU16String(); },
       [this](const std::u16string& result) { showResult(result); },
       [this] {
         progress_->hide();
         setPointer(Pointer::Default);
       },
       // In a box, as the other failures of a command: the status bar is too narrow for
       // the reason, and the next hint would replace it.
       [this](const QString& reason) {
         ShowMessageBox(this, {QMessageBox::Warning,
                               QStringLiteral("Кирлатор"),
                               reason,
                               QMessageBox::Ok,
                               QMessageBox::Ok,
                               {}});
       }},
      this);
}

void MainWindow::load() {
  applyStayOnTop();
  centreOnScreen();
  showClock();
  documents_->setDocumentNumber(1);
  InitialLayout(layout_, metrics());
  applyLayout();
  fontSizeList_->setCurrentIndex(4);
  loadSettings();
  applyWordWrap();
  QString problem;
  if (options_.named_table) {
    // Named by the user: only ever read, and already checked and ordered. Taken over
    // rather than copied, so the window holds one table. It wins over the settings'.
    table_ = std::move(*options_.named_table);
    options_.named_table.reset();
    tableReport_ = {};
    tableReport_.path = options_.table_path;
    tableNamed_ = true;
  } else if (settings_.table == WindowSettings::Table::Own || !useTable(settings_, &problem)) {
    // A missing file is written once the window is up (afterFirstShow), before anything
    // is told about it: a first start does not wait for the disk.
    tableReport_ = LoadTableFile(table_, ownTablePath(), MissingTable::WriteLater);
    SortTable(table_);
  }
  if (!problem.isEmpty()) {
    // The own table stands in, and the dialog shows it so; the file keeps the choice
    // until the dialog's "ОК" writes another.
    settingsProblem_ = problem;
    settings_.table = WindowSettings::Table::Own;
  }
  connect(sourcePane_, &TextBox::ExactTextChanged, this, &MainWindow::onSourceChanged);
  // A result the user edits by hand is no longer the live conversion's.
  connect(resultPane_, &TextBox::ExactTextChanged, this, [this] {
    if (!liveWriting_) liveStale_ = true;
  });
}

// ---- sizes and layout ----

void MainWindow::setClientSize(int width_twips, int height_twips) {
  const QSize wanted(TwipsToPixels(width_twips), TwipsToPixels(height_twips));
  // The menu bar's height depends on the style and the fonts; ask the window's own
  // layout where the client area ends up and correct by the difference.
  resize(wanted.width(), wanted.height() + menuBar()->sizeHint().height());
  layout()->activate();
  const QSize off = wanted - client_->size();
  if (!off.isNull()) {
    resize(size() + off);
    layout()->activate();
  }
  dockBars();
}

ClientMetrics MainWindow::metrics() const {
  return {PixelsToTwips(client_->width()), PixelsToTwips(client_->height()),
          PixelsToTwips(toolbar_->height()), PixelsToTwips(statusBar_->height())};
}

void MainWindow::dockBars() {
  toolbar_->setGeometry(0, 0, client_->width(), toolbar_->height());
  const int s = statusBar_->height();
  statusBar_->setGeometry(0, client_->height() - s, client_->width(), s);
}

void MainWindow::applyLayout() {
  const auto place = [](QWidget* w, const TwipsRect& r) {
    const PixelRect p = ToPixels(r);
    w->setGeometry(p.x, p.y, p.width, p.height);
  };
  place(sourcePane_, layout_.source_pane);
  place(resultPane_, layout_.result_pane);
  place(strip_, layout_.strip);
  strip_->SetTwipsOrigin({layout_.strip.left, layout_.strip.top});
  place(fontSizeList_, layout_.font_size_list);
  // The surface keeps its own size; only its place follows the layout.
  progress_->move(TwipsToPixels(layout_.progress.left), TwipsToPixels(layout_.progress.top));
}

// The resize rule, run whenever the client area changes size.
void MainWindow::onClientResized() {
  if (isMinimized()) return;
  ResizeRule(layout_, metrics());
  applyLayout();

  const QRect outer = frameGeometry();
  const LeastSizeFix fix =
      LeastOuterSize(PixelsToTwips(outer.width()), PixelsToTwips(outer.height()));
  // The correction runs this rule again at once, from the resize it causes; a window
  // system that keeps refusing the size must not make that endless. The window's input
  // is not switched off around it: no input can arrive while the size is set, and a
  // disabled window would take the keyboard focus from the pane for good.
  if (fix.kind != LeastSizeFix::Kind::None && resizeDepth_ < 4) {
    const QSize frameExtra = outer.size() - size();
    ++resizeDepth_;
    resize(TwipsToPixelsAtLeast(fix.outer_width) - frameExtra.width(),
           TwipsToPixelsAtLeast(fix.outer_height) - frameExtra.height());
    --resizeDepth_;
  }
  updateLeastSizeHint();
}

// Tells the window system the least size as well, so that it does not let the user drag
// the window smaller only to have it spring back.
void MainWindow::updateLeastSizeHint() {
  const QSize frameExtra = frameGeometry().size() - size();
  const QSize least(TwipsToPixelsAtLeast(kLeastOuterWidth) - frameExtra.width(),
                    TwipsToPixelsAtLeast(kLeastOuterHeight) - frameExtra.height());
  if (minimumSize() != least && width() >= least.width() && height() >= least.height())
    setMinimumSize(least);
}

void MainWindow::centreOnScreen() {
  const QScreen* s = screen();
  if (!s) return;
  const QRect screenRect = s->geometry();
  const QSize outer = frameGeometry().size();
  move(screenRect.x() + (screenRect.width() - outer.width()) / 2,
       screenRect.y() + (screenRect.height() - outer.height()) / 2);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == client_ && event->type() == QEvent::Resize) {
    dockBars();
    onClientResized();
  }
  return QMainWindow::eventFilter(watched, event);
}

void MainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (shownOnce_) return;
  shownOnce_ = true;
  // Start-up centred the window before it had a frame; where the frame is known by now,
  // centre the framed window (elsewhere the first move the window system reports does).
  if (frameGeometry().size() != size()) {
    centredWithFrame_ = true;
    centreOnScreen();
  }
  QTimer::singleShot(0, this, &MainWindow::afterFirstShow);
}

// The icon's large sizes go to the window system once the first frame is painted and
// on the screen (the timer runs after this paint has been flushed), so that neither
// this program nor the window manager decodes them before the window is shown.
void MainWindow::paintEvent(QPaintEvent* event) {
  QMainWindow::paintEvent(event);
  if (fullIconSet_) return;
  fullIconSet_ = true;
  QTimer::singleShot(0, this, [this] {
    // The application's icon too (the one its dialogs and message boxes show), which
    // the program starts with in the small sizes only.
    const QIcon full = ProgramIcon();
    setWindowIcon(full);
    QApplication::setWindowIcon(full);
  });
}

// Once the window is up, where the user sees it: the table file written where there was
// none (see load), then what went wrong with it, in short in the status bar and in full
// in a box (a usual start says nothing), then the file named on the command line, opened
// as the open command opens one.
void MainWindow::afterFirstShow() {
  WritePendingTable(tableReport_);
  if (unloaded_) return;
  const QString status = TableStatusText(tableReport_);
  if (!status.isEmpty()) statusBar_->SetPanelText(StatusPanel::Message, status);
  const QString notice = TableNoticeText(tableReport_);
  if (!notice.isEmpty()) {
    const QPointer<MainWindow> self(this);
    ShowMessageBox(this, {QMessageBox::Warning,
                          QStringLiteral("Кирлатор"),
                          notice,
                          QMessageBox::Ok,
                          QMessageBox::Ok,
                          {}});
    if (!self || unloaded_) return;
  }
  showSettingsNotice();
  if (unloaded_) return;
  if (!options_.open_file.isEmpty()) openFile(options_.open_file);
}

void MainWindow::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  // Before the window is first mapped its frame is unknown, so start-up centred only the
  // inner size. When the window system reports where it put the framed window, centre
  // once more with the frame.
  if (shownOnce_ && !centredWithFrame_ && frameGeometry().size() != size()) {
    centredWithFrame_ = true;
    centreOnScreen();
    updateLeastSizeHint();
  }
}

void MainWindow::onStripPressed(double y_twips) { StripMouseDown(stripDrag_, y_twips); }

void MainWindow::onStripReleased() { StripMouseUp(stripDrag_); }

void MainWindow::onStripMoved(Qt::MouseButtons buttons, double y_twips) {
  if (StripMouseMove(layout_, metrics(), stripDrag_, buttons, y_twips)) applyLayout();
}

// ---- commands ----

void MainWindow::onToolbarButton(int index) {
  if (index < 1 || index > static_cast<int>(toolbarCommands_.size())) return;
  if (QAction* command = toolbarCommands_[static_cast<std::size_t>(index - 1)]) command->trigger();
}

void MainWindow::convertToLatin() { convert(true); }

void MainWindow::convertToCyrillic() { convert(false); }

void MainWindow::stop() { conversion_->Stop(); }

bool MainWindow::isConverting() const { return conversion_->Running(); }

void MainWindow::applyStayOnTop() { platform::SetStayOnTop(this, stayOnTopAction_->isChecked()); }

void MainWindow::showAbout() {
  // Loaded afresh for every showing, so its load steps (the centring included) run each
  // time; it is gone again when the command returns.
  AboutInfo info;
  info.icon = windowIcon();
  info.exe_base_name = options_.exe_base_name;
  info.stay_on_top = [action = stayOnTopAction_] { return action->isChecked(); };
  info.screen = screen();
  info.opener = this;
  // Where the about window's frame is not known before it is shown it is estimated from
  // this window's: the same title bar and border, but no resize handle at the bottom,
  // which only a sizable window has.
  if (isVisible()) {
    const QRect outer = frameGeometry(), inner = geometry();
    const int border = inner.left() - outer.left();
    info.frame_estimate = QMargins(border, inner.top() - outer.top(), border, border);
  }
  AboutWindow about(info);
  about.exec();
}

void MainWindow::openFile() { documents_->open(); }

void MainWindow::openFile(const QString& path) { documents_->read(path); }

void MainWindow::saveResultAs() { documents_->saveAs(); }

void MainWindow::saveResult() { documents_->save(); }

void MainWindow::printResult() { PrintText(this, resultPane_->Text(), resultPane_->font()); }

void MainWindow::convert(bool toLatin) {
  if (sourcePane_->Length() == 0) return;
  const Direction direction = toLatin ? Direction::ToLatin : Direction::ToCyrillic;
  // Live conversion follows the direction of the last command; the command's own result
  // stands until the next change of the source pane.
  if (direction != liveDirection_) live_.reset();
  liveDirection_ = direction;
  liveStale_ = true;
  // A table meant for names is case-aware whatever the setting, as in the converter.
  conversion_->Run(table_, direction, settings_.case_aware || table_.case_aware_default,
                   settings_.lossless);
}

void MainWindow::showResult(const std::u16string& result) {
  resultPane_->SetText(ExactQString(result));
  if (resultPane_->LineTooLongToDraw()) {
    statusBar_->SetPanelText(
        StatusPanel::Message,
        QStringLiteral("Строка результата длиннее, чем окно может нарисовать: её конец может "
                       "быть показан неверно, но текст верен, его можно скопировать и сохранить"));
  }
}

void MainWindow::setPointer(Pointer pointer) {
  pointer_ = pointer;
  // While the program is busy the whole window says so: the panes and the strip, which
  // otherwise show pointers of their own, take the busy one too and get their own back
  // with the default shape.
  const auto showEverywhere = [this](const QCursor& busy) {
    setCursor(busy);
    sourcePane_->viewport()->setCursor(busy);
    resultPane_->viewport()->setCursor(busy);
    strip_->setCursor(busy);
  };
  switch (pointer) {
    case Pointer::Hourglass:
      showEverywhere(Qt::WaitCursor);
      break;
    case Pointer::ArrowAndHourglass:
      showEverywhere(Qt::BusyCursor);
      break;
    case Pointer::Default:
      unsetCursor();
      sourcePane_->viewport()->setCursor(Qt::IBeamCursor);
      resultPane_->viewport()->setCursor(Qt::IBeamCursor);
      strip_->setCursor(SplitCursor());
      break;
  }
}

// ---- closing ----

void MainWindow::closeEvent(QCloseEvent* event) {
  statusBar_->SetPanelText(StatusPanel::Message, QStringLiteral("Выйти из программы"));
  // A close while a conversion runs stops it and is refused; the next one ends the program.
  const bool cancel = conversion_->Running();
  conversion_->Stop();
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
void MainWindow::unloadOtherWindows() {
  QList<QPointer<QWindow>> windows;
  for (QWindow* w : QGuiApplication::topLevelWindows()) windows.append(w);
  for (qsizetype i = windows.size() - 1; i >= 0; --i) {
    QWindow* w = windows[i];
    if (!w || w == windowHandle() || !w->isVisible()) continue;
    w->close();
  }
}

}  // namespace kirlator::ui
