#include "JunkRemoval.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "FolderChain.h"
#include "FolderChainCursor.h"
#include "JunkItemRun.h"

namespace brisko {

using platform::EntryList;
using platform::FolderHandle;

JunkRemoval::JunkRemoval(JunkItemRun& run, const TJunkFindings& found) : run_(run), walk_(run.Walk()), found_(found) {}

void JunkRemoval::Remove(FolderHandle root) {
  std::vector<bool> changedRecently;
  if (root != platform::kNoFolder) changedRecently = FoldersChangedRecently(root);
  DeleteFiles(root, std::min(found_.describedFrom, found_.files.Count()));
  if (root != platform::kNoFolder) RemoveFolders(root, changedRecently);
  DeleteDescriptions(root);
}

// Deletes the first `count` files by finding each again, one folder at a time from the location's
// folder. `root` is kNoFolder when nothing may be deleted; the files are still reported.
void JunkRemoval::DeleteFiles(FolderHandle root, std::size_t count) {
  const TPathList& files = found_.files;
  std::optional<FolderChain> chain;
  std::optional<FolderChainCursor> cursor;
  if (root != platform::kNoFolder) {
    chain.emplace(walk_, root);
    cursor.emplace(*chain, found_.folderTable,
                   [this](FolderHandle parent, FolderHandle folder) { return run_.MayEnter(parent, folder); });
  }
  const TJunkFoundEvent& report = run_.Report();
  TPathComposer paths(found_.folderTable);
  for (std::size_t i = 0; i < count; ++i) {
    run_.Tick();
    if (report) report(paths.Compose(files.Folder(i), files.Name(i)));
    if (!cursor) continue;
    if (cursor->MoveTo(files.Folder(i))) {
      run_.DeleteLeaf(chain->Top(), files.CName(i));
    } else if (chain->Broken()) {
      cursor.reset();  // lost the way back up: leave the remaining files alone
    }
  }
}

// Which folders found were changed more recently than the location's minimum age allows, seen
// before Clean deletes anything in them (deleting their files changes them too). Empty when the
// location has no minimum age.
std::vector<bool> JunkRemoval::FoldersChangedRecently(FolderHandle root) {
  std::vector<bool> recent;
  const TRuleJudge* judge = run_.Judge();
  if (!judge || run_.Rules().MinimumAgeSeconds <= 0) return recent;
  const TPathList& folders = found_.folders;
  recent.assign(folders.Count(), true);
  FolderChain chain(walk_, root);
  FolderChainCursor cursor(chain, found_.folderTable);
  for (std::size_t i = 0; i < folders.Count(); ++i) {
    if (!cursor.MoveTo(folders.Folder(i))) continue;
    std::optional<platform::EntryFacts> facts = walk_.Facts(chain.Top(), folders.CName(i));
    recent[i] = !facts || !judge->FolderIsOldEnough(*facts);
  }
  return recent;
}

// Removes each folder found with everything in it, depth first, working on folder handles. The
// first entry that cannot be removed ends the removal of that folder, and the next one follows. A
// folder marked in `changedRecently` stays.
void JunkRemoval::RemoveFolders(FolderHandle root, const std::vector<bool>& changedRecently) {
  const TPathList& folders = found_.folders;
  FolderChain chain(walk_, root);
  FolderChainCursor cursor(chain, found_.folderTable,
                           [this](FolderHandle parent, FolderHandle folder) { return run_.MayEnter(parent, folder); });
  for (std::size_t i = 0; i < folders.Count(); ++i) {
    if (i < changedRecently.size() && changedRecently[i]) continue;
    if (!cursor.MoveTo(folders.Folder(i))) {
      if (chain.Broken()) return;
      continue;
    }
    RemoveTree(chain.Top(), folders.CName(i));
  }
}

// Deletes the descriptions that the last Analyze listed after the items, each only when the item
// it describes is no longer there. Reports each.
void JunkRemoval::DeleteDescriptions(FolderHandle root) {
  const TJunkFoundEvent& report = run_.Report();
  const std::optional<TCleanRules::TDescribedItems>& described = run_.Rules().DescribedItems;
  std::optional<FolderChain> items, descriptions;
  bool itemsGone = false;
  if (root != platform::kNoFolder && described) {
    items.emplace(walk_, root);
    if (!items->Push(described->ItemsFolder.c_str()) || !run_.MayEnter(root, items->Top())) {
      std::optional<platform::EntryFacts> facts = walk_.Facts(root, described->ItemsFolder.c_str());
      itemsGone = facts && facts->kind == platform::EntryKind::kNone;
      items.reset();
    }
    descriptions.emplace(walk_, root);
    if (!descriptions->Push(described->DescriptionsFolder.c_str()) || !run_.MayEnter(root, descriptions->Top()))
      descriptions.reset();
  }
  const TPathList& files = found_.files;
  const TFolderTable& table = found_.folderTable;
  TPathComposer paths(table);
  for (std::size_t i = found_.describedFrom; i < files.Count(); ++i) {
    run_.Tick();
    if (report) report(paths.Compose(files.Folder(i), files.Name(i)));
    // Only a description that lies right in the descriptions' folder, as these rules name it.
    const TFolderIndex folder = files.Folder(i);
    if (!descriptions || folder == kTopFolder || table.Parent(folder) != kTopFolder ||
        described->DescriptionsFolder != table.CName(folder))
      continue;
    const std::string_view name = files.Name(i);
    if (!described->IsDescription(name)) continue;
    bool itemGone = itemsGone;
    if (items) {
      std::string item(name.substr(0, name.size() - described->Suffix.size()));
      std::optional<platform::EntryFacts> facts = walk_.Facts(items->Top(), item.c_str());
      itemGone = facts && facts->kind == platform::EntryKind::kNone;
    }
    if (itemGone) walk_.DeleteEntry(descriptions->Top(), files.CName(i));
  }
}

JunkItemRun::TLeaf JunkRemoval::RemoveLeaf(FolderHandle parent, const char* name) {
  run_.Tick();
  // Not entered as a folder: a file, a link, a mount point, or a folder that cannot be opened
  // (which can still go when it is empty).
  return run_.DeleteLeaf(parent, name, /*orEmptyFolder=*/true);
}

// Removes the folder `name` of `parent` with everything in it. Under a location's rules, an entry
// that may not go is left where it is and the removal goes on; the folders holding it stay, as they
// are not empty. False when the folder stays.
bool JunkRemoval::RemoveTree(FolderHandle parent, const char* name) {
  struct Frame {
    EntryList entries;
    std::size_t next = 0;
    bool keptSome = false;  // an entry stayed by the rules: this folder cannot be removed
  };
  const TRuleJudge* judge = run_.Judge();
  if (judge && !judge->FolderNameAllowed(name)) return false;
  // Most folders are empty by now (their files went first): one call removes them, without
  // opening and listing them. Rules that judge folders by their owner, and an elevated run, which
  // judges where each one stands, see each one opened first.
  const bool judged = (judge && judge->JudgesFolders()) || run_.Elevated();
  if (!judged && walk_.RemoveEmptyFolder(parent, name)) return true;
  FolderChain chain(walk_, parent);
  if (!chain.Push(name)) return RemoveLeaf(parent, name) == JunkItemRun::TLeaf::kDeleted;
  if (!run_.MayEnter(parent, chain.Top())) return false;
  std::vector<Frame> frames(1);
  if (!walk_.ListFolder(chain.Top(), frames.back().entries)) return false;
  std::vector<std::string> names{name};
  while (!frames.empty()) {
    Frame& frame = frames.back();
    if (frame.next == frame.entries.Count()) {
      bool kept = frame.keptSome;
      frames.pop_back();
      if (!chain.Pop()) return false;
      if (kept) {
        if (frames.empty()) return false;
        frames.back().keptSome = true;
        names.pop_back();
        continue;
      }
      run_.Tick();
      if (!walk_.RemoveEmptyFolder(chain.Top(), names.back().c_str())) return false;
      names.pop_back();
      continue;
    }
    std::size_t i = frame.next++;
    const char* entry = frame.entries.CName(i);
    bool realFolder = frame.entries.Has(i, platform::kEntryFolder) && !frame.entries.Has(i, platform::kEntryLink);
    if (realFolder) {
      if (judge && !judge->FolderNameAllowed(entry)) {
        frame.keptSome = true;
        continue;
      }
      run_.Tick();
      if (!judged && walk_.RemoveEmptyFolder(chain.Top(), entry)) continue;
    }
    const FolderHandle here = chain.Top();
    if (realFolder && chain.Push(entry)) {
      if (!run_.MayEnter(here, chain.Top())) {
        chain.Pop();
        frame.keptSome = true;
        continue;
      }
      names.emplace_back(entry);
      frames.emplace_back();
      if (!walk_.ListFolder(chain.Top(), frames.back().entries)) return false;
      continue;
    }
    switch (RemoveLeaf(chain.Top(), entry)) {
      case JunkItemRun::TLeaf::kDeleted: break;
      case JunkItemRun::TLeaf::kKept: frame.keptSome = true; break;
      case JunkItemRun::TLeaf::kFailed: return false;
    }
  }
  return true;
}

}  // namespace brisko
