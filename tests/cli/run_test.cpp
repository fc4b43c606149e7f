#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <random>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "core/table_file.h"
#include "tests/support/scratch_dir.h"

namespace kirlator::cli {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::ScratchDir;
using testing::WriteBytes;

const fs::path kData = KIRLATOR_CLI_TEST_DATA;

const std::string kUsage =
    "Использование: kirlator-cli (--to-latin | --to-cyrillic) [--case-aware] [--table ПУТЬ] "
    "[--encoding auto|cp1251|utf-8] [ФАЙЛ ...]\n"
    "       kirlator-cli --check-table [--table ПУТЬ] [--encoding auto|cp1251|utf-8]\n";

struct Outcome {
  int code = -1;
  std::string out;
  std::string err;
};

// Runs the converter beside a usable table file, so that it has nothing to say about it.
class CliRun : public ::testing::Test {
 protected:
  CliRun() { WriteBytes(dir_ / "KIRLATOR.CHR", BuiltinTableFileBytes()); }

  Outcome Run(const std::vector<std::string>& args, const std::string& stdin_bytes = "",
              bool locale_utf8 = true, std::size_t piece_bytes = std::size_t{1} << 16) {
    std::istringstream in(stdin_bytes);
    std::ostringstream out;
    std::ostringstream err;
    Outcome o;
    o.code = cli::Run(args, in, out, err, Environment{dir_.path(), locale_utf8, piece_bytes});
    o.out = out.str();
    o.err = err.str();
    return o;
  }

  std::string File(std::string_view name, std::string_view bytes) {
    WriteBytes(dir_ / name, bytes);
    return (dir_ / name).string();
  }

  ScratchDir dir_;
};

TEST_F(CliRun, UsageErrorsPrintShortUsageAndExitTwo) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {"no arguments", {}, "укажите --to-latin или --to-cyrillic"},
      {"a file but no direction", {"text.txt"}, "укажите --to-latin или --to-cyrillic"},
      {"both directions",
       {"--to-latin", "--to-cyrillic"},
       "укажите только одно из --to-latin и --to-cyrillic"},
      {"unknown long option", {"--to-latin", "--to-greek"}, "неизвестный параметр «--to-greek»"},
      {"unknown short option", {"-x", "--to-latin"}, "неизвестный параметр «-x»"},
      {"value given to a flag", {"--to-latin=yes"}, "неизвестный параметр «--to-latin=yes»"},
      {"unknown encoding",
       {"--to-latin", "--encoding", "koi8-r"},
       "неизвестная кодировка «koi8-r», возможны auto, cp1251 и utf-8"},
      {"encoding names are exact",
       {"--to-latin", "--encoding=UTF8"},
       "неизвестная кодировка «UTF8», возможны auto, cp1251 и utf-8"},
      {"encoding without value", {"--to-latin", "--encoding"}, "после --encoding нужна кодировка"},
      {"table without value",
       {"--to-latin", "--table"},
       "после --table нужен путь к файлу таблицы"},
      {"table with empty value",
       {"--table=", "--to-latin"},
       "после --table нужен путь к файлу таблицы"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(dir_ / "KIRLATOR.CHR");
    const Outcome o = Run(c.args);
    EXPECT_EQ(o.code, 2);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err,
              "kirlator-cli: " + c.message + "\n" + kUsage + "Справка: kirlator-cli --help\n");
    EXPECT_FALSE(fs::exists(dir_ / "KIRLATOR.CHR")) << "a usage error must not touch the table";
  }
}

TEST_F(CliRun, HelpAndVersionGoToStdout) {
  const std::string help =
      kUsage +
      "\n"
      "Переводит русский текст из кириллицы в латиницу или из латиницы в кириллицу\n"
      "по таблице Кирлатора. Каждый ФАЙЛ читается целиком, результаты выводятся\n"
      "в стандартный вывод по порядку. Без ФАЙЛОВ и вместо «-» читается стандартный ввод.\n"
      "\n"
      "  --to-latin            из кириллицы в латиницу\n"
      "  --to-cyrillic         из латиницы в кириллицу\n"
      "  --case-aware          слова, написанные заглавными буквами, переводить\n"
      "                        заглавными: ЩУКА в SCHUKA, SCHUKA в ЩУКА (слово —\n"
      "                        непрерывный ряд букв таблицы)\n"
      "  --table ПУТЬ          файл таблицы; по умолчанию KIRLATOR.CHR в папке программы,\n"
      "                        а если его там нет и в эту папку нельзя писать или\n"
      "                        программа установлена, в ~/.config/kirlator (создаётся,\n"
      "                        если его нет; негодный сохраняется с окончанием .bak\n"
      "                        и записывается заново)\n"
      "  --encoding КОДИРОВКА  auto (по умолчанию): текст в правильном UTF-8 читается\n"
      "                        как UTF-8, любой другой как Windows-1251, и результат\n"
      "                        выводится в той же кодировке; текст только из ASCII\n"
      "                        выводится в кодировке локали (UTF-8, если её называет\n"
      "                        LC_ALL, LC_CTYPE или LANG, иначе Windows-1251);\n"
      "                        cp1251 или utf-8: эта кодировка и для ввода, и для вывода\n"
      "  --check-table         не переводить, а проверить таблицу: откуда она взята,\n"
      "                        порядок её строк, какие сочетания букв не возвращаются\n"
      "                        из латиницы без изменений; код выхода 0, если таблица\n"
      "                        обратима, 1, если нет\n"
      "  -h, --help            показать эту справку\n"
      "  --version             показать версию\n"
      "\n"
      "Коды выхода: 0 — готово, 1 — ошибка чтения, записи или кодировки,\n"
      "2 — неверные аргументы.\n";
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  const Case cases[] = {
      {{"-h"}, help},
      {{"--help"}, help},
      {{"--to-latin", "--help", "missing.txt"}, help},
      {{"--help", "--bogus"}, help},
      {{"--version"}, "kirlator-cli 2.0.0\n"},
      {{"--to-cyrillic", "--version"}, "kirlator-cli 2.0.0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front());
    const Outcome o = Run(c.args);
    EXPECT_EQ(o.code, 0);
    EXPECT_EQ(o.out, c.out);
    EXPECT_EQ(o.err, "");
  }
}

TEST_F(CliRun, ChoosesInputAndOutputEncodings) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    bool locale_utf8;
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"UTF-8 Cyrillic into Latin", {"--to-latin"}, true, "Жизнь\n", "Zhizn'\n"},
      {"Windows-1251 Cyrillic into Latin", {"--to-latin"}, true, "\xC6\xE8\xE7\xED\xFC", "Zhizn'"},
      {"ASCII into UTF-8 under a UTF-8 locale", {"--to-cyrillic"}, true, "e'xo", "эхо"},
      {"ASCII into Windows-1251 under another locale",
       {"--to-cyrillic"},
       false,
       "e'xo",
       "\xFD\xF5\xEE"},
      {"Windows-1251 stays Windows-1251 whatever the locale",
       {"--to-cyrillic"},
       true,
       "\xEF'\xFF\xF2\xFC",
       "\xEF\xFC\xFF\xF2\xFC"},
      {"UTF-8 without Cyrillic stays UTF-8", {"--to-cyrillic"}, false, "naïve", "наïве"},
      {"Latin text into Latin is unchanged", {"--to-latin"}, false, "Hello, мир!", "Hello, mir!"},
      {"cp1251 reads UTF-8 bytes as Windows-1251",
       {"--to-latin", "--encoding", "cp1251"},
       true,
       "щ",
       "S\x89"},
      {"cp1251 writes Windows-1251 for ASCII",
       {"--to-cyrillic", "--encoding=cp1251"},
       true,
       "da",
       "\xE4\xE0"},
      {"utf-8 writes UTF-8 for ASCII", {"--to-cyrillic", "--encoding", "utf-8"}, false, "da", "да"},
      {"a replacement character is valid UTF-8",
       {"--to-latin"},
       false,
       "щ\xEF\xBF\xBD",
       "sch\xEF\xBF\xBD"},
      {"a replacement character under utf-8",
       {"--to-latin", "--encoding=utf-8"},
       false,
       "\xEF\xBF\xBDщ",
       "\xEF\xBF\xBDsch"},
      {"a byte-order mark is kept",
       {"--to-latin"},
       false,
       "\xEF\xBB\xBFщука",
       "\xEF\xBB\xBFschuka"},
      {"every kind of line end passes through",
       {"--to-latin"},
       true,
       "а\r\nб\nв\rг",
       "a\r\nb\nv\rg"},
      {"empty input gives empty output", {"--to-latin"}, true, "", ""},
      {"NUL bytes pass through",
       {"--to-latin"},
       true,
       std::string("а\0б", 5),
       std::string("a\0b", 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome o = Run(c.args, c.in, c.locale_utf8);
    EXPECT_EQ(o.code, 0);
    EXPECT_EQ(o.out, c.out);
    EXPECT_EQ(o.err, "");
  }
}

TEST_F(CliRun, InputsAreWrittenInOrderEachInItsOwnEncoding) {
  const std::string utf8 = File("utf8.txt", "щука\n");
  const std::string cp1251 = File("cp1251.txt", "\xB8\xE6\n");  // ёж
  const Outcome o = Run({utf8, "--to-latin", "-", cp1251, "-"}, "эхо\n");
  EXPECT_EQ(o.code, 0);
  EXPECT_EQ(o.out, "schuka\ne'xo\nyozh\n");  // standard input is read once
  EXPECT_EQ(o.err, "");

  const std::string back = File("back.txt", "ob'yom ");
  const Outcome both = Run({"--to-cyrillic", back, back});
  EXPECT_EQ(both.out, "обьём обьём ");
}

TEST_F(CliRun, DoubleDashEndsTheOptions) {
  File("--to-cyrillic", "ёж");
  const fs::path old_cwd = fs::current_path();
  fs::current_path(dir_.path());
  const Outcome o = Run({"--to-latin", "--", "--to-cyrillic", "-"}, " и ёж");
  fs::current_path(old_cwd);
  EXPECT_EQ(o.code, 0);
  EXPECT_EQ(o.out, "yozh i yozh");
  EXPECT_EQ(o.err, "");
}

TEST_F(CliRun, LongInputHasNoLengthLimit) {
  std::string in;
  std::string expected;
  for (int i = 0; i < 40000; ++i) {
    in += "Щука ";
    expected += "Schuka ";
  }
  const Outcome o = Run({"--to-latin"}, in);
  EXPECT_EQ(o.code, 0);
  EXPECT_EQ(o.out.size(), expected.size());
  EXPECT_TRUE(o.out == expected);
}

TEST_F(CliRun, FailuresNameTheInputAndWriteNothingToStdout) {
  const std::string good = File("good.txt", "щука");
  const std::string missing = (dir_ / "missing.txt").string();
  const std::string bad_utf8 = File("bad.txt", "ab\xC3(cd");
  const std::string cp1251 = File("cp1251.txt", "\xE1\r\n\xE1\xE0");  // б CR LF ба
  const std::string umlaut = (kData / "umlaut-a.CHR").string();
  fs::create_directory(dir_ / "folder");
  const std::string folder = (dir_ / "folder").string();
  const std::string loop = (dir_ / "loop.txt").string();
  fs::create_symlink("loop.txt", loop);
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string in;
    std::string err;
  };
  const Case cases[] = {
      {"a missing file after a good one",
       {"--to-latin", good, missing},
       "",
       "kirlator-cli: не удаётся прочитать «" + missing + "»: нет такого файла или папки\n"},
      {"a folder",
       {"--to-latin", folder},
       "",
       "kirlator-cli: не удаётся прочитать «" + folder + "»: это папка\n"},
      {"a symbolic link to itself",
       {"--to-latin", loop},
       "",
       "kirlator-cli: не удаётся прочитать «" + loop +
           "»: слишком много уровней символических ссылок\n"},
      {"invalid UTF-8 in a file under utf-8",
       {"--to-latin", "--encoding", "utf-8", good, bad_utf8},
       "",
       "kirlator-cli: «" + bad_utf8 + "»: недопустимый UTF-8 в байте со смещением 2\n"},
      {"invalid UTF-8 on standard input",
       {"--to-cyrillic", "--encoding=utf-8"},
       "\xFF",
       "kirlator-cli: стандартный ввод: недопустимый UTF-8 в байте со смещением 0\n"},
      {"a letter Windows-1251 lacks",
       {"--to-latin", "--table", umlaut, good, cp1251},
       "",
       "kirlator-cli: «" + cp1251 +
           "», строка 2, столбец 2: символа «ä» (U+00E4) нет в кодировке Windows-1251\n"},
      {"a letter Windows-1251 lacks, from standard input",
       {"--to-latin", "--table", umlaut, "--encoding", "cp1251"},
       "\xE0",
       "kirlator-cli: стандартный ввод, строка 1, столбец 1: символа «ä» (U+00E4) нет в "
       "кодировке Windows-1251\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome o = Run(c.args, c.in);
    EXPECT_EQ(o.code, 1);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, c.err);
  }
}

TEST_F(CliRun, TableFromTheOptionDecidesTheSpelling) {
  const std::string umlaut = (kData / "umlaut-a.CHR").string();
  // The table is UTF-8, so "ä" reaches a UTF-8 output unharmed.
  const Outcome latin = Run({"--to-latin", "--table", umlaut}, "Баба АБ");
  EXPECT_EQ(latin.code, 0);
  EXPECT_EQ(latin.out, "Bäbä ÄB");
  EXPECT_EQ(latin.err, "");

  const Outcome back = Run({"--to-cyrillic", "--table=" + umlaut}, "Bäbä ÄB");
  EXPECT_EQ(back.code, 0);
  EXPECT_EQ(back.out, "Баба АБ");
}

TEST_F(CliRun, TableThatFeedsItsOwnOutputGetsTheSixtySixPasses) {
  // Row 1 writes "б", which row 2 then turns into "b".
  const Outcome o = Run({"--to-latin", "--table", (kData / "chained.CHR").string()}, "Аа, ба");
  EXPECT_EQ(o.code, 0);
  EXPECT_EQ(o.out, "Bb, bb");
  EXPECT_EQ(o.err, "");
}

TEST_F(CliRun, TellsWhatBecameOfTheTableFile) {
  const fs::path beside = dir_ / "KIRLATOR.CHR";
  const std::string builtin = BuiltinTableFileBytes();
  const std::string user_lines = builtin.substr(0, builtin.size() - 6);  // 32 lines: unusable
  ASSERT_TRUE(user_lines.ends_with("\xFE yu\r\n"));
  ASSERT_EQ(mkfifo((dir_ / "pipe.CHR").c_str(), 0600), 0);
  struct Case {
    const char* name;
    std::string table_bytes;  // written beside the executable; empty: no file
    std::vector<std::string> args;
    std::string err;
    std::string backup;  // what KIRLATOR.CHR.bak must hold afterwards; empty: no backup
  };
  const std::string p = beside.string();
  const std::string nowhere = (dir_ / "no-such-folder" / "T.CHR").string();
  const std::string pipe = (dir_ / "pipe.CHR").string();
  const Case cases[] = {
      {"missing beside the executable",
       "",
       {"--to-latin"},
       "kirlator-cli: создан файл таблицы «" + p + "» со встроенной таблицей\n",
       ""},
      {"unusable beside the executable",
       user_lines,
       {"--to-latin"},
       "kirlator-cli: файл таблицы «" + p +
           "» негоден (строка 33: её нет, в файле меньше 33 строк): он сохранён как «" + p +
           ".bak» и записан заново со встроенной таблицей\n",
       user_lines},
      {"cannot be created",
       builtin,
       {"--to-latin", "--table", nowhere},
       "kirlator-cli: не удаётся создать файл таблицы «" + nowhere +
           "» (нет такого файла или папки), используется встроенная таблица\n",
       ""},
      {"not a regular file",
       builtin,
       {"--to-latin", "--table", pipe},
       "kirlator-cli: не удаётся прочитать файл таблицы «" + pipe +
           "» (это не обычный файл), используется встроенная таблица\n",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(beside);
    fs::remove(dir_ / "KIRLATOR.CHR.bak");
    if (!c.table_bytes.empty()) WriteBytes(beside, c.table_bytes);
    const Outcome o = Run(c.args, "ёж");
    EXPECT_EQ(o.code, 0);
    EXPECT_EQ(o.out, "yozh");
    EXPECT_EQ(o.err, c.err);
    EXPECT_EQ(fs::exists(dir_ / "KIRLATOR.CHR.bak"), !c.backup.empty());
    if (!c.backup.empty()) {
      EXPECT_EQ(ReadBytes(dir_ / "KIRLATOR.CHR.bak"), c.backup);
      EXPECT_EQ(ReadBytes(beside), builtin);
    }
  }
}

TEST_F(CliRun, CreatesTheMissingTableFileWithTheBuiltinRows) {
  fs::remove(dir_ / "KIRLATOR.CHR");
  const Outcome o = Run({"--to-cyrillic"}, "e'xo");
  EXPECT_EQ(o.code, 0);
  EXPECT_EQ(o.out, "эхо");
  EXPECT_EQ(ReadBytes(dir_ / "KIRLATOR.CHR"), BuiltinTableFileBytes());
  EXPECT_EQ(Run({"--to-latin"}, "").err, "") << "a second run finds the file usable";
}

// The input is converted a piece at a time; cut anywhere it may be cut, it must give
// what the whole text gives, errors and their positions included.
TEST_F(CliRun, PiecesGiveTheResultOfTheWholeText) {
  const std::vector<std::string> tokens = {
      "щ", "Щ", "с",  "ч",  "Ч",    "ё", "Ё",    "ъ",    "Ь",    "э",
      "а", "б", "Ж",  "х",  // Cyrillic
      "s", "S", "c",  "h",  "e",    "E", "y",    "Y",    "o",    "a",
      "z", "Z", "'",  "ä",  // Latin
      " ", " ", "\n", "\r", "\r\n", ",", "\xE0", "\xFF", "\xC3", "\xEF\xBB\xBF"};
  const std::vector<std::string> tables = {"", (kData / "chained.CHR").string(),
                                           (kData / "umlaut-a.CHR").string()};
  const char* encodings[] = {"auto", "cp1251", "utf-8"};
  std::mt19937 rng(20261222);
  for (int i = 0; i < 600; ++i) {
    std::string text;
    const int length = static_cast<int>(rng() % 40);
    for (int k = 0; k < length; ++k) text += tokens[rng() % tokens.size()];
    std::vector<std::string> args = {rng() % 2 ? "--to-latin" : "--to-cyrillic",
                                     std::string("--encoding=") + encodings[rng() % 3]};
    if (const std::string& table = tables[rng() % tables.size()]; !table.empty()) {
      args.push_back("--table=" + table);
    }
    const bool locale_utf8 = rng() % 2;
    const std::size_t piece = 1 + rng() % 6;
    SCOPED_TRACE(::testing::PrintToString(args) + " piece " + std::to_string(piece) + " text " +
                 ::testing::PrintToString(text));
    const Outcome whole = Run(args, text, locale_utf8);
    const Outcome pieces = Run(args, text, locale_utf8, piece);
    ASSERT_EQ(pieces.code, whole.code);
    ASSERT_EQ(pieces.out, whole.out);
    ASSERT_EQ(pieces.err, whole.err);
  }
}

// Finding the default table may create the user's configuration folder, so it is done
// only for a conversion without --table.
TEST_F(CliRun, LooksForTheDefaultTableOnlyWhenItIsUsed) {
  const std::string table = File("own.CHR", BuiltinTableFileBytes());
  struct Case {
    std::vector<std::string> args;
    int lookups;
  };
  const Case cases[] = {
      {{"--help"}, 0},     {{"--version"}, 0},
      {{"--bogus"}, 0},    {{"--to-latin", "--table", table}, 0},
      {{"--to-latin"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front());
    int lookups = 0;
    Environment env;
    env.default_table = [&] {
      ++lookups;
      return dir_ / "KIRLATOR.CHR";
    };
    std::istringstream in("");
    std::ostringstream out;
    std::ostringstream err;
    cli::Run(c.args, in, out, err, env);
    EXPECT_EQ(lookups, c.lookups);
  }
}

// Accepts nothing, as a full disk or a closed pipe would.
class FailingBuf : public std::streambuf {
 protected:
  int_type overflow(int_type) override { return traits_type::eof(); }
  std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

TEST_F(CliRun, FailedStdoutIsAnError) {
  FailingBuf buf;
  std::ostream out(&buf);
  std::istringstream in("щука");
  std::ostringstream err;
  EXPECT_EQ(cli::Run({"--to-latin"}, in, out, err, Environment{dir_.path()}), 1);
  EXPECT_EQ(err.str(), "kirlator-cli: не удаётся записать стандартный вывод\n");
}

TEST(LocaleIsUtf8, FirstSetVariableDecides) {
  struct Case {
    const char* lc_all;
    const char* lc_ctype;
    const char* lang;
    bool utf8;
  };
  const Case cases[] = {
      {nullptr, nullptr, nullptr, false},
      {nullptr, nullptr, "ru_RU.UTF-8", true},
      {nullptr, nullptr, "C.utf8", true},
      {nullptr, nullptr, "ru_RU.CP1251", false},
      {nullptr, nullptr, "C", false},
      {"", "", "en_US.UTF-8", true},
      {nullptr, "ru_RU.KOI8-R", "en_US.UTF-8", false},
      {"C", "ru_RU.UTF-8", "ru_RU.UTF-8", false},
      {"POSIX.Utf-8", "C", nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lc_all ? c.lc_all : "-") + " " + (c.lc_ctype ? c.lc_ctype : "-") +
                 " " + (c.lang ? c.lang : "-"));
    EXPECT_EQ(LocaleIsUtf8(c.lc_all, c.lc_ctype, c.lang), c.utf8);
  }
}

}  // namespace
}  // namespace kirlator::cli
