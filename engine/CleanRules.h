// The rules that let a location clean only what is safe to clean: old enough, the user's own, not
// in use, of the right kind and name, in the right subfolders, with the right rights. A location
// from the settings file has none (TCleanRules{}), and cleans its folder whole; the built-in ones
// carry what their folders need.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FolderWalk.h"
#include "platform/SystemFacts.h"

namespace brisko {

struct TCleanRules {
  // What a location does with the subfolders of its folder (with SubPaths: of the folders they
  // reach).
  enum class TSubfolders : std::uint8_t {
    kRemove,  // searched, and each immediate subfolder removed with everything in it
    kKeep,    // searched, their files cleaned, the folders themselves kept
    kIgnore,  // neither searched nor removed: only the folder's own files are cleaned
  };
  TSubfolders Subfolders = TSubfolders::kRemove;
  // With a Filter or SubPaths: the subfolders they reach stay, and each is cleaned as a plain
  // location's folder is (its files, and its subfolders as Subfolders says). Without it a folder
  // they reach is removed whole.
  bool KeepMatchedFolders = false;

  // Paths of name patterns (NamePattern.h) below the location's folder, their names joined by "/"
  // ("*/Cache", "Partitions/*/GPUCache", "Minidump/*.dmp"): only what they reach is listed and
  // cleaned, and nothing else in the location's folder is entered. A name is matched one folder at
  // a time, never through a link or into a mount point; on Windows letters A to Z match either
  // case. A folder reached is cleaned as KeepMatchedFolders says; a file reached is judged by the
  // other rules. Empty: the whole folder (or the Filter's folders).
  std::vector<std::string> SubPaths;

  // A file goes only when it has not been used for this many seconds (EntryFacts::lastUsed). A
  // subfolder goes only when it had not been changed for as long when Clean began, and when
  // nothing is left in it after its own entries were judged one by one.
  std::int64_t MinimumAgeSeconds = 0;
  // Only what the invoking user owns goes, and folders of anyone else are never entered.
  bool OwnerOnly = false;
  // Only regular files go: never links, sockets, FIFOs or devices.
  bool RegularFilesOnly = false;
  // Only regular files that no process holds open or has mapped go: asked of the system when
  // Analyze lists a file, and decided again at the moment Clean deletes it, together with the
  // deletion (FolderWalk::DeleteFileIfUnused). A file whose use the system cannot tell stays.
  bool NotInUse = false;
  // Name patterns (NamePattern.h) of which a file must match one to go; empty: any name.
  std::vector<std::string> FilePatterns;
  // Names of files and folders that always stay; a folder named so is neither entered nor removed.
  std::vector<std::string> KeepNames;
  // Only a run with the rights of the system's administrator (SystemFacts::IsElevated) may touch
  // the location; an ordinary run leaves it alone and says that it needs them.
  bool ElevatedOnly = false;
  // The first names of the SubPaths (the location's own subfolders) are identifiers of sandboxed
  // applications (SystemFacts::RunningSandboxedApps): the folder of one that runs is left alone,
  // and the location says so.
  bool SandboxedAppFolders = false;

  // A program whose running makes the location's files its own: while it runs (a process of the
  // invoking user, SystemFacts::IsProgramRunning, or one of its locks), the location is left alone
  // and its line says why ("Firefox is running").
  struct TProgram {
    std::string Name{};                    // as the user knows it
    std::vector<std::string> Processes{};  // executable names, SystemFacts::IsProgramRunning
    // Entries that exist only while it runs: a folder, and a path of name patterns below it
    // ("*/lock"), matched one name at a time. Links to folders on the way are followed (a profile
    // may live elsewhere), for reading only; the last name counts whatever it is, a link too.
    std::vector<std::pair<std::string, std::string>> Locks{};
    // Files that always exist and mean that it runs while a process holds one of them open
    // (FolderWalk::UseOf): a folder and a path of name patterns below it, found as Locks are. One
    // whose use cannot be told counts as held.
    std::vector<std::pair<std::string, std::string>> HeldFiles{};
  };
  std::optional<TProgram> LeaveAloneWhileRunning;

  // A location whose items are each described by a file of their own: the items stand in one
  // subfolder ("files"), or in the location's folder itself, named with a prefix ("$R..."); each
  // description in another subfolder ("info") or the same folder, named after its item with a
  // suffix ("doc.trashinfo") or with another prefix ("$I..."). The items are cleaned as a plain
  // location's folder is, each description is deleted only once its item is gone, and nothing else
  // in the location's folder is touched.
  struct TDescribedItems {
    // How a description tells where its item came from.
    enum class TFormat : std::uint8_t {
      kNone,
      kTrashInfo,    // freedesktop.org's Trash: a key file whose "Path=" names the original
      kRecycleBinI,  // Windows' Recycle Bin: an "$I" file of version 1 or 2
    };
    std::string ItemsFolder{};         // empty: the location's folder
    std::string DescriptionsFolder{};  // empty: the location's folder
    std::string Suffix{};
    std::string ItemPrefix{};
    std::string DescriptionPrefix{};
    TFormat Format = TFormat::kNone;

    // Whether `name` may be an item: it begins with ItemPrefix (and, in a folder shared with the
    // descriptions, is none of them).
    bool IsItem(std::string_view name) const;
    // Whether `name` is an item's description: DescriptionPrefix, the item's name without its
    // ItemPrefix, then Suffix.
    bool IsDescription(std::string_view name) const;
    // The name of the item that the description `name` describes (IsDescription(name)).
    std::string ItemOf(std::string_view name) const;
  };
  std::optional<TDescribedItems> DescribedItems;

  // True when any rule differs from a plain folder's (a location from the settings file).
  bool Any() const;
};

// Whether `name` matches the name pattern `pattern` as names compare on this system: on Windows
// the letters A to Z match either case.
bool MatchesSystemNamePattern(std::string_view pattern, std::string_view name);

// Whether something that one of `rules`' SubPaths reaches exists below the open `folder`, through
// real subfolders only. True for rules without SubPaths.
bool AnySubPathMatches(const TCleanRules& rules, platform::FolderWalk& walk, platform::FolderHandle folder);

// Judges entries by a location's rules for one Analyze or one Clean, with the time taken once at its
// start from `system`. Whether a file is in use is not its to judge: the run asks the walk about
// each file (JunkItemRun).
class TRuleJudge {
 public:
  TRuleJudge(const TCleanRules& rules, platform::SystemFacts& system);

  // True when a file's facts must be read before it may go (some rule looks at more than names).
  bool NeedsFacts() const { return needsFacts_; }
  // Whether a file (or a link, or anything that is not a folder) named `name` may be listed and
  // deleted, judged by its name alone.
  bool NameMayGo(std::string_view name) const;
  // Whether it may, judged by its facts (called only when NeedsFacts()).
  bool FactsMayGo(const platform::EntryFacts& facts) const;
  // Whether a folder named `name` may be entered or removed at all: not one of the KeepNames, nor
  // the folder of a sandboxed application that ran when the judge was made.
  bool FolderNameAllowed(std::string_view name) const;
  // The sandboxed applications that ran when the judge was made (with SandboxedAppFolders), and
  // whether they could not be told (then no folder is allowed at all).
  const std::vector<std::string>& RunningApps() const { return runningApps_; }
  bool RunningAppsUnknown() const { return appsUnknown_; }
  // Whether a folder with these facts (opened, or about to be) may be entered.
  bool FolderMayBeEntered(const platform::EntryFacts& facts) const;
  // Whether a folder's own facts let it be removed (when it empties).
  bool FolderIsOldEnough(const platform::EntryFacts& facts) const;
  // True when folders must be judged by their facts at all.
  bool JudgesFolders() const { return rules_.OwnerOnly || rules_.MinimumAgeSeconds > 0; }

 private:
  const TCleanRules& rules_;
  bool needsFacts_;
  std::int64_t newestAllowed_ = 0;
  std::vector<std::string> runningApps_;
  // With SandboxedAppFolders, when the running applications could not be told: no folder at all.
  bool appsUnknown_ = false;
};

// The sentence that says that the folders of the sandboxed applications `apps` (at least one) were
// left alone: "org.gimp.GIMP is running", "2 apps are running: org.a.A, org.b.B".
TText RunningAppsReason(const std::vector<std::string>& apps);

// Why an ordinary run leaves an ElevatedOnly location alone ("needs root").
TText NeedsElevationReason();

// Whether `rules` says the location must be left alone now: it needs the administrator's rights that
// this run lacks; the rules judge by the invoking user (their files, their programs) and `system`
// cannot tell who that is; or one of its programs runs (a process that `system` sees, a lock or a
// held file that `walk` finds). Sets `reason` to the sentence that says why.
bool MustLeaveAlone(const TCleanRules& rules, TText& reason, platform::FolderWalk& walk,
                    platform::SystemFacts& system);

}  // namespace brisko
