// The main window on real widgets: start-up, menus and toolbar, the conversion commands
// with Stop and closing in their middle, the pane layout and the splitter drag.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QBitmap>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFontInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "core/table_file.h"
#include "core/translit_table.h"
#include "tests/ui/paint_log.h"
#include "tests/ui/qt_printers.h"
#include "tests/ui/window_access.h"
#include "ui/main/image_list.h"
#include "ui/main/progress_surface.h"
#include "ui/main/splitter_strip.h"
#include "ui/main/statusbar.h"
#include "ui/main/toolbar.h"
#include "ui/widgets/file_dialog.h"
#include "ui/widgets/fonts.h"
#include "ui/widgets/messagebox.h"
#include "ui/widgets/textbox.h"

namespace kirlator::ui {
namespace {

// The progress values a conversion draws: 0 before it starts, then one after each row.
const std::vector<int> kProgress = {0,  3,  6,  9,  12, 15, 18, 21, 24, 27, 30, 33,
                                    36, 39, 42, 45, 48, 52, 55, 58, 61, 64, 67, 70,
                                    73, 76, 79, 82, 85, 88, 91, 94, 97, 100};

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    table_path_ = dir_.filePath(QStringLiteral("TRANSLIT.CHR"));
  }

  MainWindow& Make() {
    StartupOptions options;
    options.table_path = table_path_.toStdU16String();
    options.exe_base_name = QStringLiteral("translit");
    form_ = std::make_unique<MainWindow>(options);
    // A file dialog opened by a command is cancelled at once.
    parts().CommonDialog1->SetAnswerHandler(
        [](const FileDialogRequest&) { return FileDialogAnswer(); });
    return *form_;
  }

  MainWindow& MakeShown() {
    Make().show();
    QCoreApplication::processEvents();
    return *form_;
  }

  MainWindowParts parts() const { return MainWindowParts(*form_); }

  QAction* Action(const char* name) {
    auto* action = form_->findChild<QAction*>(QLatin1String(name));
    if (!action) ADD_FAILURE() << "the window has no menu entry " << name;
    return action;
  }

  QString Panel1() const { return parts().StatusBar1->PanelText(StatusPanel::Message); }

  // Runs `step` at every progress draw, with the value drawn. Drawing happens just
  // before the yield, so work queued from `step` runs inside that yield.
  void OnDraw(std::function<void(int)> step) {
    QObject::connect(parts().Picture1, &ProgressSurface::Drawn, form_.get(),
                     [step](int n) { step(n); });
  }

  // Queues `work` for the next yield of the running conversion.
  void InNextYield(std::function<void()> work) {
    QMetaObject::invokeMethod(form_.get(), std::move(work), Qt::QueuedConnection);
  }

  QTemporaryDir dir_;
  QString table_path_;
  std::unique_ptr<MainWindow> form_;
};

// Runs the application's event loop until the program ends (or a watchdog gives up),
// with `scenario` started from inside it. Returns the loop's exit code.
int RunProgram(std::function<void()> scenario) {
  QTimer::singleShot(0, std::move(scenario));
  QTimer watchdog;
  watchdog.setSingleShot(true);
  QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(99); });
  watchdog.start(10000);
  return QApplication::exec();
}

TEST_F(MainWindowTest, StartUpState) {
  MainWindow& form = MakeShown();
  const MainWindowParts ui(form);
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Кирлатор"));
  EXPECT_EQ(ui.Client->size(), QSize(528, 393)) << "client area of 7920 x 5895 twips";
  const QRect screen = form.screen()->geometry();
  EXPECT_LE(std::abs(form.frameGeometry().center().x() - screen.center().x()), 1);
  EXPECT_LE(std::abs(form.frameGeometry().center().y() - screen.center().y()), 1);
  EXPECT_TRUE(ui.MnuKodForvard->isChecked());
  EXPECT_TRUE(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_TRUE(form.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_EQ(ui.Combo1->currentIndex(), 4);
  EXPECT_EQ(ui.Combo1->currentText(), QStringLiteral("12"));
  EXPECT_EQ(ui.Text1->FontSize(), 12);
  EXPECT_EQ(MainWindowTestAccess::documents(form).documentNumber(), 1);
  EXPECT_FALSE(form.isConverting());
  EXPECT_FALSE(MainWindowTestAccess::stripDrag(form).active);
  EXPECT_FALSE(ui.Picture1->isVisible());
  EXPECT_EQ(form.pointer(), MainWindow::Pointer::Default);
  // There was no table file: the built-in rows were written and are used, sorted.
  EXPECT_EQ(MainWindowTestAccess::tableReport(form).outcome, TableReport::Outcome::Created);
  EXPECT_TRUE(QFile::exists(table_path_));
  EXPECT_EQ(MainWindowTestAccess::table(form), BuiltinTable());
  EXPECT_EQ(Panel1(), QStringLiteral("Готов к работе"));
  EXPECT_FALSE(form.windowIcon().pixmap(32, 32).isNull());
  EXPECT_FALSE(form.windowIcon().pixmap(16, 16).isNull());
}

// Before its first frame the window carries the icon's small sizes only; once it is
// painted it and the application get every size the program's icon has.
TEST_F(MainWindowTest, GetsTheLargeIconSizesOncePainted) {
  MainWindow& form = Make();
  EXPECT_FALSE(form.windowIcon().availableSizes().contains(QSize(256, 256)));
  EXPECT_TRUE(form.windowIcon().availableSizes().contains(QSize(32, 32)));
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return form.windowIcon().availableSizes() == ProgramIcon().availableSizes(); }));
  // The application's icon, which the program starts with in the small sizes, as well.
  EXPECT_EQ(QApplication::windowIcon().availableSizes(), ProgramIcon().availableSizes());
}

TEST_F(MainWindowTest, PanesUseAMonospaceStandInForCourierNewCyr) {
  MainWindow& form = Make();
  const MainWindowParts ui(form);
  const QFontInfo info(ui.Text1->font());
  EXPECT_TRUE(info.fixedPitch()) << info.family().toStdString();
  EXPECT_TRUE(info.family() == QStringLiteral("Liberation Mono") ||
              info.family() == QStringLiteral("DejaVu Sans Mono") ||
              info.family() == QStringLiteral("Courier New"))
      << info.family().toStdString();
}

TEST_F(MainWindowTest, TableFromTheFileIsUsed) {
  std::string bytes = BuiltinTableFileBytes();
  const std::string zh = "\xE6 zh\r\n";  // the line of ж
  const auto at = bytes.find(zh);
  ASSERT_NE(at, std::string::npos);
  bytes.replace(at, zh.size(), "\xE6 jj\r\n");
  QFile file(table_path_);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes.data(), static_cast<qint64>(bytes.size()));
  file.close();

  MainWindow& form = Make();

  const MainWindowParts ui(form);
  EXPECT_EQ(MainWindowTestAccess::tableReport(form).outcome, TableReport::Outcome::UsedFile);
  ui.Text1->SetText(QStringLiteral("жук"));
  ui.MnuKodCyrLat->trigger();
  EXPECT_EQ(ui.Text2->Text(), QStringLiteral("jjuk"));
}

// A table file that was damaged and replaced, or could not be written, is told in full
// in a warning box once the window is up (the status bar's line is cut off and the first
// hint replaces it), and in short in the message panel. A first start, which writes a fresh file,
// says nothing.
TEST_F(MainWindowTest, TableTroubleIsToldInABoxAndInPanelOneOnceShown) {
  std::vector<MessageBoxRequest> boxes;
  std::vector<bool> shown_at_box;
  const ScopedMessageBoxHandler answer([&](const MessageBoxRequest& r) {
    boxes.push_back(r);
    shown_at_box.push_back(form_ && form_->isVisible());
    return QMessageBox::Ok;
  });
  {  // four good lines and then nothing: the file is kept and rewritten
    const std::string bytes = BuiltinTableFileBytes();
    std::size_t end = 0;
    for (int line = 0; line < 4; ++line) end = bytes.find("\r\n", end) + 2;
    QFile file(table_path_);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), static_cast<qint64>(end));
  }
  MainWindow& form = Make();
  const MainWindowParts ui(form);
  EXPECT_EQ(Panel1(), QStringLiteral("Готов к работе")) << "told before the window is shown";
  EXPECT_TRUE(boxes.empty());
  form.show();
  QCoreApplication::processEvents();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(shown_at_box[0]);
  EXPECT_EQ(boxes[0].icon, QMessageBox::Warning);
  EXPECT_EQ(boxes[0].caption, QStringLiteral("Кирлатор"));
  EXPECT_EQ(boxes[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
  EXPECT_EQ(
      boxes[0].text,
      QStringLiteral("Файл таблицы ") + table_path_ +
          QStringLiteral(" был непригоден (строка 5: её нет, в файле меньше 33 строк).\n\n"
                         "Он сохранён как TRANSLIT.CHR.bak в папке ") +
          dir_.path() +
          QStringLiteral(", а на его месте записана встроенная таблица; перевод идёт по ней."));
  EXPECT_EQ(Panel1(), QStringLiteral("Таблица ") + table_path_ +
                          QStringLiteral(" была непригодна (строка 5: её нет, в файле меньше 33 "
                                         "строк) и заменена встроенной; прежний файл сохранён "
                                         "как TRANSLIT.CHR.bak"));
  EXPECT_EQ(MainWindowTestAccess::table(form), BuiltinTable());
  form_.reset();

  boxes.clear();
  table_path_ = dir_.filePath(QStringLiteral("missing/TRANSLIT.CHR"));
  MakeShown();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, QStringLiteral("Файла таблицы ") + table_path_ +
                               QStringLiteral(" не было, а создать его не удалось (нет такого "
                                              "файла или папки).\n\nПеревод идёт по встроенной "
                                              "таблице."));
  EXPECT_EQ(Panel1(), QStringLiteral("Таблицу ") + table_path_ +
                          QStringLiteral(" записать нельзя (нет такого файла или папки); взята "
                                         "встроенная таблица"));
  EXPECT_EQ(MainWindowTestAccess::table(*form_), BuiltinTable());
  form_.reset();

  boxes.clear();
  table_path_ = dir_.filePath(QStringLiteral("FRESH.CHR"));
  MakeShown();
  EXPECT_EQ(MainWindowTestAccess::tableReport(*form_).outcome, TableReport::Outcome::Created);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(Panel1(), QStringLiteral("Готов к работе"));
}

// A first start takes the built-in rows at once and writes them into the new table file
// once the window is up, not before its first frame; a window that is never shown
// writes it when it goes.
TEST_F(MainWindowTest, FirstStartWritesTheTableFileOnceShown) {
  std::vector<MessageBoxRequest> boxes;
  const ScopedMessageBoxHandler answer([&](const MessageBoxRequest& r) {
    boxes.push_back(r);
    return QMessageBox::Ok;
  });
  const auto fileBytes = [this] {
    QFile file(table_path_);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
  };
  Make();
  EXPECT_FALSE(QFile::exists(table_path_)) << "written before the window is shown";
  EXPECT_EQ(MainWindowTestAccess::table(*form_), BuiltinTable());
  form_->show();
  QCoreApplication::processEvents();
  EXPECT_EQ(fileBytes(), BuiltinTableFileBytes());
  EXPECT_EQ(MainWindowTestAccess::tableReport(*form_).outcome, TableReport::Outcome::Created);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(Panel1(), QStringLiteral("Готов к работе"));
  form_.reset();

  table_path_ = dir_.filePath(QStringLiteral("NEVER.CHR"));
  Make();
  EXPECT_FALSE(QFile::exists(table_path_));
  form_.reset();
  EXPECT_EQ(fileBytes(), BuiltinTableFileBytes());
  EXPECT_TRUE(boxes.empty());
}

TEST_F(MainWindowTest, MenuBarAsTheTable) {
  MainWindow& form = Make();
  const MainWindowParts ui(form);
  struct Entry {
    const char* name;
    const char16_t* caption;  // nullptr for a separator
    bool visible;
    const char* shortcut;
  };
  struct Menu {
    const char* name;
    const char16_t* caption;
    std::vector<Entry> entries;
  };
  const std::vector<Menu> menus = {
      {"MnuFile",
       u"&Файл",
       {{"MnuFileOpen", u"&Открыть...", true, "Ctrl+O"},
        {"MnuFileSave", u"&Сохранить", true, "Ctrl+S"},
        {"MnuFileSaveAs", u"Сохранить &как...", true, "Ctrl+Shift+S"},
        {"MnuFile1", nullptr, true, ""},
        {"MnuFilePrint", u"&Печать...", true, "Ctrl+P"},
        {"Mnu110", nullptr, true, ""},
        {"MnuFileExit", u"В&ыход", true, "Ctrl+Q"}}},
      {"MnuKod",
       u"&Кодировка",
       {{"MnuKodCyrLat", u"&Латиница", true, ""},
        {"MnuKodLatCyr", u"Ки&риллица", true, ""},
        {"MnuKod0", nullptr, true, ""},
        {"MnuKodStop", u"О&становить", true, ""},
        {"MnuKod1", nullptr, true, ""},
        {"MnuKodForvard", u"Поверх остальных окон", true, ""},
        {"MnuKodParam", u"&Параметры...", true, ""}}},
      {"MnuEdit",
       u"&Правка",
       {{"MnuEditCut", u"&Вырезать", true, "Ctrl+X"},
        {"MnuEditCopy", u"&Копировать", true, "Ctrl+C"},
        {"MnuEditPaste", u"Вст&авить", true, "Ctrl+V"},
        {"MnuEdit1", nullptr, true, ""},
        {"MnuEditSelectAll", u"В&ыделить все", true, "Ctrl+A"},
        {"MnuEdit2", nullptr, true, ""},
        {"MnuEditClearAll", u"О&чистить окна", true, ""},
        {"MnuEditPerWord", u"Перенос по словам", true, ""}}},
      {"MnuHelp", u"?", {{"MnuHelpAbout", u"О Программе...", true, ""}}},
  };

  const QList<QAction*> bar = form.menuBar()->actions();
  ASSERT_EQ(bar.size(), static_cast<qsizetype>(menus.size()));
  for (std::size_t m = 0; m < menus.size(); ++m) {
    SCOPED_TRACE(menus[m].name);
    QMenu* menu = bar[static_cast<qsizetype>(m)]->menu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->objectName(), QLatin1String(menus[m].name));
    EXPECT_EQ(menu->title(), QString::fromUtf16(menus[m].caption));
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), static_cast<qsizetype>(menus[m].entries.size()));
    for (std::size_t i = 0; i < menus[m].entries.size(); ++i) {
      const Entry& e = menus[m].entries[i];
      const QAction* a = actions[static_cast<qsizetype>(i)];
      SCOPED_TRACE(e.name);
      EXPECT_EQ(a->objectName(), QLatin1String(e.name));
      EXPECT_EQ(a->isSeparator(), e.caption == nullptr);
      if (e.caption) {
        EXPECT_EQ(a->text(), QString::fromUtf16(e.caption));
      }
      EXPECT_EQ(a->isVisible(), e.visible);
      if (e.visible) {
        EXPECT_TRUE(a->isEnabled());
      }
      EXPECT_EQ(a->shortcut().toString(QKeySequence::PortableText), QLatin1String(e.shortcut));
      EXPECT_EQ(a->isChecked(), a == ui.MnuKodForvard);
      // The two switches of the menus show a check mark; word wrap starts unchecked.
      EXPECT_EQ(a->isCheckable(), a == ui.MnuKodForvard || a->objectName() == "MnuEditPerWord");
    }
  }
}

TEST_F(MainWindowTest, ToolbarEntriesPicturesAndTooltips) {
  MainWindow& form = Make();
  const MainWindowParts ui(form);
  const std::vector<const char16_t*> tooltips = {u"Очистить окна",
                                                 u"Открыть исходный текст",
                                                 u"Сохранить перекодированный текст",
                                                 nullptr,
                                                 u"Кодировать в латиницу",
                                                 u"Кодировать в кириллицу",
                                                 u"Остановить кодирование",
                                                 nullptr,
                                                 u"Вырезать",
                                                 u"Копировать",
                                                 u"Вставить",
                                                 nullptr,
                                                 u"Выход"};
  ASSERT_EQ(ui.Toolbar1->findChildren<ToolbarButton*>().size(), 13);
  EXPECT_EQ(ui.Toolbar1->Button(0), nullptr);
  EXPECT_EQ(ui.Toolbar1->Button(14), nullptr);
  int picture = 0;
  for (int index = 1; index <= 13; ++index) {
    SCOPED_TRACE(index);
    const ToolbarButton* b = ui.Toolbar1->Button(index);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Index(), index);
    const char16_t* tip = tooltips[static_cast<std::size_t>(index - 1)];
    EXPECT_EQ(b->IsSeparator(), tip == nullptr);
    EXPECT_EQ(b->toolTip(), tip ? QString::fromUtf16(tip) : QString());
    EXPECT_EQ(b->focusPolicy(), Qt::NoFocus) << "a button must leave the focus in the pane";
    if (tip) {
      ++picture;
      const QImage shown = b->icon().pixmap(16, 16).toImage();
      EXPECT_EQ(shown, ImageListPicture(picture).toImage()) << "picture " << picture;
    } else {
      EXPECT_TRUE(b->icon().isNull());
    }
  }
  for (int n = 1; n <= 10; ++n) {
    const QPixmap p = ImageListPicture(n);
    EXPECT_EQ(p.size(), QSize(16, 16)) << n;
    EXPECT_TRUE(p.hasAlpha()) << "picture " << n << " has no transparent background";
  }
  EXPECT_TRUE(ImageListPicture(11).isNull());
  // Picture1 and Combo1 sit inside the toolbar.
  EXPECT_EQ(ui.Picture1->parentWidget(), ui.Toolbar1);
  EXPECT_EQ(ui.Combo1->parentWidget(), ui.Toolbar1);
  EXPECT_EQ(ui.Picture1->toolTip(), QStringLiteral("Состояние процесса"));
}

TEST_F(MainWindowTest, ButtonsRunTheirMenuEntrysCommand) {
  MainWindow& form = MakeShown();
  const MainWindowParts ui(form);
  const std::vector<std::pair<int, const char*>> rows = {
      {1, "MnuEditClearAll"}, {2, "MnuFileOpen"},  {3, "MnuFileSaveAs"}, {4, nullptr},
      {5, "MnuKodCyrLat"},    {6, "MnuKodLatCyr"}, {7, "MnuKodStop"},    {8, nullptr},
      {9, "MnuEditCut"},      {10, "MnuEditCopy"}, {11, "MnuEditPaste"}, {12, nullptr},
      {0, nullptr},           {14, nullptr},       {-1, nullptr},        {13, "MnuFileExit"}};
  QString triggered;
  for (QAction* a : form.findChildren<QAction*>()) {
    if (!a->objectName().startsWith(QLatin1String("Mnu"))) continue;
    QObject::connect(a, &QAction::triggered, &form,
                     [&triggered, a] { triggered += a->objectName(); });
  }
  for (const auto& [index, name] : rows) {
    SCOPED_TRACE(index);
    triggered.clear();
    ui.Toolbar1->Click(index);
    EXPECT_EQ(triggered, name ? QLatin1String(name) : QString());
  }
}

TEST_F(MainWindowTest, SeparatorClicksDoNothing) {
  MainWindow& form = MakeShown();
  const MainWindowParts ui(form);
  ui.Text1->SetText(QStringLiteral("привет"));
  ui.Text2->SetText(QStringLiteral("прежний"));
  ui.StatusBar1->SetPanelText(StatusPanel::Message, QStringLiteral("-"));
  int draws = 0;
  OnDraw([&](int) { ++draws; });
  for (int separator : {4, 8, 12}) ui.Toolbar1->Click(separator);
  EXPECT_EQ(ui.Text1->Text(), QStringLiteral("привет"));
  EXPECT_EQ(ui.Text2->Text(), QStringLiteral("прежний"));
  EXPECT_EQ(draws, 0);
  EXPECT_EQ(form.pointer(), MainWindow::Pointer::Default);
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(Panel1(), QStringLiteral("-"));
}

TEST_F(MainWindowTest, ConversionsThroughMenuAndToolbar) {
  MainWindow& form = MakeShown();
  const MainWindowParts ui(form);
  struct Row {
    const char* how;
    std::function<void()> run;
    const char16_t* source;
    const char16_t* result;
  };
  const std::vector<Row> rows = {
      {"menu, into Latin", [&] { ui.MnuKodCyrLat->trigger(); }, u"Привет, мир! жук",
       u"Privet, mir! zhuk"},
      {"button 5", [&] { ui.Toolbar1->Click(5); }, u"Привет, мир! жук", u"Privet, mir! zhuk"},
      {"menu, into Cyrillic", [&] { ui.MnuKodLatCyr->trigger(); }, u"Privet, mir! zhuk",
       u"Привет, мир! жук"},
      {"button 6", [&] { ui.Toolbar1->Click(6); }, u"Privet, mir! zhuk", u"Привет, мир! жук"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.how);
    ui.Text1->SetText(QString::fromUtf16(row.source));
    ui.Text2->SetText(QStringLiteral("прежний результат"));
    row.run();
    EXPECT_EQ(ui.Text2->Text(), QString::fromUtf16(row.result));
    EXPECT_EQ(ui.Text1->Text(), QString::fromUtf16(row.source));
    EXPECT_FALSE(form.isConverting());
    EXPECT_FALSE(ui.Picture1->isVisible());
    EXPECT_EQ(form.pointer(), MainWindow::Pointer::Default);
    EXPECT_EQ(form.cursor().shape(), Qt::ArrowCursor);
  }
}

TEST_F(MainWindowTest, WhileAConversionRuns) {
  MainWindow& form = MakeShown();
  const MainWindowParts ui(form);
  ui.Text1->SetText(QStringLiteral("щука"));
  ui.Text2->SetText(QStringLiteral("прежний"));
  struct Seen {
    int n;
    bool visible;
    bool running;
    MainWindow::Pointer pointer;
    Qt::CursorShape cursor;
    Qt::CursorShape pane_cursor;
    QString result;
  };
  std::vector<Seen> seen;
  OnDraw([&](int n) {
    seen.push_back({n, ui.Picture1->isVisible(), form.isConverting(), form.pointer(),
                    form.cursor().shape(), ui.Text1->viewport()->cursor().shape(),
                    ui.Text2->Text()});
  });
  ui.MnuKodCyrLat->trigger();

  ASSERT_EQ(seen.size(), kProgress.size());
  for (std::size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(seen[i].n, kProgress[i]);
    EXPECT_EQ(seen[i].pointer, MainWindow::Pointer::ArrowAndHourglass);
    EXPECT_EQ(seen[i].cursor, Qt::BusyCursor);
    EXPECT_EQ(seen[i].pane_cursor, Qt::BusyCursor);
    if (i == 0) {  // drawn on the still hidden surface, before the flag is set
      EXPECT_FALSE(seen[i].visible);
      EXPECT_FALSE(seen[i].running);
      EXPECT_EQ(seen[i].result, QStringLiteral("прежний"));
    } else {
      EXPECT_TRUE(seen[i].visible);
      EXPECT_TRUE(seen[i].running);
      EXPECT_EQ(seen[i].result, QString());
    }
  }
  EXPECT_EQ(ui.Text2->Text(), QStringLiteral("schuka"));
  EXPECT_FALSE(ui.Picture1->isVisible());
  EXPECT_EQ(form.pointer(), MainWindow::Pointer::Default);
  EXPECT_EQ(ui.Text1->viewport()->cursor().shape(), Qt::IBeamCursor);
  // The hidden surface keeps the last image drawn, the one of 100 %.
  ProgressSurface reference;
  reference.Draw(100);
  EXPECT_EQ(ui.Picture1->Image(), reference.Image());
}

// A conversion over within a frame of its progress being shown draws every step, but
// the surface is painted once: the screen goes from its first look straight to the
// result.
TEST_F(MainWindowTest, ShortConversionPaintsItsProgressOnce) {
  MainWindow& form = MakeShown();
  const MainWindowParts ui(form);
  ui.Text1->SetText(QStringLiteral("щука"));
  const PaintLog log(ui.Picture1);
  std::vector<int> drawn;
  OnDraw([&](int n) { drawn.push_back(n); });
  QElapsedTimer took;
  took.start();
  ui.MnuKodCyrLat->trigger();
  const qint64 ms = took.elapsed();
  EXPECT_EQ(drawn, kProgress);
  EXPECT_EQ(ui.Text2->Text(), QStringLiteral("schuka"));
  ASSERT_FALSE(log.Painted().empty()) << "the progress was never shown";
  // Only a machine too slow to convert four letters within a frame paints again.
  if (ms < 16) {
    EXPECT_EQ(log.Painted().size(), 1u) << "took " << ms << " ms";
  }
}

// A long conversion (each row held up here for a few milliseconds, as a long text on a
// slow machine holds it) shows its progress on the screen frame by frame, a later step
// each time, and Stop ends it as before.
TEST_F(MainWindowTest, LongConversionShowsItsProgressAndStops) {
  MainWindow& form = MakeShown();
  const MainWindowParts ui(form);
  ui.Text1->SetText(QStringLiteral("привет"));
  ui.Text2->SetText(QStringLiteral("прежний"));
  const PaintLog log(ui.Picture1);
  std::vector<int> drawn;
  bool stopped = false;
  OnDraw([&](int n) {
    drawn.push_back(n);
    QThread::msleep(3);
    if (!stopped && !log.Painted().empty() && log.Painted().back() >= 30) {
      stopped = true;
      InNextYield([&] { ui.MnuKodStop->trigger(); });
    }
  });
  QElapsedTimer took;
  took.start();
  ui.MnuKodCyrLat->trigger();
  const qint64 ms = took.elapsed();

  ASSERT_TRUE(stopped) << "the screen never showed 30 % or more";
  const std::vector<int>& painted = log.Painted();
  EXPECT_EQ(painted.front(), 0);
  EXPECT_TRUE(std::adjacent_find(painted.begin(), painted.end(), std::greater_equal<>()) ==
              painted.end())
      << "a paint showed no later step than the one before";
  EXPECT_GE(painted.size(), 3u) << "0 %, some step between, and the one that was stopped at";
  // One paint a frame of 16 ms (a timer may end a little early), and the first.
  EXPECT_LE(painted.size(), static_cast<std::size_t>(ms / 14 + 2))
      << painted.size() << " paints in " << ms << " ms";
  ASSERT_FALSE(drawn.empty());
  EXPECT_LT(drawn.back(), 100) << "the pass went on to its end after the Stop";
  EXPECT_EQ(ui.Text2->Text(), QString());
  EXPECT_FALSE(form.isConverting());
  EXPECT_FALSE(ui.Picture1->isVisible());
  EXPECT_EQ(form.pointer(), MainWindow::Pointer::Default);
}

TEST_F(MainWindowTest, EmptySourceChangesNothing) {
  MainWindow& form = MakeShown();
  const MainWindowParts ui(form);
  ui.Text2->SetText(QStringLiteral("прежний"));
  int draws = 0;
  OnDraw([&](int) { ++draws; });
  for (QAction* command : {ui.MnuKodCyrLat, ui.MnuKodLatCyr}) {
    command->trigger();
    EXPECT_EQ(ui.Text2->Text(), QStringLiteral("прежний"));
    EXPECT_EQ(form.pointer(), MainWindow::Pointer::Default);
    EXPECT_FALSE(form.testAttribute(Qt::WA_SetCursor)) << "the pointer was touched";
    EXPECT_EQ(draws, 0);
    EXPECT_FALSE(form.isConverting());
  }
}

TEST_F(MainWindowTest, StopDuringAConversion) {
  struct Row {
    const char* when;
    int at;
    const char16_t* result;
  };
  const Row rows[] = {
      {"in the yield before the flag is set: no effect", 0, u"privet"},
      {"between rows: the result is dropped", 52, u""},
      {"in the draw after the last row: still dropped", 100, u""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.when);
    MainWindow& form = MakeShown();
    const MainWindowParts ui(form);
    ui.Text1->SetText(QStringLiteral("привет"));
    ui.Text2->SetText(QStringLiteral("прежний"));
    std::vector<int> drawn;
    OnDraw([&](int n) {
      drawn.push_back(n);
      if (n == row.at) InNextYield([&] { ui.MnuKodStop->trigger(); });
    });
    ui.MnuKodCyrLat->trigger();
    EXPECT_EQ(ui.Text2->Text(), QString::fromUtf16(row.result));
    EXPECT_FALSE(form.isConverting());
    EXPECT_FALSE(ui.Picture1->isVisible());
    EXPECT_EQ(form.pointer(), MainWindow::Pointer::Default);
    if (row.at == 52) {
      EXPECT_EQ(drawn.back(), 52) << "the pass goes on after a Stop";
    }
  }
}

TEST_F(MainWindowTest, StopWhileIdleChangesNothing) {
  MainWindow& form = MakeShown();
  const MainWindowParts ui(form);
  ui.Text1->SetText(QStringLiteral("привет"));
  ui.Text2->SetText(QStringLiteral("прежний"));
  ui.StatusBar1->SetPanelText(StatusPanel::Message, QStringLiteral("-"));
  ui.MnuKodStop->trigger();
  ui.Toolbar1->Click(7);
  EXPECT_FALSE(form.isConverting());
  EXPECT_EQ(ui.Text2->Text(), QStringLiteral("прежний"));
  EXPECT_FALSE(ui.Picture1->isVisible());
  EXPECT_EQ(form.pointer(), MainWindow::Pointer::Default);
  EXPECT_EQ(Panel1(), QStringLiteral("-"));
}

TEST_F(MainWindowTest, SecondConversionInsideTheFirst) {
  struct Row {
    const char* when;
    int at;
    const char16_t* result;
  };
  const Row rows[] = {
      {"between rows of the first: the second's result stays", 52, u"мир"},
      {"in the first's yield before its flag: the first delivers", 0, u"privet"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.when);
    MainWindow& form = MakeShown();
    const MainWindowParts ui(form);
    ui.Text1->SetText(QStringLiteral("привет"));
    bool started = false;
    OnDraw([&](int n) {
      if (n != row.at || started) return;
      started = true;
      InNextYield([&] {
        // The second works on what the source pane holds at this moment.
        ui.Text1->SetText(QStringLiteral("mir"));
        ui.Toolbar1->Click(6);
        EXPECT_EQ(ui.Text2->Text(), QStringLiteral("мир"));
        EXPECT_FALSE(form.isConverting());
        EXPECT_FALSE(ui.Picture1->isVisible());
        ui.Text1->SetText(QStringLiteral("привет"));
      });
    });
    ui.MnuKodCyrLat->trigger();
    EXPECT_TRUE(started);
    EXPECT_EQ(ui.Text2->Text(), QString::fromUtf16(row.result));
    EXPECT_FALSE(form.isConverting());
    EXPECT_FALSE(ui.Picture1->isVisible());
    EXPECT_EQ(form.pointer(), MainWindow::Pointer::Default);
  }
}

TEST_F(MainWindowTest, CloseDuringAConversionIsRefusedOnceThenEndsTheProgram) {
  MainWindow& form = MakeShown();
  const MainWindowParts ui(form);
  ui.Text1->SetText(QStringLiteral("привет"));
  ui.Text2->SetText(QStringLiteral("прежний"));
  bool refused = false;
  const int code = RunProgram([&] {
    OnDraw([&](int n) {
      if (n == 52) InNextYield([&] { refused = !form.close(); });
    });
    ui.MnuKodCyrLat->trigger();
    EXPECT_TRUE(refused);
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.isUnloaded());
    EXPECT_EQ(Panel1(), QStringLiteral("Выйти из программы"));
    EXPECT_EQ(ui.Text2->Text(), QString());
    EXPECT_FALSE(form.isConverting());
    EXPECT_FALSE(ui.Picture1->isVisible());
    ui.MnuFileExit->trigger();  // nothing runs now: the program ends
  });
  EXPECT_EQ(code, 0) << "the program did not end";
  EXPECT_FALSE(form.isVisible());
  EXPECT_TRUE(form.isUnloaded());
}

TEST_F(MainWindowTest, CloseBeforeTheFlagIsSetEndsTheProgramAndTheCommandTouchesNothing) {
  MainWindow& form = MakeShown();
  const MainWindowParts ui(form);
  ui.Text1->SetText(QStringLiteral("привет"));
  ui.Text2->SetText(QStringLiteral("прежний"));
  std::vector<int> drawn;
  bool closed = false;
  const int code = RunProgram([&] {
    OnDraw([&](int n) {
      drawn.push_back(n);
      if (n == 0) InNextYield([&] { closed = form.close(); });
    });
    ui.MnuKodCyrLat->trigger();
  });
  EXPECT_EQ(code, 0) << "the program did not end";
  EXPECT_TRUE(closed);
  EXPECT_EQ(drawn, std::vector<int>{0});
  EXPECT_TRUE(ui.Picture1->isHidden());
  EXPECT_EQ(ui.Text2->Text(), QStringLiteral("прежний"));
  EXPECT_FALSE(form.isConverting());
}

TEST_F(MainWindowTest, EveryWayOfClosingWhileIdleEndsTheProgram) {
  const std::vector<std::pair<const char*, std::function<void(MainWindow&)>>> ways = {
      {"close box", [](MainWindow& f) { f.windowHandle()->close(); }},
      {"В&ыход", [](MainWindow& f) { MainWindowParts(f).MnuFileExit->trigger(); }},
      {"button 13", [](MainWindow& f) { MainWindowParts(f).Toolbar1->Click(13); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.first);
    MainWindow& form = MakeShown();
    const MainWindowParts ui(form);
    const int code = RunProgram([&] { way.second(form); });
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(Panel1(), QStringLiteral("Выйти из программы"));
  }
}

// A window that records the order in which windows are closed.
class Recorder : public QWidget {
 public:
  Recorder(QString name, QStringList& log) : name_(std::move(name)), log_(log) {}

 protected:
  void closeEvent(QCloseEvent* e) override {
    log_.append(name_);
    QWidget::closeEvent(e);
  }

 private:
  QString name_;
  QStringList& log_;
};

TEST_F(MainWindowTest, ClosingUnloadsTheOtherWindowsLastOpenedFirst) {
  MainWindow& form = MakeShown();
  const MainWindowParts ui(form);
  QStringList log;
  Recorder first(QStringLiteral("first"), log);
  Recorder second(QStringLiteral("second"), log);
  first.show();
  second.show();
  form.close();
  EXPECT_EQ(log, (QStringList{QStringLiteral("second"), QStringLiteral("first")}));
  EXPECT_FALSE(first.isVisible());
  EXPECT_FALSE(second.isVisible());
  EXPECT_FALSE(form.isVisible());
}

TEST_F(MainWindowTest, ProgramSetTextIsExactAndNeverCut) {
  MainWindow& form = MakeShown();
  const MainWindowParts ui(form);
  ui.Text1->SetText(QStringLiteral("жа\r\nбв\nгд\rе"));
  ui.MnuKodCyrLat->trigger();
  EXPECT_EQ(ui.Text2->Text(), QStringLiteral("zha\r\nbv\ngd\re"));
  ui.Text1->SetText(QStringLiteral("zha\r\nbv\ngd\re"));
  ui.MnuKodLatCyr->trigger();
  EXPECT_EQ(ui.Text2->Text(), QStringLiteral("жа\r\nбв\nгд\rе"));
  // A U+FEFF at the start is a character like any other, no byte-order mark to drop.
  ui.Text1->SetText(QStringLiteral("\uFEFFжа"));
  ui.MnuKodCyrLat->trigger();
  EXPECT_EQ(ui.Text2->Text(), QStringLiteral("\uFEFFzha"));

  // 65,500 characters in the source; into Latin they become longer and stay whole.
  QString source;
  for (int line = 0; line < 16375; ++line) source += QStringLiteral("щщ\r\n");
  ASSERT_EQ(source.size(), 65500);
  ui.Text1->SetText(source);
  ui.MnuKodCyrLat->trigger();
  EXPECT_EQ(ui.Text2->Length(), 16375 * 8);
  EXPECT_TRUE(ui.Text2->Text().startsWith(QStringLiteral("schsch\r\nschsch\r\n")));
  EXPECT_TRUE(ui.Text2->Text().endsWith(QStringLiteral("schsch\r\n")));

  // Typing into the full source pane is refused.
  QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
  QApplication::sendEvent(ui.Text1, &press);
  EXPECT_EQ(ui.Text1->Length(), 65500);
  EXPECT_EQ(ui.Text1->Text(), source);
}

TEST_F(MainWindowTest, AlwaysOnTopSwitchesWithoutRecreatingTheWindow) {
  MainWindow& form = MakeShown();
  const MainWindowParts ui(form);
  const QWindow* handle = form.windowHandle();
  const QRect where = form.geometry();
  for (bool expected : {false, true, false}) {
    ui.MnuKodForvard->trigger();
    EXPECT_EQ(ui.MnuKodForvard->isChecked(), expected);
    EXPECT_EQ(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint), expected);
    EXPECT_EQ(form.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint), expected);
    EXPECT_EQ(form.windowHandle(), handle);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.geometry(), where);
  }
}

TEST_F(MainWindowTest, PointerShapes) {
  MainWindow& form = Make();
  const MainWindowParts ui(form);
  // The busy pointers show over the whole window, the panes and the strip included.
  const auto shapes = [&] {
    return std::vector<Qt::CursorShape>{
        form.cursor().shape(), ui.Text1->viewport()->cursor().shape(),
        ui.Text2->viewport()->cursor().shape(), ui.Image1->cursor().shape()};
  };
  form.setPointer(MainWindow::Pointer::ArrowAndHourglass);
  EXPECT_EQ(shapes(), std::vector<Qt::CursorShape>(4, Qt::BusyCursor));
  EXPECT_EQ(form.pointer(), MainWindow::Pointer::ArrowAndHourglass);
  form.setPointer(MainWindow::Pointer::Hourglass);
  EXPECT_EQ(shapes(), std::vector<Qt::CursorShape>(4, Qt::WaitCursor));
  EXPECT_EQ(form.pointer(), MainWindow::Pointer::Hourglass);
  form.setPointer(MainWindow::Pointer::Default);
  EXPECT_EQ(shapes(), (std::vector<Qt::CursorShape>{Qt::ArrowCursor, Qt::IBeamCursor,
                                                    Qt::IBeamCursor, Qt::BitmapCursor}));
  EXPECT_EQ(ui.Image1->cursor().hotSpot(), QPoint(15, 15)) << "the strip's own pointer";
  EXPECT_EQ(form.pointer(), MainWindow::Pointer::Default);
}

TEST_F(MainWindowTest, FirstShowingLaysThePanesOut) {
  MainWindow& form = MakeShown();
  const MainWindowParts ui(form);
  EXPECT_EQ(MainWindowTestAccess::layout(form).source_pane, (TwipsRect{50, 420, 7820, 2477.5}));
  EXPECT_EQ(MainWindowTestAccess::layout(form).strip, (TwipsRect{50, 2897.5, 7820, 50}));
  EXPECT_EQ(MainWindowTestAccess::layout(form).result_pane, (TwipsRect{50, 2947.5, 7820, 2632.5}));
  EXPECT_EQ(ui.Toolbar1->geometry(), QRect(0, 0, 528, 28));
  EXPECT_EQ(ui.StatusBar1->geometry(), QRect(0, 372, 528, 21));
  EXPECT_EQ(ui.Text1->geometry(), QRect(3, 28, 522, 165));
  EXPECT_EQ(ui.Image1->geometry(), QRect(3, 193, 522, 4));
  EXPECT_EQ(ui.Text2->geometry(), QRect(3, 197, 522, 175));
  EXPECT_EQ(ui.Combo1->geometry(), QRect(480, 2, 45, 21));
  EXPECT_EQ(ui.Picture1->geometry(), QRect(347, 3, 129, 19));
}

TEST_F(MainWindowTest, ResizingKeepsTheLayoutAndTheLeastSize) {
  MainWindow& form = MakeShown();
  const MainWindowParts ui(form);
  form.resize(form.width() + 100, form.height() + 131);  // client 628 x 524 pixels
  ASSERT_EQ(ui.Client->size(), QSize(628, 524));
  EXPECT_DOUBLE_EQ(MainWindowTestAccess::layout(form).strip.top, 7860 * 2897.5 / 5895);
  EXPECT_DOUBLE_EQ(MainWindowTestAccess::layout(form).result_pane.top +
                       MainWindowTestAccess::layout(form).result_pane.height,
                   7860 - 315);
  EXPECT_DOUBLE_EQ(MainWindowTestAccess::layout(form).font_size_list.left, 9420 - 725);
  EXPECT_EQ(ui.StatusBar1->geometry(), QRect(0, 503, 628, 21));

  // Even where the window system lets the window get smaller than its least size, the
  // rule makes it big enough again: the height first, then the width.
  form.setMinimumSize(0, 0);
  form.resize(200, 120);
  QCoreApplication::processEvents();
  EXPECT_GE(form.frameGeometry().width() * 15, 7000);
  EXPECT_GE(form.frameGeometry().height() * 15, 4000);
  EXPECT_LT(form.frameGeometry().width() * 15, 7000 + 15);
  EXPECT_LT(form.frameGeometry().height() * 15, 4000 + 15);
  EXPECT_GE(MainWindowTestAccess::layout(form).result_pane.height, 1000);
  // And it asks the window system not to let it be made smaller in the first place.
  form.resize(100, 100);
  EXPECT_GE(form.frameGeometry().width() * 15, 7000);
  EXPECT_GE(form.frameGeometry().height() * 15, 4000);
}

TEST_F(MainWindowTest, MinimisedWindowIsNotLaidOut) {
  MainWindow& form = MakeShown();
  const MainWindowParts ui(form);
  form.setWindowState(Qt::WindowMinimized);
  MainWindowTestAccess::layout(form).strip.top = 1234;
  MainWindowTestAccess::runResizeRule(form);
  EXPECT_DOUBLE_EQ(MainWindowTestAccess::layout(form).strip.top, 1234);
  form.setWindowState(Qt::WindowNoState);
  MainWindowTestAccess::runResizeRule(form);
  EXPECT_NE(MainWindowTestAccess::layout(form).strip.top, 1234);
  EXPECT_DOUBLE_EQ(MainWindowTestAccess::layout(form).source_pane.top +
                       MainWindowTestAccess::layout(form).source_pane.height,
                   MainWindowTestAccess::layout(form).strip.top);
}

// Sends a pointer event to the strip at a point in its own pixels.
void Mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button,
           Qt::MouseButtons buttons) {
  QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

TEST_F(MainWindowTest, DraggingTheStrip) {
  MainWindow& form = MakeShown();
  const MainWindowParts ui(form);
  SplitterStrip* strip = ui.Image1;
  // Pressed 1 pixel into the strip, which starts at 2897.5 twips (193 pixels).
  Mouse(strip, QEvent::MouseButtonPress, {10, 1}, Qt::LeftButton, Qt::LeftButton);
  EXPECT_TRUE(MainWindowTestAccess::stripDrag(form).active);
  // 194 * 15 - 2897.5 = 12.5, to the even neighbour
  EXPECT_EQ(MainWindowTestAccess::stripDrag(form).grab_y, 12);
  Mouse(strip, QEvent::MouseMove, {10, 21}, Qt::NoButton, Qt::LeftButton);
  EXPECT_DOUBLE_EQ(MainWindowTestAccess::layout(form).strip.top, 3198);
  EXPECT_EQ(strip->y(), 213);
  EXPECT_EQ(ui.Text1->height(), 213 - 28);
  EXPECT_EQ(ui.Text2->y(), 217);
  Mouse(strip, QEvent::MouseButtonRelease, {10, 21}, Qt::LeftButton, Qt::NoButton);
  EXPECT_FALSE(MainWindowTestAccess::stripDrag(form).active);

  // The right button moves nothing; releasing it clears the drag.
  Mouse(strip, QEvent::MouseButtonPress, {10, 1}, Qt::RightButton, Qt::RightButton);
  EXPECT_TRUE(MainWindowTestAccess::stripDrag(form).active);
  Mouse(strip, QEvent::MouseMove, {10, 40}, Qt::NoButton, Qt::RightButton);
  EXPECT_DOUBLE_EQ(MainWindowTestAccess::layout(form).strip.top, 3198);
  Mouse(strip, QEvent::MouseButtonRelease, {10, 40}, Qt::RightButton, Qt::NoButton);
  EXPECT_FALSE(MainWindowTestAccess::stripDrag(form).active);

  // Up past the source pane's least height: held at 1000 and the drag is over.
  Mouse(strip, QEvent::MouseButtonPress, {10, 1}, Qt::LeftButton, Qt::LeftButton);
  Mouse(strip, QEvent::MouseMove, {10, -150}, Qt::NoButton, Qt::LeftButton);
  EXPECT_DOUBLE_EQ(MainWindowTestAccess::layout(form).source_pane.height, 1000);
  EXPECT_FALSE(MainWindowTestAccess::stripDrag(form).active);
  Mouse(strip, QEvent::MouseMove, {10, 30}, Qt::NoButton, Qt::LeftButton);
  EXPECT_DOUBLE_EQ(MainWindowTestAccess::layout(form).source_pane.height, 1000);
  Mouse(strip, QEvent::MouseButtonRelease, {10, 30}, Qt::LeftButton, Qt::NoButton);
}

TEST_F(MainWindowTest, StripHasItsOwnPointer) {
  MainWindow& form = Make();
  const MainWindowParts ui(form);
  const QCursor c = ui.Image1->cursor();
  EXPECT_EQ(c.shape(), Qt::BitmapCursor);
  EXPECT_EQ(c.hotSpot(), QPoint(15, 15));
  const QImage shape = c.bitmap().toImage();
  const QImage mask = c.mask().toImage();
  ASSERT_EQ(shape.size(), QSize(32, 32));
  ASSERT_EQ(mask.size(), QSize(32, 32));
  const auto black = [&](int x, int y) { return qGray(shape.pixel(x, y)) < 128; };
  const auto opaque = [&](int x, int y) { return qGray(mask.pixel(x, y)) < 128; };
  // The double bar above and below the hot spot, with a white line between its bars.
  EXPECT_TRUE(black(15, 14) && black(15, 16) && black(6, 13) && black(25, 17));
  EXPECT_TRUE(!black(15, 15) && opaque(15, 15));
  // The arrow tips, and see-through corners.
  EXPECT_TRUE(black(15, 3) && black(15, 27));
  EXPECT_FALSE(opaque(0, 0) || opaque(31, 31) || opaque(0, 31) || opaque(31, 0));
}

}  // namespace
}  // namespace kirlator::ui
