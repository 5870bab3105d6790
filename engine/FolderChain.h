// A chain of folders opened one inside the other, from a root the caller opened, without ever
// following a link or crossing onto another device.
//
// Walks and deletions work relative to the chain's top, so they never look up a full path, and
// a folder swapped for a link after it was listed cannot redirect them: the swap makes the open
// fail instead. The chain keeps only the deepest folders open, so a tree ten thousand folders deep
// fits in the process's descriptor limit; a folder closed on the way down is opened again through
// ".." on the way up, and accepted only when the folders met through ".." are the ones that were
// left, all the way up to the root.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "platform/FolderWalk.h"

namespace brisko {

class FolderChain {
 public:
  // `root` stays owned by the caller and open for the chain's life; it is level 0. Every folder
  // above it is opened, checked and closed through `walk`.
  FolderChain(platform::FolderWalk& walk, platform::FolderHandle root, std::size_t openLimit = 64);
  ~FolderChain();
  FolderChain(const FolderChain&) = delete;
  FolderChain& operator=(const FolderChain&) = delete;

  // The top folder, open.
  platform::FolderHandle Top() const { return levels_.empty() ? root_ : levels_.back().handle; }

  // Opens the entry `name` of the top folder as the new top. False, with the chain unchanged, when
  // it is a link, not a folder, on another device, gone or not openable.
  bool Push(const char* name);
  // Closes the top folder and makes its parent the top again. False when the parent had been
  // closed and cannot be reopened as the same folder: the chain is then broken (Broken()) and only
  // Pop and the destructor may be used.
  bool Pop();
  bool Broken() const { return broken_; }

 private:
  struct Level {
    platform::FolderHandle handle;  // kNoFolder once closed to stay within the limit
    std::optional<platform::FileIdentity> identity;  // taken when the handle is closed
  };
  void CloseShallowest();
  // Opens the closed levels again through ".." from `child`, the folder just below them; false
  // when the way up does not lead through the same folders to the root.
  bool Reopen(platform::FolderHandle child);

  platform::FolderWalk& walk_;
  platform::FolderHandle root_;
  std::size_t openLimit_;
  std::size_t openCount_ = 0;
  std::size_t firstOpen_ = 0;  // levels_ below this index have been closed
  std::vector<Level> levels_;
  bool broken_ = false;
};

}  // namespace brisko
