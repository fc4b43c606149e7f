#include "ui/about/form7.h"

#include <kirlator/version.h>

#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

#include "platform/platform.h"
#include "ui/main/fonts.h"
#include "ui/main/form1.h"
#include "ui/main/pane_layout.h"
#include "ui/main/twips.h"

namespace kirlator::ui {

namespace {

const QString kAppTitle = QStringLiteral("Кирлатор");

// Client area and controls in twips: left, top, width, height.
constexpr double kClientWidth = 4695;
constexpr double kClientHeight = 2760;
constexpr TwipsRect kPicture1{300, 300, 540, 540};
constexpr TwipsRect kLabel1{1200, 300, 2910, 540};
constexpr TwipsRect kLabel4{1200, 900, 2895, 195};
constexpr TwipsRect kLabel3{1200, 1200, 2895, 195};
constexpr TwipsRect kLabel2{1200, 1500, 555, 255};
constexpr TwipsRect kText1{1800, 1500, 2295, 285};
constexpr TwipsRect kCommand1{1200, 2160, 2355, 435};
constexpr double kLineLeft = 120, kLineRight = 4560, kLineY = 1920;

QRect ToQRect(const TwipsRect& r) {
  return QRect(TwipsToPixels(r.left), TwipsToPixels(r.top), TwipsToPixels(r.width),
               TwipsToPixels(r.height));
}

// A control keeps its place; should the font need more room than its box gives, the box
// grows to the right and downwards instead of cutting the text off.
void Place(QWidget* w, const TwipsRect& r) {
  QRect g = ToQRect(r);
  const QSize hint = w->sizeHint();
  g.setWidth(std::max(g.width(), hint.width()));
  g.setHeight(std::max(g.height(), hint.height()));
  w->setGeometry(g);
}

QFont Underlined(QFont font) {
  font.setUnderline(true);
  return font;
}

// A one- or two-pixel rule drawn in a colour of the palette.
QFrame* MakeLine(QWidget* parent, QPalette::ColorRole role, int y, int thickness) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::NoFrame);
  line->setAutoFillBackground(true);
  QPalette pal = line->palette();
  pal.setColor(QPalette::Window, pal.color(role));
  line->setPalette(pal);
  const int left = TwipsToPixels(kLineLeft);
  line->setGeometry(left, y, TwipsToPixels(kLineRight) - left + 1, thickness);
  return line;
}

}  // namespace

Form7::Form7(const Form1& main) : QDialog(nullptr), main_(main) {
  // A fixed dialog whose title bar carries no buttons and no system menu.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setAttribute(Qt::WA_DeleteOnClose, false);
  // The labels take the window's font, the face the program's windows have by default
  // where it was made (as in the main window's status bar); the title, the contact line
  // and the button set their own.
  setFont(SansSerifFont(8.25, false));
  setFixedSize(TwipsToPixels(kClientWidth), TwipsToPixels(kClientHeight));
  createControls();
  Load();
}

Form7::~Form7() = default;

void Form7::createControls() {
  Picture1 = new QLabel(this);
  Picture1->setAlignment(Qt::AlignCenter);
  Picture1->setGeometry(ToQRect(kPicture1));

  Label1 = new QLabel(this);
  Label1->setWordWrap(true);
  Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Label1->setFont(SansSerifFont(9.75, true));

  Label4 = new QLabel(this);
  Label3 = new QLabel(QStringLiteral("Транслитерация русских текстов"), this);
  Label2 = new QLabel(QStringLiteral("E-mail:"), this);
  // The caption and the address beside it start at the same top and so share a line.
  Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  Text1 = new QLineEdit(QStringLiteral("kirlator@example.org"), this);
  Text1->setReadOnly(true);
  Text1->setFrame(false);
  Text1->setFont(Underlined(SansSerifFont(8.25, false)));
  Text1->setTextMargins(0, 0, 0, 0);
  Text1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  QPalette pal = Text1->palette();
  pal.setColor(QPalette::Base, pal.color(QPalette::Button));
  Text1->setPalette(pal);
  Text1->setCursorPosition(0);

  // Line2 lies on Line1: a dark rule with a light one under its lower edge, the etched
  // separator above the button.
  const int y = TwipsToPixels(kLineY);
  Line1 = MakeLine(this, QPalette::Dark, y - 1, 2);
  Line2 = MakeLine(this, QPalette::Light, y, 1);

  Command1 = new QPushButton(QStringLiteral("ОК"), this);
  Command1->setFont(SansSerifFont(8.25, true));
  Command1->setDefault(true);
  Command1->setAutoDefault(true);
  connect(Command1, &QPushButton::clicked, this, &Form7::Command1_Click);

  for (QLabel* label : {Label1, Label4, Label3, Label2})
    label->setAttribute(Qt::WA_TranslucentBackground);
}

void Form7::centre(QMargins frame) {
  const QScreen* screen = main_.screen() ? main_.screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->geometry();
  const QSize outer = size().grownBy(frame);
  // move() places the frame's corner.
  move(area.x() + (area.width() - outer.width()) / 2,
       area.y() + (area.height() - outer.height()) / 2);
}

void Form7::Load() {
  // Centred on the screen by the outer size. Where the frame is not known before the
  // window is shown it is estimated from the main window's: the same title bar and
  // border, but no resize handle at the bottom, which only a sizable window has.
  QMargins frame;
  if (main_.isVisible()) {
    const QRect outer = main_.frameGeometry(), inner = main_.geometry();
    const int border = inner.left() - outer.left();
    frame = QMargins(border, inner.top() - outer.top(), border, border);
  }
  centre(frame);

  setWindowTitle(QStringLiteral("О Программе ") + u'"' + kAppTitle + u'"');
  setWindowIcon(main_.windowIcon());
  Picture1->setPixmap(main_.windowIcon().pixmap(32, 32));

  Label1->setText(kAppTitle);
  // The title wraps at word boundaries and the label grows downwards to hold it.
  const QRect title = ToQRect(kLabel1);
  Label1->setGeometry(title.x(), title.y(), title.width(),
                      std::max(title.height(), Label1->heightForWidth(title.width())));

  Label4->setText(main_.Options.exe_base_name.toUpper() + QStringLiteral(".EXE  Версия ") +
                  QString::number(kVersionMajor) + u'.' + QString::number(kVersionMinor) + u'.' +
                  QString::number(kVersionRevision));
  Place(Label4, kLabel4);
  Place(Label3, kLabel3);
  Place(Label2, kLabel2);
  Place(Text1, kText1);
  Place(Command1, kCommand1);

  // The band is chosen before the window is first shown, so that it appears in it; each
  // activation applies the rule again.
  Activate();
}

void Form7::Activate() {
  const bool on_top = main_.MnuKodForvard && main_.MnuKodForvard->isChecked();
  platform::SetStayOnTop(this, on_top);
}

void Form7::Command1_Click() { accept(); }

void Form7::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Where the window system knows the frame by now, the centring uses it; elsewhere (a
  // window manager frames the window only once it is mapped) the estimate stands.
  const QRect outer = frameGeometry(), inner = geometry();
  if (outer != inner)
    centre(QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                    outer.right() - inner.right(), outer.bottom() - inner.bottom()));
}

bool Form7::event(QEvent* e) {
  const bool handled = QDialog::event(e);
  if (e->type() == QEvent::WindowActivate) Activate();
  return handled;
}

}  // namespace kirlator::ui
