// Append-only storage that grows in fixed blocks: nothing already stored is ever moved or copied,
// so a list of a million paths never needs room for two copies of itself while it grows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace brisko {

// A sequence of trivially copyable values in blocks of kBlock elements.
template <typename T, std::size_t kBlock = 8192>
class ChunkedVector {
 public:
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const T& operator[](std::size_t i) const { return blocks_[i / kBlock][i % kBlock]; }
  T& operator[](std::size_t i) { return blocks_[i / kBlock][i % kBlock]; }
  void push_back(const T& value) {
    if (size_ == blocks_.size() * kBlock) blocks_.push_back(std::make_unique_for_overwrite<T[]>(kBlock));
    blocks_[size_ / kBlock][size_ % kBlock] = value;
    ++size_;
  }
  void clear() {
    blocks_.clear();
    size_ = 0;
  }
  // The bytes its blocks take.
  std::size_t HeldBytes() const {
    return blocks_.size() * kBlock * sizeof(T) + blocks_.capacity() * sizeof(blocks_[0]);
  }

 private:
  std::vector<std::unique_ptr<T[]>> blocks_;
  std::size_t size_ = 0;
};

// Byte strings packed into blocks; each string is stored whole inside one block (a string longer
// than a block gets a block of its own), so it can be read back as one view.
class ChunkedText {
 public:
  static constexpr std::size_t kBlock = std::size_t{1} << 20;

  struct Span {
    std::uint32_t block;
    std::uint32_t offset;
    std::uint32_t length;
  };

  // Stores a + b as one string.
  Span Append(std::string_view a, std::string_view b = {}) {
    std::size_t length = a.size() + b.size();
    if (blocks_.empty() || used_ + length > blockSize_) {
      blockSize_ = length > kBlock ? length : kBlock;
      blocks_.push_back(std::make_unique_for_overwrite<char[]>(blockSize_));
      sizes_.push_back(blockSize_);
      used_ = 0;
    }
    char* at = blocks_.back().get() + used_;
    a.copy(at, a.size());
    b.copy(at + a.size(), b.size());
    Span span{static_cast<std::uint32_t>(blocks_.size() - 1), static_cast<std::uint32_t>(used_),
              static_cast<std::uint32_t>(length)};
    used_ += length;
    return span;
  }
  std::string_view View(const Span& span) const { return {blocks_[span.block].get() + span.offset, span.length}; }
  // Where the string stored at `offset` of `block` begins.
  const char* At(std::uint32_t block, std::uint32_t offset) const { return blocks_[block].get() + offset; }
  void clear() {
    blocks_.clear();
    sizes_.clear();
    used_ = blockSize_ = 0;
  }
  // The bytes its blocks take.
  std::size_t HeldBytes() const {
    std::size_t bytes = blocks_.capacity() * sizeof(blocks_[0]) + sizes_.capacity() * sizeof(sizes_[0]);
    for (std::size_t size : sizes_) bytes += size;
    return bytes;
  }

 private:
  std::vector<std::unique_ptr<char[]>> blocks_;
  std::vector<std::size_t> sizes_;
  std::size_t used_ = 0;
  std::size_t blockSize_ = 0;
};

}  // namespace brisko
