// The removal of a location's Clean: deletes the files and removes the folders that its last
// Analyze found, working from the location's folder, which the run has opened and checked.
//
// Every stored path is resolved again from that folder, one folder at a time through a FolderChain,
// so a folder replaced by a link since Analyze cannot redirect the removal. Links are removed as
// links and never followed; mount points are never entered. The run (JunkItemRun) judges every
// folder before it is entered and every entry just before it goes: what no longer passes the
// location's rules stays, and so do the folders that hold it.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "JunkItem.h"
#include "platform/FolderWalk.h"

namespace brisko {

class JunkItemRun;

class JunkRemoval {
 public:
  JunkRemoval(JunkItemRun& run, const TJunkFindings& found);

  // Deletes the files found (the described items' descriptions last, each only once its item is
  // gone) and removes the folders found with everything in them, reporting each file. `root` is
  // kNoFolder when nothing may be deleted: the files are still reported.
  void Remove(platform::FolderHandle root);

 private:
  void DeleteFiles(platform::FolderHandle root, std::size_t count);
  std::vector<bool> FoldersChangedRecently(platform::FolderHandle root);
  void RemoveFolders(platform::FolderHandle root, const std::vector<bool>& changedRecently);
  void DeleteDescriptions(platform::FolderHandle root);
  bool RemoveTree(platform::FolderHandle parent, const char* name);
  // Whether the rules let every folder on the way `folders` ("a/b", relative to the location's
  // folder) be entered by its name: a folder that became one the rules keep (a sandboxed
  // application's that started to run) holds nothing that may go.
  bool FoldersAllowed(std::string_view folders) const;
  bool RemoveLeaf(platform::FolderHandle parent, const char* name);

  JunkItemRun& run_;
  platform::FolderWalk& walk_;  // the run's
  const TJunkFindings& found_;
};

}  // namespace brisko
