// The rules that let a location clean only what is safe to clean: old enough, the user's own, not
// in use, of the right kind and name. A location from the settings file has none (TCleanRules{}),
// and cleans its folder whole; the built-in ones carry what their folders need.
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
  // What a location does with the subfolders of its folder.
  enum class TSubfolders : std::uint8_t {
    kRemove,  // searched, and each immediate subfolder removed with everything in it
    kKeep,    // searched, their files cleaned, the folders themselves kept
    kIgnore,  // neither searched nor removed: only the folder's own files are cleaned
  };
  TSubfolders Subfolders = TSubfolders::kRemove;
  // With a Filter: the matching subfolders stay, and each is cleaned as an unfiltered location's
  // folder is (its files, and its subfolders as Subfolders says).
  bool KeepMatchedFolders = false;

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
  // Names that a file must match to go (NamePattern.h); empty: any name.
  std::string FilePattern;
  // Names of files and folders that always stay; a folder named so is neither entered nor removed.
  std::vector<std::string> KeepNames;

  // A program whose running makes the location's files its own: while it runs (a process of the
  // invoking user, SystemFacts::IsProgramRunning, or one of its locks), the location is left alone
  // and its line says why ("Firefox is running").
  struct TProgram {
    std::string Name;                    // as the user knows it
    std::vector<std::string> Processes;  // executable names, SystemFacts::IsProgramRunning
    // Entries that exist only while it runs: a folder, and a path of name patterns below it
    // ("*/lock"), matched one name at a time. Links to folders on the way are followed (a profile
    // may live elsewhere), for reading only; the last name counts whatever it is, a link too.
    std::vector<std::pair<std::string, std::string>> Locks;
  };
  std::optional<TProgram> LeaveAloneWhileRunning;

  // A location whose items stand in one subfolder of its folder ("files"), each described by a file
  // in another ("info") named after the item with a suffix (".trashinfo"): the items are cleaned as
  // an unfiltered location's folder is, each description is deleted only once its item is gone,
  // and nothing else in the location's folder is touched.
  struct TDescribedItems {
    std::string ItemsFolder;
    std::string DescriptionsFolder;
    std::string Suffix;
    // Whether `name` is an item's description: the item's name followed by the suffix.
    bool IsDescription(std::string_view name) const {
      return name.size() > Suffix.size() && name.compare(name.size() - Suffix.size(), Suffix.size(), Suffix) == 0;
    }
  };
  std::optional<TDescribedItems> DescribedItems;

  // True when any rule differs from a plain folder's (a location from the settings file).
  bool Any() const;
};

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
  // Whether a folder named `name` may be entered or removed at all.
  bool FolderNameAllowed(std::string_view name) const;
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
};

// Whether `rules` says the location must be left alone now, by the programs that `system` sees run
// and the locks that `walk` finds, or because the rules judge by the invoking user (their files,
// their programs) and `system` cannot tell who that is; sets `reason` to the sentence that says why.
bool MustLeaveAlone(const TCleanRules& rules, TText& reason, platform::FolderWalk& walk,
                    platform::SystemFacts& system);

}  // namespace brisko
