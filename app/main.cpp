#include <QApplication>
#include <QFileInfo>
#include <filesystem>
#include <memory>
#include <string>

#include "app/display_check.h"
#include "core/table_location.h"
#include "ui/main/image_list.h"
#include "ui/main/main_window.h"
#include "ui/main/russian_locale.h"

int main(int argc, char** argv) {
  kirlator::ui::UseRussianSystemLocale();
  const std::string program = argc > 0 && argv[0] ? argv[0] : "kirlator";
  if (!kirlator::app::PrepareDisplay(program)) return 1;

  std::unique_ptr<QApplication> app;
  {
    kirlator::app::DisplayGuard guard(program);
    app = std::make_unique<QApplication>(argc, argv);
  }
  QApplication::setWindowIcon(kirlator::ui::ProgramIcon());

  kirlator::ui::InstallRussianQtTexts();

  const QFileInfo exe(QApplication::applicationFilePath());
  const std::filesystem::path exe_dir(exe.absolutePath().toStdU16String());
  // The converter's own rule, not QStandardPaths: Qt takes a relative XDG_CONFIG_HOME
  // as it is and an unset HOME as "/", which the XDG rule does not.
  const std::filesystem::path config_dir = kirlator::UserConfigDir("", "kirlator");
  kirlator::ui::StartupOptions options;
  options.exe_base_name = exe.completeBaseName();
  options.table_path =
      kirlator::LocateTableFile(exe_dir, options.exe_base_name.toStdString(), config_dir).path;

  kirlator::ui::MainWindow window(std::move(options));
  window.show();
  return QApplication::exec();
}
