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

namespace {

// Splits a stored path below the location's folder into the folders on the way ("a/b") and the
// entry's own name; false when it does not lie below `rootPrefix`.
bool SplitBelow(std::string_view path, std::string_view rootPrefix, std::string_view& folders, std::string& name) {
  if (path.compare(0, rootPrefix.size(), rootPrefix) != 0) return false;
  std::string_view relative = path.substr(rootPrefix.size());
  std::size_t slash = relative.rfind(platform::kPathDelimiter);
  folders = slash == std::string_view::npos ? std::string_view() : relative.substr(0, slash);
  name.assign(slash == std::string_view::npos ? relative : relative.substr(slash + 1));
  return !name.empty();
}

}  // namespace

JunkRemoval::JunkRemoval(JunkItemRun& run, const TJunkFindings& found) : run_(run), walk_(run.Walk()), found_(found) {}

bool JunkRemoval::FoldersAllowed(std::string_view folders) const {
  const TRuleJudge* judge = run_.Judge();
  if (!judge) return true;
  while (!folders.empty()) {
    std::size_t end = folders.find(platform::kPathDelimiter);
    if (!judge->FolderNameAllowed(folders.substr(0, end))) return false;
    if (end == std::string_view::npos) break;
    folders.remove_prefix(end + 1);
  }
  return true;
}

void JunkRemoval::Remove(FolderHandle root) {
  std::vector<bool> changedRecently;
  if (root != platform::kNoFolder) changedRecently = FoldersChangedRecently(root);
  DeleteFiles(root, std::min(found_.describedFrom, found_.files.Count()));
  if (root != platform::kNoFolder) RemoveFolders(root, changedRecently);
  DeleteDescriptions(root);
}

// Deletes the first `count` files by resolving each stored path again, one folder at a time from
// the location's folder. `root` is kNoFolder when nothing may be deleted; the files are still
// reported.
void JunkRemoval::DeleteFiles(FolderHandle root, std::size_t count) {
  std::optional<FolderChain> chain;
  std::optional<FolderChainCursor> cursor;
  if (root != platform::kNoFolder) {
    chain.emplace(walk_, root);
    cursor.emplace(*chain, [this](FolderHandle folder) { return run_.MayEnter(folder); });
  }
  const TJunkFoundEvent& report = run_.Report();
  const std::string rootPrefix = platform::ChildPrefix(found_.analysedPath);
  std::string path, name;
  for (std::size_t i = 0; i < count; ++i) {
    run_.Tick();
    path.assign(found_.files[i]);
    if (report) report(path);
    std::string_view folders;
    if (!cursor || !SplitBelow(path, rootPrefix, folders, name) || !FoldersAllowed(folders)) continue;
    if (cursor->MoveTo(folders)) {
      if (run_.LeafMayGo(chain->Top(), name.c_str())) walk_.DeleteEntry(chain->Top(), name.c_str());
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
  recent.assign(found_.folders.Count(), true);
  FolderChain chain(walk_, root);
  FolderChainCursor cursor(chain);
  const std::string rootPrefix = platform::ChildPrefix(found_.analysedPath);
  std::string name;
  for (std::size_t i = 0; i < found_.folders.Count(); ++i) {
    std::string_view folders;
    if (!SplitBelow(found_.folders[i], rootPrefix, folders, name) || !cursor.MoveTo(folders)) continue;
    std::optional<platform::EntryFacts> facts = walk_.Facts(chain.Top(), name.c_str());
    recent[i] = !facts || !judge->FolderIsOldEnough(*facts);
  }
  return recent;
}

// Removes each folder found with everything in it, depth first, working on folder handles. The
// first entry that cannot be removed ends the removal of that folder, and the next one follows. A
// folder marked in `changedRecently` stays.
void JunkRemoval::RemoveFolders(FolderHandle root, const std::vector<bool>& changedRecently) {
  FolderChain chain(walk_, root);
  FolderChainCursor cursor(chain, [this](FolderHandle folder) { return run_.MayEnter(folder); });
  const std::string rootPrefix = platform::ChildPrefix(found_.analysedPath);
  std::string name;
  for (std::size_t i = 0; i < found_.folders.Count(); ++i) {
    if (i < changedRecently.size() && changedRecently[i]) continue;
    std::string_view folders;
    if (!SplitBelow(found_.folders[i], rootPrefix, folders, name) || !FoldersAllowed(folders)) continue;
    if (!cursor.MoveTo(folders)) {
      if (chain.Broken()) return;
      continue;
    }
    RemoveTree(chain.Top(), name.c_str());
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
    if (!described->ItemsFolder.empty() &&
        (!items->Push(described->ItemsFolder.c_str()) || !run_.MayEnter(items->Top()))) {
      std::optional<platform::EntryFacts> facts = walk_.Facts(root, described->ItemsFolder.c_str());
      itemsGone = facts && facts->kind == platform::EntryKind::kNone;
      items.reset();
    }
    descriptions.emplace(walk_, root);
    if (!described->DescriptionsFolder.empty() &&
        (!descriptions->Push(described->DescriptionsFolder.c_str()) || !run_.MayEnter(descriptions->Top())))
      descriptions.reset();
  }
  std::string prefix;
  if (described) {
    prefix = platform::ChildPrefix(found_.analysedPath);
    if (!described->DescriptionsFolder.empty()) prefix += described->DescriptionsFolder + platform::kPathDelimiter;
  }
  std::string path;
  for (std::size_t i = found_.describedFrom; i < found_.files.Count(); ++i) {
    run_.Tick();
    path.assign(found_.files[i]);
    if (report) report(path);
    if (!descriptions || path.compare(0, prefix.size(), prefix) != 0) continue;
    std::string name = path.substr(prefix.size());
    if (name.find(platform::kPathDelimiter) != std::string::npos || !described->IsDescription(name)) continue;
    bool itemGone = itemsGone;
    if (items) {
      std::string item = described->ItemOf(name);
      std::optional<platform::EntryFacts> facts = walk_.Facts(items->Top(), item.c_str());
      itemGone = facts && facts->kind == platform::EntryKind::kNone;
    }
    if (itemGone && run_.LeafMayGo(descriptions->Top(), name.c_str())) walk_.DeleteEntry(descriptions->Top(), name.c_str());
  }
}

bool JunkRemoval::RemoveLeaf(FolderHandle parent, const char* name) {
  run_.Tick();
  // Not entered as a folder: a file, a link, a mount point, or a folder that cannot be opened
  // (which can still go when it is empty).
  return walk_.DeleteEntry(parent, name) || walk_.RemoveEmptyFolder(parent, name);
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
  // opening and listing them. Rules that judge folders by their owner see each one opened first.
  const bool judged = judge && judge->JudgesFolders();
  if (!judged && walk_.RemoveEmptyFolder(parent, name)) return true;
  FolderChain chain(walk_, parent);
  if (!chain.Push(name)) return run_.LeafMayGo(parent, name) && RemoveLeaf(parent, name);
  if (!run_.MayEnter(chain.Top())) return false;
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
    if (realFolder && chain.Push(entry)) {
      if (!run_.MayEnter(chain.Top())) {
        chain.Pop();
        frame.keptSome = true;
        continue;
      }
      names.emplace_back(entry);
      frames.emplace_back();
      if (!walk_.ListFolder(chain.Top(), frames.back().entries)) return false;
      continue;
    }
    if (!run_.LeafMayGo(chain.Top(), entry)) {
      frame.keptSome = true;
      continue;
    }
    if (!RemoveLeaf(chain.Top(), entry)) return false;
  }
  return true;
}

}  // namespace brisko
