// The main window's settings: their file, the settings dialog, the table it chooses, word
// wrap, and the live conversion that keeps the result pane following the source pane.

#include <QDir>
#include <QPointer>
#include <new>
#include <stdexcept>

#include "core/live_conversion.h"
#include "core/messages.h"
#include "core/table_source.h"
#include "ui/main/conversion_runner.h"
#include "ui/main/main_window.h"
#include "ui/main/statusbar.h"
#include "ui/main/table_notice.h"
#include "ui/settings/settings_dialog.h"
#include "ui/widgets/file_dialog.h"
#include "ui/widgets/messagebox.h"
#include "ui/widgets/modal.h"
#include "ui/widgets/textbox.h"

namespace kirlator::ui {

namespace fs = std::filesystem;

namespace {

QString Shown(const fs::path& path) {
  return QDir::toNativeSeparators(QString::fromStdU16String(path.u16string()));
}

void Warn(QWidget* owner, const QString& text) {
  ShowMessageBox(owner, {QMessageBox::Warning,
                         QStringLiteral("Кирлатор"),
                         text,
                         QMessageBox::Ok,
                         QMessageBox::Ok,
                         {}});
}

}  // namespace

fs::path MainWindow::ownTablePath() const {
  return options_.own_table_path.empty() ? options_.table_path : options_.own_table_path;
}

// A settings file that is damaged is kept beside it and replaced by the defaults, so that
// it is reported once; one that cannot be read is left alone. Either way the window
// starts with the defaults.
void MainWindow::loadSettings() {
  const fs::path path = SettingsPathFor(ownTablePath());
  settingsReport_ = ReadSettings(path);
  settings_ = settingsReport_.settings;
  if (settingsReport_.status == SettingsReadReport::Status::Damaged) {
    std::error_code ec = KeepBackupOf(path, &settingsBackup_);
    if (!ec) ec = WriteSettings(path, settings_);
    if (ec) settingsBackup_.clear();
  }
  wordWrapAction_->setChecked(settings_.word_wrap);
}

void MainWindow::showSettingsNotice() {
  const fs::path path = SettingsPathFor(ownTablePath());
  QString notice;
  switch (settingsReport_.status) {
    case SettingsReadReport::Status::Missing:
    case SettingsReadReport::Status::Read:
      break;
    case SettingsReadReport::Status::Damaged:
      notice =
          QStringLiteral("Файл параметров %1 испорчен (строка %2); взяты параметры по умолчанию.")
              .arg(Shown(path))
              .arg(settingsReport_.bad_line);
      if (!settingsBackup_.empty())
        notice +=
            QStringLiteral(" Прежний файл сохранён как %1.").arg(Shown(settingsBackup_.filename()));
      break;
    case SettingsReadReport::Status::Unreadable:
      notice =
          QStringLiteral("Файл параметров %1 прочитать нельзя (%2); взяты параметры по умолчанию.")
              .arg(Shown(path),
                   QString::fromStdString(messages::SystemError(settingsReport_.error)));
      break;
  }
  if (!settingsProblem_.isEmpty()) {
    if (!notice.isEmpty()) notice += QStringLiteral("\n\n");
    notice += settingsProblem_ + QStringLiteral("\n\nВзята своя таблица.");
  }
  if (notice.isEmpty()) return;
  statusBar_->SetPanelText(StatusPanel::Message, notice.section(u'\n', 0, 0));
  Warn(this, notice);
}

bool MainWindow::useTable(const WindowSettings& settings, QString* problem) {
  std::string value;
  switch (settings.table) {
    case WindowSettings::Table::Own: {
      TranslitTable table;
      tableReport_ = LoadTableFile(table, ownTablePath());
      SortTable(table);
      live_.reset();
      table_ = std::move(table);
      tableNamed_ = false;
      return true;
    }
    case WindowSettings::Table::Ready:
      value = settings.ready_name;
      break;
    case WindowSettings::Table::File:
      value = settings.table_file.string();
      break;
  }
  // Read by the converter's rules for --table: never created, repaired or written.
  TableSource source = LoadTableSource(value, options_.exe_dir);
  if (!source.ok()) {
    *problem = TableSourceProblem(source, ListReadyTables(options_.exe_dir));
    return false;
  }
  live_.reset();
  table_ = std::move(source.table);
  tableNamed_ = false;
  return true;
}

void MainWindow::saveSettings() {
  settings_.word_wrap = wordWrapAction_->isChecked();
  const fs::path path = SettingsPathFor(ownTablePath());
  if (const std::error_code ec = WriteSettings(path, settings_)) {
    Warn(this, QStringLiteral("Параметры не сохранены: файл %1 записать нельзя (%2). "
                              "До конца работы они действуют.")
                   .arg(Shown(path), QString::fromStdString(messages::SystemError(ec))));
  }
}

void MainWindow::showSettings() {
  // The dialog's table editor reads and writes the own table file.
  WritePendingTable(tableReport_);
  SettingsDialogParts parts;
  parts.settings = settings_;
  parts.own_table = ownTablePath();
  parts.exe_dir = options_.exe_dir;
  parts.dictionary = options_.dictionary;
  parts.choose_table_file = [this]() -> fs::path {
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Open;
    request.title = QStringLiteral("Таблица из файла");
    request.filters = {{QStringLiteral("Таблица (*.CHR)"), QStringLiteral("*.CHR;*.chr")},
                       {QStringLiteral("Все файлы (*.*)"), QStringLiteral("*.*")}};
    const FileDialogAnswer chosen = fileDialog_->Ask(request);
    return chosen ? fs::path(chosen->path.toStdU16String()) : fs::path();
  };
  const QPointer<MainWindow> self(this);
  SettingsDialog dialog(std::move(parts), this);
  const int answer = RunModal(dialog);
  if (!self || unloaded_) return;
  WindowSettings chosen = dialog.Settings();
  chosen.word_wrap = wordWrapAction_->isChecked();
  const bool tableChanged = chosen.table != settings_.table ||
                            chosen.ready_name != settings_.ready_name ||
                            chosen.table_file != settings_.table_file;
  // A table the editor saved applies at once where the own table is in use, even after
  // "Отмена": the file has been written.
  const bool ownReloaded =
      dialog.OwnTableSaved() && !tableNamed_ &&
      (answer == QDialog::Accepted ? chosen : settings_).table == WindowSettings::Table::Own;
  if (answer != QDialog::Accepted) {
    if (ownReloaded) {
      QString ignored;
      useTable(settings_, &ignored);
      liveStale_ = true;
      restartLive();
    }
    return;
  }
  // A table named on the command line stays until the user chooses another one here.
  if (tableChanged || ownReloaded) {
    QString problem;
    if (!useTable(chosen, &problem)) {
      Warn(this, problem);
      chosen.table = settings_.table;
      chosen.ready_name = settings_.ready_name;
      chosen.table_file = settings_.table_file;
    }
  }
  applySettings(chosen);
  saveSettings();
}

void MainWindow::applySettings(const WindowSettings& settings) {
  const bool restart =
      settings.case_aware != settings_.case_aware || settings.live != settings_.live;
  settings_ = settings;
  if (restart) live_.reset();
  // Switched on, or on with another table: the result pane follows the source at once.
  liveStale_ = true;
  restartLive();
}

void MainWindow::applyWordWrap() {
  const auto mode =
      wordWrapAction_->isChecked() ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap;
  for (TextBox* pane : {sourcePane_, resultPane_}) pane->setLineWrapMode(mode);
}

void MainWindow::restartLive() {
  if (settings_.live) onSourceChanged(0, sourcePane_->Length(), sourcePane_->Length());
}

// Every change of the source pane, the program's own (open, clear) included. Only the
// pieces the change touches convert again (core/live_conversion.h), so a keystroke in a
// full pane costs about what one in a short text does; the result pane takes just the
// part of the result that changed. A conversion command that runs has the result pane
// to itself; the change after it converts the whole text again.
void MainWindow::onSourceChanged(int start, int removed, int added) {
  if (!settings_.live || unloaded_) return;
  if (conversion_->Running()) {
    liveStale_ = true;
    return;
  }
  try {
    if (!live_) {
      live_ = std::make_unique<LiveConversion>(table_, liveDirection_,
                                               settings_.case_aware || table_.case_aware_default,
                                               settings_.lossless);
      liveStale_ = true;
    }
    const std::u16string source = sourcePane_->Text().toStdU16String();
    liveWriting_ = true;
    LiveConversion::Edit edit;
    if (liveStale_) {
      edit = live_->Reset(source);
      resultPane_->SetText(QString::fromStdU16String(live_->result()));
    } else {
      edit = live_->Update(source, static_cast<std::size_t>(start),
                           static_cast<std::size_t>(removed), static_cast<std::size_t>(added));
      resultPane_->ReplaceText(
          static_cast<int>(edit.start), static_cast<int>(edit.removed),
          QString::fromStdU16String(live_->result().substr(edit.start, edit.added)));
    }
    liveWriting_ = false;
    liveStale_ = false;
    if (edit.error == ConversionError::ResultTooLong) {
      statusBar_->SetPanelText(StatusPanel::Message,
                               QStringLiteral("Перекодирование прервано: ") +
                                   QString::fromStdString(messages::ResultTooLong()));
    }
  } catch (const std::bad_alloc&) {
    liveWriting_ = false;
    live_.reset();
    resultPane_->SetText(QString());
    statusBar_->SetPanelText(
        StatusPanel::Message,
        QStringLiteral("Перекодирование прервано: результату не хватает памяти"));
  }
}

}  // namespace kirlator::ui
