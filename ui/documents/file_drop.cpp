/*
 * An event filter on the target widget runs DraggedFile afresh on enter, move and drop, and hands
 * an accepted path to `open_` through a zero timer.
 */
#include "ui/documents/file_drop.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWidget>

namespace kirlator::ui {

std::optional<QString> DraggedFile(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls()) return std::nullopt;
  const QList<QUrl> urls = data->urls();
  if (urls.size() != 1 || !urls.front().isLocalFile()) return std::nullopt;
  const QString path = urls.front().toLocalFile();
  // isDir() is false for a path that does not exist, so such a path still reaches `open_`.
  if (path.isEmpty() || QFileInfo(path).isDir()) return std::nullopt;
  return path;
}

FileDropTarget::FileDropTarget(QWidget* target, std::function<void(const QString&)> open)
    : QObject(target), open_(std::move(open)) {
  target->setAcceptDrops(true);
  target->installEventFilter(this);
}

bool FileDropTarget::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both.
      auto* drag = static_cast<QDragMoveEvent*>(event);
      if (DraggedFile(drag->mimeData()) && (drag->possibleActions() & Qt::CopyAction)) {
        // Copy is forced even when a move is proposed, as a move could make the source delete the
        // file.
        drag->setDropAction(Qt::CopyAction);
        drag->accept();
      } else {
        drag->ignore();
      }
      // Refused drags are consumed too, so the widget's own handling never sees them.
      return true;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      const std::optional<QString> path = DraggedFile(drop->mimeData());
      if (!path || !(drop->possibleActions() & Qt::CopyAction)) {
        drop->ignore();
        return true;
      }
      drop->setDropAction(Qt::CopyAction);
      drop->accept();
      // The path is captured by value; `this` as context cancels the call if the filter is
      // destroyed first.
      QTimer::singleShot(0, this, [this, file = *path] { open_(file); });
      return true;
    }
    default:
      return QObject::eventFilter(watched, event);
  }
}

}  // namespace kirlator::ui
