#pragma once

#include <QString>
#include <QWidget>
#include <array>

class QLabel;
class QSizeGrip;

namespace kirlator::ui {

// The main window's status bar: three plain text panels side by side, each with a sunken
// bevel and a tooltip of its own, and the window's size grip in the corner. Panel 1
// (messages and hints), panel 2 (time) and panel 3 (date) measure 6000, 600 and 1000
// twips at the window's initial width of 7920; panel 1 takes whatever the window gains or
// loses from there, down to its minimum of 1440, while panels 2 and 3 keep their width.
class StatusBar : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kPanelCount = 3;

  explicit StatusBar(QWidget* parent = nullptr);
  ~StatusBar() override;

  // Panels are numbered 1 to 3; any other index reads "" and writes nothing.
  QString PanelText(int index) const;
  void SetPanelText(int index, const QString& text);
  QLabel* Panel(int index) const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 signals:
  // Emitted on every write, also when the text does not change.
  void PanelTextChanged(int index);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void layoutPanels();

  std::array<QLabel*, kPanelCount> panels_{};
  QSizeGrip* grip_ = nullptr;
};

}  // namespace kirlator::ui
