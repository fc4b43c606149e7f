#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QRect>
#include <QString>
#include <QTimer>
#include <QWidget>

namespace kirlator::ui {

// " Перекодировано: " followed by the percentage and "%", with no blank between them.
QString ProgressCaption(int percent);

// The right edge of the bar in twips: the outer width times 0.99 times the percentage
// over 100, worked out in double precision and held in single precision.
float ProgressBarRight(float width_twips, int percent);

// Draw mode 14 on the pixels of `rect`: each becomes pen OR NOT itself, bit by bit on the
// colour value. With a black pen that is the inverse of what was there.
void MergePenNotDestination(QImage& image, const QRect& rect, QRgb pen);

// Picture1: the progress indicator inside the toolbar. Everything is drawn into an image
// that the surface keeps, so a drawing made while it is hidden or covered shows as soon
// as it is painted. Its outer size in twips (border included) is 1935 x 285; the drawing
// area's origin is the top left corner inside the border.
//
// The screen shows at most one drawing a frame: a drawing made within a frame of the
// last one painted is painted once that frame is over, if the surface still shows then.
// Drawings closer together could not be told apart on the screen, and painting each of
// them would cost the window more than the conversion that draws them: a conversion of
// a full pane ends within the frame after its 0 % is shown, a longer one shows its
// progress frame by frame.
class ProgressSurface : public QWidget {
  Q_OBJECT

 public:
  explicit ProgressSurface(QWidget* parent = nullptr);

  // The drawing of `percent`: the image cleared, the caption printed at the top left in
  // black and, unless the percentage is 0, the bar from (0, 0) to
  // (ProgressBarRight(width), height) inverted. Asks for a repaint, at once or when the
  // frame is over; the caller yields so that it happens.
  void Draw(int percent);

  // The outer size (the Width and Height settings), in twips.
  float WidthTwips() const { return width_twips_; }
  float HeightTwips() const { return height_twips_; }

  // The kept image of the drawing area, in device pixels: the last drawing.
  const QImage& Image() const;
  // The drawing area inside the border, in the widget's pixels.
  QRect DrawingArea() const;

 signals:
  // After every Draw, with the percentage drawn.
  void Drawn(int percent);
  // Pointer moves over the surface, the position in twips from the drawing area's origin.
  void MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, QPointF twips);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  void ensureImage() const;
  // Makes the image of the last drawing, when it has not been made yet.
  void render() const;
  void repaintOnScreen();

  // One frame of a screen refreshed 60 times a second, in milliseconds.
  static constexpr int kFrameMs = 16;

  float width_twips_ = 1935;
  float height_twips_ = 285;
  // A drawing is recorded by Draw and made into the image only when the image is
  // needed (painted or asked for): the steps that are never painted cost nothing.
  mutable QImage image_;
  int percent_ = 0;           // of the last drawing
  mutable bool made_ = true;  // whether image_ shows it (at first: a blank one)
  QElapsedTimer painted_;     // since the last paint
  QTimer frameOver_;          // runs while a drawing waits for the frame to end
};

}  // namespace kirlator::ui
