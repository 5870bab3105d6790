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

JunkRemoval::JunkRemoval(JunkItemRun& run, const TJunkFindings& found, TNotDeleted& notDeleted)
    : run_(run), walk_(run.Walk()), found_(found), notDeleted_(notDeleted) {}

bool JunkRemoval::FoldersAllowed(TFolderIndex folder) const {
  const TRuleJudge* judge = run_.Judge();
  if (!judge) return true;
  const TFolderTable& table = found_.folderTable;
  for (; folder != kTopFolder; folder = table.Parent(folder))
    if (!judge->FolderNameAllowed(table.CName(folder))) return false;
  return true;
}

void JunkRemoval::Remove(FolderHandle root) {
  std::vector<TFolderState> states;
  if (root != platform::kNoFolder) states = FoldersChangedRecently(root);
  DeleteFiles(root, std::min(found_.describedFrom, found_.files.Count()));
  if (root != platform::kNoFolder) RemoveFolders(root, states);
  if (root != platform::kNoFolder) AccountReplaced(root);
  DeleteDescriptions(root);
}

// The files that another entry had replaced by the time Clean came to them, written down once the
// folders found are removed: one that lay in such a folder went with it.
void JunkRemoval::AccountReplaced(FolderHandle root) {
  const TPathList& files = found_.files;
  FolderChain chain(walk_, root);
  FolderChainCursor cursor(chain, found_.folderTable);
  TPathComposer paths(found_.folderTable);
  for (std::size_t i : replaced_) {
    const bool moved = cursor.MoveTo(files.Folder(i));
    if (moved ? IsGone(chain.Top(), files.CName(i)) : !chain.Broken()) continue;
    notDeleted_.Add(paths.Compose(files.Folder(i), files.Name(i)), {}, false, TNotDeletedReason::kChanged);
  }
}

bool JunkRemoval::IsGone(FolderHandle parent, const char* name) {
  std::optional<platform::EntryFacts> facts = walk_.Facts(parent, name);
  return facts && facts->kind == platform::EntryKind::kNone;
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
  bool lostTheWay = false;
  for (std::size_t i = 0; i < count; ++i) {
    run_.Tick();
    const std::string& path = paths.Compose(files.Folder(i), files.Name(i));
    if (report) report(path);
    if (lostTheWay) notDeleted_.Add(path, {}, false, TNotDeletedReason::kChanged);
    if (!cursor) continue;
    if (!FoldersAllowed(files.Folder(i))) {
      // The application whose folder holds it has started since Analyze: the file is its own again.
      notDeleted_.Add(path, {}, false, TNotDeletedReason::kInUse);
      continue;
    }
    if (cursor->MoveTo(files.Folder(i))) {
      const FolderHandle folder = chain->Top();
      const char* name = files.CName(i);
      const std::optional<platform::FileIdentity> listed = files.Identity(i);
      if (!listed) {
        // Analyze could not tell this entry from another that might take its name: it stays.
        if (!IsGone(folder, name)) notDeleted_.Add(path, {}, false, TNotDeletedReason::kFailed);
        continue;
      }
      platform::DeleteResult why = platform::DeleteResult::kFailed;
      switch (run_.DeleteLeaf(folder, name, /*orEmptyFolder=*/false, &why, &*listed)) {
        case JunkItemRun::TLeaf::kDeleted: break;
        case JunkItemRun::TLeaf::kKept:
          if (!IsGone(folder, name)) notDeleted_.Add(path, {}, false, TNotDeletedReason::kChanged);
          break;
        case JunkItemRun::TLeaf::kInUse: notDeleted_.Add(path, {}, false, TNotDeletedReason::kInUse); break;
        case JunkItemRun::TLeaf::kFailed:
          if (why == DeleteResult::kChanged) {
            replaced_.push_back(i);
            break;
          }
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
  const TPathList& folders = found_.folders;
  states.assign(folders.Count(), TFolderState::kChangedRecently);
  FolderChain chain(walk_, root);
  FolderChainCursor cursor(chain, found_.folderTable);
  for (std::size_t i = 0; i < folders.Count(); ++i) {
    if (!cursor.MoveTo(folders.Folder(i))) continue;
    std::optional<platform::EntryFacts> facts = walk_.Facts(chain.Top(), folders.CName(i));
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
  const TPathList& folders = found_.folders;
  FolderChain chain(walk_, root);
  FolderChainCursor cursor(chain, found_.folderTable,
                           [this](FolderHandle parent, FolderHandle folder) { return run_.MayEnter(parent, folder); });
  TPathComposer paths(found_.folderTable);
  for (std::size_t i = 0; i < folders.Count(); ++i) {
    const TFolderState state = i < states.size() ? states[i] : TFolderState::kMayGo;
    if (state == TFolderState::kGone) continue;
    if (state == TFolderState::kChangedRecently) {
      notDeleted_.Add(paths.Compose(folders.Folder(i), folders.Name(i)), {}, true, TNotDeletedReason::kChanged);
      continue;
    }
    if (!FoldersAllowed(folders.Folder(i))) {
      notDeleted_.Add(paths.Compose(folders.Folder(i), folders.Name(i)), {}, true, TNotDeletedReason::kInUse);
      continue;
    }
    if (!cursor.MoveTo(folders.Folder(i))) {
      if (chain.Broken()) {
        for (std::size_t rest = i; rest < folders.Count(); ++rest)
          notDeleted_.Add(paths.Compose(folders.Folder(rest), folders.Name(rest)), {}, true,
                          TNotDeletedReason::kChanged);
        return;
      }
      if (!IsGone(chain.Top(), cursor.StoppedAt().c_str()))
        notDeleted_.Add(paths.Compose(folders.Folder(i), folders.Name(i)), {}, true, TNotDeletedReason::kChanged);
      continue;
    }
    if (std::optional<TNotDeletedReason> why = RemoveTree(chain.Top(), folders.CName(i)))
      notDeleted_.Add(paths.Compose(folders.Folder(i), folders.Name(i)), {}, true, *why);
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
  const TPathList& files = found_.files;
  const TFolderTable& table = found_.folderTable;
  TPathComposer paths(table);
  for (std::size_t i = found_.describedFrom; i < files.Count(); ++i) {
    run_.Tick();
    if (report) report(paths.Compose(files.Folder(i), files.Name(i)));
    // Only a description that lies right in the descriptions' folder, as these rules name it (the
    // location's own folder when they name none).
    const TFolderIndex folder = files.Folder(i);
    if (!descriptions) continue;
    if (described->DescriptionsFolder.empty()
            ? folder != kTopFolder
            : folder == kTopFolder || table.Parent(folder) != kTopFolder ||
                  described->DescriptionsFolder != table.CName(folder))
      continue;
    const std::string_view name = files.Name(i);
    if (!described->IsDescription(name)) continue;
    bool itemGone = itemsGone;
    if (items) {
      std::string item = described->ItemOf(name);
      itemGone = IsGone(items->Top(), item.c_str());
    }
    if (!itemGone) continue;
    const std::optional<platform::FileIdentity> listed = files.Identity(i);
    if (!listed) {
      // Analyze could not tell this entry from another that might take its name: it stays.
      if (!IsGone(descriptions->Top(), files.CName(i)))
        notDeleted_.Add(paths.Compose(folder, name), {}, false, TNotDeletedReason::kFailed);
      continue;
    }
    // Judged as every entry is, just before it goes, and only while it is still the one listed.
    DeleteResult why = DeleteResult::kFailed;
    switch (run_.DeleteLeaf(descriptions->Top(), files.CName(i), /*orEmptyFolder=*/false, &why, &*listed)) {
      case JunkItemRun::TLeaf::kDeleted: break;
      case JunkItemRun::TLeaf::kKept:
        notDeleted_.Add(paths.Compose(folder, name), {}, false, TNotDeletedReason::kChanged);
        break;
      case JunkItemRun::TLeaf::kInUse:
        notDeleted_.Add(paths.Compose(folder, name), {}, false, TNotDeletedReason::kInUse);
        break;
      case JunkItemRun::TLeaf::kFailed:
        notDeleted_.Add(paths.Compose(folder, name), {}, false,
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
