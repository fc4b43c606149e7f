#include "ui/main/progress_surface.h"

#include <qdrawutil.h>

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "ui/widgets/fonts.h"
#include "ui/widgets/twips.h"

namespace kirlator::ui {

namespace {

// The sunken single-line border of the surface, in pixels on each side.
constexpr int kBorder = 2;

}  // namespace

QString ProgressCaption(int percent) {
  return QStringLiteral(" Перекодировано: ") + QString::number(percent) + QLatin1Char('%');
}

float ProgressBarRight(float width_twips, int percent) {
  return static_cast<float>(static_cast<double>(width_twips) * 0.99 * percent / 100.0);
}

void MergePenNotDestination(QImage& image, const QRect& rect, QRgb pen) {
  if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
    image.convertTo(QImage::Format_RGB32);
  const QRect r = rect.intersected(image.rect());
  const QRgb rgb_pen = pen & 0x00FFFFFFu;
  for (int y = r.top(); y <= r.bottom(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = r.left(); x <= r.right(); ++x)
      line[x] = (line[x] & 0xFF000000u) | ((rgb_pen | ~line[x]) & 0x00FFFFFFu);
  }
}

ProgressSurface::ProgressSurface(QWidget* parent) : QWidget(parent) {
  setFixedSize(TwipsToPixels(width_twips_), TwipsToPixels(height_twips_));
  // The face and size the window's controls have by default where the program was made.
  setFont(SansSerifFont(8.25, false));
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  hide();
  ensureImage();
  frameOver_.setSingleShot(true);
  connect(&frameOver_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

QRect ProgressSurface::DrawingArea() const {
  return rect().adjusted(kBorder, kBorder, -kBorder, -kBorder);
}

void ProgressSurface::ensureImage() const {
  const qreal dpr = devicePixelRatioF();
  const QSize device_size = (QSizeF(DrawingArea().size()) * dpr).toSize();
  if (image_.size() == device_size && image_.devicePixelRatio() == dpr) return;
  image_ = QImage(device_size, QImage::Format_RGB32);
  image_.setDevicePixelRatio(dpr);
  image_.fill(palette().color(QPalette::Button));
}

void ProgressSurface::Draw(int percent) {
  percent_ = percent;
  made_ = false;
  repaintOnScreen();
  emit Drawn(percent);
}

const QImage& ProgressSurface::Image() const {
  render();
  return image_;
}

void ProgressSurface::render() const {
  if (made_) return;
  made_ = true;
  ensureImage();
  image_.fill(palette().color(QPalette::Button));
  {
    QPainter p(&image_);
    p.setFont(font());
    p.setPen(Qt::black);
    const QFontMetrics metrics(font());
    p.drawText(QPointF(0, metrics.ascent()), ProgressCaption(percent_));
  }
  if (percent_ != 0) {
    const qreal dpr = image_.devicePixelRatio();
    const double x2 = ProgressBarRight(width_twips_, percent_) / kTwipsPerPixel * dpr;
    const double y2 = height_twips_ / kTwipsPerPixel * dpr;
    const int right = static_cast<int>(std::lround(std::max(0.0, x2)));
    const int bottom = static_cast<int>(std::lround(std::max(0.0, y2)));
    MergePenNotDestination(image_, QRect(0, 0, right, bottom), qRgb(0, 0, 0));
  }
}

void ProgressSurface::repaintOnScreen() {
  // A hidden surface shows its image when it is shown.
  if (!isVisible()) return;
  const qint64 since = painted_.isValid() ? painted_.elapsed() : kFrameMs;
  if (since >= kFrameMs)
    update();
  else if (!frameOver_.isActive())
    frameOver_.start(static_cast<int>(kFrameMs - since));
}

void ProgressSurface::paintEvent(QPaintEvent*) {
  // Whatever asked for this paint, it shows the last drawing.
  painted_.start();
  frameOver_.stop();
  QPainter p(this);
  qDrawWinPanel(&p, rect(), palette(), /*sunken=*/true);
  p.drawImage(DrawingArea().topLeft(), Image());
}

void ProgressSurface::hideEvent(QHideEvent* event) {
  frameOver_.stop();
  QWidget::hideEvent(event);
}

void ProgressSurface::mouseMoveEvent(QMouseEvent* event) {
  const QPointF pos = event->position() - DrawingArea().topLeft();
  emit MouseMove(event->buttons(), event->modifiers(), PixelsToTwips(pos));
  // Handled here: the toolbar underneath must not take it for a move over itself.
  event->accept();
}

}  // namespace kirlator::ui
