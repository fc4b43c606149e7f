// The command-line converter's argument and input handling, through Run(): any mix of
// options, values, file names, table files and input bytes ends in one of the three
// exit codes with the streams as promised (a failure leaves standard output empty and
// says why on standard error); converting in pieces of any size gives exactly what one
// piece gives; a plain conversion of standard input gives what the reference gives; and
// the lossless mode gives any text back.
// Every path the arguments can name lies inside a scratch folder: names are made
// without "/" and the process works in that folder, so no input can reach or rewrite a
// file outside it. (Give the fuzzer its corpus folders as absolute paths.)

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli/lossless_pieces.h"
#include "cli/pieces.h"
#include "core/case_aware.h"
#include "core/cp1251.h"
#include "core/lossless.h"
#include "core/table_file.h"
#include "core/translit_table.h"
#include "core/utf8.h"
#include "fuzz_input.h"
#include "random_table.h"
#include "reference.h"

namespace {

namespace fs = std::filesystem;
using kirlator::fuzz::FuzzInput;

constexpr const char* kWords[] = {
    "--to-latin",
    "--to-cyrillic",
    "--table",
    "--table=",
    "--encoding",
    "--encoding=",
    "auto",
    "cp1251",
    "utf-8",
    "-",
    "--",
    "-h",
    "--help",
    "--version",
    "in.txt",
    "missing",
    "sub",
    "KIRLATOR.CHR",
    "",
    "--table=in.txt",
    "--table=t.CHR",
    "--encoding=utf-8",
    "--encoding=cp1251",
    "-x",
    "=",
    "-L",
    "-C",
    "-A",
    "-LA",
    "-R",
    "-LR",
    "--lossless",
    "-T",
    "builtin",
    "passport",
    "-f",
    "-t",
    "UTF-8",
    "Windows-1251",
    "--to-code=cp1251",
    "--from-code=auto",
    "--unmappable=replace",
    "--list-tables",
    "--check-table",
    "-o",
    "out.txt",
    "-i",
};

std::string MakeWord(FuzzInput& in) {
  if (in.Below(4) != 0) return kWords[in.Below(std::size(kWords))];
  static constexpr char kChars[] = "abc-=.Tt8";
  std::string w;
  const unsigned length = in.Below(8);
  for (unsigned i = 0; i < length; ++i) w += kChars[in.Below(sizeof kChars - 1)];
  return w;
}

std::string MakeBytes(FuzzInput& in, unsigned max_length) {
  std::string bytes;
  const unsigned length = in.Below(max_length + 1);
  for (unsigned i = 0; i < length; ++i) bytes += static_cast<char>(in.Byte());
  return bytes;
}

// A table file of 33 lines over a few letters, Latin and Cyrillic, in Windows-1251.
std::string MakeTableFile(FuzzInput& in) {
  static constexpr char kLetters[] = "abszh'\xE0\xE1\xF1\xF9\xB8 ";
  std::string file;
  for (int row = 0; row < kirlator::kTableRows; ++row) {
    const unsigned length = 1 + in.Below(4);
    for (unsigned i = 0; i < length; ++i) file += kLetters[in.Below(sizeof kLetters - 1)];
    file += "\r\n";
  }
  return file;
}

// Where the scratch folder goes: KIRLATOR_FUZZ_SCRATCH when set (scripts/fuzz.sh sets
// it and removes it afterwards, since the fuzzer may end without running exit
// handlers), otherwise memory where the system has it, since the loader syncs what it
// writes and a disk makes each run slow.
fs::path ScratchRoot() {
  if (const char* dir = std::getenv("KIRLATOR_FUZZ_SCRATCH"); dir && *dir) return dir;
  return fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
}

const fs::path& ScratchDir() {
  // Never destroyed: the exit handler that removes the folder still needs its name.
  static const fs::path* const dir = [] {
    const fs::path root = ScratchRoot();
    std::string pattern = (root / "kirlator-cli-fuzz-XXXXXX").string();
    FUZZ_CHECK(::mkdtemp(pattern.data()) != nullptr);
    fs::current_path(pattern);
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(ScratchDir(), ec);
    });
    return new fs::path(pattern);
  }();
  return *dir;
}

struct Files {
  std::string in_txt;
  std::string table;  // t.CHR; empty: none
};

void Prepare(const Files& files) {
  const fs::path& dir = ScratchDir();
  for (const auto& entry : fs::directory_iterator(dir)) fs::remove_all(entry.path());
  fs::create_directory(dir / "sub");
  std::ofstream(dir / "in.txt", std::ios::binary) << files.in_txt;
  if (!files.table.empty()) std::ofstream(dir / "t.CHR", std::ios::binary) << files.table;
}

struct Outcome {
  int code;
  std::string out;
  std::string err;
  bool operator==(const Outcome&) const = default;
};

Outcome RunOnce(const std::vector<std::string>& args, const std::string& stdin_bytes,
                bool locale_utf8, std::size_t piece_bytes) {
  std::istringstream input(stdin_bytes);
  std::ostringstream out;
  std::ostringstream err;
  kirlator::cli::Environment env;
  env.exe_dir = ScratchDir();
  env.locale_encoding =
      locale_utf8 ? kirlator::cli::Encoding::Utf8 : kirlator::cli::Encoding::Cp1251;
  env.piece_bytes = piece_bytes;
  const int code = kirlator::cli::Run(args, input, out, err, env);
  return {code, out.str(), err.str()};
}

// True when the table in t.CHR, read either way, keeps every text given here to a
// sensible size in both directions. A table whose rows feed each other can multiply a
// text at every row, which is a different matter from argument handling.
bool TableKeepsTextsSmall(const Files& files, const std::vector<std::string>& texts) {
  if (files.table.empty()) return true;
  Prepare(files);
  kirlator::TranslitTable table;
  kirlator::LoadTableFile(table, ScratchDir() / "t.CHR");
  kirlator::SortTable(table);
  for (const std::string& bytes : texts) {
    for (const std::u16string& text :
         {kirlator::cp1251::Decode(bytes), kirlator::utf8::Decode(bytes, false)}) {
      for (bool to_latin : {true, false}) {
        if (!kirlator::reference::Convert(table, text, to_latin)) return false;
      }
    }
  }
  return true;
}

// The streaming identity on its own: a random table and text, fed in random pieces
// with a random hold, give what the whole text gives.
void CheckStreamingIdentity(FuzzInput& in) {
  const kirlator::TranslitTable table = kirlator::fuzz::MakeTable(in);
  const std::u16string text = kirlator::fuzz::MakeString(in, 400);
  const bool to_latin = in.Bool();
  const bool case_aware = in.Bool();
  const auto direction = to_latin ? kirlator::Direction::ToLatin : kirlator::Direction::ToCyrillic;
  const auto whole = kirlator::reference::Convert(table, text, to_latin, 0, 1 << 14);
  if (!whole) return;
  const std::u16string expected =
      case_aware ? kirlator::ConvertCaseAware(table, direction, text) : whole->result;
  kirlator::cli::TextConverter converter(table, direction, case_aware, 1 + in.Below(64));
  std::u16string out;
  std::u16string_view rest = text;
  while (!rest.empty()) {
    const std::size_t n = std::min<std::size_t>(rest.size(), 1 + in.Below(32));
    FUZZ_CHECK(converter.Feed(rest.substr(0, n), out) == kirlator::cli::TextConverter::Status::Ok);
    rest.remove_prefix(n);
  }
  converter.Finish(out);
  FUZZ_CHECK(out == expected);
}

// The built-in table with some of its Latin made of a few letters, so that rows share
// strings, hold each other and begin each other, as the single scan may still read both
// ways: the tables the lossless writer screens instead of checking the way back.
kirlator::TranslitTable OneScanTable(FuzzInput& in) {
  constexpr std::u16string_view kParts[] = {u"s", u"h", u"c", u"e", u"'", u"y", u"a", u"o"};
  kirlator::TranslitTable table = kirlator::BuiltinTable();
  for (unsigned k = 0, n = 1 + in.Below(6); k < n; ++k) {
    std::u16string latin;
    for (unsigned m = in.Below(4); m > 0; --m)
      latin += kParts[in.Below(static_cast<unsigned>(std::size(kParts)))];
    table.LatSmall[in.Below(kirlator::kTableRows)] = latin;
  }
  if (!kirlator::DeriveCase(table).ok) return kirlator::BuiltinTable();
  kirlator::SortTable(table);
  return table;
}

// The lossless mode's identity on its own: a random table (dropped letters and context
// forms among them) and a text holding the table's Latin and both signs, into Latin and
// back through the converter's pieces, each direction cut at random, give the text back,
// and the Latin is the whole text's.
void CheckLosslessIdentity(FuzzInput& in) {
  kirlator::TranslitTable table =
      in.Below(3) == 0 ? OneScanTable(in) : kirlator::fuzz::MakeTable(in);
  if (in.Bool()) kirlator::fuzz::AddContextForms(table, in);
  std::u16string text;
  for (unsigned k = 0, n = in.Below(40); k < n; ++k) {
    switch (in.Below(4)) {
      case 0:
        text += table.LatSmall[in.Below(kirlator::kTableRows)];
        break;
      case 1:
        text += in.Bool() ? kirlator::kLosslessSeparator : kirlator::kLosslessMark;
        break;
      default:
        text += kirlator::fuzz::MakeString(in, 6);
        break;
    }
  }
  const bool case_aware = in.Bool();
  kirlator::ConversionError error = kirlator::ConversionError::None;
  const std::u16string whole =
      kirlator::ConvertLossless(table, kirlator::Direction::ToLatin, case_aware, text, &error);
  if (error != kirlator::ConversionError::None) return;
  const auto streamed = [&](kirlator::Direction direction, std::u16string_view rest) {
    kirlator::cli::LosslessTextConverter converter(table, direction, case_aware, 1 + in.Below(64));
    kirlator::UnitBuffer out;
    while (!rest.empty()) {
      const std::size_t n = std::min<std::size_t>(rest.size(), 1 + in.Below(32));
      FUZZ_CHECK(converter.Feed(rest.substr(0, n), out) ==
                 kirlator::cli::TextConverter::Status::Ok);
      rest.remove_prefix(n);
    }
    FUZZ_CHECK(converter.Finish(out) == kirlator::cli::TextConverter::Status::Ok);
    return std::u16string(out.view());
  };
  const std::u16string latin = streamed(kirlator::Direction::ToLatin, text);
  FUZZ_CHECK(latin == whole);
  FUZZ_CHECK(streamed(kirlator::Direction::ToCyrillic, latin) == text);
  FUZZ_CHECK(kirlator::ConvertLossless(table, kirlator::Direction::ToCyrillic, case_aware, latin) ==
             text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput in(data, size);
  std::vector<std::string> args;
  const unsigned count = in.Below(7);
  for (unsigned i = 0; i < count; ++i) args.push_back(MakeWord(in));
  Files files;
  files.in_txt = MakeBytes(in, 64);
  if (in.Below(4) == 0) files.table = MakeTableFile(in);
  const bool locale_utf8 = in.Bool();
  std::size_t piece_bytes = 1 + in.Below(8);
  const unsigned mode = in.Below(8);
  if (mode == 0) {
    CheckStreamingIdentity(in);
    return 0;
  }
  if (mode == 2) {
    CheckLosslessIdentity(in);
    return 0;
  }
  std::string stdin_bytes(in.Rest());
  if (!TableKeepsTextsSmall(files, {files.in_txt, stdin_bytes})) return 0;
  if (mode == 1 && !stdin_bytes.empty()) {
    // Large inputs: the text repeated to a megabyte or so, in pieces of up to the
    // converter's own size, so that reads, pieces and long stretches meet at scale.
    const std::string unit = stdin_bytes;
    while (stdin_bytes.size() < (std::size_t{1} << 20)) stdin_bytes += unit;
    piece_bytes = std::size_t{1} << (8 + stdin_bytes.size() % 9);
  }

  Prepare(files);
  // The whole input as one piece.
  const Outcome whole = RunOnce(args, stdin_bytes, locale_utf8,
                                std::max(std::size_t{1} << 16, stdin_bytes.size() + 1));
  FUZZ_CHECK(whole.code == 0 || whole.code == 1 || whole.code == 2);
  // Messages are UTF-8 under a UTF-8 locale (Windows-1251 under the other).
  FUZZ_CHECK(!locale_utf8 || kirlator::utf8::Validate(whole.err).valid);
  // A failure says so; what was converted before it may stay on standard output. Exit 1
  // of --check-table is its verdict on the table, which its report on standard output
  // gives.
  const auto has = [&](const char* word) {
    return std::find(args.begin(), args.end(), word) != args.end();
  };
  if (whole.code != 0 && !(whole.code == 1 && has("--check-table") && whole.err.empty())) {
    FUZZ_CHECK(whole.err.starts_with("kirlator-cli: "));
  }

  // The table file may have been created or repaired: start again from the same files.
  Prepare(files);
  FUZZ_CHECK(RunOnce(args, stdin_bytes, locale_utf8, piece_bytes) == whole);

  // A plain run: one direction, an explicit encoding, standard input only, the table
  // beside the program (created by the run, so the built-in one).
  const bool plain = std::all_of(args.begin(), args.end(), [](const std::string& a) {
    return a == "--to-latin" || a == "--to-cyrillic" || a == "--encoding=utf-8" ||
           a == "--encoding=cp1251";
  });
  const bool utf8 = has("--encoding=utf-8");
  // Lossless: -C -R of -L -R of any UTF-8 text (the table given or the built-in one,
  // with or without -A) gives the text back, whatever the pieces.
  if (mode == 3) {
    const std::string text = kirlator::utf8::Encode(kirlator::utf8::Decode(stdin_bytes, false));
    std::vector<std::string> lossless = {"-L", "-R", "--encoding=utf-8"};
    if (!files.table.empty()) lossless.insert(lossless.end(), {"-T", "t.CHR"});
    // The input's rest is standard input: the choices come from what was read before.
    if (piece_bytes % 2 == 0) lossless.push_back("-A");
    Prepare(files);
    const Outcome latin = RunOnce(lossless, text, locale_utf8, piece_bytes);
    if (latin.code == 0) {
      lossless.front() = "-C";
      const Outcome back = RunOnce(lossless, latin.out, locale_utf8, 1 + text.size() % 7);
      FUZZ_CHECK(back.code == 0);
      FUZZ_CHECK(back.out == text);
    } else {
      // Only a table that cannot be read stops it.
      FUZZ_CHECK(!files.table.empty() && latin.code == 1);
    }
  }
  if (mode != 1 && plain && has("--to-latin") != has("--to-cyrillic") &&
      utf8 != has("--encoding=cp1251")) {
    const std::u16string text =
        utf8 ? kirlator::utf8::Decode(stdin_bytes, false) : kirlator::cp1251::Decode(stdin_bytes);
    const std::u16string converted =
        kirlator::reference::Convert(kirlator::BuiltinTable(), text, has("--to-latin"))->result;
    if (utf8 && !kirlator::utf8::Validate(stdin_bytes).valid) {
      FUZZ_CHECK(whole.code == 1);
    } else if (utf8) {
      FUZZ_CHECK(whole.code == 0);
      FUZZ_CHECK(whole.out == kirlator::utf8::Encode(converted));
    } else {
      const kirlator::cp1251::EncodeResult encoded = kirlator::cp1251::Encode(converted);
      FUZZ_CHECK(whole.code == (encoded.ok() ? 0 : 1));
      if (encoded.ok()) FUZZ_CHECK(whole.out == encoded.bytes);
    }
  }
  return 0;
}
