// The floor the window program's figures are given against: a bare Qt window with the
// same kinds of widgets (a menu bar, a toolbar of the same pictures, two text panes with
// a gap between them and a status bar of four panels), built from Qt alone, with none of
// the program's code. Its Latin button converts the upper pane into the lower one with
// one table pass and setPlainText, nothing else: no progress, no pointer, no yields.
//
// usage: bare_window TITLE ICON_FOLDER [scroll-bars]
// With "scroll-bars" both panes show both scroll bars from the start, as the program's do
// (Qt draws a tall scroll bar with its pool of drawing threads; see docs/performance.md).

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QString>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWidget>
#include <array>

namespace {

// The built-in rows: Cyrillic lower-case letter, its Latin, in alphabet order.
constexpr std::array<const char*, 33> kLatin = {
    "a", "b", "v", "g", "d", "e", "zh", "z",  "i",   "y", "k", "l", "m", "n",  "o",  "p", "r",
    "s", "t", "u", "f", "h", "c", "ch", "sh", "sch", "'", "y", "'", "e", "yu", "ya", "yo"};

// One pass over the text: each Cyrillic letter looked up, everything else kept.
QString OnePass(const QString& text, const std::array<QString, 65536>& table) {
  QString out;
  out.reserve(text.size() + text.size() / 4);
  for (const QChar c : text) {
    const QString& r = table[c.unicode()];
    if (r.isNull())
      out += c;
    else
      out += r;
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QStringList args = QApplication::arguments();
  const QString title = args.value(1, QStringLiteral("bare"));
  const QString icons = args.value(2, QStringLiteral("."));

  static std::array<QString, 65536> table;
  for (int i = 0; i < 32; ++i) {
    // а..я are U+0430..U+044F, ё U+0451; the rows above are in that order with ё last.
    const QString lat = QString::fromLatin1(kLatin[i]);
    table[0x0430 + i] = lat;
    QString big = lat;
    if (!big.isEmpty()) big[0] = big[0].toUpper();
    table[0x0410 + i] = big;
  }
  table[0x0451] = QStringLiteral("yo");
  table[0x0401] = QStringLiteral("Yo");

  QMainWindow window;
  window.setWindowTitle(title);
  for (const char* menu : {"Файл", "Правка", "Перекодировать", "Вид", "Окно", "Помощь"}) {
    QMenu* m = window.menuBar()->addMenu(QString::fromUtf8(menu));
    for (int i = 0; i < 6; ++i) m->addAction(QStringLiteral("Пункт %1").arg(i + 1));
  }
  auto* client = new QWidget(&window);
  auto* layout = new QVBoxLayout(client);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(6);
  auto* source = new QPlainTextEdit(client);
  auto* result = new QPlainTextEdit(client);
  if (args.value(3) == QLatin1String("scroll-bars")) {
    for (QPlainTextEdit* pane : {source, result}) {
      pane->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
      pane->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    }
  }
  layout->addWidget(source);
  layout->addWidget(result);
  window.setCentralWidget(client);

  QToolBar* tools = window.addToolBar(QStringLiteral("tools"));
  tools->setMovable(false);
  tools->setIconSize(QSize(16, 16));
  for (const char* name :
       {"new", "open", "save", "latin", "cyrillic", "stop", "cut", "copy", "paste", "exit"}) {
    QAction* a = tools->addAction(
        QIcon(QPixmap(icons + u'/' + QLatin1String(name) + QStringLiteral(".xpm"))),
        QLatin1String(name));
    if (QLatin1String(name) == QLatin1String("latin")) {
      QObject::connect(a, &QAction::triggered,
                       [&] { result->setPlainText(OnePass(source->toPlainText(), table)); });
    }
  }
  for (const char* text : {"Готов к работе", "Символов: 0", "1", "12:00"}) {
    window.statusBar()->addWidget(new QLabel(QString::fromUtf8(text)), 1);
  }
  window.resize(640, 480);
  window.show();
  return QApplication::exec();
}
