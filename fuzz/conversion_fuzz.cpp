// Both conversion passes against the plain reference, on random tables and texts:
// the same result character for character, the same progress reports, the same
// partial text after a stop at any row, and a second pass nested inside a yield of
// the first does not disturb it. The case derivation and the ordering of the table
// are checked on the way.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/conversion.h"
#include "core/translit_table.h"
#include "fuzz_input.h"
#include "random_table.h"
#include "reference.h"

namespace {

using kirlator::kTableRows;
using kirlator::TranslitTable;
using kirlator::fuzz::FuzzInput;
using kirlator::fuzz::MakeString;
using kirlator::fuzz::MakeTable;

// A driver that can clear the running flag at a chosen yield and can start a second
// conversion inside a chosen yield, as a click handled there would.
class Host final : public kirlator::ConversionHost {
 public:
  struct Nested {
    const TranslitTable* table;
    std::u16string source;
    bool to_latin;
    std::u16string expected;
  };

  Host(int stop_at_yield, bool stop_in_progress, int nest_at_yield, const Nested* nested)
      : stop_at_yield_(stop_at_yield),
        stop_in_progress_(stop_in_progress),
        nest_at_yield_(nest_at_yield),
        nested_(nested) {}

  void Yield() override {
    ++yields_;
    if (!stop_in_progress_ && yields_ == stop_at_yield_) running_ = false;
    if (nested_ && yields_ == nest_at_yield_) RunNested();
  }
  bool KeepGoing() const override { return running_; }
  void ReportProgress(int percent) override {
    progress.push_back(percent);
    if (stop_in_progress_ && static_cast<int>(progress.size()) == stop_at_yield_) running_ = false;
  }

  std::vector<std::int16_t> progress;

 private:
  void RunNested() {
    kirlator::UninterruptedHost inner;
    std::u16string result = u"stale";
    if (nested_->to_latin) {
      kirlator::ConvertToLatin(*nested_->table, nested_->source, result, inner);
    } else {
      kirlator::ConvertToCyrillic(*nested_->table, nested_->source, result, inner);
    }
    FUZZ_CHECK(result == nested_->expected);
  }

  int stop_at_yield_;
  bool stop_in_progress_;
  int nest_at_yield_;
  const Nested* nested_;
  int yields_ = 0;
  bool running_ = true;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput in(data, size);
  {
    const std::u16string text = MakeString(in, 40);
    const std::u16string search = MakeString(in, 3);
    const std::u16string insert = MakeString(in, 3);
    FUZZ_CHECK(kirlator::ReplaceAll(text, search, insert) ==
               kirlator::reference::ReplaceAll(text, search, insert));
  }
  const TranslitTable table = MakeTable(in);
  const bool to_latin = in.Bool();
  // 0 never stops; 1..33 clears the flag in the yield before that row, or in the
  // progress report after that row.
  const int stop_at = static_cast<int>(in.Below(kTableRows + 1));
  const bool stop_in_progress = in.Bool();
  int nest_at = static_cast<int>(in.Below(kTableRows + 1));
  Host::Nested nested{&table, MakeString(in, 24), in.Bool(), {}};
  const std::u16string source = MakeString(in, 200);

  // A flag cleared in the report after row n is first seen before row n + 1.
  int stop_before_row = stop_at;
  if (stop_at != 0 && stop_in_progress) stop_before_row = stop_at + 1;
  const auto expected = kirlator::reference::Convert(table, source, to_latin, stop_before_row);
  // A table that multiplies its text beyond any sensible size is not what this checks.
  if (!expected) return 0;
  if (const auto inner = kirlator::reference::Convert(table, nested.source, nested.to_latin)) {
    nested.expected = inner->result;
  } else {
    nest_at = 0;
  }

  Host host(stop_at, stop_in_progress, nest_at, nest_at ? &nested : nullptr);
  std::u16string result = u"previous result";
  if (to_latin) {
    kirlator::ConvertToLatin(table, source, result, host);
  } else {
    kirlator::ConvertToCyrillic(table, source, result, host);
  }
  FUZZ_CHECK(result == expected->result);
  FUZZ_CHECK(host.progress == expected->progress);
  return 0;
}
