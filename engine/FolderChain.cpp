#include "FolderChain.h"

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
  if (!broken_ && !levels_.empty() && levels_.back().handle == kNoFolder) {
    // The parent was closed on the way down: come back through "..", and only to the same folder.
    Level& parent = levels_.back();
    platform::FolderHandle reopened = Fs().OpenParent(top.handle);
    std::optional<platform::FileIdentity> identity =
        reopened == kNoFolder ? std::nullopt : Fs().Identity(reopened);
    if (identity && parent.identity && *identity == *parent.identity) {
      parent.handle = reopened;
      firstOpen_ = levels_.size() - 1;
      ++openCount_;
    } else {
      if (reopened != kNoFolder) Fs().CloseFolder(reopened);
      broken_ = true;
      ok = false;
    }
  }
  Fs().CloseFolder(top.handle);
  --openCount_;
  return ok;
}

}  // namespace brisko
