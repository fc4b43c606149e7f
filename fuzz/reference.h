#pragma once

// A second, deliberately plain implementation of the transliteration passes: the 66
// whole-text replacements written the obvious way, character by character, with no
// attention to speed. The fuzz targets and tests hold the real code against it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/translit_table.h"

namespace kirlator::reference {

// Left to right, non-overlapping, the inserted text never searched again.
inline std::u16string ReplaceAll(const std::u16string& text, const std::u16string& search,
                                 const std::u16string& insert) {
  if (search.empty()) return text;
  std::u16string out;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text.compare(i, search.size(), search) == 0) {
      out += insert;
      i += search.size();
    } else {
      out += text[i];
      ++i;
    }
  }
  return out;
}

// What a run of a pass looks like from outside: the text it leaves and the progress
// values it reports.
struct Run {
  std::u16string result;
  std::vector<std::int16_t> progress;
};

// `stop_before_row` (1..33) is the row whose test of the running flag finds it cleared;
// 0 or anything above 33 lets the pass run to its end. A table whose rows insert what
// later rows search for can multiply the length of a text at every row; nothing is
// returned when the text would grow beyond `max_length`.
inline constexpr std::size_t kMaxLength = 1 << 16;

inline std::optional<Run> Convert(const TranslitTable& t, const std::u16string& source,
                                  bool to_latin, int stop_before_row = 0,
                                  std::size_t max_length = kMaxLength) {
  Run run{source, {}};
  for (int n = 1; n <= kTableRows; ++n) {
    if (n == stop_before_row) break;
    const int i = n - 1;
    // No text on the way may outgrow the limit, as in the conversion itself (whose limit
    // is max_length for every source of up to 1,024 units).
    run.result = to_latin ? ReplaceAll(run.result, t.CyrSmall[i], t.LatSmall[i])
                          : ReplaceAll(run.result, t.LatSmall[i], t.CyrSmall[i]);
    if (run.result.size() > max_length) return std::nullopt;
    run.result = to_latin ? ReplaceAll(run.result, t.CyrBig[i], t.LatBig[i])
                          : ReplaceAll(run.result, t.LatBig[i], t.CyrBig[i]);
    if (run.result.size() > max_length) return std::nullopt;
    // n / 33 * 100 to the nearest integer, in whole numbers: (200n + 33) / 66.
    run.progress.push_back(static_cast<std::int16_t>((200 * n + 33) / 66));
  }
  return run;
}

}  // namespace kirlator::reference
