#include "FolderChainCursor.h"

#include <algorithm>
#include <cstddef>

namespace brisko {

bool FolderChainCursor::MoveTo(TFolderIndex folder) {
  if (at_.back() == folder) return !chain_.Broken();
  FoldersDownTo(table_, folder, wanted_);
  const std::size_t shared = static_cast<std::size_t>(
      std::mismatch(at_.begin(), at_.end(), wanted_.begin(), wanted_.end()).first - at_.begin());
  while (at_.size() > shared) {
    chain_.Pop();
    at_.pop_back();
  }
  if (chain_.Broken()) return false;
  for (std::size_t i = shared; i < wanted_.size(); ++i) {
    const platform::FolderHandle parent = chain_.Top();
    name_.assign(table_.CName(wanted_[i]));
    if (!chain_.Push(name_.c_str())) return false;
    if (accept_ && !accept_(parent, chain_.Top())) {
      chain_.Pop();
      return false;
    }
    at_.push_back(wanted_[i]);
  }
  return true;
}

}  // namespace brisko
