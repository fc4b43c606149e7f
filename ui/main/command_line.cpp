#include "ui/main/command_line.h"

#include <QUrl>

namespace kirlator::ui {

namespace {

WindowArguments UsageError(const QString& what) {
  WindowArguments result;
  result.kind = WindowArguments::Kind::UsageError;
  result.error = what;
  return result;
}

QString LocalFile(const QString& given) {
  if (given.startsWith(QLatin1String("file:"))) {
    const QUrl url(given);
    if (url.isValid() && url.isLocalFile()) return url.toLocalFile();
  }
  return given;
}

}  // namespace

WindowArguments::Kind EarlyRequest(const QStringList& args) {
  for (const QString& a : args) {
    if (a == QLatin1String("--")) break;
    if (a == QLatin1String("-h") || a == QLatin1String("--help"))
      return WindowArguments::Kind::Help;
    if (a == QLatin1String("--version")) return WindowArguments::Kind::Version;
  }
  return WindowArguments::Kind::Run;
}

WindowArguments ParseWindowArguments(const QStringList& args) {
  WindowArguments result;
  bool table_given = false;
  bool options_end = false;
  QStringList files;
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    if (options_end || !a.startsWith(u'-') || a == QLatin1String("-")) {
      files << a;
      continue;
    }
    if (a == QLatin1String("--")) {
      options_end = true;
    } else if (a == QLatin1String("-h") || a == QLatin1String("--help")) {
      result.kind = WindowArguments::Kind::Help;
      return result;
    } else if (a == QLatin1String("--version")) {
      result.kind = WindowArguments::Kind::Version;
      return result;
    } else if (a == QLatin1String("--table") || a.startsWith(QLatin1String("--table="))) {
      if (table_given) return UsageError(QStringLiteral("--table указан дважды"));
      table_given = true;
      if (a == QLatin1String("--table")) {
        if (i + 1 >= args.size())
          return UsageError(QStringLiteral("после --table нужен путь или имя таблицы"));
        result.table = args[++i];
      } else {
        result.table = a.mid(8);
      }
      if (result.table.isEmpty())
        return UsageError(QStringLiteral("после --table нужен путь или имя таблицы"));
    } else {
      return UsageError(QStringLiteral("неизвестный параметр %1").arg(a));
    }
  }
  if (files.size() > 1)
    return UsageError(
        QStringLiteral("можно открыть только один файл, а названо %1").arg(files.size()));
  if (!files.isEmpty()) {
    result.file = LocalFile(files.front());
    if (result.file.isEmpty()) return UsageError(QStringLiteral("пустое имя файла"));
  }
  return result;
}

QString WindowUsage() {
  return QStringLiteral(
      "Использование: kirlator [--table ПУТЬ|ИМЯ] [ФАЙЛ]\n"
      "Кирлатор: перевод русского текста из кириллицы в латиницу и обратно.\n"
      "\n"
      "  ФАЙЛ                  открыть этот текст в верхнем окне, как команда\n"
      "                        «Открыть...»\n"
      "  --table ПУТЬ|ИМЯ      работать с этой таблицей, только читая её: путь к файлу\n"
      "                        или имя готовой таблицы, как у kirlator-cli --table\n"
      "  -h, --help            показать эту справку\n"
      "  --version             показать версию\n");
}

}  // namespace kirlator::ui
