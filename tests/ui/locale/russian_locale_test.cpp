// Run under a non-Russian locale (LANG=C.UTF-8, LC_ALL=C.UTF-8, set by main): the file
// dialog's sizes, dates and texts still come out Russian, and the user's environment and
// C library settings are left as they were. Its own program, because the locale has to
// be settled before the application object exists.

#include "ui/main/russian_locale.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QTreeView>
#include <clocale>
#include <cstdlib>

#include "tests/ui/qt_printers.h"

namespace kirlator::ui {
namespace {

QString Env(const char* name) {
  return qEnvironmentVariableIsSet(name) ? qEnvironmentVariable(name) : QStringLiteral("(unset)");
}

TEST(RussianLocale, LeavesTheEnvironmentAndTheCLibraryAsTheyWere) {
  EXPECT_EQ(Env("LC_ALL"), QStringLiteral("C.UTF-8"));
  EXPECT_EQ(Env("LANG"), QStringLiteral("C.UTF-8"));
  EXPECT_EQ(Env("LC_TIME"), QStringLiteral("(unset)"));
  EXPECT_EQ(Env("LC_NUMERIC"), QStringLiteral("(unset)"));
  EXPECT_EQ(Env("LANGUAGE"), QStringLiteral("(unset)"));
  EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C.UTF-8");
  EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C.UTF-8");
  EXPECT_EQ(QLocale::system().name(), QStringLiteral("ru_RU"));
  EXPECT_EQ(QLocale().name(), QStringLiteral("ru_RU"));
}

// What the file dialog's list shows in its size and date columns: Qt's file system
// model, the one the dialog uses, formats them with the system locale.
TEST(RussianLocale, FileListShowsRussianSizesAndDates) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QDateTime when(QDate(2026, 3, 5), QTime(9, 5));
  const auto make = [&](const char* name, qint64 size) {
    QFile f(dir.filePath(QString::fromLatin1(name)));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    EXPECT_EQ(f.write(QByteArray(size, 'x')), size);
    f.close();
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
  };
  make("small.txt", 14);
  make("large.txt", 70000);

  QFileSystemModel model;
  const QModelIndex root = model.setRootPath(dir.path());
  // The model lists the folder on a thread of its own and reports when it is done.
  QDeadlineTimer deadline(20000);
  while (model.rowCount(root) < 2 && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(10);
  }
  ASSERT_EQ(model.rowCount(root), 2);
  const auto cell = [&](const char* name, int column) {
    return model.index(dir.filePath(QString::fromLatin1(name)), column).data().toString();
  };
  // Qt's Russian for a count of bytes, as its locale data has it.
  EXPECT_EQ(cell("small.txt", 1), QStringLiteral("14 байты"));
  EXPECT_EQ(cell("large.txt", 1), QStringLiteral("68,36 KiB"));
  EXPECT_EQ(cell("small.txt", 3), QStringLiteral("05.03.2026 09:05"));
  EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Размер"));
}

// Qt's own texts in the dialog: its buttons and labels.
TEST(RussianLocale, FileDialogTextsAreRussian) {
  QFileDialog dialog(nullptr, QStringLiteral("Открыть исходный текст"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  QString open, cancel, header;
  QTimer::singleShot(0, [&] {
    if (auto* box = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))) {
      if (QPushButton* b = box->button(QDialogButtonBox::Open)) open = b->text();
      if (QPushButton* b = box->button(QDialogButtonBox::Cancel)) cancel = b->text();
    }
    if (auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView")))
      header = details->model()->headerData(3, Qt::Horizontal).toString();
    dialog.reject();
  });
  dialog.exec();
  EXPECT_EQ(open.remove(u'&'), QStringLiteral("Открыть"));
  EXPECT_EQ(cancel.remove(u'&'), QStringLiteral("Отмена"));
  EXPECT_EQ(header, QStringLiteral("Дата изменения"));
}

}  // namespace
}  // namespace kirlator::ui

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // A user whose locale is not Russian, as a plain container or a server sets it.
  qputenv("LANG", "C.UTF-8");
  qputenv("LC_ALL", "C.UTF-8");
  for (const char* name : {"LC_NUMERIC", "LC_TIME", "LC_MESSAGES", "LANGUAGE"}) qunsetenv(name);
  kirlator::ui::UseRussianSystemLocale();
  testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  kirlator::ui::InstallRussianQtTexts();
  return RUN_ALL_TESTS();
}
