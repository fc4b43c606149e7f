#pragma once

#include <QEvent>
#include <QObject>
#include <vector>

#include "ui/main/progress_surface.h"

namespace kirlator::ui {

// What the screen was given of a progress surface: the percentage last drawn at each of
// its paints (a paint shows the last drawing, whenever it was made).
class PaintLog : public QObject {
 public:
  explicit PaintLog(ProgressSurface* surface) {
    surface->installEventFilter(this);
    connect(surface, &ProgressSurface::Drawn, this, [this](int n) { last_drawn_ = n; });
  }

  const std::vector<int>& Painted() const { return painted_; }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) painted_.push_back(last_drawn_);
    return false;
  }

 private:
  int last_drawn_ = -1;
  std::vector<int> painted_;
};

}  // namespace kirlator::ui
