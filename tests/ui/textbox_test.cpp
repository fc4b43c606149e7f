#include "ui/widgets/textbox.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QFontInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QTextDocument>
#include <memory>

#include "tests/ui/font_faces.h"
#include "tests/ui/qt_printers.h"
#include "ui/widgets/fonts.h"

namespace kirlator::ui {
namespace {

// Key presses delivered to the widget as the keyboard would (press, then release).
void Press(QWidget* w, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier,
           const QString& text = QString()) {
  QKeyEvent press(QEvent::KeyPress, key, mods, text);
  QCoreApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, key, mods, text);
  QCoreApplication::sendEvent(w, &release);
}

void Type(QWidget* w, const QString& text) {
  for (const QChar c : text) {
    const char16_t u = c.toUpper().unicode();
    const auto key = (u >= u'A' && u <= u'Z') ? Qt::Key(u) : Qt::Key_unknown;
    Press(w, key, Qt::NoModifier, QString(c));
  }
}

// A clipboard in memory that can be made to refuse reading or writing.
class MemoryClipboard final : public PlainClipboard {
 public:
  std::optional<QString> GetText() override {
    if (!readable) return std::nullopt;
    return content;
  }
  bool SetText(const QString& text) override {
    if (!writable) return false;
    content = text;
    return true;
  }
  QString content;
  bool readable = true;
  bool writable = true;
};

// A failed comparison of pane texts must show which line end each side holds.
TEST(TextBoxExact, FailureMessagesShowTheLineEnds) {
  EXPECT_EQ(testing::PrintToString(QStringLiteral("ж\r\nа\nб\rв")), "\"ж\\r\\nа\\nб\\rв\"");
  EXPECT_EQ(testing::PrintToString(QStringLiteral("a\tb\"c\\d\u2029e\u0001")),
            "\"a\\tb\\\"c\\\\d\\u2029e\\u0001\"");
}

struct ExactRow {
  const char* name;
  QString text;
  int lines;  // as the widget draws them
};

TEST(TextBoxExact, ProgramSetTextComesBackUnchanged) {
  const ExactRow rows[] = {
      {"empty", QString(), 1},
      {"CR LF", QStringLiteral("один\r\nдва"), 2},
      {"lone LF", QStringLiteral("один\nдва"), 2},
      {"lone CR", QStringLiteral("один\rдва"), 2},
      {"LF then CR is two breaks", QStringLiteral("a\n\rb"), 3},
      {"all three mixed", QStringLiteral("a\r\nb\nc\rd\r\n"), 5},
      {"trailing lone CR", QStringLiteral("x\r"), 2},
      {"CR CR LF", QStringLiteral("a\r\r\nb"), 3},
      {"paragraph separator", QStringLiteral("a\u2029b"), 2},
      {"in-line characters kept", QStringLiteral("\tA\u00A0B\u2028C"), 1},
  };
  TextBox box;
  for (const ExactRow& row : rows) {
    SCOPED_TRACE(row.name);
    box.SetText(row.text);
    EXPECT_EQ(box.Text(), row.text);
    EXPECT_EQ(box.Length(), row.text.size());
    EXPECT_EQ(box.document()->blockCount(), row.lines);
  }
}

TEST(TextBoxExact, TypedLineBreakIsCrLf) {
  const std::pair<const char*, Qt::KeyboardModifiers> rows[] = {
      {"Return", Qt::NoModifier},
      {"Shift+Return", Qt::ShiftModifier},
  };
  for (const auto& [name, mods] : rows) {
    SCOPED_TRACE(name);
    TextBox box;
    box.SetText(QStringLiteral("ab"));
    box.SetSelStart(1);
    Press(&box, Qt::Key_Return, mods);
    EXPECT_EQ(box.Text(), QStringLiteral("a\r\nb"));
    EXPECT_EQ(box.Length(), 4);
    EXPECT_EQ(box.SelStart(), 3);
  }
  TextBox box;
  Press(&box, Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(box.Text(), QStringLiteral("\r\n"));
}

TEST(TextBoxExact, EditingKeepsTheLineEndsItDoesNotTouch) {
  TextBox box;
  box.SetText(QStringLiteral("a\nb\rc\r\nd"));
  box.SetSelStart(box.Length());
  Type(&box, QStringLiteral("xy"));
  EXPECT_EQ(box.Text(), QStringLiteral("a\nb\rc\r\ndxy"));
  box.SetSelStart(1);  // between "a" and its LF
  Type(&box, QStringLiteral("z"));
  EXPECT_EQ(box.Text(), QStringLiteral("az\nb\rc\r\ndxy"));
  // Backspace at the start of "b" removes the LF, Delete before the CR removes the CR.
  box.SetSelStart(3);
  Press(&box, Qt::Key_Backspace);
  EXPECT_EQ(box.Text(), QStringLiteral("azb\rc\r\ndxy"));
  box.SetSelStart(3);
  Press(&box, Qt::Key_Delete);
  EXPECT_EQ(box.Text(), QStringLiteral("azbc\r\ndxy"));
  // Typing over a selection that holds line breaks.
  box.SetSelStart(2);
  box.SetSelLength(5);  // "bc\r\nd"
  Type(&box, QStringLiteral("q"));
  EXPECT_EQ(box.Text(), QStringLiteral("azqxy"));
}

TEST(TextBoxExact, UndoAndRedoKeepTheTextInStep) {
  TextBox box;
  box.SetText(QStringLiteral("a\nb\rc"));
  box.SetSelStart(box.Length());
  Type(&box, QStringLiteral("xyz"));
  box.SetSelStart(1);
  Press(&box, Qt::Key_Delete);  // the LF
  EXPECT_EQ(box.Text(), QStringLiteral("ab\rcxyz"));
  box.undo();
  box.undo();
  // The characters come back exactly; a restored line break is a new one, CR LF.
  EXPECT_EQ(box.Text(), QStringLiteral("a\r\nb\rc"));
  box.redo();
  EXPECT_EQ(box.Text(), QStringLiteral("a\r\nb\rcxyz"));
  EXPECT_EQ(box.Length(), box.Text().size());
}

TEST(TextBoxSelection, PositionsCountCrLfAsTwo) {
  TextBox box;
  box.SetText(QStringLiteral("ab\r\ncd\nef"));  // a0 b1 CR2 LF3 c4 d5 LF6 e7 f8
  box.SetSelStart(4);
  EXPECT_EQ(box.SelStart(), 4);
  EXPECT_EQ(box.textCursor().position(), 3);
  box.SetSelLength(2);
  EXPECT_EQ(box.SelText(), QStringLiteral("cd"));
  EXPECT_EQ(box.SelLength(), 2);
  box.SetSelStart(1);
  EXPECT_EQ(box.SelLength(), 0);
  box.SetSelLength(3);
  EXPECT_EQ(box.SelText(), QStringLiteral("b\r\n"));
  box.SetSelStart(3);  // inside the CR LF: before the pair
  EXPECT_EQ(box.SelStart(), 2);
  box.SetSelStart(7);
  box.SetSelLength(100);
  EXPECT_EQ(box.SelText(), QStringLiteral("ef"));
  box.SetSelStart(100);
  EXPECT_EQ(box.SelStart(), 9);
  box.SetSelStart(-5);
  EXPECT_EQ(box.SelStart(), 0);
}

TEST(TextBoxSelection, SetSelTextInsertsExactly) {
  struct Row {
    const char* name;
    QString before;
    int start;
    int length;
    QString insert;
    QString after;
    int caret;
  };
  const Row rows[] = {
      {"LF and CR into a line", QStringLiteral("ab"), 1, 0, QStringLiteral("\n\r"),
       QStringLiteral("a\n\rb"), 3},
      {"LF before a lone CR", QStringLiteral("a\rb"), 1, 0, QStringLiteral("\n"),
       QStringLiteral("a\n\rb"), 2},
      {"LF after a lone CR", QStringLiteral("a\rb"), 2, 0, QStringLiteral("\n"),
       QStringLiteral("a\r\nb"), 3},
      {"over a selection", QStringLiteral("abc"), 1, 1, QStringLiteral("X\r\nY"),
       QStringLiteral("aX\r\nYc"), 5},
      {"over a CR LF", QStringLiteral("a\r\nb"), 0, 4, QStringLiteral("z"), QStringLiteral("z"), 1},
      {"deleting a lone LF", QStringLiteral("a\nb"), 1, 1, QString(), QStringLiteral("ab"), 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TextBox box;
    box.SetText(row.before);
    box.SetSelStart(row.start);
    box.SetSelLength(row.length);
    box.SetSelText(row.insert);
    EXPECT_EQ(box.Text(), row.after);
    EXPECT_EQ(box.Length(), row.after.size());
    EXPECT_EQ(box.SelStart(), row.caret);
    // Typing afterwards still lands where the exact text says.
    Type(&box, QStringLiteral("q"));
    EXPECT_EQ(box.Text(), QString(row.after).insert(row.caret, u'q'));
  }
}

TEST(TextBoxMaxLength, TypingStopsAtTheLimit) {
  TextBox box;
  box.SetMaxLength(5);
  box.SetText(QStringLiteral("abc"));
  box.SetSelStart(3);
  Press(&box, Qt::Key_Return);  // room for the two of CR LF
  Type(&box, QStringLiteral("xy"));
  EXPECT_EQ(box.Text(), QStringLiteral("abc\r\n"));
  box.SetText(QStringLiteral("abcd"));
  box.SetSelStart(4);
  Press(&box, Qt::Key_Return);  // one unit left: a CR LF does not fit
  EXPECT_EQ(box.Text(), QStringLiteral("abcd"));
  Type(&box, QStringLiteral("xy"));
  EXPECT_EQ(box.Text(), QStringLiteral("abcdx"));
  box.SetSelStart(0);
  box.SetSelLength(1);  // typing over a selection in a full pane replaces it
  Type(&box, QStringLiteral("q"));
  EXPECT_EQ(box.Text(), QStringLiteral("qbcdx"));
}

TEST(TextBoxMaxLength, ProgramSetTextIsKeptWhole) {
  TextBox box;
  EXPECT_EQ(box.MaxLength(), 65500);
  const QString full(65500, u'а');
  box.SetText(full);
  box.SetSelStart(100);
  Type(&box, QStringLiteral("b"));
  EXPECT_EQ(box.Text(), full);
  // A conversion result longer than the limit survives whole.
  const QString longer = QString(40000, u'a') + QStringLiteral("\r\n") + QString(30000, u'b');
  box.SetText(longer);
  EXPECT_EQ(box.Length(), 70002);
  EXPECT_EQ(box.Text(), longer);
  box.SetSelStart(box.Length());
  Type(&box, QStringLiteral("b"));
  EXPECT_EQ(box.Text(), longer);
}

TEST(TextBoxMaxLength, UserInsertIsCutToTheRoom) {
  struct Row {
    const char* name;
    int max;
    QString before;
    int start;
    int length;
    QString insert;
    QString after;
  };
  const Row rows[] = {
      {"fits", 10, QStringLiteral("ab"), 2, 0, QStringLiteral("12\r\n34"),
       QStringLiteral("ab12\r\n34")},
      {"cut after a whole CR LF", 6, QStringLiteral("ab"), 2, 0, QStringLiteral("12\r\n34"),
       QStringLiteral("ab12\r\n")},
      {"never half a CR LF", 5, QStringLiteral("ab"), 2, 0, QStringLiteral("12\r\n34"),
       QStringLiteral("ab12")},
      {"never half a surrogate pair", 3, QStringLiteral("ab"), 2, 0, QStringLiteral("\U0001F600"),
       QStringLiteral("ab")},
      {"the selection makes room", 6, QStringLiteral("abcdef"), 2, 2, QStringLiteral("xyz"),
       QStringLiteral("abxyef")},
      {"no room: nothing changes", 6, QStringLiteral("abcdef"), 2, 0, QStringLiteral("x"),
       QStringLiteral("abcdef")},
      {"empty text deletes the selection", 6, QStringLiteral("abcdef"), 2, 2, QString(),
       QStringLiteral("abef")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TextBox box;
    box.SetMaxLength(row.max);
    box.SetText(row.before);
    box.SetSelStart(row.start);
    box.SetSelLength(row.length);
    box.InsertAsUser(row.insert);
    EXPECT_EQ(box.Text(), row.after);
  }
}

TEST(TextBoxContextMenu, EntriesFollowTheExactTextAndTheLimit) {
  MemoryClipboard clipboard;
  TextBox box;
  box.SetClipboard(&clipboard);
  box.SetText(QStringLiteral("a\nb\rc"));
  const auto trigger = [&box](const char* name) {
    std::unique_ptr<QMenu> menu(box.CreateContextMenu(QPoint(1, 1)));
    QAction* action = menu->findChild<QAction*>(QLatin1String(name));
    ASSERT_NE(action, nullptr) << name;
    action->trigger();
  };
  trigger("select-all");
  EXPECT_EQ(box.SelLength(), 5);
  trigger("edit-copy");
  EXPECT_EQ(clipboard.content, QStringLiteral("a\nb\rc"));
  trigger("edit-cut");
  EXPECT_EQ(box.Text(), QString());
  trigger("edit-paste");
  EXPECT_EQ(box.Text(), QStringLiteral("a\nb\rc"));
  box.SetMaxLength(7);
  trigger("edit-paste");
  EXPECT_EQ(box.Text(), QStringLiteral("a\nb\rca\n"));
}

TEST(TextBoxKeys, ClipboardKeysUseTheExactText) {
  MemoryClipboard clipboard;
  TextBox box;
  box.SetClipboard(&clipboard);
  box.SetText(QStringLiteral("x\ny"));
  Press(&box, Qt::Key_A, Qt::ControlModifier);
  Press(&box, Qt::Key_Insert, Qt::ControlModifier);
  EXPECT_EQ(clipboard.content, QStringLiteral("x\ny"));
  Press(&box, Qt::Key_Delete, Qt::ShiftModifier);
  EXPECT_EQ(box.Text(), QString());
  Press(&box, Qt::Key_Insert, Qt::ShiftModifier);
  Press(&box, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(box.Text(), QStringLiteral("x\nyx\ny"));
}

TEST(TextBoxKeys, MenuShortcutsAreLeftToTheMenu) {
  TextBox box;
  const std::pair<Qt::Key, bool> rows[] = {
      {Qt::Key_X, false}, {Qt::Key_C, false}, {Qt::Key_V, false},
      {Qt::Key_A, false}, {Qt::Key_Z, true},  // undo stays the pane's own
  };
  for (const auto& [key, claimed] : rows) {
    QKeyEvent override_event(QEvent::ShortcutOverride, key, Qt::ControlModifier);
    override_event.setAccepted(false);
    QCoreApplication::sendEvent(&box, &override_event);
    EXPECT_EQ(override_event.isAccepted(), claimed) << QKeySequence(key).toString().toStdString();
  }
}

TEST(TextBox, RefusesWhatIsDraggedOntoIt) {
  TextBox box;
  box.SetText(QStringLiteral("keep"));
  EXPECT_FALSE(box.acceptDrops());
  QMimeData data;
  data.setText(QStringLiteral("dropped"));
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(box.viewport(), &enter);
  EXPECT_FALSE(enter.isAccepted());
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(box.viewport(), &drop);
  EXPECT_FALSE(drop.isAccepted());
  EXPECT_EQ(box.Text(), QStringLiteral("keep"));
}

TEST(TextBox, PaneAppearance) {
  TextBox box;
  EXPECT_EQ(box.font().family(), test::FamilyFor(kPaneFontName));
  EXPECT_EQ(box.FontSize(), 12.0);
  EXPECT_EQ(box.palette().color(QPalette::Text), QColor(0, 0, 255));
  EXPECT_EQ(box.lineWrapMode(), QPlainTextEdit::NoWrap);
  EXPECT_EQ(box.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(box.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

}  // namespace
}  // namespace kirlator::ui
