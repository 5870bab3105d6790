#include "JunkSearch.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "AsciiText.h"
#include "FolderChain.h"
#include "ItemDescriptions.h"
#include "JunkItemRun.h"
#include "NamePattern.h"

namespace brisko {

using platform::EntryList;
using platform::FolderHandle;
using TSubfolders = TCleanRules::TSubfolders;

JunkSearch::JunkSearch(JunkItemRun& run, TJunkFindings& found) : run_(run), walk_(run.Walk()), found_(found) {}

void JunkSearch::Search(FolderHandle root, const std::string& path, const std::string& filter) {
  const TCleanRules& rules = run_.Rules();
  found_.folderTable.Reset(path);
  if (rules.DescribedItems) {
    CollectDescribedItems(root);
  } else if (!rules.SubPaths.empty()) {
    std::vector<std::vector<std::string>> paths;
    std::vector<std::size_t> live;
    for (const std::string& subPath : rules.SubPaths) {
      std::vector<std::string> names;
      for (std::size_t at = 0; at <= subPath.size();) {
        std::size_t end = std::min(subPath.find('/', at), subPath.size());
        if (end > at) names.push_back(subPath.substr(at, end - at));
        at = end + 1;
      }
      if (names.empty()) continue;
      live.push_back(paths.size());
      paths.push_back(std::move(names));
    }
    CollectSubPaths(root, kTopFolder, paths, live, 0);
  } else if (filter.empty())
    CollectFiles(root, kTopFolder, rules.Subfolders == TSubfolders::kRemove);
  else
    CollectFilteredFolders(root, path, filter);
}

void JunkSearch::CollectFilteredFolders(FolderHandle root, const std::string& path, const std::string& filter) {
  const TCleanRules& rules = run_.Rules();
  const TRuleJudge* judge = run_.Judge();
  EntryList entries;
  if (!walk_.ListFolder(root, entries)) return;
  std::string prefix = platform::ChildPrefix(path);
  for (std::size_t i = 0; i < entries.Count(); ++i) {
    if (!entries.Has(i, platform::kEntryFolder)) continue;
    std::string fullPath = prefix + std::string(entries.Name(i));
    if (!StartsWithIgnoringAsciiCase(ReplaceAll(fullPath, path, ""), filter)) continue;
    if (judge && !judge->FolderNameAllowed(entries.Name(i))) continue;
    // A matching subfolder that is a link is kept for removal as a link, but not searched; one that
    // may not be entered is neither searched nor removed.
    FolderChain chain(walk_, root);
    bool entered = chain.Push(entries.CName(i));
    if (entered && !run_.MayEnter(root, chain.Top())) continue;
    if (!entered && run_.Elevated() && !entries.Has(i, platform::kEntryLink)) continue;
    if (!rules.KeepMatchedFolders) found_.folders.Add(kTopFolder, entries.Name(i), std::nullopt);
    if (!entered) continue;
    CollectFiles(chain.Top(), found_.folderTable.Add(kTopFolder, entries.Name(i)),
                 rules.KeepMatchedFolders && rules.Subfolders == TSubfolders::kRemove);
  }
}

// What the SubPaths reach below `folder`, which `index` of the folder table stands for: `live` are
// the indexes of the `paths` that have come this far, `depth` the name of theirs to match here. An
// entry that ends one of them is reached, and is not searched for the longer ones.
void JunkSearch::CollectSubPaths(FolderHandle folder, TFolderIndex index,
                                 const std::vector<std::vector<std::string>>& paths,
                                 const std::vector<std::size_t>& live, std::size_t depth) {
  const TRuleJudge* judge = run_.Judge();
  EntryList entries;
  if (!walk_.ListFolder(folder, entries)) return;
  std::vector<std::size_t> deeper;
  for (std::size_t i = 0; i < entries.Count(); ++i) {
    run_.Tick();
    std::string_view name = entries.Name(i);
    bool ends = false;
    deeper.clear();
    for (std::size_t p : live) {
      if (!MatchesSystemNamePattern(paths[p][depth], name)) continue;
      if (depth + 1 == paths[p].size())
        ends = true;
      else
        deeper.push_back(p);
    }
    if (!ends && deeper.empty()) continue;
    const bool isFolder = entries.Has(i, platform::kEntryFolder);
    if (isFolder && judge && !judge->FolderNameAllowed(name)) continue;
    if (ends) {
      CollectReached(folder, index, entries, i);
      continue;
    }
    if (!isFolder || entries.Has(i, platform::kEntryLink)) continue;
    FolderChain chain(walk_, folder);
    if (!chain.Push(entries.CName(i)) || !run_.MayEnter(folder, chain.Top())) continue;
    CollectSubPaths(chain.Top(), found_.folderTable.Add(index, name), paths, deeper, depth + 1);
  }
}

void JunkSearch::CollectReached(FolderHandle folder, TFolderIndex index, const EntryList& entries, std::size_t i) {
  const TCleanRules& rules = run_.Rules();
  const char* name = entries.CName(i);
  // What a SubPath reaches and keeps is a folder: a link in its place is not it, and stays. On
  // POSIX a link is a link alone, whatever it points to.
  if (entries.Has(i, platform::kEntryLink) && rules.KeepMatchedFolders) return;
  if (entries.Has(i, platform::kEntryFolder)) {
    // A folder reached through a link is removed as the link, never searched; one that may not be
    // entered is neither searched nor removed.
    const bool link = entries.Has(i, platform::kEntryLink);
    FolderChain chain(walk_, folder);
    const bool entered = !link && chain.Push(name);
    if (entered && !run_.MayEnter(folder, chain.Top())) return;
    if (!entered && !link && run_.Elevated()) return;
    if (!rules.KeepMatchedFolders && FolderMayBeRemoved(folder, name))
      found_.folders.Add(index, entries.Name(i), std::nullopt);
    if (!entered) return;
    CollectFiles(chain.Top(), found_.folderTable.Add(index, entries.Name(i)),
                 rules.KeepMatchedFolders && rules.Subfolders == TSubfolders::kRemove);
    return;
  }
  if (run_.Judge() && !run_.LeafMayGo(folder, name)) return;
  AddFile(folder, index, name);
}

bool JunkSearch::FolderMayBeRemoved(FolderHandle folder, const char* name) {
  const TRuleJudge* judge = run_.Judge();
  if (!judge || !judge->JudgesFolders()) return true;
  // Another user's folder is never removed, nor one that was changed too recently.
  std::optional<platform::EntryFacts> facts = walk_.Facts(folder, name);
  if (!facts || (run_.Rules().OwnerOnly && !facts->ownedByInvokingUser)) return false;
  return judge->FolderIsOldEnough(*facts);
}

// The items of a location whose items are described, each by a file of its own: the items as a
// plain location's files and folders, then the descriptions, which Clean deletes last, each read
// for what it says of its item.
void JunkSearch::CollectDescribedItems(FolderHandle root) {
  const TCleanRules::TDescribedItems& described = *run_.Rules().DescribedItems;
  found_.described = described;
  auto open = [&](FolderChain& chain, const std::string& folder) {
    return folder.empty() || (chain.Push(folder.c_str()) && run_.MayEnter(root, chain.Top()));
  };
  auto indexOf = [&](const std::string& folder) {
    return folder.empty() ? kTopFolder : found_.folderTable.Add(kTopFolder, folder);
  };
  {
    FolderChain chain(walk_, root);
    if (open(chain, described.ItemsFolder)) {
      if (described.ItemPrefix.empty() && described.ItemsFolder != described.DescriptionsFolder)
        CollectFiles(chain.Top(), indexOf(described.ItemsFolder), run_.Rules().Subfolders == TSubfolders::kRemove);
      else
        CollectPrefixedItems(chain.Top(), indexOf(described.ItemsFolder));
    }
  }
  found_.describedFrom = found_.files.Count();
  FolderChain chain(walk_, root);
  if (!open(chain, described.DescriptionsFolder)) return;
  EntryList entries;
  if (!walk_.ListFolder(chain.Top(), entries)) return;
  const TFolderIndex descriptions = indexOf(described.DescriptionsFolder);
  std::string bytes;
  for (std::size_t i = 0; i < entries.Count(); ++i) {
    run_.Tick();
    std::string_view name = entries.Name(i);
    if (entries.Has(i, platform::kEntryFolder) || !described.IsDescription(name)) continue;
    AddFile(chain.Top(), descriptions, entries.CName(i));
    if (described.Format == TCleanRules::TDescribedItems::TFormat::kNone ||
        !walk_.ReadSmallFile(chain.Top(), entries.CName(i), bytes, kDescriptionFileLimit))
      continue;
    std::string text = DescriptionText(described.Format, bytes);
    if (!text.empty()) found_.descriptions.emplace_back(described.ItemOf(name), std::move(text));
  }
  std::sort(found_.descriptions.begin(), found_.descriptions.end());
}

// The items of a folder that holds more than items: each entry named with the items' prefix, a
// file or a folder, the folder removed whole (as Subfolders allows) with its files listed.
void JunkSearch::CollectPrefixedItems(FolderHandle folder, TFolderIndex index) {
  const TCleanRules::TDescribedItems& described = *run_.Rules().DescribedItems;
  const TRuleJudge* judge = run_.Judge();
  EntryList entries;
  if (!walk_.ListFolder(folder, entries)) return;
  for (std::size_t i = 0; i < entries.Count(); ++i) {
    run_.Tick();
    std::string_view name = entries.Name(i);
    if (!described.IsItem(name)) continue;
    if (!entries.Has(i, platform::kEntryFolder)) {
      if (judge && !run_.LeafMayGo(folder, entries.CName(i))) continue;
      AddFile(folder, index, entries.CName(i));
      continue;
    }
    if (run_.Rules().Subfolders != TSubfolders::kRemove || (judge && !judge->FolderNameAllowed(name))) continue;
    // As a folder that a SubPath reaches (CollectReached).
    const bool link = entries.Has(i, platform::kEntryLink);
    FolderChain chain(walk_, folder);
    const bool entered = !link && chain.Push(entries.CName(i));
    if (entered && !run_.MayEnter(folder, chain.Top())) continue;
    if (!entered && !link && run_.Elevated()) continue;
    if (FolderMayBeRemoved(folder, entries.CName(i))) found_.folders.Add(index, name, std::nullopt);
    if (entered) CollectFiles(chain.Top(), found_.folderTable.Add(index, name), false);
  }
}

// A folder's own files in listing order, then each subfolder's whole subtree, depth first. Hidden
// and system subfolders, links and mount points are not entered. Each file's size and modification
// time are taken here, relative to its open folder, and the size is counted later in Measure. With
// `collectFolders`, every immediate subfolder of `folder` (hidden ones and links to folders too)
// goes to the folders from the same listing. Every folder entered goes to the folder table.
void JunkSearch::CollectFiles(FolderHandle folder, TFolderIndex index, bool collectFolders) {
  struct Frame {
    EntryList subfolders;
    std::size_t next = 0;
    TFolderIndex index = kTopFolder;
  };
  const TRuleJudge* judge = run_.Judge();
  const bool searchSubfolders = run_.Rules().Subfolders != TSubfolders::kIgnore;
  FolderChain chain(walk_, folder);
  std::vector<Frame> frames;
  EntryList entries;

  auto enter = [&](TFolderIndex at) {
    frames.emplace_back();
    Frame& frame = frames.back();
    frame.index = at;
    if (!walk_.ListFolder(chain.Top(), entries)) return;
    for (std::size_t i = 0; i < entries.Count(); ++i) {
      run_.Tick();
      std::uint8_t flags = entries.Flags(i);
      if (flags & platform::kEntryFolder) {
        if (judge && !judge->FolderNameAllowed(entries.Name(i))) continue;
        bool collect = collectFolders && frames.size() == 1;
        if (collect && judge && judge->JudgesFolders()) {
          // Another user's folder is never removed, nor one that was changed too recently.
          std::optional<platform::EntryFacts> facts = walk_.Facts(chain.Top(), entries.CName(i));
          if (!facts || (run_.Rules().OwnerOnly && !facts->ownedByInvokingUser)) continue;
          collect = judge->FolderIsOldEnough(*facts);
        }
        if (collect && run_.Elevated()) collect = run_.MayRemoveWhole(chain.Top(), entries.CName(i), flags);
        if (collect) found_.folders.Add(at, entries.Name(i), std::nullopt);
        if (searchSubfolders && !(flags & (platform::kEntryLink | platform::kEntryHidden | platform::kEntrySystem)))
          frame.subfolders.Add(entries.Name(i), flags);
        continue;
      }
      if (judge && !run_.LeafMayGo(chain.Top(), entries.CName(i))) continue;
      AddFile(chain.Top(), at, entries.CName(i));
    }
  };

  enter(index);
  while (!frames.empty()) {
    Frame& frame = frames.back();
    if (frame.next == frame.subfolders.Count() || chain.Broken()) {
      frames.pop_back();
      if (!frames.empty()) chain.Pop();
      continue;
    }
    std::size_t i = frame.next++;
    const FolderHandle parent = chain.Top();
    if (!chain.Push(frame.subfolders.CName(i))) continue;  // gone, or swapped for a link
    if (!run_.MayEnter(parent, chain.Top())) {
      chain.Pop();
      continue;
    }
    enter(found_.folderTable.Add(frame.index, frame.subfolders.Name(i)));
  }
}

void JunkSearch::AddFile(FolderHandle folder, TFolderIndex index, const char* name) {
  std::optional<platform::MeasuredFile> measured = walk_.MeasureReadableFile(folder, name);
  // What Clean may delete is this very entry, told by its identity: a file that has its name by
  // then (or, on Windows, whose short name it is) stays.
  std::optional<platform::FileIdentity> identity = measured ? measured->identity : std::nullopt;
  if (!identity) {
    std::optional<platform::EntryFacts> facts = walk_.Facts(folder, name);
    if (facts && facts->kind != platform::EntryKind::kNone) identity = facts->identity;
  }
  found_.files.Add(index, name, identity);
  found_.fileFacts.push_back(measured ? TJunkFindings::TFileFacts{measured->bytes, measured->modified}
                                      : TJunkFindings::TFileFacts{-1, 0});
}

void JunkSearch::Measure() {
  const TJunkFoundEvent& report = run_.Report();
  TPathComposer paths(found_.folderTable);
  const TPathList& files = found_.files;
  for (std::size_t i = 0; i < files.Count(); ++i) {
    run_.Tick();
    if (report) {
      try {
        report(paths.Compose(files.Folder(i), files.Name(i)));
      } catch (...) {
        continue;  // a failing report costs the file its size, nothing more
      }
    }
    if (found_.fileFacts[i].bytes > 0) found_.sizeKB += found_.fileFacts[i].bytes / 1024;
  }
}

}  // namespace brisko
