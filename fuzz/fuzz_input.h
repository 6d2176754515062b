#pragma once

#include <cstddef>
#include <cstdint>

namespace reader::fuzz {

// Reads a fuzzer's bytes one at a time; past the end every byte is 0.
class FuzzInput {
 public:
  FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  // A value in 0..count-1 (count > 0).
  int Below(int count) { return Byte() % count; }
  size_t left() const { return size_ - at_; }
  bool empty() const { return at_ >= size_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

}  // namespace reader::fuzz
