/*
 * Runs LoadTableFile against real files and checks three things: the TableReport it returns, the
 * rows left in the TranslitTable, and what remains in the folder. A typical test puts bytes at
 * KIRLATOR.CHR in a ScratchDir, loads them and compares the table with Derived(), which builds the
 * expected rows from the built-in ones. A usable file stays byte for byte as it was, while an
 * unusable one is kept as a backup and replaced by the built-in table. When reading or writing
 * fails, the table still gets the built-in rows. A missing file is written during the load or,
 * with MissingTable::WriteLater, by WritePendingTable on the same report.
 */
#include "core/table_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "core/cp1251.h"
#include "tests/support/scratch_dir.h"

namespace kirlator {
namespace {

namespace fs = std::filesystem;
using Outcome = TableReport::Outcome;
using Defect = TableReport::Defect;

using testing::Names;
using testing::ReadBytes;
using testing::ScratchDir;
using testing::WriteBytes;

fs::path Fixture(std::string_view name) { return fs::path(KIRLATOR_CORE_TEST_DATA) / name; }

// The effective user id is what permission checks go by. Root passes them regardless of the mode
// bits, so tests that take permissions away would not see the failure they expect.
bool RunningAsRoot() { return ::geteuid() == 0; }

// One changed row of an expected table. The line counts from 1 as in the file, and both columns
// are replaced, so a case that changes one column must still give the other.
struct RowOverride {
  int line;
  std::u16string cyr;
  std::u16string lat;
};

// The built-in rows in load order with some lines changed, then derived.
TranslitTable Derived(const std::vector<RowOverride>& overrides = {}) {
  TranslitTable t;
  InstallBuiltinRows(t);
  for (const RowOverride& o : overrides) {
    t.CyrSmall[o.line - 1] = o.cyr;
    t.LatSmall[o.line - 1] = o.lat;
  }
  // Deriving comes after the overrides, so what it computes reflects the changed rows. The check
  // is EXPECT because ASSERT needs a function that returns void.
  EXPECT_TRUE(DeriveCase(t).ok);
  return t;
}

TEST(TableFile, PathIsTheUpperCasedBaseNameBesideTheExecutable) {
  const struct {
    std::string base;
    std::string file;
  } cases[] = {
      {"kirlator", "KIRLATOR.CHR"},
      {"Kirlator-2", "KIRLATOR-2.CHR"},
      {"кирлатор", "КИРЛАТОР.CHR"},
  };
  for (const auto& c : cases) {
    const fs::path p = TableFilePath("/opt/kirlator/bin", c.base);
    EXPECT_EQ(p.parent_path(), fs::path("/opt/kirlator/bin"));
    EXPECT_EQ(p.filename().string(), c.file);
  }
  // Comparing paths goes element by element and would accept a doubled separator. The native
  // strings must match exactly, so this also proves that one separator joins folder and name.
  EXPECT_EQ(TableFilePath("/opt/k", "kirlator").native(),
            fs::path("/opt/k").native() + fs::path::preferred_separator + "KIRLATOR.CHR");
}

TEST(TableFile, FirstStartWritesThe174ByteFileAndReadsItBack) {
  ScratchDir dir;
  const fs::path file = dir / "KIRLATOR.CHR";
  TranslitTable t;
  TableReport r = LoadTableFile(t, file);
  EXPECT_EQ(r.outcome, Outcome::Created);
  EXPECT_EQ(r.path, file);
  // A load leaves the rows in file order, which is what Derived() gives. The table equals
  // BuiltinTable() only after SortTable, so swapping these steps would break both checks.
  EXPECT_EQ(t, Derived());
  SortTable(t);
  EXPECT_EQ(t, BuiltinTable());

  const std::string bytes = ReadBytes(file);
  ASSERT_EQ(bytes.size(), 174u);
  EXPECT_EQ(bytes, BuiltinTableFileBytes());
  std::vector<std::string> lines;
  // Cuts the bytes at each CR LF and steps over the pair, so the loop ends exactly at the file's
  // end. A last line without its CR LF makes find return npos, and the ASSERT stops the test
  // before the position could go wrong.
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t end = bytes.find("\r\n", at);
    ASSERT_NE(end, std::string::npos) << "every line ends with CR LF";
    lines.push_back(bytes.substr(at, end - at));
    at = end + 2;
  }
  ASSERT_EQ(lines.size(), 33u);
  const struct {
    int line;
    std::string text;
  } named[] = {{1, "\xE0 a"},  {2, "\xE1 b"},  {3, "\xE2 v"},   {7, "\xB8 yo"}, {27, "\xF9 sch"},
               {28, "\xFC '"}, {30, "\xFA '"}, {31, "\xFD e'"}, {33, "\xFF ya"}};
  for (const auto& n : named) EXPECT_EQ(lines[n.line - 1], n.text) << n.line;
  // The name set also proves that the first write leaves neither a temporary file nor a backup
  // behind.
  EXPECT_EQ(Names(dir.path()), std::set<std::string>{"KIRLATOR.CHR"});

  // A fresh table, because the first is filled and sorted by now; whatever it holds after the load
  // must come from the file.
  TranslitTable again;
  r = LoadTableFile(again, file);
  EXPECT_EQ(r.outcome, Outcome::UsedFile);
  EXPECT_EQ(again, Derived());
  EXPECT_EQ(ReadBytes(file), bytes);
}

// One fixture and the report it must give. bad_line counts from 1 and is 0 when the file is used;
// a Repaired case leaves rows empty, since its table must be the plain built-in one.
struct FileCase {
  const char* fixture;
  Outcome outcome;
  int bad_line;
  Defect defect;
  utf8::TextEncoding encoding;
  std::vector<RowOverride> rows;  // UsedFile: how the table differs from the built-in rows
};

TEST(TableFile, EachKindOfFileGivesItsOutcome) {
  constexpr auto Cp1251 = utf8::TextEncoding::Cp1251;
  constexpr auto Utf8 = utf8::TextEncoding::Utf8;
  constexpr auto Utf16Le = utf8::TextEncoding::Utf16Le;
  constexpr auto Utf16Be = utf8::TextEncoding::Utf16Be;
  const FileCase cases[] = {
      {"builtin.CHR", Outcome::UsedFile, 0, Defect::None, Cp1251, {}},
      {"upper-case.CHR", Outcome::UsedFile, 0, Defect::None, Cp1251, {}},
      {"forty-lines.CHR", Outcome::UsedFile, 0, Defect::None, Cp1251, {}},
      {"cr-line-ends.CHR", Outcome::UsedFile, 0, Defect::None, Cp1251, {}},
      {"no-final-line-end.CHR", Outcome::UsedFile, 0, Defect::None, Cp1251, {}},
      {"leading-space.CHR", Outcome::UsedFile, 0, Defect::None, Cp1251, {{23, u"", u"x"}}},
      {"spaces-and-tabs.CHR",
       Outcome::UsedFile,
       0,
       Defect::None,
       Cp1251,
       {{1, u"а", u"\ta"}, {7, u"ё", u"yo"}, {23, u"х", u"h"}}},
      {"hard-sign-first.CHR",
       Outcome::UsedFile,
       0,
       Defect::None,
       Cp1251,
       {{28, u"ъ", u"'"}, {30, u"ь", u"'"}}},
      {"lone-lf-inside-a-line.CHR",
       Outcome::UsedFile,
       0,
       Defect::None,
       Cp1251,
       {{2, u"б", u"b\nextra"}}},
      {"utf8.CHR", Outcome::UsedFile, 0, Defect::None, Utf8, {}},
      {"utf8-bom.CHR", Outcome::UsedFile, 0, Defect::None, Utf8, {}},
      // What Windows editors save as "Unicode", and the same without the mark.
      {"utf16le-bom.CHR", Outcome::UsedFile, 0, Defect::None, Utf16Le, {}},
      {"utf16be-bom.CHR", Outcome::UsedFile, 0, Defect::None, Utf16Be, {}},
      {"utf16le.CHR", Outcome::UsedFile, 0, Defect::None, Utf16Le, {}},
      {"utf16be.CHR", Outcome::UsedFile, 0, Defect::None, Utf16Be, {}},
      {"utf16le-thirty-two-lines.CHR", Outcome::Repaired, 33, Defect::MissingLine, Utf16Le, {}},
      {"utf16le-lone-surrogate.CHR", Outcome::Repaired, 4, Defect::NotText, Utf16Le, {}},
      {"utf16le-half-unit.CHR", Outcome::Repaired, 33, Defect::NotText, Utf16Le, {}},
      // A NUL byte is binary data, not a character of a table.
      {"nul-in-a-line.CHR", Outcome::Repaired, 1, Defect::NotText, Cp1251, {}},
      {"empty.CHR", Outcome::Repaired, 1, Defect::MissingLine, Cp1251, {}},
      {"thirty-two-lines.CHR", Outcome::Repaired, 33, Defect::MissingLine, Cp1251, {}},
      {"fifth-line-letter-only.CHR", Outcome::Repaired, 5, Defect::EmptyLatin, Cp1251, {}},
      {"letter-then-spaces.CHR", Outcome::Repaired, 5, Defect::EmptyLatin, Cp1251, {}},
      {"empty-line.CHR", Outcome::Repaired, 10, Defect::EmptyLine, Cp1251, {}},
      // A file without CR (as Unix editors save it) ends its lines at LF; once a CR
      // comes, LF is no line end, even in the lines before it.
      {"lf-line-ends.CHR", Outcome::UsedFile, 0, Defect::None, Cp1251, {}},
      {"utf8-lf-no-final-line-end.CHR", Outcome::UsedFile, 0, Defect::None, Utf8, {}},
      {"lf-then-crlf.CHR", Outcome::Repaired, 32, Defect::MissingLine, Cp1251, {}},
      {"utf8-thirty-two-lines.CHR", Outcome::Repaired, 33, Defect::MissingLine, Utf8, {}},
  };
  // Each case gets its own folder. In a shared one the backup of an earlier case would take the
  // name KIRLATOR.CHR.bak, and the exact backup path checked below would no longer hold.
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.fixture);
    ScratchDir dir;
    const fs::path file = dir / "KIRLATOR.CHR";
    const std::string original = ReadBytes(Fixture(c.fixture));
    WriteBytes(file, original);

    TranslitTable t;
    const TableReport r = LoadTableFile(t, file);
    EXPECT_EQ(r.outcome, c.outcome);
    EXPECT_EQ(r.bad_line, c.bad_line);
    EXPECT_EQ(r.defect, c.defect);
    EXPECT_EQ(r.encoding, c.encoding);
    EXPECT_EQ(t, Derived(c.rows));
    // A used file is not normalized: one in UTF-16, with bare LF ends or without a final line end
    // keeps its bytes, and no backup appears. Only a repair writes the built-in bytes.
    if (c.outcome == Outcome::UsedFile) {
      EXPECT_EQ(ReadBytes(file), original);
      EXPECT_EQ(Names(dir.path()), std::set<std::string>{"KIRLATOR.CHR"});
    } else {
      EXPECT_EQ(ReadBytes(file), BuiltinTableFileBytes());
      EXPECT_EQ(r.backup, dir / "KIRLATOR.CHR.bak");
      EXPECT_EQ(ReadBytes(r.backup), original);
      EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"KIRLATOR.CHR", "KIRLATOR.CHR.bak"}));
    }
  }
}

TEST(TableFile, UpperCaseLinesAndHardSignFirstAfterSorting) {
  ScratchDir dir;
  const fs::path file = dir / "KIRLATOR.CHR";
  WriteBytes(file, ReadBytes(Fixture("hard-sign-first.CHR")));
  TranslitTable t;
  // Without this ASSERT a repaired file would go on with the built-in rows and test the sorting of
  // a different table.
  ASSERT_EQ(LoadTableFile(t, file).outcome, Outcome::UsedFile);
  SortTable(t);
  EXPECT_EQ(t.CyrSmall[30], u"ъ");
  EXPECT_EQ(t.CyrSmall[32], u"ь");
}

TEST(TableFile, BinaryBytesMakeTheFileUnusable) {
  // Bytes 0x00 to 0xFF over and over: the NUL at the start of the first line is binary
  // data, never a character of a table.
  ScratchDir dir;
  const fs::path file = dir / "KIRLATOR.CHR";
  const std::string original = ReadBytes(Fixture("all-bytes.CHR"));
  WriteBytes(file, original);
  TranslitTable t;
  const TableReport r = LoadTableFile(t, file);
  EXPECT_EQ(r.outcome, Outcome::Repaired);
  EXPECT_EQ(r.bad_line, 1);
  EXPECT_EQ(r.defect, Defect::NotText);
  EXPECT_EQ(t, Derived({}));
  EXPECT_EQ(ReadBytes(r.backup), original);
  EXPECT_EQ(ReadBytes(file), BuiltinTableFileBytes());
}

TEST(TableFile, OverlongLinesMakeTheFileUnusable) {
  const std::string builtin = BuiltinTableFileBytes();
  const std::string line3 = "\xE2 v\r\n";
  const std::size_t at = builtin.find(line3);
  ASSERT_NE(at, std::string::npos);
  auto with_line3 = [&](const std::string& line) {
    return builtin.substr(0, at) + line + "\r\n" + builtin.substr(at + line3.size());
  };
  // The limit covers the letter and the space but not the line end: 1 + 1 + (kMaxTableLineBytes -
  // 2) bytes is exactly the longest accepted line, and one more "v" makes it too long.
  const std::string longest_latin(kMaxTableLineBytes - 2, 'v');
  const struct {
    const char* name;
    std::string bytes;
    Outcome outcome;
    int bad_line;
  } cases[] = {
      {"longest line", with_line3("\xE2 " + longest_latin), Outcome::UsedFile, 0},
      {"one byte more", with_line3("\xE2 " + longest_latin + "v"), Outcome::Repaired, 3},
      {"50 MB without a line end", std::string(50u << 20, 'a'), Outcome::Repaired, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const fs::path file = dir / "KIRLATOR.CHR";
    WriteBytes(file, c.bytes);
    TranslitTable t;
    const TableReport r = LoadTableFile(t, file);
    EXPECT_EQ(r.outcome, c.outcome);
    EXPECT_EQ(r.bad_line, c.bad_line);
    if (c.outcome == Outcome::Repaired) {
      EXPECT_EQ(r.defect, Defect::LineTooLong);
      EXPECT_EQ(t, Derived());
      // The size must match the whole input, all 52,428,800 bytes in the last case, so a backup
      // cut off at the line limit would fail here.
      EXPECT_EQ(fs::file_size(r.backup), c.bytes.size());
    } else {
      EXPECT_EQ(t.LatSmall[2], std::u16string(longest_latin.begin(), longest_latin.end()));
    }
  }
}

TEST(TableFile, BackupNeverReplacesAnOlderOne) {
  ScratchDir dir;
  const fs::path file = dir / "KIRLATOR.CHR";
  // The first two backup names are taken, so the next free one is .bak2. Their contents differ
  // from the file under test, which matters because a backup with the same bytes would be taken
  // over instead of a new one being made.
  WriteBytes(dir / "KIRLATOR.CHR.bak", "oldest");
  WriteBytes(dir / "KIRLATOR.CHR.bak1", "older");
  WriteBytes(file, "\xE4\r\n");  // a hand-edited table of one line, "д"
  // Owner-only permissions are set explicitly so that a rewritten file created with ordinary
  // default permissions would show up in the check below.
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);

  TranslitTable t;
  TableReport r = LoadTableFile(t, file);
  EXPECT_EQ(r.outcome, Outcome::Repaired);
  EXPECT_EQ(r.backup, dir / "KIRLATOR.CHR.bak2");
  EXPECT_EQ(ReadBytes(r.backup), "\xE4\r\n");
  // The rewritten file keeps the permissions it had.
  EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);

  WriteBytes(file, "second mistake");
  r = LoadTableFile(t, file);
  EXPECT_EQ(r.backup, dir / "KIRLATOR.CHR.bak3");
  EXPECT_EQ(ReadBytes(r.backup), "second mistake");

  EXPECT_EQ(ReadBytes(dir / "KIRLATOR.CHR.bak"), "oldest");
  EXPECT_EQ(ReadBytes(dir / "KIRLATOR.CHR.bak1"), "older");
  EXPECT_EQ(ReadBytes(dir / "KIRLATOR.CHR.bak2"), "\xE4\r\n");
  EXPECT_EQ(ReadBytes(file), BuiltinTableFileBytes());
}

// Lets no file of this process grow beyond `bytes`, as a full disk would; root too.
class FileSizeLimit {
 public:
  // By default SIGXFSZ ends the process when a write passes the limit. Ignoring it makes the write
  // fail with EFBIG instead, which the loader can report as file_too_large.
  explicit FileSizeLimit(rlim_t bytes) {
    ::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    // Only the soft limit is lowered. The hard limit stays as it was, so the destructor can raise
    // the soft one again without privileges.
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &saved_); }

 private:
  rlimit saved_{};
};

TEST(TableFile, FailedWriteLeavesTheOldFileAndNoTemporary) {
  ScratchDir dir;
  const fs::path file = dir / "KIRLATOR.CHR";
  WriteBytes(file, "\xE4\r\n");
  TranslitTable t;
  TableReport r;
  {
    // The limit holds for the whole process, so the block ends before the checks; otherwise test
    // output sent to a file could fail as well.
    FileSizeLimit limit(100);  // less than the 174 bytes of the table
    r = LoadTableFile(t, file);
  }
  EXPECT_EQ(r.outcome, Outcome::WriteFailed);
  EXPECT_EQ(r.bad_line, 1);
  // The backup of the 3-byte file fits under the 100-byte limit, so that step succeeds and only
  // writing the 174-byte table fails.
  EXPECT_FALSE(r.backup_failed);
  EXPECT_EQ(r.failure, TableReport::Failure::SystemError);
  EXPECT_EQ(r.error, std::errc::file_too_large);
  EXPECT_EQ(t, Derived());
  EXPECT_EQ(ReadBytes(file), "\xE4\r\n");
  // The file is unchanged, so the backup made for the rewrite is gone again.
  EXPECT_TRUE(r.backup.empty());
  EXPECT_EQ(Names(dir.path()), std::set<std::string>{"KIRLATOR.CHR"});

  // The same failure with no file to begin with: there is nothing to back up, and the half-written
  // table must not stay, so the folder ends up empty.
  ScratchDir empty;
  {
    FileSizeLimit limit(100);
    r = LoadTableFile(t, empty / "KIRLATOR.CHR");
  }
  EXPECT_EQ(r.outcome, Outcome::WriteFailed);
  EXPECT_EQ(r.error, std::errc::file_too_large);
  EXPECT_EQ(t, Derived());
  EXPECT_TRUE(Names(empty.path()).empty());
}

TEST(TableFile, MissingFileWrittenLaterIsTheSameFile) {
  ScratchDir dir;
  const fs::path file = dir / "KIRLATOR.CHR";
  TranslitTable t;
  // With WriteLater the table is ready and the outcome is already Created while the disk is
  // untouched. The report carries what the later write needs, so the same object must be passed to
  // WritePendingTable.
  TableReport r = LoadTableFile(t, file, MissingTable::WriteLater);
  EXPECT_EQ(r.outcome, Outcome::Created);
  EXPECT_TRUE(r.write_pending);
  EXPECT_EQ(t, Derived());
  EXPECT_FALSE(fs::exists(file)) << "nothing written yet";
  WritePendingTable(r);
  EXPECT_FALSE(r.write_pending);
  EXPECT_EQ(r.outcome, Outcome::Created);
  EXPECT_EQ(r.failure, TableReport::Failure::None);
  EXPECT_EQ(ReadBytes(file), BuiltinTableFileBytes());
  EXPECT_EQ(Names(dir.path()), std::set<std::string>{"KIRLATOR.CHR"});
  // Once written, a report writes nothing again; a file already there is never pending.
  WriteBytes(file, "changed since");
  WritePendingTable(r);
  EXPECT_EQ(ReadBytes(file), "changed since");
  // A 34th line makes the file 179 bytes long, still usable but different from the built-in bytes,
  // so an unwanted rewrite would be noticed.
  const std::string users = BuiltinTableFileBytes() + "\xE0 a\r\n";
  WriteBytes(file, users);
  TranslitTable again;
  TableReport used = LoadTableFile(again, file, MissingTable::WriteLater);
  EXPECT_EQ(used.outcome, Outcome::UsedFile);
  EXPECT_FALSE(used.write_pending);
  WritePendingTable(used);
  EXPECT_EQ(ReadBytes(file), users);
}

TEST(TableFile, FileThatAppearsBeforeThePendingWriteIsKept) {
  ScratchDir dir;
  const fs::path file = dir / "KIRLATOR.CHR";
  TranslitTable t;
  TableReport r = LoadTableFile(t, file, MissingTable::WriteLater);
  ASSERT_TRUE(r.write_pending);
  // Replaces the first three bytes, 0xE0, space and "a", with 0xE0, space and "o", so the length
  // stays the same. The result is copied out before the temporary string is destroyed.
  const std::string edited = BuiltinTableFileBytes().replace(0, 3, "\xE0 o");
  WriteBytes(file, edited);
  WritePendingTable(r);
  EXPECT_FALSE(r.write_pending);
  // The outcome stays Created and the pending flag is cleared even though the file found there is
  // kept, so Created alone does not prove that the bytes on disk are the built-in ones.
  EXPECT_EQ(r.outcome, Outcome::Created);
  EXPECT_EQ(ReadBytes(file), edited);
  EXPECT_EQ(t, Derived()) << "the table stays the one the start took";
}

TEST(TableFile, FilesThatCannotBeWrittenLeaveTheBuiltinRows) {
  ScratchDir dir;
  WriteBytes(dir / "plain-file", "not a folder");
  fs::create_directory(dir / "KIRLATOR.CHR");
  const struct {
    const char* name;
    fs::path path;
    std::errc error;
  } cases[] = {
      {"folder path through a file", dir / "plain-file" / "KIRLATOR.CHR",
       std::errc::not_a_directory},
      {"missing folder", dir / "no-such-folder" / "KIRLATOR.CHR",
       std::errc::no_such_file_or_directory},
      {"a folder of that name", dir / "KIRLATOR.CHR", std::errc::is_a_directory},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TranslitTable t;
    const TableReport r = LoadTableFile(t, c.path);
    EXPECT_EQ(r.outcome, Outcome::WriteFailed);
    EXPECT_EQ(r.failure, TableReport::Failure::SystemError);
    EXPECT_EQ(r.error, c.error);
    EXPECT_EQ(t, Derived());
    // Written later, the same failure is reported then.
    TranslitTable later;
    // A deferred load does not report the bad path, even when a folder has the file's name: it
    // says Created with a write pending. The error appears only once WritePendingTable has run, so
    // callers must look at the report again after it.
    TableReport pending = LoadTableFile(later, c.path, MissingTable::WriteLater);
    EXPECT_EQ(pending.outcome, Outcome::Created);
    EXPECT_TRUE(pending.write_pending);
    WritePendingTable(pending);
    EXPECT_FALSE(pending.write_pending);
    EXPECT_EQ(pending.outcome, Outcome::WriteFailed);
    EXPECT_EQ(pending.failure, TableReport::Failure::SystemError);
    EXPECT_EQ(pending.error, c.error);
    EXPECT_EQ(later, Derived());
  }
  // The folder in the file's place must survive and stay empty, which rules out both its
  // replacement and a temporary file left inside it.
  EXPECT_TRUE(fs::is_directory(dir / "KIRLATOR.CHR"));
  EXPECT_TRUE(fs::is_empty(dir / "KIRLATOR.CHR"));
  EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"KIRLATOR.CHR", "plain-file"}));
}

TEST(TableFile, PipeIsNeitherReadNorReplaced) {
  ScratchDir dir;
  const fs::path file = dir / "KIRLATOR.CHR";
  ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
  TranslitTable t;
  // An ordinary blocking open of a pipe for reading waits for a writer, and there is none here. A
  // loader that tried it would hang the test rather than fail it.
  const TableReport r = LoadTableFile(t, file);
  EXPECT_EQ(r.outcome, Outcome::ReadFailed);
  EXPECT_EQ(r.failure, TableReport::Failure::NotRegularFile);
  EXPECT_EQ(t, Derived());
  EXPECT_TRUE(fs::is_fifo(file));
}

TEST(TableFile, UnreadableFileIsLeftAlone) {
  if (RunningAsRoot()) GTEST_SKIP() << "permissions do not bind root";
  ScratchDir dir;
  const fs::path file = dir / "KIRLATOR.CHR";
  WriteBytes(file, "\xE4\r\n");
  // Nobody but root can read the file now, so its contents cannot be judged. The load must report
  // ReadFailed and must not treat the file as a broken table to be repaired.
  fs::permissions(file, fs::perms::none);
  TranslitTable t;
  const TableReport r = LoadTableFile(t, file);
  EXPECT_EQ(r.outcome, Outcome::ReadFailed);
  EXPECT_EQ(r.error, std::errc::permission_denied);
  EXPECT_EQ(t, Derived());
  // Read permission returns only so that the test can compare the bytes.
  fs::permissions(file, fs::perms::owner_read);
  EXPECT_EQ(ReadBytes(file), "\xE4\r\n");
}

TEST(TableFile, UnusableFileInReadOnlyFolderIsNotRewrittenWithoutBackup) {
  if (RunningAsRoot()) GTEST_SKIP() << "permissions do not bind root";
  ScratchDir dir;
  const fs::path file = dir / "KIRLATOR.CHR";
  WriteBytes(file, "\xE4\r\n");
  // The folder can be listed and entered but takes no new entries, so no backup can be made. The
  // file's own mode is untouched, which leaves overwriting it in place as the mistake this test
  // would catch.
  fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
  TranslitTable t;
  const TableReport r = LoadTableFile(t, file);
  // Write permission comes back right after the load, because deleting entries from a folder needs
  // it.
  fs::permissions(dir.path(), fs::perms::owner_all);
  EXPECT_EQ(r.outcome, Outcome::WriteFailed);
  EXPECT_TRUE(r.backup_failed);
  EXPECT_EQ(r.error, std::errc::permission_denied);
  EXPECT_EQ(t, Derived());
  EXPECT_EQ(ReadBytes(file), "\xE4\r\n");
  EXPECT_EQ(Names(dir.path()), std::set<std::string>{"KIRLATOR.CHR"});
}

TEST(TableFile, BuiltinRowsGoIntoTheSmallColumnsOnly) {
  TranslitTable t;
  // Marker values in the big columns show whether InstallBuiltinRows touches them; empty columns
  // could not tell "left alone" from "cleared".
  t.CyrBig.fill(u"keep");
  t.LatBig.fill(u"KEEP");
  InstallBuiltinRows(t);
  EXPECT_EQ(t.CyrSmall[6], u"ё");
  EXPECT_EQ(t.LatSmall[26], u"sch");
  EXPECT_EQ(t.CyrBig[6], u"keep");
  EXPECT_EQ(t.LatBig[26], u"KEEP");
}

}  // namespace
// A repair killed after it kept the user's file and before it rewrote it leaves the
// unusable file and its backup (a hard link, or a copy). The next start takes that
// backup as it is instead of adding KIRLATOR.CHR.bak1.
TEST(TableFile, RepairKilledMidwayAddsNoSecondBackup) {
  const std::string unusable = "\xE0 a\r\n";
  for (const bool linked : {true, false}) {
    SCOPED_TRACE(linked ? "hard link" : "copy");
    ScratchDir dir;
    const fs::path file = dir / "KIRLATOR.CHR";
    WriteBytes(file, unusable);
    if (linked) {
      // Both names now share one file on disk. The repair therefore has to put a new file under
      // the old name: writing in place would change the backup too, and the check of its bytes
      // below would fail.
      fs::create_hard_link(file, dir / "KIRLATOR.CHR.bak");
    } else {
      // A separate file with equal bytes: here only its contents, not a shared identity on disk,
      // can show that it is the backup of this file.
      WriteBytes(dir / "KIRLATOR.CHR.bak", unusable);
    }
    TranslitTable t;
    const TableReport r = LoadTableFile(t, file);
    EXPECT_EQ(r.outcome, Outcome::Repaired);
    EXPECT_EQ(r.backup, dir / "KIRLATOR.CHR.bak");
    EXPECT_EQ(ReadBytes(r.backup), unusable);
    EXPECT_EQ(ReadBytes(file), BuiltinTableFileBytes());
    EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"KIRLATOR.CHR", "KIRLATOR.CHR.bak"}));
  }
}

}  // namespace kirlator
