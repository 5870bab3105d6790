#include "FolderChainCursor.h"

#include <algorithm>
#include <cstddef>

namespace brisko {

bool FolderChainCursor::MoveTo(std::string_view folders) {
  constexpr char kD = platform::kPathDelimiter;
  std::size_t common = static_cast<std::size_t>(
      std::mismatch(at_.begin(), at_.begin() + static_cast<std::ptrdiff_t>(std::min(at_.size(), folders.size())),
                    folders.begin())
          .first -
      at_.begin());
  bool boundary = (common == at_.size() || at_[common] == kD) && (common == folders.size() || folders[common] == kD);
  if (!boundary) {
    std::size_t delimiter = common == 0 ? std::string::npos : at_.rfind(kD, common - 1);
    common = delimiter == std::string::npos ? 0 : delimiter;
  }
  if (at_.size() > common) {
    std::size_t levels =
        static_cast<std::size_t>(std::count(at_.begin() + static_cast<std::ptrdiff_t>(common), at_.end(), kD));
    if (common == 0) ++levels;
    while (levels-- > 0) chain_.Pop();
    at_.resize(common);
  }
  if (chain_.Broken()) return false;
  for (std::size_t from = common; from < folders.size();) {
    if (folders[from] == kD) ++from;
    std::size_t end = std::min(folders.find(kD, from), folders.size());
    name_.assign(folders.substr(from, end - from));
    const platform::FolderHandle parent = chain_.Top();
    if (!chain_.Push(name_.c_str())) return false;
    if (accept_ && !accept_(parent, chain_.Top())) {
      chain_.Pop();
      return false;
    }
    if (!at_.empty()) at_ += kD;
    at_ += name_;
    from = end;
  }
  return true;
}

}  // namespace brisko
