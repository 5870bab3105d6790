// Moves a FolderChain from one stored folder path to the next, reusing the folders that the two
// share, so that deleting a folder's files costs one open for the folder, not one per file.
//
// Paths are relative to the chain's root, their names joined by the platform's delimiter ("a/b/c";
// "" for the root itself). Every folder is entered as FolderChain::Push enters it: never through a
// link, never onto another device.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "FolderChain.h"

namespace brisko {

class FolderChainCursor {
 public:
  // The chain starts at its root. `accept` (when set) is asked about every folder the cursor
  // enters, with the folder it was opened in; a folder it refuses is not entered.
  using TAccept = std::function<bool(platform::FolderHandle parent, platform::FolderHandle folder)>;
  explicit FolderChainCursor(FolderChain& chain, TAccept accept = {})
      : chain_(chain), accept_(std::move(accept)) {}

  // Makes the chain's top the folder `folders`. False when a folder on the way cannot be opened as
  // a real subfolder of the one before it, or is refused; the chain's top is then the deepest
  // folder reached, and the next move starts from there.
  bool MoveTo(std::string_view folders);
  // After a MoveTo that returned false on an unbroken chain: the name, in the chain's top folder,
  // of the folder that could not be entered.
  const std::string& StoppedAt() const { return name_; }

 private:
  FolderChain& chain_;
  TAccept accept_;
  std::string at_;  // the folder the chain's top stands for, relative to its root
  std::string name_;
};

}  // namespace brisko
