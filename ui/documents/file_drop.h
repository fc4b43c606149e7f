#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QMimeData;
class QWidget;

namespace kirlator::ui {

// The local file a drag carries, when it carries exactly one and that is no folder (a
// file manager's drag; its text, which other programs also offer, is not looked at).
std::optional<QString> DraggedFile(const QMimeData* data);

// Makes `target` (a pane's viewport) take a file dragged onto it from a file manager: a
// drag that carries one file (DraggedFile) is accepted, any other drag is refused, a
// dragged text included, and `open` gets the file's path once the drop has completed,
// from the event loop, so that a message it shows does not hold the dragging program up.
class FileDropTarget final : public QObject {
 public:
  FileDropTarget(QWidget* target, std::function<void(const QString& path)> open);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::function<void(const QString&)> open_;
};

}  // namespace kirlator::ui
