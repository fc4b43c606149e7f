// The status bar's hints, the clock and the font-size list of the main window.

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QPalette>
#include <QTimer>

#include "ui/main/fonts.h"
#include "ui/main/form1.h"
#include "ui/main/hints.h"
#include "ui/main/progress_surface.h"
#include "ui/main/statusbar.h"
#include "ui/main/textbox.h"
#include "ui/main/toolbar.h"
#include "ui/main/twips.h"

namespace kirlator::ui {

namespace {

constexpr int kClockIntervalMs = 30000;

// Turns the pointer moves over the status bar and the panes, and the font list's gaining
// the focus, into the window's handlers. Panes are watched on their viewport, the area
// that shows the text; the status bar on itself, which its panels pass their moves on to.
class StatusEvents final : public QObject {
 public:
  explicit StatusEvents(Form1* form) : QObject(form), form_(form) {}

  // Pointer moves without a button reach a widget only when it tracks the pointer; the
  // children (a status bar's panels) must track too to pass their moves on to it.
  void Watch(QWidget* widget) {
    widget->setMouseTracking(true);
    for (QWidget* child : widget->findChildren<QWidget*>()) child->setMouseTracking(true);
    widget->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseMove) {
      if (watched == form_->StatusBar1)
        form_->StatusBar1_MouseMove();
      else if (watched == form_->Text1->viewport())
        form_->Text1_MouseMove();
      else if (watched == form_->Text2->viewport())
        form_->Text2_MouseMove();
    } else if (event->type() == QEvent::FocusIn && watched == form_->Combo1) {
      // The list's own popup and the window's return to the foreground hand the focus
      // back to it; neither is the list gaining the focus.
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
        form_->Combo1_GotFocus();
      }
    }
    return false;
  }

 private:
  Form1* form_;
};

// The numeric value of the leading number of an entry ("12" gives 12); 0 when it has none.
double LeadingNumber(const QString& text) {
  const QString trimmed = text.trimmed();
  qsizetype end = 0;
  while (end < trimmed.size() && (trimmed.at(end).isDigit() || trimmed.at(end) == u'.')) ++end;
  bool ok = false;
  const double value = trimmed.left(end).toDouble(&ok);
  return ok ? value : 0;
}

QString SourceCountText(int n) {
  return QStringLiteral("Исходный текст (") + QString::number(n) + QStringLiteral(" символов)");
}

QString ResultCountText(int n) {
  return QStringLiteral("Перекодированный текст (") + QString::number(n) +
         QStringLiteral(" символов)");
}

}  // namespace

void Form1::createStatusBar() {
  StatusBar1 = new StatusBar(Client);

  Timer1 = new QTimer(this);
  Timer1->setInterval(kClockIntervalMs);
  connect(Timer1, &QTimer::timeout, this, &Form1::ClockShow);
  Timer1->start();

  Combo1->setEditable(false);
  Combo1->clear();
  for (int size = 8; size <= 14; ++size) Combo1->addItem(QString::number(size));
  Combo1->setCurrentIndex(-1);  // none until start-up picks "12"
  Combo1->setFont(SansSerifFont(8.25, true));
  QPalette blue = Combo1->palette();
  blue.setColor(QPalette::ButtonText, QColor(0, 0, 255));
  blue.setColor(QPalette::Text, QColor(0, 0, 255));
  blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
  Combo1->setPalette(blue);
  // The drop-down part is a window of its own that does not take the list's palette.
  // It gets the blue as well; the highlighted entry keeps the highlight's own text colour.
  QPalette dropped = Combo1->view()->palette();
  for (const QPalette::ColorRole role :
       {QPalette::ButtonText, QPalette::Text, QPalette::WindowText})
    dropped.setColor(role, QColor(0, 0, 255));
  Combo1->view()->setPalette(dropped);
  Combo1->setToolTip(QStringLiteral("Размер шрифта"));
  connect(Combo1, &QComboBox::currentIndexChanged, this, &Form1::Combo1_Click);

  connect(Toolbar1, &Toolbar::MouseMove, this,
          [this](int, int, double x, double) { Toolbar1_MouseMove(x); });
  connect(Picture1, &ProgressSurface::MouseMove, this,
          [this](int, int, double, double) { Picture1_MouseMove(); });

  auto* events = new StatusEvents(this);
  events->Watch(StatusBar1);
  events->Watch(Text1->viewport());
  events->Watch(Text2->viewport());
  Combo1->installEventFilter(events);
}

void Form1::ClockShow() {
  StatusBar1->SetPanelText(2, ClockTimeText(ClockNow().time()));
  StatusBar1->SetPanelText(3, ClockDateText(ClockNow().date()));
}

void Form1::Toolbar1_MouseMove(double x_twips) {
  // Positions are read afresh on every move, so the hints follow the toolbar's layout.
  ToolbarSpans buttons{};
  for (int index = 1; index <= Toolbar::kCount; ++index) {
    const QRectF r = Toolbar1->ButtonRectTwips(index);
    buttons[static_cast<std::size_t>(index - 1)] = {static_cast<float>(r.left()),
                                                    static_cast<float>(r.width())};
  }
  const TwipsSpan list{static_cast<float>(PixelsToTwips(Combo1->x())),
                       static_cast<float>(PixelsToTwips(Combo1->width()))};
  StatusBar1->SetPanelText(1, ToolbarHint(static_cast<float>(x_twips), buttons, list));
}

void Form1::StatusBar1_MouseMove() {
  StatusBar1->SetPanelText(1, QStringLiteral("Готов к работе"));
}

void Form1::Text1_MouseMove() {
  StatusBar1->SetPanelText(1, SourceCountText(Text1->Length()));
  Text1->setToolTip(SourceCountText(Text1->Length()));
}

void Form1::Text2_MouseMove() {
  StatusBar1->SetPanelText(1, ResultCountText(Text2->Length()));
  Text2->setToolTip(ResultCountText(Text2->Length()));
}

void Form1::Picture1_MouseMove() {
  StatusBar1->SetPanelText(1, QStringLiteral("Состояние процесса перекодирования"));
}

void Form1::Combo1_GotFocus() {
  StatusBar1->SetPanelText(1, QStringLiteral("Выберите размер шрифта"));
}

void Form1::Combo1_Click() {
  const double size = LeadingNumber(Combo1->currentText());
  // Emptying the list reports a selection of nothing, which sets no size.
  if (size <= 0) return;
  Text1->SetFontSize(size);
  Text2->SetFontSize(size);
  // Before the window is first shown this only marks Text1 as the one to get the focus.
  if (!Text1->isHidden()) Text1->setFocus();
}

}  // namespace kirlator::ui
