#include <gtest/gtest.h>
#include <stdlib.h>

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <filesystem>
#include <optional>
#include <string>

#include "core/table_location.h"

namespace fs = std::filesystem;

namespace {

// Sets or clears one environment variable for the life of the object.
class EnvVar {
 public:
  EnvVar(const char* name, const char* value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~EnvVar() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// Where the values are absolute, the configuration folder is the one Qt's
// AppConfigLocation gives, so a table file the window kept there before is still found.
// (For relative or missing values Qt does not follow the XDG rule, and both programs
// use the converter's computation instead.)
TEST(UserConfigDir, AgreesWithQtAppConfigLocation) {
  struct Row {
    const char* name;
    const char* xdg;
    const char* home;
    const char* organization;
  };
  const Row rows[] = {
      {"XDG_CONFIG_HOME set", "/x/conf", "/home/u", ""},
      {"XDG_CONFIG_HOME with a trailing slash", "/x/conf/", "/home/u", ""},
      {"XDG_CONFIG_HOME empty", "", "/home/u", ""},
      {"XDG_CONFIG_HOME unset", nullptr, "/home/u", ""},
      {"HOME with a trailing slash", nullptr, "/home/u/", ""},
      {"an organisation", nullptr, "/home/u", "Kirlator"},
  };
  const QString old_org = QCoreApplication::organizationName();
  const QString old_app = QCoreApplication::applicationName();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EnvVar xdg("XDG_CONFIG_HOME", row.xdg);
    EnvVar home("HOME", row.home);
    QCoreApplication::setOrganizationName(QString::fromUtf8(row.organization));
    QCoreApplication::setApplicationName(QStringLiteral("kirlator"));
    const QString qt = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    const fs::path ours = kirlator::UserConfigDir(row.organization, "kirlator");
    EXPECT_EQ(QDir::cleanPath(QString::fromStdString(ours.string())).toStdString(),
              QDir::cleanPath(qt).toStdString());
  }
  QCoreApplication::setOrganizationName(old_org);
  QCoreApplication::setApplicationName(old_app);
}

}  // namespace
