#include "ui/documents/file_drop.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <QWidget>

#include "tests/ui/qt_printers.h"

namespace kirlator::ui {
namespace {

class FileDrops : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    file_ = dir_.filePath(QStringLiteral("текст 1.txt"));
    QFile f(file_);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }

  static QMimeData* Urls(const QList<QUrl>& urls) {
    auto* data = new QMimeData;
    data->setUrls(urls);
    return data;
  }

  QTemporaryDir dir_;
  QString file_;
};

TEST_F(FileDrops, OneLocalFileIsTakenAndNothingElse) {
  const QString other = dir_.filePath(QStringLiteral("b.txt"));
  struct Row {
    const char* name;
    QMimeData* data;
    std::optional<QString> file;
  };
  auto* text_only = new QMimeData;
  text_only->setText(file_);
  auto* file_and_text = Urls({QUrl::fromLocalFile(file_)});
  file_and_text->setText(QStringLiteral("some text"));
  const Row rows[] = {
      {"one file", Urls({QUrl::fromLocalFile(file_)}), file_},
      {"a file and its text", file_and_text, file_},
      {"text only", text_only, std::nullopt},
      {"two files", Urls({QUrl::fromLocalFile(file_), QUrl::fromLocalFile(other)}), std::nullopt},
      {"a folder", Urls({QUrl::fromLocalFile(dir_.path())}), std::nullopt},
      {"a web address", Urls({QUrl(QStringLiteral("https://example.org/a.txt"))}), std::nullopt},
      {"nothing", new QMimeData, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(DraggedFile(row.data), row.file);
    delete row.data;
  }
  EXPECT_EQ(DraggedFile(nullptr), std::nullopt);
}

TEST_F(FileDrops, ATargetTakesAFileAndOpensItAfterTheDrop) {
  QWidget window;
  QStringList opened;
  new FileDropTarget(&window, [&opened](const QString& path) { opened << path; });
  EXPECT_TRUE(window.acceptDrops());

  QMimeData text;
  text.setText(QStringLiteral("dragged text"));
  QDragEnterEvent refused(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, &text, Qt::LeftButton,
                          Qt::NoModifier);
  QCoreApplication::sendEvent(&window, &refused);
  EXPECT_FALSE(refused.isAccepted());
  QDropEvent text_drop(QPointF(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&window, &text_drop);
  EXPECT_FALSE(text_drop.isAccepted());

  QMimeData file;
  file.setUrls({QUrl::fromLocalFile(file_)});
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, &file, Qt::LeftButton,
                        Qt::NoModifier);
  QCoreApplication::sendEvent(&window, &enter);
  EXPECT_TRUE(enter.isAccepted());
  EXPECT_EQ(enter.dropAction(), Qt::CopyAction) << "the file manager must not move the file";
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction | Qt::MoveAction, &file, Qt::LeftButton,
                  Qt::NoModifier);
  QCoreApplication::sendEvent(&window, &drop);
  EXPECT_TRUE(drop.isAccepted());
  EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
  EXPECT_EQ(opened, QStringList()) << "opened inside the drop";
  QCoreApplication::processEvents();
  EXPECT_EQ(opened, QStringList{file_});
}

}  // namespace
}  // namespace kirlator::ui
