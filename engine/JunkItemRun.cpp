#include "JunkItemRun.h"

#include <utility>

#include "JunkRemoval.h"
#include "JunkSearch.h"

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
      rules_(item.Rules) {
  if (item.busy_) throw EJunkBusy("This location is being analysed or cleaned; try again when that has finished.");
  item.busy_ = true;
  item.stopRequested_ = false;
}

JunkItemRun::~JunkItemRun() { item_.busy_ = false; }

void JunkItemRun::StartJudging(FolderHandle root) {
  if (!rules_.Any()) return;
  judge_.emplace(rules_, system_);
  if (!item_.skipReason_.empty()) return;
  if (judge_->RunningAppsUnknown()) {
    item_.skipReason_ = "the applications that run cannot be told";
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

bool JunkItemRun::MayEnter(FolderHandle folder) {
  const TRuleJudge* judge = Judge();
  if (!judge || !judge->JudgesFolders()) return true;
  std::optional<platform::EntryFacts> facts = walk_.Facts(folder, "");
  return facts && judge->FolderMayBeEntered(*facts);
}

bool JunkItemRun::LeafMayGo(FolderHandle folder, const char* name) {
  const TRuleJudge* judge = Judge();
  if (!judge) return true;
  if (!judge->NameMayGo(name)) return false;
  if (!judge->NeedsFacts()) return true;
  std::optional<platform::EntryFacts> facts = walk_.Facts(folder, name);
  return facts && judge->FactsMayGo(*facts);
}

FolderHandle OpenLocationFolder(const std::string& path, platform::FolderWalk& walk, platform::SystemFacts& system,
                                std::string& reason) {
  if (path.empty()) return platform::kNoFolder;
  if (!platform::IsAbsolutePath(path)) {
    reason = "\"" + path + "\" is not an absolute path";
    return platform::kNoFolder;
  }
  if (!system.IsElevated()) return walk.OpenFolder(path);
  std::string changeable;
  FolderHandle folder = walk.OpenTrustedFolder(path, changeable);
  if (folder == platform::kNoFolder && !changeable.empty()) reason = changeable + " can be changed by another user";
  return folder;
}

void JunkItemRun::Analyze() {
  TJunkFindings& found = item_.found_;
  found.Clear();
  item_.skipReason_.clear();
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
  try {
    FolderHandle root = platform::kNoFolder;
    if (found.analysedRoot.IsOpen()) {
      item_.skipReason_.clear();
      if (!MustLeaveAlone(rules_, item_.skipReason_, walk_, system_)) {
        // The path must still lead to the folder that Analyze searched, by the same rules. It may
        // have been replaced since (a link swapped in, the folder renamed away): then the lists
        // describe another place, and nothing is touched. The comparison is sound because the
        // searched folder has been held open: its identity cannot have passed to a new folder.
        FolderGuard now(OpenLocation(found.analysedPath), walk_);
        bool same = now.IsOpen() && walk_.Identity(now.Get()) == found.analysedIdentity;
        if (!same && item_.skipReason_.empty() && now.IsOpen())
          item_.skipReason_ = found.analysedPath + " is no longer the folder that was analysed";
        if (same && walk_.IsRootFolder(found.analysedRoot.Get()))
          item_.skipReason_ = found.analysedPath + " is the root folder of the system";
        else if (same)
          root = found.analysedRoot.Get();
      }
    }
    // Judged again now: a file that became newer, changed hands or was opened since Analyze stays.
    if (root != platform::kNoFolder) StartJudging(root);
    JunkRemoval(*this, found).Remove(root);
  } catch (const TRunStopped&) {
  }
}

}  // namespace brisko
