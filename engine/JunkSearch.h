// The search of a location's Analyze: the files that cleaning would delete and the folders it would
// remove, each file measured where it was found.
//
// The search works from the location's open folder through a FolderChain: it never follows a link,
// never enters a mount point, a hidden or a system folder, and asks its run (JunkItemRun) about
// every folder it enters and every entry it lists, so that what the location's rules keep is never
// listed.
#pragma once

#include <string>
#include <vector>

#include "JunkItem.h"
#include "platform/FolderWalk.h"

namespace brisko {

class JunkItemRun;

class JunkSearch {
 public:
  JunkSearch(JunkItemRun& run, TJunkFindings& found);

  // Adds to the findings what the location's folder `root`, whose path is `path`, holds for
  // cleaning: with the rules' described items, those items and then their descriptions (and what
  // each description says); with the rules' SubPaths, what they reach; with a `filter`, what is in
  // the subfolders whose names begin with it (and those subfolders); else the whole folder.
  void Search(platform::FolderHandle root, const std::string& path, const std::string& filter);
  // Reports every file found, in order, and adds up the kilobytes of those whose report returned.
  void Measure();

 private:
  void CollectFilteredFolders(platform::FolderHandle root, const std::string& path, const std::string& filter);
  void CollectDescribedItems(platform::FolderHandle root);
  // `folder` is the open folder that `index` of the folder table stands for, here and below.
  void CollectPrefixedItems(platform::FolderHandle folder, TFolderIndex index);
  void CollectSubPaths(platform::FolderHandle folder, TFolderIndex index,
                       const std::vector<std::vector<std::string>>& paths, const std::vector<std::size_t>& live,
                       std::size_t depth);
  // A folder, file or link that a SubPath reaches: the entry `i` of `entries`, listed in `folder`.
  void CollectReached(platform::FolderHandle folder, TFolderIndex index, const platform::EntryList& entries,
                      std::size_t i);
  // Whether the subfolder `name` of `folder` may be removed whole by the rules (its owner, its age).
  bool FolderMayBeRemoved(platform::FolderHandle folder, const char* name);
  // `folder` is the open folder that `index` of the folder table stands for.
  void CollectFiles(platform::FolderHandle folder, TFolderIndex index, bool collectFolders);
  // Lists the file `name` of the open `folder`, which `index` stands for, with what the walk
  // measures of it.
  void AddFile(platform::FolderHandle folder, TFolderIndex index, const char* name);

  JunkItemRun& run_;
  platform::FolderWalk& walk_;  // the run's
  TJunkFindings& found_;
};

}  // namespace brisko
