#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace kirlator::fuzz {

// Takes decisions from the front of a fuzz input; once the input runs out every
// decision reads as zero, so any byte string is a valid input.
class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  std::uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  bool Bool() { return (Byte() & 1) != 0; }
  std::uint16_t U16() { return static_cast<std::uint16_t>(Byte() | (Byte() << 8)); }
  // A value in [0, n); n must be positive and at most 65536.
  unsigned Below(unsigned n) { return (n <= 256 ? Byte() : U16()) % n; }
  bool Empty() const { return pos_ >= size_; }
  std::string_view Rest() {
    std::string_view rest(reinterpret_cast<const char*>(data_) + pos_, size_ - pos_);
    pos_ = size_;
    return rest;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// A broken property: print what broke and abort, which the fuzzer records as a crash
// and the corpus replay test as a failure.
[[noreturn]] inline void Fail(const char* file, int line, const char* what) {
  std::fprintf(stderr, "%s:%d: property failed: %s\n", file, line, what);
  std::abort();
}

}  // namespace kirlator::fuzz

#define FUZZ_CHECK(cond) ((cond) ? (void)0 : ::kirlator::fuzz::Fail(__FILE__, __LINE__, #cond))
