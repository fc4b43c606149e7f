#include "ui/widgets/textbox.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

#include "ui/widgets/fonts.h"
#include "ui/widgets/palette_colours.h"

namespace kirlator::ui {

namespace {

constexpr char16_t kParagraphSeparator = 0x2029;

// The characters that QTextCursor::insertText turns into a line break of the document
// (a CR directly followed by an LF makes one break of the two). None of them can stay
// inside a line, so in the exact text each of them belongs to a line break.
bool isBreakChar(QChar c) {
  const char16_t u = c.unicode();
  return u == u'\r' || u == u'\n' || u == kParagraphSeparator || u == 0xFDD0 || u == 0xFDD1;
}

// Appends the line-break lengths of `text` as the document will see them.
int scanBreaks(const QString& text, std::vector<std::uint8_t>& out) {
  int crlf = 0;
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    if (!isBreakChar(text.at(i))) continue;
    if (text.at(i) == u'\r' && i + 1 < n && text.at(i + 1) == u'\n') {
      out.push_back(2);
      ++crlf;
      ++i;
    } else {
      out.push_back(1);
    }
  }
  return crlf;
}

// A scroll bar painted in bands across its length, each with the band as the paint's
// clip, as Qt clips a partial repaint: the same pixels as one pass.
//
// Qt 6's raster engine hands every fill or line that makes more than 95 spans (a span is
// a row of a fill, a pixel of a line) to a pool of threads of its own in pieces, and
// waits for them. A scroll bar as long as a pane's makes many: its groove, its edges and
// its slider. The panes show both bars from the start, and their first paint spent 3 to
// 4 ms waiting for those threads to start and wake, on a machine with other work, for
// 0.3 ms of drawing. A band of 32 pixels keeps even a rectangle's two long edges, drawn in
// one call, under that limit, so Qt draws on the thread that paints; the passes cost
// about 0.6 ms more drawing in the first paint.
class BandedScrollBar : public QScrollBar {
 public:
  static constexpr int kBandPixels = 32;

  BandedScrollBar(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent) {}

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPaintEngine* engine = nullptr;
    QRegion system;
    QTransform toDevice;
    {
      QPainter probe(this);
      engine = probe.paintEngine();
      if (engine) system = engine->systemClip();
      toDevice = probe.deviceTransform();
    }
    const QRect whole = rect();
    const bool vertical = orientation() == Qt::Vertical;
    const int length = vertical ? whole.height() : whole.width();
    const int band = kBandPixels;
    // At another device pixel ratio the bands do not fall where the paint's clip is; Qt
    // paints those scroll bars itself.
    if (!engine || system.isEmpty() || length <= band || devicePixelRatio() != 1.0) {
      QScrollBar::paintEvent(event);
      return;
    }
    for (int from = 0; from < length; from += band) {
      const QRect part =
          vertical ? QRect(0, from, whole.width(), band) : QRect(from, 0, band, whole.height());
      const QRegion clip = system & QRegion(toDevice.mapRect(part));
      if (clip.isEmpty()) continue;
      engine->setSystemClip(clip);
      QScrollBar::paintEvent(event);
    }
    engine->setSystemClip(system);
  }
};

}  // namespace

TextBox::TextBox(QWidget* parent) : QPlainTextEdit(parent) {
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setVerticalScrollBar(new BandedScrollBar(Qt::Vertical, this));
  setHorizontalScrollBar(new BandedScrollBar(Qt::Horizontal, this));
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setFont(PaneFont(12));
  followPalette();
  // Nothing dragged onto a pane is taken.
  setAcceptDrops(false);
  viewport()->setAcceptDrops(false);
  max_length_ = kPaneMaxLength;
  connect(document(), &QTextDocument::contentsChange, this, &TextBox::onContentsChange);
}

TextBox::~TextBox() = default;

void TextBox::measureLines(const QString& text) {
  qsizetype longest = 0;
  for (qsizetype start = 0; start < text.size();) {
    qsizetype end = start;
    while (end < text.size() && text[end] != u'\r' && text[end] != u'\n') ++end;
    longest = std::max(longest, end - start);
    start = end + 1;
  }
  const double widest = std::max(1, fontMetrics().maxWidth());
  too_long_to_draw_ = static_cast<double>(longest) * widest > kMaxLinePixels;
}

void TextBox::SetText(const QString& text) {
  measureLines(text);
  // Wrapping such a line would hold the window for minutes: the pane shows it unwrapped.
  if (too_long_to_draw_ && lineWrapMode() != NoWrap) setLineWrapMode(NoWrap);
  const int old_length = Length();
  exact_ = text;
  separators_.clear();
  crlf_count_ = scanBreaks(text, separators_);
  program_edit_ = true;
  setPlainText(text);
  program_edit_ = false;
  if (!consistent()) resyncFromDocument();
  emit ExactTextChanged(0, old_length, Length());
}

int TextBox::crlfBefore(int separators) const {
  const auto end =
      separators_.begin() + std::clamp<std::ptrdiff_t>(separators, 0, separators_.size());
  return static_cast<int>(std::count(separators_.begin(), end, std::uint8_t{2}));
}

int TextBox::exactFromDoc(int doc_pos) const {
  const QTextBlock block = document()->findBlock(doc_pos);
  const int k = block.isValid() ? block.blockNumber() : document()->blockCount() - 1;
  return doc_pos + crlfBefore(k);
}

int TextBox::docFromExact(int exact_pos) const {
  const int target = std::clamp(exact_pos, 0, Length());
  int exact_start = 0;
  std::size_t i = 0;
  for (QTextBlock b = document()->begin(); b.isValid(); b = b.next(), ++i) {
    const int line = b.length() - 1;
    if (target <= exact_start + line) return b.position() + (target - exact_start);
    if (i >= separators_.size()) return b.position() + line;
    const int brk = separators_[i];
    if (target < exact_start + line + brk) return b.position() + line;  // inside a CR LF
    exact_start += line + brk;
  }
  return document()->characterCount() - 1;
}

int TextBox::SelStart() const { return exactFromDoc(textCursor().selectionStart()); }

int TextBox::SelLength() const {
  const QTextCursor c = textCursor();
  return exactFromDoc(c.selectionEnd()) - exactFromDoc(c.selectionStart());
}

QString TextBox::SelText() const {
  const QTextCursor c = textCursor();
  const int start = exactFromDoc(c.selectionStart());
  return exact_.mid(start, exactFromDoc(c.selectionEnd()) - start);
}

void TextBox::SetSelStart(int start) {
  QTextCursor c = textCursor();
  c.setPosition(docFromExact(start));
  setTextCursor(c);
}

void TextBox::SetSelLength(int length) {
  QTextCursor c = textCursor();
  const int doc_start = c.selectionStart();
  const int start = exactFromDoc(doc_start);
  const int end = start + std::clamp(length, 0, Length() - start);
  c.setPosition(doc_start);
  c.setPosition(docFromExact(end), QTextCursor::KeepAnchor);
  setTextCursor(c);
}

void TextBox::SetSelText(const QString& text) { replaceSelectionExact(text); }

void TextBox::replaceSelectionExact(const QString& text) {
  QTextCursor c = textCursor();
  if (c.selectionStart() == c.selectionEnd() && text.isEmpty()) return;
  replaceExact(c, text);
  setTextCursor(c);
}

void TextBox::ReplaceText(int start, int length, const QString& text) {
  start = std::clamp(start, 0, Length());
  int end = std::clamp(start + length, start, Length());
  QString inserted = text;
  // A CR and an LF that meet are one line break: a range that ends or begins between
  // them, or that makes them meet, takes the neighbour along, so that the break is
  // made anew from the exact text.
  if (start > 0 && exact_.at(start - 1) == u'\r') {
    --start;
    inserted.prepend(u'\r');
  }
  if (end < Length() && exact_.at(end) == u'\n') {
    ++end;
    inserted.append(u'\n');
  }
  if (start == end && inserted.isEmpty()) return;
  QTextCursor c(document());
  c.setPosition(docFromExact(start));
  c.setPosition(docFromExact(end), QTextCursor::KeepAnchor);
  replaceExact(c, inserted);
  measureLines(exact_);
}

void TextBox::replaceExact(QTextCursor& c, const QString& text) {
  const int doc_start = c.selectionStart();
  const int doc_end = c.selectionEnd();
  const int k_start = document()->findBlock(doc_start).blockNumber();
  const int k_end = document()->findBlock(doc_end).blockNumber();
  const int start = doc_start + crlfBefore(k_start);
  const int end = doc_end + crlfBefore(k_end);

  std::vector<std::uint8_t> inserted;
  const int inserted_crlf = scanBreaks(text, inserted);
  const int removed_crlf = crlfBefore(k_end) - crlfBefore(k_start);
  exact_.replace(start, end - start, text);
  separators_.erase(separators_.begin() + k_start, separators_.begin() + k_end);
  separators_.insert(separators_.begin() + k_start, inserted.begin(), inserted.end());
  crlf_count_ += inserted_crlf - removed_crlf;

  program_edit_ = true;
  c.insertText(text);
  program_edit_ = false;
  if (!consistent()) {
    const int old_length = Length() - static_cast<int>(text.size()) + (end - start);
    resyncFromDocument();
    emit ExactTextChanged(0, old_length, Length());
    return;
  }
  emit ExactTextChanged(start, end - start, static_cast<int>(text.size()));
}

// Keeps the exact text in step with an edit made by the widget itself (typing, deleting,
// undo). The document reports the range that changed; the exact text of the old range is
// compared with the document's new one unit by unit from both ends, so that line breaks
// the edit did not touch keep their kind even when the reported range is wider than the
// edit. What remains in the middle is the real change: its line breaks become CR LF.
void TextBox::onContentsChange(int position, int removed, int added) {
  if (program_edit_) return;
  const int doc_len = document()->characterCount() - 1;
  const int old_doc_len = Length() - crlf_count_;
  // The document may count its final paragraph separator into both ranges.
  if (position + added > doc_len) {
    const int extra = position + added - doc_len;
    added -= extra;
    removed -= extra;
  }
  if (position < 0 || removed < 0 || added < 0 || position + removed > old_doc_len ||
      old_doc_len - removed != doc_len - added) {
    resyncAndTell();
    return;
  }

  const int k = document()->findBlock(position).blockNumber();
  const int new_total = document()->blockCount() - 1;
  const int old_total = static_cast<int>(separators_.size());
  const int added_breaks =
      added == 0 ? 0 : document()->findBlock(position + added).blockNumber() - k;
  const int removed_breaks = added_breaks + old_total - new_total;
  if (removed_breaks < 0 || k + removed_breaks > old_total) {
    resyncAndTell();
    return;
  }

  QTextCursor range(document());
  range.setPosition(position);
  range.setPosition(position + added, QTextCursor::KeepAnchor);
  const QString now = range.selectedText();  // line breaks as U+2029

  int o = position + crlfBefore(k);  // exact old range [o, oe)
  int oe = o + removed + (crlfBefore(k + removed_breaks) - crlfBefore(k));
  int n = 0;  // document new range [n, ne)
  int ne = static_cast<int>(now.size());
  int s = k;  // old breaks [s, se)
  int se = k + removed_breaks;

  while (o < oe && n < ne) {
    const QChar oc = exact_.at(o);
    const QChar nc = now.at(n);
    if (isBreakChar(oc)) {
      if (nc != QChar(kParagraphSeparator)) break;
      o += separators_[s++];
    } else {
      if (nc != oc) break;
      ++o;
    }
    ++n;
  }
  while (oe > o && ne > n) {
    const QChar oc = exact_.at(oe - 1);
    const QChar nc = now.at(ne - 1);
    if (isBreakChar(oc)) {
      if (nc != QChar(kParagraphSeparator)) break;
      oe -= separators_[--se];
    } else {
      if (nc != oc) break;
      --oe;
    }
    --ne;
  }

  QString piece;
  piece.reserve(ne - n);
  std::vector<std::uint8_t> inserted;
  for (int i = n; i < ne; ++i) {
    if (now.at(i) == QChar(kParagraphSeparator)) {
      piece += QStringLiteral("\r\n");
      inserted.push_back(2);
    } else {
      piece += now.at(i);
    }
  }
  const int removed_crlf = static_cast<int>(
      std::count(separators_.begin() + s, separators_.begin() + se, std::uint8_t{2}));
  const int old_length = Length();
  exact_.replace(o, oe - o, piece);
  separators_.erase(separators_.begin() + s, separators_.begin() + se);
  separators_.insert(separators_.begin() + s, inserted.begin(), inserted.end());
  crlf_count_ += static_cast<int>(inserted.size()) - removed_crlf;
  if (!consistent()) {
    resyncFromDocument();
    emit ExactTextChanged(0, old_length, Length());
    return;
  }
  if (oe > o || !piece.isEmpty()) emit ExactTextChanged(o, oe - o, static_cast<int>(piece.size()));
}

bool TextBox::consistent() const {
  return static_cast<int>(separators_.size()) == document()->blockCount() - 1 &&
         document()->characterCount() - 1 + crlf_count_ == Length();
}

void TextBox::resyncAndTell() {
  const int old_length = Length();
  resyncFromDocument();
  emit ExactTextChanged(0, old_length, Length());
}

// Last resort when the bookkeeping and the document disagree: the document's text with
// every line break as CR LF. Line-break kinds are lost, but text and counts are right.
void TextBox::resyncFromDocument() {
  exact_.clear();
  separators_.clear();
  crlf_count_ = 0;
  for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
    exact_ += b.text();
    if (b.next().isValid()) {
      exact_ += QStringLiteral("\r\n");
      separators_.push_back(2);
      ++crlf_count_;
    }
  }
}

void TextBox::SetMaxLength(int max_length) { max_length_ = std::max(0, max_length); }

double TextBox::FontSize() const { return font().pointSizeF(); }

void TextBox::SetFontSize(double points) {
  QFont f = font();
  f.setPointSizeF(points);
  setFont(f);
}

PlainClipboard& TextBox::Clipboard() const {
  return clipboard_ != nullptr ? *clipboard_ : SystemClipboard();
}

void TextBox::SetClipboard(PlainClipboard* clipboard) { clipboard_ = clipboard; }

void TextBox::CutToClipboard() {
  if (Clipboard().SetText(SelText())) SetSelText(QString());
  setFocus();
}

void TextBox::CopyToClipboard() {
  Clipboard().SetText(SelText());
  setFocus();
}

void TextBox::PasteFromClipboard() {
  if (const std::optional<QString> text = Clipboard().GetText()) InsertAsUser(*text);
  setFocus();
}

void TextBox::SelectAllText() {
  SetSelStart(0);
  SetSelLength(Length());
}

int TextBox::roomForUser() const {
  if (max_length_ == 0) return INT_MAX;
  return max_length_ - (Length() - SelLength());
}

QString TextBox::fitToRoom(const QString& text) const {
  const int room = roomForUser();
  if (text.size() <= room) return text;
  if (room <= 0) return QString();
  qsizetype cut = room;
  if (text.at(cut - 1) == u'\r' && text.at(cut) == u'\n')
    --cut;
  else if (text.at(cut - 1).isHighSurrogate() && text.at(cut).isLowSurrogate())
    --cut;
  return text.left(cut);
}

void TextBox::InsertAsUser(const QString& text) {
  const QString fitted = fitToRoom(text);
  // A text of which nothing fits is refused whole rather than only deleting the selection.
  if (!(fitted.isEmpty() && !text.isEmpty())) replaceSelectionExact(fitted);
  if (fitted.size() != text.size())
    emit InputCut(static_cast<int>(fitted.size()), static_cast<int>(text.size()));
}

QMenu* TextBox::CreateContextMenu(const QPoint& pos) {
  QMenu* menu = createStandardContextMenu(pos);
  // The standard entries work on the widget's own document and would lose the line-break
  // kinds and ignore MaxLength; they are given the pane's own commands instead.
  const auto rewire = [this](QAction* action, void (TextBox::*command)()) {
    QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
    connect(action, &QAction::triggered, this, command);
  };
  for (QAction* action : menu->actions()) {
    const QString name = action->objectName();
    if (name == QLatin1String("edit-cut"))
      rewire(action, &TextBox::CutToClipboard);
    else if (name == QLatin1String("edit-copy"))
      rewire(action, &TextBox::CopyToClipboard);
    else if (name == QLatin1String("edit-paste")) {
      rewire(action, &TextBox::PasteFromClipboard);
      const std::optional<QString> text = Clipboard().GetText();
      action->setEnabled(!isReadOnly() && text.has_value() && !text->isEmpty());
    } else if (name == QLatin1String("select-all"))
      rewire(action, &TextBox::SelectAllText);
  }
  return menu;
}

void TextBox::contextMenuEvent(QContextMenuEvent* e) {
  QMenu* menu = CreateContextMenu(e->pos());
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(e->globalPos());
}

// Blue text, readable on whatever background the palette gives the pane; worked out
// again whenever the palette changes (a desktop switched to a dark theme).
void TextBox::followPalette() {
  QPalette pal = palette();
  if (ApplyReadableBlue(pal, QPalette::Text, QPalette::Base)) setPalette(pal);
}

void TextBox::changeEvent(QEvent* e) {
  QPlainTextEdit::changeEvent(e);
  if (e->type() == QEvent::PaletteChange) followPalette();
}

bool TextBox::event(QEvent* e) {
  // Ctrl+X, Ctrl+C, Ctrl+V and Ctrl+A are the shortcuts of the window's Edit menu. The
  // widget claims them for itself through the override; refusing lets the menu's
  // actions run (and with no such action the key still arrives in keyPressEvent).
  if (e->type() == QEvent::ShortcutOverride) {
    const auto* ke = static_cast<QKeyEvent*>(e);
    const Qt::KeyboardModifiers mods = ke->modifiers() & ~Qt::KeypadModifier;
    const int key = ke->key();
    if (mods == Qt::ControlModifier &&
        (key == Qt::Key_X || key == Qt::Key_C || key == Qt::Key_V || key == Qt::Key_A)) {
      e->ignore();
      return false;
    }
  }
  // A larger font makes the same line wider.
  if (e->type() == QEvent::FontChange) measureLines(exact_);
  return QPlainTextEdit::event(e);
}

void TextBox::keyPressEvent(QKeyEvent* e) {
  if (!isReadOnly()) {
    if (e == QKeySequence::Cut) {
      CutToClipboard();
      e->accept();
      return;
    }
    if (e == QKeySequence::Paste) {
      PasteFromClipboard();
      e->accept();
      return;
    }
  }
  if (e == QKeySequence::Copy) {
    CopyToClipboard();
    e->accept();
    return;
  }
  if (e == QKeySequence::SelectAll) {
    SelectAllText();
    e->accept();
    return;
  }
  if (!isReadOnly()) {
    const Qt::KeyboardModifiers mods = e->modifiers();
    const bool enter = (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
                       !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    const QString text = e->text();
    const bool printable =
        !text.isEmpty() && (text.at(0).isPrint() || text.at(0) == u'\t') && !enter;
    const int adds = enter ? 2 : (printable ? static_cast<int>(text.size()) : 0);
    if (adds > 0 && adds > roomForUser()) {
      e->accept();  // refused: the pane is full
      return;
    }
    if (enter && (mods & Qt::ShiftModifier)) {
      // Shift+Enter would make an in-line break of its own; a typed break is CR LF.
      QKeyEvent plain(e->type(), e->key(), mods & ~Qt::ShiftModifier, e->text(), e->isAutoRepeat(),
                      static_cast<quint16>(e->count()));
      QPlainTextEdit::keyPressEvent(&plain);
      e->setAccepted(plain.isAccepted());
      return;
    }
  }
  QPlainTextEdit::keyPressEvent(e);
}

void TextBox::inputMethodEvent(QInputMethodEvent* e) {
  const QString commit = e->commitString();
  if (!commit.isEmpty() && !isReadOnly()) {
    const QString fitted = fitToRoom(commit);
    if (fitted.size() != commit.size()) {
      QInputMethodEvent cut(e->preeditString(), e->attributes());
      cut.setCommitString(fitted, e->replacementStart(), e->replacementLength());
      QPlainTextEdit::inputMethodEvent(&cut);
      e->setAccepted(cut.isAccepted());
      emit InputCut(static_cast<int>(fitted.size()), static_cast<int>(commit.size()));
      return;
    }
  }
  QPlainTextEdit::inputMethodEvent(e);
}

QMimeData* TextBox::createMimeDataFromSelection() const {
  // A drag out of the pane and the X11 selection, for this program and others.
  return PaneMimeData(SelText());
}

bool TextBox::canInsertFromMimeData(const QMimeData* source) const {
  return PaneTextOf(source).has_value();
}

void TextBox::insertFromMimeData(const QMimeData* source) {
  // The X11 selection pasted by the middle button.
  if (isReadOnly()) return;
  if (const std::optional<QString> text = PaneTextOf(source)) InsertAsUser(*text);
}

void TextBox::dragEnterEvent(QDragEnterEvent* e) { e->ignore(); }
void TextBox::dragMoveEvent(QDragMoveEvent* e) { e->ignore(); }
void TextBox::dropEvent(QDropEvent* e) { e->ignore(); }

}  // namespace kirlator::ui
