#include "FolderChain.h"

#include <algorithm>

namespace brisko {

using platform::kNoFolder;

FolderChain::FolderChain(platform::FolderWalk& walk, platform::FolderHandle root, std::size_t openLimit)
    : walk_(walk), root_(root), openLimit_(openLimit < 2 ? 2 : openLimit) {}

FolderChain::~FolderChain() {
  for (Level& level : levels_)
    if (level.handle != kNoFolder) walk_.CloseFolder(level.handle);
}

bool FolderChain::Push(const char* name) {
  if (broken_) return false;
  platform::FolderHandle child = walk_.OpenSubfolder(Top(), name);
  if (child == kNoFolder) return false;
  levels_.push_back({child, std::nullopt});
  if (++openCount_ > openLimit_) CloseShallowest();
  return true;
}

void FolderChain::CloseShallowest() {
  Level& level = levels_[firstOpen_++];
  level.identity = walk_.Identity(level.handle);
  walk_.CloseFolder(level.handle);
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
  walk_.CloseFolder(top.handle);
  --openCount_;
  return ok;
}

bool FolderChain::Reopen(platform::FolderHandle child) {
  // Every level is closed here (they close shallowest first). A closed folder's identity proves
  // nothing by itself: once that folder is gone, a new folder anywhere on the device may take it,
  // and the child may have been moved into the new one. So the climb goes on through ".." to the
  // root, which is held open and so cannot have passed its identity on: arriving there proves
  // that every folder passed lies inside it. The deepest levels are reopened one at a time, each
  // checked against the identity it had, and stay open for the levels that follow; the rest is
  // climbed in one call, so a deep tree pays one climb per openLimit levels.
  const std::size_t count = levels_.size();
  const std::size_t keep = std::min(count, openLimit_ - 1);
  const std::size_t firstKept = count - keep;
  std::vector<platform::FolderHandle> kept;  // levels_[count - 1], levels_[count - 2], ...
  auto closeKept = [&] {
    for (platform::FolderHandle handle : kept) walk_.CloseFolder(handle);
  };
  platform::FolderHandle below = child;
  for (std::size_t i = count; i-- > firstKept;) {
    platform::FolderHandle up = walk_.OpenParent(below);
    std::optional<platform::FileIdentity> identity = up == kNoFolder ? std::nullopt : walk_.Identity(up);
    if (up != kNoFolder) kept.push_back(up);
    if (!identity || !levels_[i].identity || *identity != *levels_[i].identity) {
      closeKept();
      return false;
    }
    below = up;
  }
  platform::FolderGuard top(walk_.OpenAncestor(below, firstKept + 1), walk_);
  std::optional<platform::FileIdentity> identity = top.IsOpen() ? walk_.Identity(top.Get()) : std::nullopt;
  std::optional<platform::FileIdentity> root = walk_.Identity(root_);
  if (!identity || !root || *identity != *root) {
    closeKept();
    return false;
  }
  for (std::size_t j = 0; j < keep; ++j) levels_[count - 1 - j].handle = kept[j];
  firstOpen_ = firstKept;
  openCount_ += keep;
  return true;
}

}  // namespace brisko
