#include "JunkItemRun.h"

#include <utility>

#include "JunkRemoval.h"
#include "JunkSearch.h"
#include "ProtectedFolders.h"
#include "Translation.h"

namespace brisko {

using platform::FolderGuard;
using platform::FolderHandle;

namespace {

// How many entries a walk handles between two calls of the caller's ProcessMessages hook.
constexpr unsigned kEntriesPerTick = 32;

}  // namespace

JunkItemRun::JunkItemRun(TJunkItem& item, platform::FolderWalk& walk, platform::SystemFacts& system)
    : item_(item),
      walk_(walk),
      system_(system),
      report_(item.onJunkFound_),
      pump_(item.processMessages_),
      rules_(item.Rules),
      elevated_(system.IsElevated()) {
  if (item.busy_) throw EJunkBusy(Tr("This location is being analysed or cleaned; try again when that has finished."));
  item.busy_ = true;
  item.stopRequested_ = false;
}

JunkItemRun::~JunkItemRun() { item_.busy_ = false; }

void JunkItemRun::StartJudging(FolderHandle root) {
  if (!rules_.Any()) return;
  judge_.emplace(rules_, system_);
  if (!item_.skipReason_.empty()) return;
  if (judge_->RunningAppsUnknown()) {
    // TRANSLATORS: why the caches of sandboxed applications are left alone.
    item_.skipReason_ = Text("the applications that run cannot be told");
    return;
  }
  std::vector<std::string> present;
  for (const std::string& app : judge_->RunningApps()) {
    std::optional<platform::EntryFacts> facts = walk_.Facts(root, app.c_str());
    if (facts && facts->kind == platform::EntryKind::kFolder) present.push_back(app);
  }
  if (!present.empty()) item_.skipReason_ = RunningAppsReason(present);
}

void JunkItemRun::Tick() {
  if (item_.stopRequested_) throw TRunStopped{};
  if (++ticks_ % kEntriesPerTick == 0 && pump_) {
    pump_();
    if (item_.stopRequested_) throw TRunStopped{};
  }
}

bool JunkItemRun::MayEnter(FolderHandle parent, FolderHandle folder) {
  if (elevated_ && !walk_.PlacedByTrustedUsers(parent, folder)) return false;
  const TRuleJudge* judge = Judge();
  if (!judge || !judge->JudgesFolders()) return true;
  std::optional<platform::EntryFacts> facts = walk_.Facts(folder, "");
  return facts && judge->FolderMayBeEntered(*facts);
}

bool JunkItemRun::MayRemoveWhole(FolderHandle folder, const char* name, std::uint8_t flags) {
  if (!elevated_ || (flags & platform::kEntryLink)) return true;
  FolderGuard sub(walk_.OpenSubfolder(folder, name), walk_);
  return sub.IsOpen() && walk_.PlacedByTrustedUsers(folder, sub.Get());
}

bool JunkItemRun::LeafMayGo(FolderHandle folder, const char* name) {
  const TRuleJudge* judge = Judge();
  if (!judge) return true;
  if (!judge->NameMayGo(name)) return false;
  if (!judge->NeedsFacts()) return true;
  std::optional<platform::EntryFacts> facts = walk_.Facts(folder, name);
  if (!facts || !judge->FactsMayGo(*facts)) return false;
  return !rules_.NotInUse || (facts->kind == platform::EntryKind::kFile &&
                              walk_.UseOf(folder, name) == platform::FileUse::kUnused);
}

JunkItemRun::TLeaf JunkItemRun::DeleteLeaf(FolderHandle folder, const char* name, bool orEmptyFolder,
                                           platform::DeleteResult* why, const platform::FileIdentity* listed) {
  using platform::DeleteResult;
  // Something already gone is no failure: someone else deleted or moved it first.
  const auto outcome = [why](DeleteResult result) {
    if (result == DeleteResult::kDeleted || result == DeleteResult::kGone) return TLeaf::kDeleted;
    if (why) *why = result;
    return TLeaf::kFailed;
  };
  const TRuleJudge* judge = Judge();
  if (!judge) {
    const DeleteResult asFile = walk_.DeleteEntry(folder, name, listed);
    if (!orEmptyFolder || asFile == DeleteResult::kDeleted || asFile == DeleteResult::kGone) return outcome(asFile);
    const DeleteResult asFolder = walk_.RemoveEmptyFolder(folder, name);
    if (asFolder == DeleteResult::kDeleted || asFolder == DeleteResult::kGone) return TLeaf::kDeleted;
    // The more telling answer: a folder is no wrong kind for the second call.
    return outcome(asFile == DeleteResult::kWrongKind ? asFolder : asFile);
  }
  if (!judge->NameMayGo(name)) return TLeaf::kKept;
  std::optional<platform::EntryFacts> facts;
  if (judge->NeedsFacts()) {
    facts = walk_.Facts(folder, name);
    if (facts && facts->kind == platform::EntryKind::kNone) return TLeaf::kDeleted;
    if (!facts || !judge->FactsMayGo(*facts)) return TLeaf::kKept;
    // Judged by another entry's facts: that one is not what was listed.
    if (listed && facts->identity != *listed) return outcome(DeleteResult::kChanged);
  }
  if (!rules_.NotInUse) return outcome(walk_.DeleteEntry(folder, name, listed));
  // Decided at the moment of the deletion: a file opened or mapped since Analyze, or since the
  // last look, stays. What is not a regular file cannot be told unused.
  if (!facts || facts->kind != platform::EntryKind::kFile) return TLeaf::kKept;
  // (facts->identity is the listed one's when there is one.)
  switch (walk_.DeleteFileIfUnused(folder, name, facts->identity)) {
    case platform::UnusedDeletion::kDeleted: return TLeaf::kDeleted;
    case platform::UnusedDeletion::kInUse:
    case platform::UnusedDeletion::kUnknownUse: return TLeaf::kInUse;
    case platform::UnusedDeletion::kFailed: return outcome(DeleteResult::kFailed);
    default: return TLeaf::kKept;
  }
}

FolderHandle OpenLocationFolder(const std::string& path, const std::string& settingsFile, platform::FolderWalk& walk,
                                platform::SystemFacts& system, TText& reason) {
  if (path.empty()) return platform::kNoFolder;
  if (!platform::IsAbsolutePath(path)) {
    reason = Text("\"%1\" is not an absolute path", {path});
    return platform::kNoFolder;
  }
  // Every run, elevated or not: a path that another user can change lets that user choose what
  // the run deletes, and even an ordinary run holds rights that the other user lacks, over the
  // running user's own files.
  FolderGuard folder(platform::kNoFolder, walk);
  std::string changeable;
  folder.Reset(walk.OpenTrustedFolder(path, changeable));
  // TRANSLATORS: %1 is the path of a file or folder.
  if (!folder.IsOpen() && !changeable.empty()) reason = Text("%1 can be changed by another user", {changeable});
  if (folder.IsOpen() && !settingsFile.empty()) {
    // Judged on the very folder that the run will work from.
    TText protectedBecause = ProtectedFolderReason(folder.Get(), path, settingsFile, walk, system);
    if (!protectedBecause.empty()) {
      reason = std::move(protectedBecause);
      return platform::kNoFolder;
    }
  }
  return folder.Release();
}

void JunkItemRun::Analyze() {
  TJunkFindings& found = item_.found_;
  found.Clear();
  item_.notDeleted_.Clear();
  item_.skipReason_ = {};
  try {
    if (!MustLeaveAlone(rules_, item_.skipReason_, walk_, system_)) {
      FolderGuard root(OpenLocation(item_.path_), walk_);
      std::optional<platform::FileIdentity> identity;
      if (root.IsOpen()) identity = walk_.Identity(root.Get());
      if (identity) {
        // Held from here on: the lists below name what is in this folder and nowhere else.
        found.analysedPath = item_.path_;
        found.analysedIdentity = identity;
        found.analysedRoot = std::move(root);
        StartJudging(found.analysedRoot.Get());
        JunkSearch(*this, found).Search(found.analysedRoot.Get(), item_.path_, item_.Filter);
      }
    }
    if (found.describedFrom == TJunkFindings::kNotDescribed) found.describedFrom = found.files.Count();
    JunkSearch(*this, found).Measure();
  } catch (const TRunStopped&) {
    // The program is closing: the lists hold what was found so far.
    if (found.describedFrom == TJunkFindings::kNotDescribed) found.describedFrom = found.files.Count();
  }
  found.analysed = true;
}

void JunkItemRun::Clean() {
  const TJunkFindings& found = item_.found_;
  item_.notDeleted_.Clear();
  try {
    FolderHandle root = platform::kNoFolder;
    if (found.analysedRoot.IsOpen()) {
      item_.skipReason_ = {};
      if (!MustLeaveAlone(rules_, item_.skipReason_, walk_, system_)) {
        // The path must still lead to the folder that Analyze searched, by the same rules. It may
        // have been replaced since (a link swapped in, the folder renamed away): then the lists
        // describe another place, and nothing is touched. The comparison is sound because the
        // searched folder has been held open: its identity cannot have passed to a new folder.
        FolderGuard now(OpenLocation(found.analysedPath), walk_);
        bool same = now.IsOpen() && walk_.Identity(now.Get()) == found.analysedIdentity;
        if (!same && item_.skipReason_.empty() && now.IsOpen())
          item_.skipReason_ = Text("%1 is no longer the folder that was analysed", {found.analysedPath});
        if (same && walk_.IsRootFolder(found.analysedRoot.Get()))
          item_.skipReason_ = Text("%1 is the root folder of the system", {found.analysedPath});
        else if (same)
          root = found.analysedRoot.Get();
      }
    }
    // Judged again now: a file that became newer, changed hands or was opened since Analyze stays.
    if (root != platform::kNoFolder) StartJudging(root);
    JunkRemoval(*this, found, item_.notDeleted_).Remove(root);
  } catch (const TRunStopped&) {
  }
}

}  // namespace brisko
