// Moves a FolderChain from one folder of a folder table (PathList.h) to the next, reusing the
// folders that the two share, so that deleting a folder's files costs one open for the folder,
// not one per file.
//
// The chain's root is the table's top folder. Every folder is entered as FolderChain::Push enters
// it, by its name in the folder that holds it: never through a link, never onto another device.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "FolderChain.h"
#include "PathList.h"

namespace brisko {

class FolderChainCursor {
 public:
  // The chain starts at its root, the table's top folder. `accept` (when set) is asked about every
  // folder the cursor enters, with the folder it was opened in; a folder it refuses is not entered.
  using TAccept = std::function<bool(platform::FolderHandle parent, platform::FolderHandle folder)>;
  FolderChainCursor(FolderChain& chain, const TFolderTable& table, TAccept accept = {})
      : chain_(chain), table_(table), accept_(std::move(accept)), at_{kTopFolder} {}

  // Makes the chain's top the folder `folder`. False when a folder on the way cannot be opened as
  // a real subfolder of the one before it, or is refused; the chain's top is then the deepest
  // folder reached, and the next move starts from there.
  bool MoveTo(TFolderIndex folder);
  // After a MoveTo that returned false on an unbroken chain: the name, in the chain's top folder,
  // of the folder that could not be entered.
  const std::string& StoppedAt() const { return name_; }

 private:
  FolderChain& chain_;
  const TFolderTable& table_;
  TAccept accept_;
  std::vector<TFolderIndex> at_;  // the folders from the top to the chain's top
  std::vector<TFolderIndex> wanted_;
  std::string name_;  // the folder last entered, or refused
};

}  // namespace brisko
