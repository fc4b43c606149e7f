// The main window's open and save commands.

#include <QDir>
#include <QFileInfo>
#include <limits>

#include "core/cp1251.h"
#include "core/messages.h"
#include "ui/documents/commondialog.h"
#include "ui/documents/document_io.h"
#include "ui/documents/messagebox.h"
#include "ui/main/form1.h"
#include "ui/main/textbox.h"

namespace kirlator::ui {

namespace {

const QString kTxt = QStringLiteral(".txt");
const QString kAppTitle = QStringLiteral("Кирлатор");
// File and path must exist, no read-only box, confirm replacing: 4096 + 2048 + 4 + 2.
constexpr int kFileDialogFlags =
    OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;

QString FileFilter() {
  return QStringLiteral("Текстовый документ (*") + kTxt + QStringLiteral(")|*") + kTxt +
         QStringLiteral("|Все файлы (*.*)|*.*");
}

QString Shown(const QString& path) { return QDir::toNativeSeparators(path); }

void Warn(Form1& form, const QString& text) {
  ShowMessageBox(&form, {QMessageBox::Warning, kAppTitle, text, QMessageBox::Ok, QMessageBox::Ok});
}

bool AskYesNo(Form1& form, const QString& text) {
  return ShowMessageBox(&form, {QMessageBox::Warning, kAppTitle, text,
                                QMessageBox::Yes | QMessageBox::No, QMessageBox::No}) ==
         QMessageBox::Yes;
}

void WarnTooLarge(Form1& form, const QString& path) {
  Warn(form, QStringLiteral("Файл ") + Shown(path) +
                 QStringLiteral(" отрыть нельзя, так как его размер превышает 64 Kb!"));
}

// The result pane may hold characters that Windows-1251 has no byte for. They are never
// dropped silently: the user learns which one and where, and chooses.
bool ConfirmReplacements(Form1& form, std::u16string_view text, const Unencodable& found) {
  const messages::TextPosition at = messages::PositionOf(text, found.index);
  QString message = QStringLiteral("Знак ") +
                    QString::fromStdString(messages::DescribeCodePoint(found.code_point)) +
                    QStringLiteral(
                        " в строке %1, позиции %2 нельзя записать в кодировке "
                        "Windows-1251.")
                        .arg(at.line)
                        .arg(at.column);
  if (found.count > 1)
    message +=
        QStringLiteral(" Таких знаков в тексте: %1.").arg(static_cast<qulonglong>(found.count));
  message += found.count > 1 ? QStringLiteral("\n\nСохранить файл, заменив их знаком «?»?")
                             : QStringLiteral("\n\nСохранить файл, заменив его знаком «?»?");
  return AskYesNo(form, message);
}

// FileSave's work; true when the file has been written.
bool SaveResultPane(Form1& form, const QString& path) {
  const std::u16string text = form.Text2->Text().toStdU16String();
  QByteArray bytes;
  if (const auto found = FindUnencodable(text)) {
    if (!ConfirmReplacements(form, text, *found)) return false;
    const std::string lossy = cp1251::EncodeLossy(text, '?');
    bytes = QByteArray(lossy.data(), static_cast<qsizetype>(lossy.size()));
  } else {
    const std::string exact = cp1251::Encode(text).bytes;
    bytes = QByteArray(exact.data(), static_cast<qsizetype>(exact.size()));
  }

  const bool existed = QFileInfo::exists(path);
  form.SetMousePointer(11);
  const WriteOutcome written = WriteFileAtomically(path, bytes);
  form.SetMousePointer(0);
  if (written.ok) return true;
  QString message = QStringLiteral("Файл ") + Shown(path) + QStringLiteral(" сохранить нельзя: ") +
                    written.reason + u'.';
  if (existed && QFileInfo(path).isFile()) message += QStringLiteral(" Прежний файл не изменён.");
  Warn(form, message);
  return false;
}

void FocusSourcePane(Form1& form) {
  if (!form.Text1->isHidden()) form.Text1->setFocus();
}

}  // namespace

void Form1::createDialogs() { CommonDialog1 = new CommonDialog(this); }

void Form1::FileOpenCD() {
  CommonDialog& cd = *CommonDialog1;
  cd.CancelError = true;
  cd.Filter = FileFilter();
  cd.FilterIndex = 1;
  cd.DialogTitle = QStringLiteral("Открыть исходный текст");
  cd.Flags = kFileDialogFlags;
  cd.FileName = u'*' + kTxt;
  if (cd.ShowOpen() == DialogResult::Ok) {
    const QFileInfo chosen(cd.FileName);
    if (chosen.isFile() && chosen.size() > kMaxSourceBytes)
      WarnTooLarge(*this, cd.FileName);
    else
      FileRead(cd.FileName);
  }
  FocusSourcePane(*this);
}

void Form1::FileRead(const QString& path) {
  // The pane is replaced only once the whole file has been read and decoded: a file
  // that cannot be read leaves the user's text alone.
  SetMousePointer(11);
  const SourceText source = ReadSourceFile(path);
  SetMousePointer(0);
  switch (source.status) {
    case SourceText::Status::Ok:
      Text1->SetText(source.text);
      break;
    case SourceText::Status::TooLarge:
      WarnTooLarge(*this, path);
      break;
    case SourceText::Status::Failed:
      Warn(*this, QStringLiteral("Файл ") + Shown(path) + QStringLiteral(" открыть нельзя: ") +
                      source.reason + u'.');
      break;
  }
  FocusSourcePane(*this);
}

void Form1::FileSaveCD() {
  CommonDialog& cd = *CommonDialog1;
  cd.CancelError = true;
  cd.Filter = FileFilter();
  cd.DialogTitle = QStringLiteral("Сохранить перекодированный текст");
  cd.FilterIndex = 1;
  cd.Flags = kFileDialogFlags;
  cd.FileName = DefaultSaveName(NumFile);
  // The number is taken before the dialog and given back unless the save completes. At
  // the top of its range it stays where it is, so every later save proposes that name.
  const bool taken = NumFile < std::numeric_limits<std::int16_t>::max();
  if (taken) ++NumFile;

  bool saved = false;
  if (cd.ShowSave() == DialogResult::Ok) {
    const SaveName name = WithTxtExtension(cd.FileName);
    // The dialog asked about the name as chosen; a different file under the extended
    // name is not replaced unasked.
    const bool replace_ok = !name.extended || !QFileInfo::exists(name.path) ||
                            AskYesNo(*this, QStringLiteral("Файл ") + Shown(name.path) +
                                                QStringLiteral(" уже существует.\nЗаменить его?"));
    if (replace_ok) saved = SaveResultPane(*this, name.path);
  }
  if (!saved && taken) --NumFile;
}

void Form1::FileSave(const QString& FileName) { SaveResultPane(*this, FileName); }

}  // namespace kirlator::ui
