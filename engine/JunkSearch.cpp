#include "JunkSearch.h"

#include <cstdint>
#include <optional>
#include <vector>

#include "AsciiText.h"
#include "FolderChain.h"
#include "JunkItemRun.h"

namespace brisko {

using platform::EntryList;
using platform::FolderHandle;
using TSubfolders = TCleanRules::TSubfolders;

JunkSearch::JunkSearch(JunkItemRun& run, TJunkFindings& found) : run_(run), walk_(run.Walk()), found_(found) {}

void JunkSearch::Search(FolderHandle root, const std::string& path, const std::string& filter) {
  const TCleanRules& rules = run_.Rules();
  found_.folderTable.Reset(path);
  if (rules.DescribedItems)
    CollectDescribedItems(root);
  else if (filter.empty())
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

// The items of a location that keeps them in one subfolder, each described by a file in another:
// the items as an unfiltered location's files and folders, then the descriptions, which Clean
// deletes last.
void JunkSearch::CollectDescribedItems(FolderHandle root) {
  const TCleanRules::TDescribedItems& described = *run_.Rules().DescribedItems;
  {
    FolderChain chain(walk_, root);
    if (chain.Push(described.ItemsFolder.c_str()) && run_.MayEnter(root, chain.Top()))
      CollectFiles(chain.Top(), found_.folderTable.Add(kTopFolder, described.ItemsFolder),
                   run_.Rules().Subfolders == TSubfolders::kRemove);
  }
  found_.describedFrom = found_.files.Count();
  FolderChain chain(walk_, root);
  if (!chain.Push(described.DescriptionsFolder.c_str()) || !run_.MayEnter(root, chain.Top())) return;
  EntryList entries;
  if (!walk_.ListFolder(chain.Top(), entries)) return;
  const TFolderIndex descriptions = found_.folderTable.Add(kTopFolder, described.DescriptionsFolder);
  for (std::size_t i = 0; i < entries.Count(); ++i) {
    run_.Tick();
    std::string_view name = entries.Name(i);
    if (entries.Has(i, platform::kEntryFolder) || !described.IsDescription(name)) continue;
    AddFile(chain.Top(), descriptions, entries.CName(i));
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
