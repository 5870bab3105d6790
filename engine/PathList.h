// An ordered list of full paths, as a location's Analyze finds them.
#pragma once

#include <cstddef>
#include <string_view>

#include "ChunkedStore.h"

namespace brisko {

// The paths are packed into large blocks: a million full paths cost their bytes and twelve more
// each, and the list never copies itself while it grows.
class TPathList {
 public:
  std::size_t Count() const { return spans_.size(); }
  bool Empty() const { return spans_.empty(); }
  std::string_view operator[](std::size_t i) const { return text_.View(spans_[i]); }
  void Add(std::string_view path) { spans_.push_back(text_.Append(path)); }
  // Adds prefix + name as one path, without building it first.
  void Add(std::string_view prefix, std::string_view name) { spans_.push_back(text_.Append(prefix, name)); }
  void Clear() {
    text_.clear();
    spans_.clear();
  }

 private:
  ChunkedText text_;
  ChunkedVector<ChunkedText::Span> spans_;
};

}  // namespace brisko
