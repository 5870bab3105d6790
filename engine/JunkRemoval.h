// The removal of a location's Clean: deletes the files and removes the folders that its last
// Analyze found, working from the location's folder, which the run has opened and checked.
//
// Every entry found is looked up again from that folder by the names of the folders it lies in,
// one folder at a time through a FolderChain, so a folder replaced by a link since Analyze cannot
// redirect the removal. Links are removed as links and never followed; mount points are never
// entered. The run (JunkItemRun) judges every folder before it is entered and every entry just
// before it goes: what no longer passes the location's rules stays, and so do the folders that
// hold it. What stays of the entries found is written down with the reason (NotDeleted.h).
#pragma once

#include <cstddef>
#include <vector>

#include <cstdint>
#include <optional>

#include "JunkItem.h"
#include "JunkItemRun.h"
#include "NotDeleted.h"
#include "platform/FolderWalk.h"

namespace brisko {

class JunkRemoval {
 public:
  // Writes what stays to `notDeleted`.
  JunkRemoval(JunkItemRun& run, const TJunkFindings& found, TNotDeleted& notDeleted);

  // Deletes the files found (the described items' descriptions last, each only once its item is
  // gone) and removes the folders found with everything in them, reporting each file. `root` is
  // kNoFolder when nothing may be deleted: the files are still reported, and nothing is written
  // down as not deleted.
  void Remove(platform::FolderHandle root);

 private:
  // Of a folder found, just before Clean works in it.
  enum class TFolderState : std::uint8_t { kMayGo, kChangedRecently, kGone };

  void DeleteFiles(platform::FolderHandle root, std::size_t count);
  std::vector<TFolderState> FoldersChangedRecently(platform::FolderHandle root);
  void RemoveFolders(platform::FolderHandle root, const std::vector<TFolderState>& states);
  void DeleteDescriptions(platform::FolderHandle root);
  void AccountReplaced(platform::FolderHandle root);
  // Whether the rules let every folder from the location's folder down to `folder` be entered by
  // its name: a folder that became one the rules keep (a sandboxed application's that started to
  // run) holds nothing that may go.
  bool FoldersAllowed(TFolderIndex folder) const;
  // Why the folder `name` of `parent` stays; nullopt when it was removed or is gone.
  std::optional<TNotDeletedReason> RemoveTree(platform::FolderHandle parent, const char* name);
  // Why the entry `name` of `parent`, not entered as a folder, stays; nullopt when it went or is gone.
  std::optional<TNotDeletedReason> RemoveLeaf(platform::FolderHandle parent, const char* name);
  // Whether `parent` no longer holds an entry `name`.
  bool IsGone(platform::FolderHandle parent, const char* name);

  JunkItemRun& run_;
  platform::FolderWalk& walk_;  // the run's
  const TJunkFindings& found_;
  TNotDeleted& notDeleted_;
  // The files found whose names held other entries when Clean came to them, by their place.
  std::vector<std::size_t> replaced_;
};

}  // namespace brisko
