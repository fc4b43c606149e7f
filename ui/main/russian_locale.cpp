#include "ui/main/russian_locale.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <array>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

namespace kirlator::ui {

namespace {

// The categories Qt's system locale is made of on Unix, each set to Russian. LC_CTYPE is
// not among them: the character set stays the user's.
constexpr std::array kCategories = {"LC_NUMERIC",     "LC_TIME",    "LC_MONETARY", "LC_MESSAGES",
                                    "LC_MEASUREMENT", "LC_COLLATE", "LANG"};

// Puts back, when it goes, every variable it saw as it was (or unset, if it was unset).
class EnvironmentSnapshot {
 public:
  explicit EnvironmentSnapshot(std::initializer_list<const char*> names) {
    for (const char* name : names)
      saved_.push_back({name, qEnvironmentVariableIsSet(name)
                                  ? std::optional<QByteArray>(qgetenv(name))
                                  : std::nullopt});
  }
  ~EnvironmentSnapshot() {
    for (const auto& [name, value] : saved_) {
      if (value)
        qputenv(name, *value);
      else
        qunsetenv(name);
    }
  }
  EnvironmentSnapshot(const EnvironmentSnapshot&) = delete;
  EnvironmentSnapshot& operator=(const EnvironmentSnapshot&) = delete;

 private:
  std::vector<std::pair<const char*, std::optional<QByteArray>>> saved_;
};

}  // namespace

void UseRussianSystemLocale() {
  {
    const EnvironmentSnapshot snapshot{"LC_ALL",         "LANGUAGE",    "LC_NUMERIC",
                                       "LC_TIME",        "LC_MONETARY", "LC_MESSAGES",
                                       "LC_MEASUREMENT", "LC_COLLATE",  "LANG"};
    // LC_ALL would override every category, so it goes for the moment.
    qunsetenv("LC_ALL");
    for (const char* name : kCategories) qputenv(name, "ru_RU.UTF-8");
    qputenv("LANGUAGE", "ru");
    (void)QLocale::system();  // Qt reads the environment here, and only here
  }
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
}

void InstallRussianQtTexts() {
  auto* translator = new QTranslator(QCoreApplication::instance());
  if (translator->load(QStringLiteral("qtbase_ru"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(translator);
  else
    delete translator;
}

}  // namespace kirlator::ui
