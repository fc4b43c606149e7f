#include "table_check.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <optional>
#include <string_view>
#include <tuple>
#include <utility>

#include "messages.h"
#include "single_pass.h"
#include "utf8.h"

namespace kirlator {

namespace {

constexpr std::u16string_view kRussianLetters = u"абвгдеёжзийклмнопрстуфхцчшщъыьэюя";

// The Russian letters in alphabetical order, then the table's other Cyrillic letters.
std::u16string LettersToTry(const TranslitTable& table) {
  std::u16string letters(kRussianLetters);
  for (const std::u16string& cyr : table.CyrSmall) {
    for (char16_t c : ToLower(cyr)) {
      if (letters.find(c) == std::u16string::npos) letters.push_back(c);
    }
  }
  return letters;
}

// A character that no cell of the table holds. No replacement can match it (it is in no
// search string) or produce it (it is in no insertion), so texts joined by it convert
// each on its own in a single call.
char16_t Separator(const TranslitTable& t) {
  for (char16_t c = u'\n';; ++c) {
    bool used = false;
    for (const auto* column : {&t.CyrSmall, &t.LatSmall, &t.CyrBig, &t.LatBig}) {
      for (const std::u16string& cell : *column) used = used || cell.find(c) != cell.npos;
    }
    if (!used) return c;
  }
}

std::vector<std::u16string> ConvertEach(const TranslitTable& table, Direction direction,
                                        const std::vector<std::u16string>& texts,
                                        char16_t separator) {
  std::u16string joined;
  for (const std::u16string& text : texts) {
    joined += text;
    joined += separator;
  }
  const std::u16string converted = Convert(table, direction, joined);
  std::vector<std::u16string> pieces;
  pieces.reserve(texts.size());
  std::size_t start = 0;
  for (std::size_t end; (end = converted.find(separator, start)) != converted.npos;
       start = end + 1) {
    pieces.push_back(converted.substr(start, end - start));
  }
  return pieces;
}

// Each text into Latin and back, by the program's own conversion.
std::vector<RoundTripCase> RoundTrips(const TranslitTable& table,
                                      std::vector<std::u16string> texts) {
  const char16_t separator = Separator(table);
  const std::vector<std::u16string> latin =
      ConvertEach(table, Direction::ToLatin, texts, separator);
  const std::vector<std::u16string> back =
      ConvertEach(table, Direction::ToCyrillic, latin, separator);
  std::vector<RoundTripCase> cases(texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    cases[i] = {std::move(texts[i]), latin[i], back[i]};
  }
  return cases;
}

enum class Form { Lower, Capitalised, Capitals };

std::u16string Apply(Form form, const std::u16string& lower) {
  switch (form) {
    case Form::Lower:
      return lower;
    case Form::Capitalised: {
      std::u16string s = lower;
      s[0] = ToUpperChar(s[0]);
      return s;
    }
    case Form::Capitals:
      return ToUpper(lower);
  }
  return lower;
}

struct Candidate {
  std::u16string family_prefix;  // the letters before the last one, in lower case
  bool capitals = false;
};

// Every sequence of one to three letters in each form, in the order of the report.
void AllSequences(const std::u16string& letters, std::vector<std::u16string>& texts,
                  std::vector<Candidate>& candidates) {
  const std::size_t n = letters.size();
  for (std::size_t length = 1; length <= 3; ++length) {
    std::size_t count = 1;
    for (std::size_t i = 0; i < length; ++i) count *= n;
    for (Form form : {Form::Lower, Form::Capitalised, Form::Capitals}) {
      // A single capital is already covered by the capitalised form.
      if (length == 1 && form == Form::Capitals) continue;
      for (std::size_t index = 0; index < count; ++index) {
        std::u16string lower(length, u' ');
        for (std::size_t i = length, rest = index; i-- > 0; rest /= n) lower[i] = letters[rest % n];
        texts.push_back(Apply(form, lower));
        lower.pop_back();
        candidates.push_back({std::move(lower), form == Form::Capitals});
      }
    }
  }
}

std::vector<RoundTripFamily> FindRoundTripFailures(const TranslitTable& table) {
  std::vector<std::u16string> texts;
  std::vector<Candidate> candidates;
  AllSequences(LettersToTry(table), texts, candidates);
  std::vector<RoundTripCase> trips = RoundTrips(table, std::move(texts));

  std::vector<std::size_t> failed;
  for (std::size_t i = 0; i < trips.size(); ++i) {
    if (trips[i].back != trips[i].cyrillic) failed.push_back(i);
  }

  // A failure is the sequence's own unless splitting it in two and taking each part
  // there and back gives the same text: then the parts' failures explain it.
  std::vector<std::u16string> parts;
  for (std::size_t i : failed) {
    const std::u16string& s = trips[i].cyrillic;
    for (std::size_t k = 1; k < s.size(); ++k) {
      parts.push_back(s.substr(0, k));
      parts.push_back(s.substr(k));
    }
  }
  const std::vector<RoundTripCase> part_trips = RoundTrips(table, std::move(parts));

  std::vector<RoundTripFamily> families;
  std::map<std::tuple<std::size_t, bool, std::u16string>, std::size_t> family_of;
  std::size_t next_part = 0;
  for (std::size_t i : failed) {
    RoundTripCase& c = trips[i];
    bool explained = false;
    for (std::size_t k = 1; k < c.cyrillic.size(); ++k, next_part += 2) {
      explained =
          explained || part_trips[next_part].back + part_trips[next_part + 1].back == c.back;
    }
    if (explained) continue;
    const Candidate& candidate = candidates[i];
    auto [it, added] = family_of.try_emplace(
        {c.cyrillic.size(), candidate.capitals, candidate.family_prefix}, families.size());
    if (added) families.push_back(RoundTripFamily{candidate.capitals, {}});
    families[it->second].members.push_back(std::move(c));
  }
  return families;
}

// True when `search`, placed somewhere over `inserted`, agrees with it wherever the two
// overlap: an occurrence of `search` can then use inserted characters.
bool Overlaps(std::u16string_view inserted, std::u16string_view search) {
  const auto t = static_cast<std::ptrdiff_t>(inserted.size());
  const auto s = static_cast<std::ptrdiff_t>(search.size());
  for (std::ptrdiff_t d = 1 - s; d < t; ++d) {
    bool agree = true;
    for (std::ptrdiff_t i = std::max<std::ptrdiff_t>(0, d); agree && i < std::min(t, d + s); ++i) {
      agree = inserted[static_cast<std::size_t>(i)] == search[static_cast<std::size_t>(i - d)];
    }
    if (agree) return true;
  }
  return false;
}

std::vector<RepeatedInsertion> FindRepeatedInsertions(const TranslitTable& table) {
  std::vector<RepeatedInsertion> found;
  for (Direction direction : {Direction::ToLatin, Direction::ToCyrillic}) {
    const std::vector<Replacement> list = Replacements(table, direction);
    for (std::size_t k = 0; k < list.size(); ++k) {
      if (list[k].insert.empty()) continue;
      for (std::size_t m = k + 1; m < list.size(); ++m) {
        if (list[m].search.empty() || !Overlaps(list[k].insert, list[m].search)) continue;
        const bool known = std::any_of(found.begin(), found.end(), [&](const RepeatedInsertion& r) {
          return r.direction == direction && r.row == list[k].row && r.later_row == list[m].row;
        });
        if (!known) {
          found.push_back({direction, list[k].row, std::u16string(list[k].insert), list[m].row,
                           std::u16string(list[m].search)});
        }
      }
    }
  }
  return found;
}

std::vector<SharedLatin> FindSharedLatin(const TranslitTable& table) {
  std::vector<SharedLatin> shared;
  for (int r = 0; r < kTableRows; ++r) {
    auto it = std::find_if(shared.begin(), shared.end(),
                           [&](const SharedLatin& s) { return s.latin == table.LatSmall[r]; });
    if (it == shared.end()) {
      shared.push_back({table.LatSmall[r], {r + 1}});
    } else {
      it->rows.push_back(r + 1);
    }
  }
  std::erase_if(shared, [](const SharedLatin& s) { return s.rows.size() < 2; });
  return shared;
}

std::u16string FromBytes(const std::string& s) { return utf8::DecodeAuto(s); }

std::u16string Quoted(std::u16string_view s) {
  std::u16string q = u"«";
  q += s;
  q += u"»";
  return q;
}

std::u16string Bare(std::u16string_view s) { return s.empty() ? Quoted(s) : std::u16string(s); }

std::u16string Number(long long n) {
  std::string digits = std::to_string(n);
  return std::u16string(digits.begin(), digits.end());
}

std::u16string DefectText(const TableLoadReport& origin) {
  return utf8::Decode(messages::TableDefect(origin.defect, origin.bad_line), false);
}

std::u16string OriginText(const TableLoadReport& origin) {
  using Outcome = TableLoadReport::Outcome;
  std::u16string out = u"Таблица: " + FromBytes(origin.path.string()) + u"\n";
  const std::u16string reason = utf8::Decode(messages::TableFailure(origin), false);
  switch (origin.outcome) {
    case Outcome::UsedFile:
      out += u"Файл прочитан как есть";
      if (origin.encoding == utf8::TextEncoding::Utf8) out += u" (в кодировке UTF-8)";
      if (origin.encoding == utf8::TextEncoding::Utf16Le) out += u" (в кодировке UTF-16LE)";
      if (origin.encoding == utf8::TextEncoding::Utf16Be) out += u" (в кодировке UTF-16BE)";
      out += u".\n";
      break;
    case Outcome::Created:
      out += u"Файла не было: он создан со встроенной таблицей.\n";
      break;
    case Outcome::Repaired:
      out += u"Файл был непригоден (" + DefectText(origin) + u"): он сохранён как " +
             FromBytes(origin.backup.string()) + u", а на его месте записана встроенная таблица.\n";
      break;
    case Outcome::ReadFailed:
      out += u"Файл не удалось прочитать";
      out += u" (" + reason + u")";
      out += u": используется встроенная таблица, файл не тронут.\n";
      break;
    case Outcome::WriteFailed:
      if (origin.defect != TableLoadReport::Defect::None) {
        out += u"Файл непригоден (" + DefectText(origin) + u")";
        out += origin.backup_failed ? u", копию сделать не удалось, и он оставлен как есть"
                                    : u", и записать на его место встроенную таблицу не удалось";
        out += u" (" + reason + u")";
        out += u": используется встроенная таблица.\n";
        break;
      }
      out += u"Встроенную таблицу не удалось записать в файл";
      out += u" (" + reason + u")";
      out += u": используется встроенная таблица.\n";
      break;
  }
  return out;
}

std::u16string RowsText(const TranslitTable& t) {
  std::u16string out = u"Строки в порядке применения:\n";
  for (int r = 0; r < kTableRows; ++r) {
    out += r + 1 < 10 ? u"   " : u"  ";
    out += Number(r + 1) + u". " + Quoted(t.CyrSmall[r]) + u" " + Quoted(t.LatSmall[r]) + u", " +
           Quoted(t.CyrBig[r]) + u" " + Quoted(t.LatBig[r]) + u"\n";
  }
  return out;
}

constexpr std::size_t kMembersShown = 8;
constexpr std::size_t kFamiliesShown = 40;

std::u16string FamilyLine(const RoundTripFamily& family) {
  std::u16string sources;
  std::vector<std::u16string> results;
  for (std::size_t i = 0; i < family.members.size(); ++i) {
    const RoundTripCase& c = family.members[i];
    if (i < kMembersShown) {
      if (i > 0) sources += u", ";
      sources += Bare(c.cyrillic);
    }
    if (std::find(results.begin(), results.end(), c.back) == results.end()) {
      results.push_back(c.back);
    }
  }
  if (family.members.size() > kMembersShown) {
    sources += u" … (всего " + Number(static_cast<long long>(family.members.size())) + u")";
  }
  std::u16string line = u"  " + sources + u" →";
  for (std::size_t i = 0; i < results.size() && i < kMembersShown; ++i) {
    line += (i > 0 ? u", " : u" ") + Bare(results[i]);
  }
  if (results.size() > kMembersShown) line += u" …";
  const RoundTripCase& example = family.members.front();
  line += u" (пример: " + Quoted(example.cyrillic) + u" → " + Quoted(example.latin) + u" → " +
          Quoted(example.back) + u")\n";
  return line;
}

std::u16string RoundTripText(const std::vector<RoundTripFamily>& families) {
  if (families.empty()) {
    return u"Все сочетания из одной, двух и трёх букв возвращаются из латиницы без изменений.\n";
  }
  std::u16string out = u"Не возвращаются без изменений после перевода в латиницу и обратно:\n";
  for (std::size_t i = 0; i < families.size() && i < kFamiliesShown; ++i) {
    out += FamilyLine(families[i]);
  }
  if (families.size() > kFamiliesShown) {
    out += u"  … и ещё групп: " + Number(static_cast<long long>(families.size() - kFamiliesShown)) +
           u"\n";
  }
  return out;
}

std::u16string RowName(const TranslitTable& t, int row) {
  return u"строка " + Number(row) + u" (" + Quoted(t.CyrSmall[row - 1]) + u" " +
         Quoted(t.LatSmall[row - 1]) + u")";
}

std::u16string RepeatedText(const TranslitTable& t, const std::vector<RepeatedInsertion>& list) {
  if (list.empty()) return u"Ни одна замена не находит то, что вставила замена перед ней.\n";
  std::u16string out = u"Строки, вставку которых снова находит более поздняя замена:\n";
  for (const RepeatedInsertion& r : list) {
    out += r.direction == Direction::ToLatin ? u"  в латиницу: " : u"  в кириллицу: ";
    out += RowName(t, r.row) + u" вставляет " + Quoted(r.inserted) + u", ";
    out +=
        r.later_row == r.row ? std::u16string(u"её же замена заглавных") : RowName(t, r.later_row);
    out += u" ищет " + Quoted(r.search) + u"\n";
  }
  return out;
}

std::u16string SharedText(const TranslitTable& t, const std::vector<SharedLatin>& list) {
  if (list.empty()) return u"Все латинские соответствия разные.\n";
  std::u16string out =
      u"Одинаковые латинские соответствия (обратно из них получается только первая буква):\n";
  for (const SharedLatin& s : list) {
    out += u"  " + Quoted(s.latin) + u":";
    for (std::size_t i = 0; i < s.rows.size(); ++i) {
      out += (i > 0 ? u", " : u" ") + Bare(t.CyrSmall[s.rows[i] - 1]) + u" (строка " +
             Number(s.rows[i]) + u")";
    }
    out += u"\n";
  }
  return out;
}

}  // namespace

TableCheckReport CheckTable(const TranslitTable& ordered, const TableLoadReport& origin) {
  TableCheckReport report;
  report.origin = origin;
  report.table = ordered;
  report.round_trip = FindRoundTripFailures(ordered);
  report.repeated = FindRepeatedInsertions(ordered);
  report.shared_latin = FindSharedLatin(ordered);
  return report;
}

TableCheckReport CheckTableFile(const std::filesystem::path& path) {
  TranslitTable table;
  const TableLoadReport origin = TableLoad(table, path);
  TableSort(table);
  return CheckTable(table, origin);
}

std::u16string FormatTableCheck(const TableCheckReport& report) {
  std::u16string out = OriginText(report.origin);
  out += u"\n" + RowsText(report.table);
  out += u"\n" + RoundTripText(report.round_trip);
  out += u"\n" + RepeatedText(report.table, report.repeated);
  out += u"\n" + SharedText(report.table, report.shared_latin);
  out += report.reversible()
             ? u"\nИтог: таблица обратима.\n"
             : u"\nИтог: таблица необратима: перевод в латиницу и обратно меняет текст.\n";
  return out;
}

}  // namespace kirlator
