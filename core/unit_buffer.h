#pragma once

// A growing run of UTF-16 units whose room is never cleared: a stream reuses one for
// every piece, so neither the clearing nor an allocation is paid again per piece.

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string_view>

namespace kirlator {

class UnitBuffer {
 public:
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const char16_t* data() const { return data_.get(); }
  std::u16string_view view() const { return {data_.get(), size_}; }
  void clear() { size_ = 0; }

  // Room for `n` units after the text, not cleared; where they start. Growing keeps the
  // text and the first `keep` units of the room.
  char16_t* Room(std::size_t n, std::size_t keep = 0) {
    if (capacity_ - size_ < n) {
      const std::size_t capacity = std::max(capacity_ * 2, size_ + n);
      std::unique_ptr<char16_t[]> grown(new char16_t[capacity]);
      std::copy_n(data_.get(), size_ + keep, grown.get());
      data_ = std::move(grown);
      capacity_ = capacity;
    }
    return data_.get() + size_;
  }
  // The first `n` units of the room are now text.
  void Grow(std::size_t n) { size_ += n; }

  void append(std::u16string_view text) {
    std::copy_n(text.data(), text.size(), Room(text.size()));
    size_ += text.size();
  }

 private:
  std::unique_ptr<char16_t[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace kirlator
