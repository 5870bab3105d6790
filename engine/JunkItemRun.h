// One run of a location's Analyze or Clean: the parts of the system it works through, the copies
// of the item's handler, hook and rules that it works with, the judge of its rules, and the stops
// it makes to let the window run.
//
// A run opens the location's folder and hands it to the search (JunkSearch) or to the removal
// (JunkRemoval), which ask the run about every folder they would enter and every entry they would
// list or delete. Only a run writes what an item found (TJunkFindings).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "CleanRules.h"
#include "JunkItem.h"
#include "platform/FolderWalk.h"
#include "platform/SystemFacts.h"

namespace brisko {

// Thrown inside a run when the item was asked to stop; caught where the run began.
struct TRunStopped {};

// Opens the folder of a location's `path` as a run does (only when no other user can change where
// the path leads, FolderWalk::OpenTrustedFolder), or sets `reason` to why the path may not be
// used. A location of the settings file `settingsFile` (empty for a built-in one) may not be a
// protected folder (ProtectedFolders.h). An empty path, or a folder that does not exist, is no reason:
// kNoFolder with `reason` unchanged.
platform::FolderHandle OpenLocationFolder(const std::string& path, const std::string& settingsFile,
                                          platform::FolderWalk& walk, platform::SystemFacts& system,
                                          TText& reason);

class JunkItemRun {
 public:
  // Marks the item busy until the run ends. Throws EJunkBusy when it already is. The location is
  // opened, searched and cleaned through `walk`; the facts that the rules judge by come from
  // `system`.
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

  // Whether the run holds rights over other users' files (SystemFacts::IsElevated), as it did when
  // it began.
  bool Elevated() const { return elevated_; }
  // Whether the walk may enter the open `folder`, just opened as an entry of the open `parent`: by
  // the rules, and in an elevated run only where no other user could have put it
  // (FolderWalk::PlacedByTrustedUsers). A folder that it may not enter it may not remove either.
  bool MayEnter(platform::FolderHandle parent, platform::FolderHandle folder);
  // Whether the subfolder `name` of `folder`, listed with `flags`, may be listed among the folders
  // that Clean removes whole, as far as where it stands goes: in an elevated run only where it may
  // be entered (a link, which goes as a link, may be listed).
  bool MayRemoveWhole(platform::FolderHandle folder, const char* name, std::uint8_t flags);
  // Whether the rules let the entry `name` of `folder`, which is not entered as a folder, be
  // listed (Analyze): a file that the rules want unused must be unused now.
  bool LeafMayGo(platform::FolderHandle folder, const char* name);
  // What Clean did with such an entry.
  enum class TLeaf : std::uint8_t {
    kDeleted,  // deleted, or already gone
    kKept,     // the rules keep it now: it changed since Analyze
    kInUse,    // a process uses it, or whether one does cannot be told
    kFailed,   // it could not be deleted
  };
  // Deletes the entry `name` of `folder`, not entered as a folder, when the rules let it go now. A
  // file that the rules want unused goes only if no process uses it at the moment it is deleted
  // (FolderWalk::DeleteFileIfUnused). With `orEmptyFolder`, and without rules, an empty folder that
  // could not be entered goes too. On kFailed, `why` (when given) says what the system answered.
  // With `listed`, the entry goes only while it is still that entry (FolderWalk::DeleteEntry);
  // another one that has its name since stays, as kFailed with kChanged.
  TLeaf DeleteLeaf(platform::FolderHandle folder, const char* name, bool orEmptyFolder = false,
                   platform::DeleteResult* why = nullptr, const platform::FileIdentity* listed = nullptr);
  // Counts one entry, and every few entries lets the caller's window run. Throws TRunStopped once
  // the item was asked to stop.
  void Tick();

 private:
  // OpenLocationFolder with the item's SkipReason as the reason.
  platform::FolderHandle OpenLocation(const std::string& path) {
    return OpenLocationFolder(path, item_.SettingsFile, walk_, system_, item_.skipReason_);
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
  const bool elevated_;
  unsigned ticks_ = 0;
};

}  // namespace brisko
