// The single-scan converter against the plain reference: wherever Build accepts a
// table, the scan gives what the 66 replacements give, on every text; where it refuses,
// Convert falls back to the passes. Building costs far more than converting, so each
// input builds once and converts several texts.

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/single_pass.h"
#include "core/translit_table.h"
#include "fuzz_input.h"
#include "random_table.h"
#include "reference.h"

using kirlator::Direction;
using kirlator::fuzz::FuzzInput;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput in(data, size);
  const kirlator::TranslitTable table = kirlator::fuzz::MakeTable(in);
  const bool to_latin = in.Bool();
  const Direction direction = to_latin ? Direction::ToLatin : Direction::ToCyrillic;

  const auto scan = kirlator::SinglePassConverter::Build(table, direction);
  std::u16string source;
  for (int i = 0; i < 8 && (i == 0 || !in.Empty()); ++i) {
    source = kirlator::fuzz::MakeString(in, 200);
    if (scan) {
      // A table the scan accepts never finds what it inserted, so its texts stay small.
      const auto expected = kirlator::reference::Convert(table, source, to_latin);
      FUZZ_CHECK(expected.has_value());
      FUZZ_CHECK(scan->Convert(source) == expected->result);
    }
  }
  // Where the scan was refused, Convert must fall back to the passes. (Where it was
  // accepted, Convert only builds the same scan again, which costs a fuzz run dearly.)
  if (!scan) {
    if (const auto expected = kirlator::reference::Convert(table, source, to_latin)) {
      FUZZ_CHECK(kirlator::Convert(table, direction, source) == expected->result);
    }
  }
  return 0;
}
