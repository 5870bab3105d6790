#include "JunkRemoval.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "FolderChain.h"
#include "FolderChainCursor.h"
#include "JunkItemRun.h"

namespace brisko {

using platform::DeleteResult;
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

JunkRemoval::JunkRemoval(JunkItemRun& run, const TJunkFindings& found, TNotDeleted& notDeleted)
    : run_(run), walk_(run.Walk()), found_(found), notDeleted_(notDeleted) {}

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
  std::vector<TFolderState> states;
  if (root != platform::kNoFolder) states = FoldersChangedRecently(root);
  DeleteFiles(root, std::min(found_.describedFrom, found_.files.Count()));
  if (root != platform::kNoFolder) RemoveFolders(root, states);
  DeleteDescriptions(root);
}

bool JunkRemoval::IsGone(FolderHandle parent, const char* name) {
  std::optional<platform::EntryFacts> facts = walk_.Facts(parent, name);
  return facts && facts->kind == platform::EntryKind::kNone;
}

// Deletes the first `count` files by resolving each stored path again, one folder at a time from
// the location's folder. `root` is kNoFolder when nothing may be deleted; the files are still
// reported.
void JunkRemoval::DeleteFiles(FolderHandle root, std::size_t count) {
  std::optional<FolderChain> chain;
  std::optional<FolderChainCursor> cursor;
  if (root != platform::kNoFolder) {
    chain.emplace(walk_, root);
    cursor.emplace(*chain, [this](FolderHandle parent, FolderHandle folder) { return run_.MayEnter(parent, folder); });
  }
  const TJunkFoundEvent& report = run_.Report();
  const std::string rootPrefix = platform::ChildPrefix(found_.analysedPath);
  std::string path, name;
  bool lostTheWay = false;
  for (std::size_t i = 0; i < count; ++i) {
    run_.Tick();
    path.assign(found_.files[i]);
    if (report) report(path);
    if (lostTheWay) notDeleted_.Add(path, {}, false, TNotDeletedReason::kChanged);
    std::string_view folders;
    if (!cursor || !SplitBelow(path, rootPrefix, folders, name)) continue;
    if (!FoldersAllowed(folders)) {
      // The application whose folder holds it has started since Analyze: the file is its own again.
      notDeleted_.Add(path, {}, false, TNotDeletedReason::kInUse);
      continue;
    }
    if (cursor->MoveTo(folders)) {
      const FolderHandle folder = chain->Top();
      platform::DeleteResult why = platform::DeleteResult::kFailed;
      switch (run_.DeleteLeaf(folder, name.c_str(), /*orEmptyFolder=*/false, &why)) {
        case JunkItemRun::TLeaf::kDeleted: break;
        case JunkItemRun::TLeaf::kKept:
          if (!IsGone(folder, name.c_str())) notDeleted_.Add(path, {}, false, TNotDeletedReason::kChanged);
          break;
        case JunkItemRun::TLeaf::kInUse: notDeleted_.Add(path, {}, false, TNotDeletedReason::kInUse); break;
        case JunkItemRun::TLeaf::kFailed:
          // A folder where the file was: it was replaced since Analyze.
          notDeleted_.Add(path, {}, false,
                          why == DeleteResult::kWrongKind ? TNotDeletedReason::kChanged : NotDeletedReasonOf(why));
          break;
      }
    } else if (chain->Broken()) {
      // Lost the way back up: the remaining files stay.
      cursor.reset();
      lostTheWay = true;
      notDeleted_.Add(path, {}, false, TNotDeletedReason::kChanged);
    } else if (!IsGone(chain->Top(), cursor->StoppedAt().c_str())) {
      // A folder on the way is no longer one that may be entered: a link or another user's now.
      notDeleted_.Add(path, {}, false, TNotDeletedReason::kChanged);
    }
  }
}

// Which folders found were changed more recently than the location's minimum age allows, seen
// before Clean deletes anything in them (deleting their files changes them too), and which are
// gone. Empty when the location has no minimum age.
std::vector<JunkRemoval::TFolderState> JunkRemoval::FoldersChangedRecently(FolderHandle root) {
  std::vector<TFolderState> states;
  const TRuleJudge* judge = run_.Judge();
  if (!judge || run_.Rules().MinimumAgeSeconds <= 0) return states;
  states.assign(found_.folders.Count(), TFolderState::kChangedRecently);
  FolderChain chain(walk_, root);
  FolderChainCursor cursor(chain);
  const std::string rootPrefix = platform::ChildPrefix(found_.analysedPath);
  std::string name;
  for (std::size_t i = 0; i < found_.folders.Count(); ++i) {
    std::string_view folders;
    if (!SplitBelow(found_.folders[i], rootPrefix, folders, name) || !cursor.MoveTo(folders)) continue;
    std::optional<platform::EntryFacts> facts = walk_.Facts(chain.Top(), name.c_str());
    if (facts && facts->kind == platform::EntryKind::kNone)
      states[i] = TFolderState::kGone;
    else if (facts && judge->FolderIsOldEnough(*facts))
      states[i] = TFolderState::kMayGo;
  }
  return states;
}

// Removes each folder found with everything in it, depth first, working on folder handles. The
// first entry that cannot be removed ends the removal of that folder, and the next one follows. A
// folder changed too recently stays.
void JunkRemoval::RemoveFolders(FolderHandle root, const std::vector<TFolderState>& states) {
  FolderChain chain(walk_, root);
  FolderChainCursor cursor(chain, [this](FolderHandle parent, FolderHandle folder) { return run_.MayEnter(parent, folder); });
  const std::string rootPrefix = platform::ChildPrefix(found_.analysedPath);
  std::string name;
  for (std::size_t i = 0; i < found_.folders.Count(); ++i) {
    const std::string_view path = found_.folders[i];
    const TFolderState state = i < states.size() ? states[i] : TFolderState::kMayGo;
    if (state == TFolderState::kGone) continue;
    if (state == TFolderState::kChangedRecently) {
      notDeleted_.Add(path, {}, true, TNotDeletedReason::kChanged);
      continue;
    }
    std::string_view folders;
    if (!SplitBelow(path, rootPrefix, folders, name)) continue;
    if (!FoldersAllowed(folders)) {
      notDeleted_.Add(path, {}, true, TNotDeletedReason::kInUse);
      continue;
    }
    if (!cursor.MoveTo(folders)) {
      if (chain.Broken()) {
        for (std::size_t rest = i; rest < found_.folders.Count(); ++rest)
          notDeleted_.Add(found_.folders[rest], {}, true, TNotDeletedReason::kChanged);
        return;
      }
      if (!IsGone(chain.Top(), cursor.StoppedAt().c_str()))
        notDeleted_.Add(path, {}, true, TNotDeletedReason::kChanged);
      continue;
    }
    if (std::optional<TNotDeletedReason> why = RemoveTree(chain.Top(), name.c_str()))
      notDeleted_.Add(path, {}, true, *why);
  }
}

// Deletes the descriptions that the last Analyze listed after the items, each only when the item
// it describes is no longer there. Reports each. A description whose item stays is kept on
// purpose, and the item is what did not go.
void JunkRemoval::DeleteDescriptions(FolderHandle root) {
  const TJunkFoundEvent& report = run_.Report();
  const std::optional<TCleanRules::TDescribedItems>& described = run_.Rules().DescribedItems;
  std::optional<FolderChain> items, descriptions;
  bool itemsGone = false;
  if (root != platform::kNoFolder && described) {
    items.emplace(walk_, root);
    if (!described->ItemsFolder.empty() &&
        (!items->Push(described->ItemsFolder.c_str()) || !run_.MayEnter(root, items->Top()))) {
      itemsGone = IsGone(root, described->ItemsFolder.c_str());
      items.reset();
    }
    descriptions.emplace(walk_, root);
    if (!described->DescriptionsFolder.empty() &&
        (!descriptions->Push(described->DescriptionsFolder.c_str()) || !run_.MayEnter(root, descriptions->Top())))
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
      itemGone = IsGone(items->Top(), item.c_str());
    }
    if (!itemGone) continue;
    // Judged as every entry is, just before it goes.
    DeleteResult why = DeleteResult::kFailed;
    switch (run_.DeleteLeaf(descriptions->Top(), name.c_str(), /*orEmptyFolder=*/false, &why)) {
      case JunkItemRun::TLeaf::kDeleted: break;
      case JunkItemRun::TLeaf::kKept: notDeleted_.Add(path, {}, false, TNotDeletedReason::kChanged); break;
      case JunkItemRun::TLeaf::kInUse: notDeleted_.Add(path, {}, false, TNotDeletedReason::kInUse); break;
      case JunkItemRun::TLeaf::kFailed:
        notDeleted_.Add(path, {}, false,
                        why == DeleteResult::kWrongKind ? TNotDeletedReason::kChanged : NotDeletedReasonOf(why));
        break;
    }
  }
}

std::optional<TNotDeletedReason> JunkRemoval::RemoveLeaf(FolderHandle parent, const char* name) {
  run_.Tick();
  // Not entered as a folder: a file, a link, a mount point, or a folder that cannot be opened
  // (which can still go when it is empty).
  platform::DeleteResult why = platform::DeleteResult::kFailed;
  switch (run_.DeleteLeaf(parent, name, /*orEmptyFolder=*/true, &why)) {
    case JunkItemRun::TLeaf::kDeleted: return std::nullopt;
    case JunkItemRun::TLeaf::kKept:
      if (IsGone(parent, name)) return std::nullopt;
      return TNotDeletedReason::kChanged;
    case JunkItemRun::TLeaf::kInUse: return TNotDeletedReason::kInUse;
    case JunkItemRun::TLeaf::kFailed: break;
  }
  return NotDeletedReasonOf(why);
}

// Removes the folder `name` of `parent` with everything in it. Under a location's rules, an entry
// that may not go is left where it is and the removal goes on; the folders holding it stay, as they
// are not empty. An entry that is gone by the time the removal comes to it is passed over.
std::optional<TNotDeletedReason> JunkRemoval::RemoveTree(FolderHandle parent, const char* name) {
  struct Frame {
    EntryList entries;
    std::size_t next = 0;
    bool keptSome = false;  // an entry stayed by the rules: this folder cannot be removed
  };
  const auto stays = [](DeleteResult result) { return result != DeleteResult::kDeleted && result != DeleteResult::kGone; };
  const TRuleJudge* judge = run_.Judge();
  if (judge && !judge->FolderNameAllowed(name)) return TNotDeletedReason::kChanged;
  // Most folders are empty by now (their files went first): one call removes them, without
  // opening and listing them. Rules that judge folders by their owner, and an elevated run, which
  // judges where each one stands, see each one opened first.
  const bool judged = (judge && judge->JudgesFolders()) || run_.Elevated();
  if (!judged && !stays(walk_.RemoveEmptyFolder(parent, name))) return std::nullopt;
  FolderChain chain(walk_, parent);
  if (!chain.Push(name)) return RemoveLeaf(parent, name);
  if (!run_.MayEnter(parent, chain.Top())) return TNotDeletedReason::kChanged;
  std::vector<Frame> frames(1);
  if (!walk_.ListFolder(chain.Top(), frames.back().entries)) return TNotDeletedReason::kFailed;
  std::vector<std::string> names{name};
  while (!frames.empty()) {
    Frame& frame = frames.back();
    if (frame.next == frame.entries.Count()) {
      bool kept = frame.keptSome;
      frames.pop_back();
      if (!chain.Pop()) return TNotDeletedReason::kChanged;
      if (kept) {
        if (frames.empty()) return TNotDeletedReason::kNotEmpty;
        frames.back().keptSome = true;
        names.pop_back();
        continue;
      }
      run_.Tick();
      const DeleteResult result = walk_.RemoveEmptyFolder(chain.Top(), names.back().c_str());
      // The folder itself could not go: it is the reason when it is the one found, else the reason
      // that the one found still holds something.
      if (stays(result)) return frames.empty() ? NotDeletedReasonOf(result) : TNotDeletedReason::kNotEmpty;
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
      if (!judged && !stays(walk_.RemoveEmptyFolder(chain.Top(), entry))) continue;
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
      if (!walk_.ListFolder(chain.Top(), frames.back().entries)) return TNotDeletedReason::kNotEmpty;
      continue;
    }
    // An entry kept by the rules, or in use, keeps its folder; one that the system refused ends the
    // removal of the folder found.
    if (std::optional<TNotDeletedReason> stayed = RemoveLeaf(chain.Top(), entry)) {
      if (*stayed != TNotDeletedReason::kChanged && *stayed != TNotDeletedReason::kInUse)
        return TNotDeletedReason::kNotEmpty;
      frame.keptSome = true;
    }
  }
  return std::nullopt;
}

}  // namespace brisko
