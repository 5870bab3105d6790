// One run of a location's Analyze or Clean: the parts of the system it works through, the copies
// of the item's handler, hook and rules that it works with, the judge of its rules, and the stops
// it makes to let the window run.
//
// A run opens the location's folder and hands it to the search (JunkSearch) or to the removal
// (JunkRemoval), which ask the run about every folder they would enter and every entry they would
// list or delete. Only a run writes what an item found (TJunkFindings).
#pragma once

#include <optional>
#include <string>

#include "CleanRules.h"
#include "JunkItem.h"
#include "platform/FolderWalk.h"
#include "platform/SystemFacts.h"

namespace brisko {

// Thrown inside a run when the item was asked to stop; caught where the run began.
struct TRunStopped {};

// Opens the folder of a location's `path` as a run does (in an elevated run only when no other
// user can change where the path leads), or sets `reason` to why the path may not be used. An
// empty path, or a folder that does not exist, is no reason: kNoFolder with `reason` unchanged.
platform::FolderHandle OpenLocationFolder(const std::string& path, platform::FolderWalk& walk,
                                          platform::SystemFacts& system, std::string& reason);

class JunkItemRun {
 public:
  // Marks the item busy until the run ends. Throws EJunkBusy when it already is. The location is
  // opened, searched and cleaned through `walk`; whether the run is elevated, and the facts that
  // the rules judge by, come from `system`.
  JunkItemRun(TJunkItem& item, platform::FolderWalk& walk, platform::SystemFacts& system);
  ~JunkItemRun();
  JunkItemRun(const JunkItemRun&) = delete;
  JunkItemRun& operator=(const JunkItemRun&) = delete;

  // TJunkItem::Analyze and TJunkItem::Clean; each is called once, on a run of its own.
  void Analyze();
  void Clean();

  platform::FolderWalk& Walk() const { return walk_; }
  // The rules as they stood when the run began.
  const TCleanRules& Rules() const { return rules_; }
  // Their judge once the location's folder is open; none for a location without rules, which
  // cleans exactly as a plain folder.
  const TRuleJudge* Judge() const { return judge_ ? &*judge_ : nullptr; }
  // The item's handler as it stood when the run began (empty when unset).
  const TJunkFoundEvent& Report() const { return report_; }

  // Whether the rules let the walk enter the open `folder`.
  bool MayEnter(platform::FolderHandle folder);
  // Whether the rules let the entry `name` of `folder`, which is not entered as a folder, be
  // listed or deleted.
  bool LeafMayGo(platform::FolderHandle folder, const char* name);
  // Counts one entry, and every few entries lets the caller's window run. Throws TRunStopped once
  // the item was asked to stop.
  void Tick();

 private:
  // OpenLocationFolder with the item's SkipReason as the reason.
  platform::FolderHandle OpenLocation(const std::string& path) {
    return OpenLocationFolder(path, walk_, system_, item_.skipReason_);
  }
  // Makes the judge of the rules for the open location folder `root`, and notes in the item's
  // SkipReason the sandboxed applications whose folders there it keeps while they run.
  void StartJudging(platform::FolderHandle root);

  TJunkItem& item_;
  platform::FolderWalk& walk_;
  platform::SystemFacts& system_;
  // The run calls its own copies of the handler and the hook: replacing the item's from inside a
  // call would otherwise destroy the function that is running.
  const TJunkFoundEvent report_;
  const TProcessMessagesEvent pump_;
  const TCleanRules rules_;
  std::optional<TRuleJudge> judge_;
  unsigned ticks_ = 0;
};

}  // namespace brisko
