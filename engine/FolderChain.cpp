#include "FolderChain.h"

#include <algorithm>

namespace brisko {

using platform::Fs;
using platform::kNoFolder;

FolderChain::FolderChain(platform::FolderHandle root, std::size_t openLimit)
    : root_(root), openLimit_(openLimit < 2 ? 2 : openLimit) {}

FolderChain::~FolderChain() {
  for (Level& level : levels_)
    if (level.handle != kNoFolder) Fs().CloseFolder(level.handle);
}

bool FolderChain::Push(const char* name) {
  if (broken_) return false;
  platform::FolderHandle child = Fs().OpenSubfolder(Top(), name);
  if (child == kNoFolder) return false;
  levels_.push_back({child, std::nullopt});
  if (++openCount_ > openLimit_) CloseShallowest();
  return true;
}

void FolderChain::CloseShallowest() {
  Level& level = levels_[firstOpen_++];
  level.identity = Fs().Identity(level.handle);
  Fs().CloseFolder(level.handle);
  level.handle = kNoFolder;
  --openCount_;
}

bool FolderChain::Pop() {
  if (levels_.empty()) return false;
  Level top = levels_.back();
  levels_.pop_back();
  if (top.handle == kNoFolder) return !broken_;
  bool ok = !broken_;
  if (!broken_ && !levels_.empty() && levels_.back().handle == kNoFolder && !Reopen(top.handle)) {
    broken_ = true;
    ok = false;
  }
  Fs().CloseFolder(top.handle);
  --openCount_;
  return ok;
}

bool FolderChain::Reopen(platform::FolderHandle child) {
  // Every level is closed here (they close shallowest first). A closed folder's identity proves
  // nothing by itself: once that folder is gone, a new folder anywhere on the device may take it,
  // and the child may have been moved into the new one. So the way up is followed through ".."
  // to the root, which is held open and so cannot have passed its identity on: arriving there
  // proves that every folder passed lies inside it. The deepest of them stay open for the levels
  // that follow, so the climb comes once per openLimit levels (only trees deeper than that pay).
  const std::size_t count = levels_.size();
  const std::size_t keep = std::min(count, openLimit_ - 1);
  const std::size_t firstKept = count - keep;
  std::vector<platform::FolderHandle> kept(keep, kNoFolder);  // levels_[firstKept + j] at j
  platform::FolderHandle below = child;                       // levels_[i], the child at count
  bool closeBelow = false;                                    // below was reopened and not kept
  bool same = true;
  for (std::size_t i = count;;) {
    // Opens levels_[i - 1] above `below`, or when i is 0 what must be the root.
    platform::FolderHandle up = Fs().OpenParent(below);
    if (closeBelow) Fs().CloseFolder(below);
    std::optional<platform::FileIdentity> expected = i == 0 ? Fs().Identity(root_) : levels_[i - 1].identity;
    std::optional<platform::FileIdentity> identity = up == kNoFolder ? std::nullopt : Fs().Identity(up);
    same = identity && expected && *identity == *expected;
    if (i == 0 || !same) {
      if (up != kNoFolder) Fs().CloseFolder(up);
      break;
    }
    --i;
    closeBelow = i < firstKept;
    if (!closeBelow) kept[i - firstKept] = up;
    below = up;
  }
  if (!same) {
    for (platform::FolderHandle handle : kept)
      if (handle != kNoFolder) Fs().CloseFolder(handle);
    return false;
  }
  for (std::size_t i = firstKept; i < count; ++i) levels_[i].handle = kept[i - firstKept];
  firstOpen_ = firstKept;
  openCount_ += keep;
  return true;
}

}  // namespace brisko
