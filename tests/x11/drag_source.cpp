// Another program's drag, for the drop test: a small window that, when the mouse button
// goes down on it, drags what a file manager drags for one file (its address and its
// path as text), or with --text only a text. Real X11 drag and drop (XDND) needs such a
// source program: xdotool moves the pointer and presses the button, the source and the
// target speak XDND through the X server as with any file manager.
//
//   kirlator_drag_source FILE      drags FILE
//   kirlator_drag_source --text T  drags the text T
//
// Prints "drag ended: ACTION" (the action the target chose, "ignore" when it refused)
// after each drag.

#include <QApplication>
#include <QDrag>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <cstdio>

namespace {

class Source final : public QLabel {
 public:
  Source(QString file, QString text) : file_(std::move(file)), text_(std::move(text)) {
    setWindowTitle(QStringLiteral("drag-source"));
    setText(QStringLiteral("drag me"));
    setAlignment(Qt::AlignCenter);
    setFixedSize(160, 100);
  }

 protected:
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() != Qt::LeftButton) return;
    auto* data = new QMimeData;
    if (!file_.isEmpty()) {
      data->setUrls({QUrl::fromLocalFile(file_)});
      data->setText(file_);
    } else {
      data->setText(text_);
    }
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    const Qt::DropAction done = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
    const char* name = done == Qt::CopyAction ? "copy" : done == Qt::MoveAction ? "move" : "ignore";
    std::printf("drag ended: %s\n", name);
    std::fflush(stdout);
  }

 private:
  QString file_;
  QString text_;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QStringList args = QApplication::arguments();
  if (args.size() == 3 && args[1] == QLatin1String("--text")) {
    Source source(QString(), args[2]);
    source.move(0, 0);
    source.show();
    return QApplication::exec();
  }
  if (args.size() != 2) {
    std::fprintf(stderr, "usage: kirlator_drag_source FILE | --text TEXT\n");
    return 2;
  }
  Source source(args[1], QString());
  source.move(0, 0);
  source.show();
  return QApplication::exec();
}
