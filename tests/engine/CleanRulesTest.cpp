// The cleaning rules of a location, on any platform: what Analyze lists under them, and what Clean
// leaves when the facts have changed since.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "BriskoUtils.h"
#include "RuleTestSupport.h"
#include "TestSupport.h"

namespace brisko {
namespace {

using platform::ScopedFileSystem;
using test::Exists;
using test::IdentityOf;
using test::kDay;
using test::MakeFolder;
using test::Recorded;
using test::Snapshot;
using test::Sorted;
using test::TempDir;
using test::Touch;
using test::WriteFile;
using TSubfolders = TCleanRules::TSubfolders;

// A std::map is walked in key order, which puts upper case before lower case. The expected lists
// compared with this result must therefore be written sorted, as in "Low", "Low/x.tmp", "b.log".
// The values, which tell a folder from a file and give its size, are dropped, so a test that cares
// which file holds a name compares the whole Snapshot instead.
std::vector<std::string> Keys(const std::map<std::string, std::string>& snapshot) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : snapshot) keys.push_back(key);
  return keys;
}

// A default TCleanRules counts as no rules at all, its default Subfolders value included, and one
// filled KeepNames is enough to turn Any() true.
TEST(CleanRules, ALocationWithoutRulesHasNone) {
  EXPECT_FALSE(TCleanRules{}.Any());
  TJunkItem item;
  EXPECT_FALSE(item.Rules.Any());
  EXPECT_TRUE(item.IconNames.empty());
  TCleanRules kept;
  kept.KeepNames = {"x"};
  EXPECT_TRUE(kept.Any());
}

// Each row cleans the same tree under another Subfolders value. kRemove takes the files at every
// depth and the folders too, even the one that was empty from the start. kKeep takes the same
// files but leaves the three folders standing. kIgnore does not go below the top, so "a" alone
// goes.
TEST(CleanRules, SubfoldersAreRemovedKeptOrLeftAlone) {
  static const struct {
    TSubfolders subfolders;
    std::vector<std::string> listed;
    std::vector<std::string> left;
  } cases[] = {
      {TSubfolders::kRemove, {"a", "sub/b", "sub/deeper/c"}, {}},
      {TSubfolders::kKeep, {"a", "sub/b", "sub/deeper/c"}, {"empty", "sub", "sub/deeper"}},
      {TSubfolders::kIgnore, {"a"}, {"empty", "sub", "sub/b", "sub/deeper", "sub/deeper/c"}},
  };
  for (const auto& row : cases) {
    TempDir dir;
    WriteFile(dir / "a", 1024);
    WriteFile(dir / "sub/b", 1024);
    WriteFile(dir / "sub/deeper/c", 1024);
    MakeFolder(dir / "empty");
    Recorded r(dir.Path());
    r.item.Rules.Subfolders = row.subfolders;
    r.item.Analyze();
    std::vector<std::string> listed;
    for (const std::string& name : row.listed) listed.push_back(dir / name);
    // Compared without sorting, unlike most lists here, so the order counts as well: the top file
    // first, then "sub/b", then "sub/deeper/c".
    EXPECT_EQ(test::ToVector(r.item.Files()), listed);
    // Each file is 1024 bytes, which makes the size in KB equal to the number of files: 3 for
    // kRemove and kKeep, 1 for kIgnore.
    EXPECT_EQ(r.item.SizeKB(), static_cast<std::int64_t>(listed.size()));
    EXPECT_EQ(r.item.Folders().Empty(), row.subfolders != TSubfolders::kRemove);
    r.item.Clean();
    std::vector<std::string> left;
    for (const std::string& name : row.left) left.push_back(name);
    EXPECT_EQ(Keys(Snapshot(dir.Path())), left);
  }
}

TEST(CleanRules, NamesToKeepAndTheFilePattern) {
  TempDir dir;
  for (const char* name : {"a.tmp", "b.log", "keep.tmp", "Low/x.tmp", "sub/c.tmp", "sub/d.log", "sub/deeper/e.tmp",
                           "sub/kept/f.tmp", "gone/g.tmp"})
    WriteFile(dir / name, 1024);
  Recorded r(dir.Path());
  // Kept names win over the file pattern: "keep.tmp" matches "*.tmp" but also "keep*", so it is
  // not listed. A kept folder shields what lies in it, as "Low/x.tmp" shows, and the names apply
  // below the top too, where "kept" matches "sub/kept".
  r.item.Rules.KeepNames = {"keep*", "Low", "kept"};
  r.item.Rules.FilePatterns = {"*.tmp"};
  r.item.Analyze();
  EXPECT_EQ(Sorted(test::ToVector(r.item.Files())), Sorted({dir / "a.tmp", dir / "sub/c.tmp", dir / "sub/deeper/e.tmp",
                                                       dir / "gone/g.tmp"}));
  // The list holds the topmost folders to remove. "sub/deeper" has no entry of its own, since it
  // goes with "sub", and "Low" is absent because its name is kept.
  EXPECT_EQ(Sorted(test::ToVector(r.item.Folders())), Sorted({dir / "sub", dir / "gone"})) << "a kept folder is not removed";
  r.item.Clean();
  // Inside a removed folder what the rules keep stays, the removal goes on around it, and the
  // folders that hold it stay.
  EXPECT_EQ(Keys(Snapshot(dir.Path())),
            (std::vector<std::string>{"Low", "Low/x.tmp", "b.log", "keep.tmp", "sub",
                                      "sub/d.log", "sub/kept",
                                      "sub/kept/f.tmp"}));
}

TEST(CleanRules, MinimumAgeKeepsWhatWasUsedRecently) {
  TempDir dir;
  for (const char* name : {"old", "fresh", "sub-old/x", "sub-mixed/x", "sub-mixed/fresh"}) WriteFile(dir / name, 1024);
  test::TRuleSystem system;
  system.clockShift = 3 * kDay;  // what the test made now is three days old
  Touch(dir / "fresh", 3 * kDay);
  // Under the shifted clock this file is 60 seconds old: the clock stands three days ahead and the
  // file's time three days less a minute ahead. That is far below the minimum of one day, so it
  // stays, and "sub-mixed" stays around it.
  Touch(dir / "sub-mixed/fresh", 3 * kDay - 60);
  ScopedFileSystem use(system);
  Recorded r(dir.Path());
  r.item.Rules.MinimumAgeSeconds = kDay;
  r.item.Analyze();
  EXPECT_EQ(Sorted(test::ToVector(r.item.Files())), Sorted({dir / "old", dir / "sub-old/x", dir / "sub-mixed/x"}));
  EXPECT_EQ(r.item.SizeKB(), 3);
  r.item.Clean();
  // "sub-old" held one old file and goes whole. "sub-mixed" loses "x" but cannot go while "fresh"
  // is in it.
  EXPECT_EQ(Keys(Snapshot(dir.Path())), (std::vector<std::string>{"fresh", "sub-mixed", "sub-mixed/fresh"}));
}

// What Analyze listed is what Clean may delete: a file that took the name of a listed one since
// (written beside it and renamed over it) stays and says why, whatever rules the location has and
// whether it lies in the location's folder or below; the unchanged files go. A folder that goes
// whole still goes with everything in it.
TEST(CleanRules, AFileThatTookAListedOnesNameSinceAnalyzeStays) {
  using TSnapshot = std::map<std::string, std::string>;
  static const struct {
    const char* rules;
    void (*set)(TCleanRules&);
  } cases[] = {
      {"none", [](TCleanRules&) {}},
      {"subfolders kept", [](TCleanRules& r) { r.Subfolders = TSubfolders::kKeep; }},
      {"a name pattern", [](TCleanRules& r) { r.Subfolders = TSubfolders::kKeep, r.FilePatterns = {"*"}; }},
      {"a minimum age", [](TCleanRules& r) { r.Subfolders = TSubfolders::kKeep, r.MinimumAgeSeconds = kDay; }},
      {"files not in use", [](TCleanRules& r) { r.Subfolders = TSubfolders::kKeep, r.NotInUse = true; }},
      {"named subpaths", [](TCleanRules& r) {
         // The three subpaths together reach the whole tree, top files and folder alike, so this
         // row lists the same four files as the others and can share their expectations.
         r.Subfolders = TSubfolders::kKeep, r.KeepMatchedFolders = true, r.SubPaths = {"same", "replaced", "deeper"};
       }},
  };
  for (const auto& row : cases) {
    TempDir dir;
    for (const char* name : {"same", "replaced", "deeper/same", "deeper/replaced"}) WriteFile(dir / name, 1024);
    test::TRuleSystem system;
    // With the shift, files written now count as three days old, the replacements below included.
    // In the minimum age row a replacement is thus old enough to go, and what keeps it is that it
    // is not the file Analyze listed.
    system.clockShift = 3 * kDay;
    ScopedFileSystem use(system);
    Recorded r(dir.Path());
    row.set(r.item.Rules);
    r.item.Analyze();
    ASSERT_EQ(r.item.Files().Count(), 4u) << row.rules;
    for (const char* name : {"replaced", "deeper/replaced"}) {
      // The new file gets 7 bytes where the old had 1024, so "file:7" in the snapshot proves which
      // of the two is left. It is written under a second name and renamed over the first, because
      // writing into the listed file would change its content but leave it the same file.
      WriteFile(dir / (std::string(name) + ".new"), 7);
      std::filesystem::rename(std::filesystem::u8path(dir / (std::string(name) + ".new")),
                              std::filesystem::u8path(dir / name));
    }
    r.item.Clean();
    std::vector<std::string> stayed;
    for (std::size_t i = 0; i < r.item.NotDeleted().Count(); ++i)
      stayed.push_back(std::string(r.item.NotDeleted().Path(i)) + ": " +
                       NotDeletedReasonText(r.item.NotDeleted().Reason(i)));
    // Only the "none" row takes this branch. There "deeper" is removed as a folder and its
    // replaced file goes with it, so the top-level "replaced" is the one file left and the one
    // reported.
    if (r.item.Rules.Subfolders == TSubfolders::kRemove) {
      EXPECT_EQ(Snapshot(dir.Path()), (TSnapshot{{"replaced", "file:7"}})) << row.rules;
      EXPECT_EQ(stayed, std::vector<std::string>{dir / "replaced" + ": changed since Analyze"}) << row.rules;
    } else {
      EXPECT_EQ(Snapshot(dir.Path()), (TSnapshot{{"deeper", "dir"}, {"deeper/replaced", "file:7"}, {"replaced", "file:7"}}))
          << row.rules;
      EXPECT_EQ(Sorted(stayed), Sorted({dir / "deeper/replaced" + ": changed since Analyze",
                                        dir / "replaced" + ": changed since Analyze"}))
          << row.rules;
    }
  }
}

TEST(CleanRules, AtCleanTheFactsAreJudgedAgain) {
  TempDir dir;
  for (const char* name : {"used-again", "opened", "given-away", "untouched", "sub/given-away", "sub/x"})
    WriteFile(dir / name, 1024);
  test::TRuleSystem system;
  system.clockShift = 3 * kDay;
  // An engaged but empty list says that no file is in use, so all six files pass NotInUse at
  // Analyze. Setting it again before Clean is what makes "opened" count as held.
  system.inUse.emplace();  // nothing is held open at first
  ScopedFileSystem use(system);
  Recorded r(dir.Path());
  r.item.Rules.MinimumAgeSeconds = kDay;
  r.item.Rules.OwnerOnly = true;
  r.item.Rules.NotInUse = true;
  r.item.Analyze();
  ASSERT_EQ(r.item.Files().Count(), 6u);
  ASSERT_EQ(r.item.Folders().Count(), 1u);

  // From here on one fact changes for each of four listed files: age for "used-again", use for
  // "opened", owner for the two given away. "untouched" and "sub/x" keep theirs and must go, which
  // shows that Clean judges file by file.
  Touch(dir / "used-again", 3 * kDay);
  system.inUse = std::vector{IdentityOf(dir / "opened")};
  system.othersOwn.push_back(IdentityOf(dir / "given-away"));
  system.othersOwn.push_back(IdentityOf(dir / "sub/given-away"));
  r.item.Clean();
  // Six files are listed and each is reported twice, 6 + 6 = 12. The four that Clean leaves in
  // place are reported too.
  EXPECT_EQ(r.reports.size(), 12u) << "every listed file is reported at Analyze and at Clean";
  EXPECT_EQ(Keys(Snapshot(dir.Path())), (std::vector<std::string>{"given-away", "opened", "sub",
                                                                   "sub/given-away", "used-again"}));
}

TEST(CleanRules, AnotherUsersFilesAndFoldersAreNeitherListedNorEntered) {
  TempDir dir;
  for (const char* name : {"mine", "theirs", "their-folder/mine", "my-folder/theirs", "my-folder/mine"})
    WriteFile(dir / name, 1024);
  MakeFolder(dir / "my-folder/their-empty-folder");
  test::TRuleSystem system;
  // Ownership is feigned by file identity, so the entries must exist before their identities are
  // taken, and no root rights are needed to give files away.
  system.othersOwn = {IdentityOf(dir / "theirs"), IdentityOf(dir / "their-folder"), IdentityOf(dir / "my-folder/theirs"),
                      IdentityOf(dir / "my-folder/their-empty-folder")};
  ScopedFileSystem use(system);
  Recorded r(dir.Path());
  r.item.Rules.OwnerOnly = true;
  r.item.Analyze();
  // "their-folder/mine" belongs to the user but is not listed, because a folder of another owner
  // is not entered at all.
  EXPECT_EQ(Sorted(test::ToVector(r.item.Files())), Sorted({dir / "mine", dir / "my-folder/mine"}));
  EXPECT_EQ(test::ToVector(r.item.Folders()), std::vector<std::string>{dir / "my-folder"});
  r.item.Clean();
  // "my-folder" was listed for removal, yet it stays: Clean takes "mine" out of it and leaves the
  // other user's file and empty folder, which still fill it.
  EXPECT_EQ(Keys(Snapshot(dir.Path())),
            (std::vector<std::string>{"my-folder", "my-folder/their-empty-folder", "my-folder/theirs", "their-folder",
                                      "their-folder/mine", "theirs"}));
}

// When use cannot be told, a file counts as in use. With known true, "held" stays and "free" goes;
// with known false both stay, although the list names "held" alone.
TEST(CleanRules, FilesInUseStayAndSoDoesEverythingWhenThatCannotBeTold) {
  for (bool known : {true, false}) {
    TempDir dir;
    WriteFile(dir / "held", 1024);
    WriteFile(dir / "free", 1024);
    test::TRuleSystem system;
    system.inUse = std::vector{IdentityOf(dir / "held")};
    system.inUseKnown = known;
    ScopedFileSystem use(system);
    Recorded r(dir.Path());
    r.item.Rules.NotInUse = true;
    r.item.Analyze();
    r.item.Clean();
    EXPECT_TRUE(Exists(dir / "held"));
    EXPECT_EQ(Exists(dir / "free"), !known);
  }
}

TEST(CleanRules, ALocationIsLeftAloneWhileItsProgramRuns) {
  TempDir dir;
  WriteFile(dir / "cache/entry", 2048);
  test::TRuleSystem system;
  system.running.emplace();
  ScopedFileSystem use(system);
  Recorded r(dir / "cache");
  // The first field is the name shown in the skip reason, then come the process names, then pairs
  // of a folder and a pattern for lock files. The profiles lie beside the cleaned "cache" folder,
  // so a lock can hold back a location that does not contain it.
  r.item.Rules.LeaveAloneWhileRunning =
      TCleanRules::TProgram{"Browser", {"browser", "browser-bin"}, {{dir / "profiles", "*/lock"}}};

  // The second of the two names is enough: one match among the program's names leaves the location
  // alone.
  system.running = std::set<std::string>{"browser-bin"};
  r.item.Analyze();
  EXPECT_EQ(r.item.SkipReason(), "Browser is running");
  EXPECT_TRUE(r.item.Files().Empty());
  EXPECT_EQ(r.item.SizeKB(), 0);

  system.running->clear();
  // No process of that name runs now, and the lock is an empty file that nobody holds open. For
  // this kind of pattern its mere existence counts.
  WriteFile(dir / "profiles/a.default/lock", 0);  // the profile lock of a browser that runs elsewhere
  r.item.Analyze();
  EXPECT_EQ(r.item.SkipReason(), "Browser is running");
  EXPECT_TRUE(r.item.Files().Empty());

  // The reason is worked out afresh by each Analyze, so once the lock is gone the location is
  // listed again: 2048 bytes, 2 KB.
  test::RemoveTree(dir / "profiles/a.default/lock");
  r.item.Analyze();
  EXPECT_EQ(r.item.SkipReason(), "");
  EXPECT_EQ(r.item.SizeKB(), 2);

  system.running = std::set<std::string>{"browser"};  // started between Analyze and Clean
  r.item.Clean();
  EXPECT_EQ(r.item.SkipReason(), "Browser is running");
  EXPECT_TRUE(Exists(dir / "cache/entry"));

  system.running->clear();
  // No Analyze runs between the two Clean calls. The skipped one must leave the location ready, so
  // that this one can delete the entry and clear the reason.
  r.item.Clean();
  EXPECT_EQ(r.item.SkipReason(), "");
  EXPECT_FALSE(Exists(dir / "cache/entry"));
}

// Records which entries were deleted, in order, and refuses to delete those named `stuck`.
struct TDeletionLog final : platform::ForwardingFolderWalk {
  // Bare names without their folders, in the order the deletions succeeded. A test that looks up
  // positions here needs names that are unique in its tree.
  std::vector<std::string> deleted;
  std::set<std::string> stuck;
  platform::DeleteResult DeleteEntry(platform::FolderHandle parent, const char* name,
                           const platform::FileIdentity* same = nullptr) override {
    // The refusal comes before the real call, so the entry is left untouched on disk. It compares
    // the whole bare name: "stuck" is refused, "stuck.trashinfo" is not.
    if (stuck.count(name) != 0) return platform::DeleteResult::kDenied;
    platform::DeleteResult done = ForwardingFolderWalk::DeleteEntry(parent, name, same);
    if (done == platform::DeleteResult::kDeleted) deleted.push_back(name);
    return done;
  }
  // Folders removed through this call go into the same list as files, which lets a test compare
  // the position of a folder with that of its description.
  platform::DeleteResult RemoveEmptyFolder(platform::FolderHandle parent, const char* name) override {
    if (stuck.count(name) != 0) return platform::DeleteResult::kDenied;
    platform::DeleteResult done = ForwardingFolderWalk::RemoveEmptyFolder(parent, name);
    if (done == platform::DeleteResult::kDeleted) deleted.push_back(name);
    return done;
  }
};

TEST(CleanRules, DescribedItemsGoBeforeTheirDescriptions) {
  TempDir dir;
  const std::string trash = dir / "Trash";
  WriteFile(trash + test::kSep + test::Native("files/a"), 1024);
  WriteFile(trash + test::kSep + test::Native("files/folder/inner/x"), 1024);
  WriteFile(trash + test::kSep + test::Native("files/stuck"), 1024);
  for (const char* item : {"a", "folder", "stuck", "orphan"})
    WriteFile(trash + test::kSep + test::Native("info/" + std::string(item) + ".trashinfo"), 100);
  WriteFile(trash + test::kSep + test::Native("info/notes.txt"), 100);
  WriteFile(trash + test::kSep + test::Native("expunged/y"), 100);
  WriteFile(trash + test::kSep + test::Native("directorysizes"), 100);
  TDeletionLog log;
  log.stuck = {"stuck"};
  ScopedFileSystem use(log);

  Recorded r(trash);
  // The fields name the folder of the items, the folder of the descriptions and the ending a
  // description has. "files/a" is thus described by "info/a.trashinfo", and "files/folder" as a
  // whole by "info/folder.trashinfo".
  r.item.Rules.DescribedItems = TCleanRules::TDescribedItems{"files", "info", ".trashinfo"};
  r.item.Analyze();
  const std::string items = trash + test::kSep + "files" + test::kSep, info = trash + test::kSep + "info" + test::kSep;
  std::vector<std::string> files = test::ToVector(r.item.Files());
  // Three files under "files" and four descriptions make seven. "orphan.trashinfo" is listed
  // though it describes nothing. "notes.txt" lacks the ending, and "expunged" and "directorysizes"
  // lie outside both folders, so none of these is listed.
  ASSERT_EQ(files.size(), 7u);
  EXPECT_EQ(Sorted({files.begin(), files.begin() + 3}),
            Sorted({items + "a", items + test::Native("folder/inner/x"), items + "stuck"}));
  EXPECT_EQ(Sorted({files.begin() + 3, files.end()}),
            Sorted({info + "a.trashinfo", info + "folder.trashinfo", info + "stuck.trashinfo", info + "orphan.trashinfo"}))
      << "the descriptions come last";
  EXPECT_EQ(test::ToVector(r.item.Folders()), std::vector<std::string>{items + "folder"});

  r.item.Clean();
  EXPECT_EQ(Keys(Snapshot(trash)),
            (std::vector<std::string>{"directorysizes", "expunged", "expunged/y", "files",
                                      "files/stuck", "info", "info/notes.txt",
                                      "info/stuck.trashinfo"}));
  auto at = [&](const std::string& name) {
    // A name that was not logged yields the size of the list, which is past every logged position.
    // An item that was never deleted therefore fails the comparisons below.
    return std::find(log.deleted.begin(), log.deleted.end(), name) - log.deleted.begin();
  };
  EXPECT_LT(at("a"), at("a.trashinfo"));
  EXPECT_LT(at("folder"), at("folder.trashinfo"));
  // What did not go is the item; its description stays with it on purpose.
  const TNotDeleted& stayed = r.item.NotDeleted();
  ASSERT_EQ(stayed.Count(), 1u);
  EXPECT_EQ(stayed.Path(0), items + "stuck");
  EXPECT_FALSE(stayed.IsFolder(0));
  EXPECT_EQ(stayed.Reason(0), TNotDeletedReason::kDenied);
}

TEST(CleanRules, AFilteredLocationMayKeepTheFoldersItMatches) {
  TempDir dir;
  for (const char* name : {"Temp/old", "Temp/fresh", "Temp/sub/old", "TEMP2/old", "System32/keep", "win.ini"})
    WriteFile(dir / name, 1024);
  test::TRuleSystem system;
  system.clockShift = 3 * kDay;
  Touch(dir / "Temp/fresh", 3 * kDay);
  ScopedFileSystem use(system);
  // The filter "Temp" takes in "TEMP2" as well, so it neither minds case nor asks for the whole
  // name. "System32" and "win.ini" do not match and are not looked into.
  Recorded r(dir.Path() + test::kSep, "Temp");
  // This spares the folders the filter itself matches, not those inside them: "TEMP2" stays
  // although Clean empties it, while "Temp/sub" is listed and goes.
  r.item.Rules.KeepMatchedFolders = true;
  r.item.Rules.MinimumAgeSeconds = kDay;
  r.item.Analyze();
  EXPECT_EQ(Sorted(test::ToVector(r.item.Files())), Sorted({dir / "Temp/old", dir / "Temp/sub/old", dir / "TEMP2/old"}));
  EXPECT_EQ(test::ToVector(r.item.Folders()), std::vector<std::string>{dir / "Temp/sub"});
  r.item.Clean();
  EXPECT_EQ(Keys(Snapshot(dir.Path())), (std::vector<std::string>{"System32", "System32/keep", "TEMP2",
                                                                   "Temp", "Temp/fresh", "win.ini"}));
}

TEST(CleanRules, SubPathsReachOnlyWhatTheyName) {
  // A browser's "User Data": caches in each profile, and beside them what a user would miss.
  const char* const tree[] = {"Default/Cache/Cache_Data/data_1", "Default/Code Cache/js/index", "Default/Cookies",
                              "Default/Service Worker/CacheStorage/x", "Profile 2/Cache/f_1", "Profile 2/Bookmarks",
                              "Profile Picker/Cache/y", "ShaderCache/data_0", "Local State", "Default/Cache/Cache_Data/old.tmp"};
  static const struct {
    const char* what;
    std::vector<std::string> subPaths;
    // When true, the folders named by a subpath stay and those directly inside them are listed for
    // removal, such as "Default/Cache/Cache_Data". When false, "Default/Cache" itself is listed.
    bool keepMatched;
    // An empty list sets no limit on file names. In the last row "data_*" holds back "old.tmp" and
    // also "Local State", although a subpath names that file outright.
    std::vector<std::string> patterns;
    // In the last row two subpaths both reach "data_1", yet it must appear once, or it would be
    // counted and deleted twice.
    std::vector<std::string> listed;
    // Listed is not the same as removed: in the last row "Cache_Data" is listed but is still there
    // after Clean, since "old.tmp" remains in it.
    std::vector<std::string> folders;
    std::vector<std::string> left;
  } cases[] = {
      {"profiles' caches and a folder beside them, kept",
       {"Default/Cache", "Default/Code Cache", "Profile [0-9]*/Cache", "ShaderCache"},
       true,
       {},
       {"Default/Cache/Cache_Data/data_1", "Default/Cache/Cache_Data/old.tmp", "Default/Code Cache/js/index",
        "Profile 2/Cache/f_1", "ShaderCache/data_0"},
       {"Default/Cache/Cache_Data", "Default/Code Cache/js"},
       {"Default", "Default/Cache", "Default/Code Cache", "Default/Cookies", "Default/Service Worker",
        "Default/Service Worker/CacheStorage", "Default/Service Worker/CacheStorage/x", "Local State", "Profile 2",
        "Profile 2/Bookmarks", "Profile 2/Cache", "Profile Picker", "Profile Picker/Cache", "Profile Picker/Cache/y",
        "ShaderCache"}},
      {"the folders reached removed whole",
       {"*/Cache"},
       false,
       {},
       {"Default/Cache/Cache_Data/data_1", "Default/Cache/Cache_Data/old.tmp", "Profile 2/Cache/f_1",
        "Profile Picker/Cache/y"},
       {"Default/Cache", "Profile 2/Cache", "Profile Picker/Cache"},
       {"Default", "Default/Code Cache", "Default/Code Cache/js", "Default/Code Cache/js/index", "Default/Cookies",
        "Default/Service Worker", "Default/Service Worker/CacheStorage", "Default/Service Worker/CacheStorage/x",
        "Local State", "Profile 2", "Profile 2/Bookmarks", "Profile Picker", "ShaderCache", "ShaderCache/data_0"}},
      {"a path that ends at files, and one that overlaps it",
       {"Default/Cache/Cache_Data/*", "Default/Cache", "Local State"},
       true,
       {"data_*"},
       {"Default/Cache/Cache_Data/data_1"},
       {"Default/Cache/Cache_Data"},
       {"Default", "Default/Cache", "Default/Cache/Cache_Data", "Default/Cache/Cache_Data/old.tmp",
        "Default/Code Cache", "Default/Code Cache/js", "Default/Code Cache/js/index", "Default/Cookies",
        "Default/Service Worker", "Default/Service Worker/CacheStorage", "Default/Service Worker/CacheStorage/x",
        "Local State", "Profile 2", "Profile 2/Bookmarks", "Profile 2/Cache", "Profile 2/Cache/f_1", "Profile Picker",
        "Profile Picker/Cache", "Profile Picker/Cache/y", "ShaderCache", "ShaderCache/data_0"}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.what);
    TempDir dir;
    for (const char* name : tree) WriteFile(dir / name, 1024);
    Recorded r(dir.Path());
    r.item.Rules.SubPaths = row.subPaths;
    r.item.Rules.KeepMatchedFolders = row.keepMatched;
    r.item.Rules.FilePatterns = row.patterns;
    r.item.Analyze();
    std::vector<std::string> listed, folders;
    for (const std::string& name : row.listed) listed.push_back(dir / name);
    for (const std::string& name : row.folders) folders.push_back(dir / name);
    EXPECT_EQ(Sorted(test::ToVector(r.item.Files())), Sorted(listed));
    EXPECT_EQ(Sorted(test::ToVector(r.item.Folders())), Sorted(folders));
    r.item.Clean();
    std::vector<std::string> left;
    for (const std::string& name : row.left) left.push_back(name);
    EXPECT_EQ(Keys(Snapshot(dir.Path())), left);
  }
}

TEST(CleanRules, ALocationThatNeedsElevationIsLeftAloneInAnOrdinaryRun) {
  TempDir dir;
  WriteFile(dir / "a.deb", 1024);
  test::TRuleSystem system;
  ScopedFileSystem use(system);
  Recorded r(dir.Path());
  r.item.Rules.ElevatedOnly = true;
  // The elevated pass has to come last. It leaves one file listed, which gives the Clean below
  // something it could delete; in the other order the list would be empty and the file would stay
  // for no telling reason.
  for (bool elevated : {false, true}) {
    system.elevated = elevated;
    r.item.Analyze();
    EXPECT_EQ(r.item.SkipReason(), elevated ? "" : NeedsElevationReason().English());
    EXPECT_EQ(r.item.Files().Count(), elevated ? 1u : 0u);
  }
  system.elevated = false;  // the rights were lost between Analyze and Clean
  r.item.Clean();
  EXPECT_EQ(r.item.SkipReason(), NeedsElevationReason().English());
  EXPECT_TRUE(Exists(dir / "a.deb"));
}

TEST(CleanRules, AProgramRunsWhileAProcessHoldsOneOfItsFilesOpen) {
  for (bool known : {true, false}) {
    TempDir dir;
    WriteFile(dir / "cache/entry", 1024);
    WriteFile(dir / "state/a/lock", 0);
    WriteFile(dir / "state/b/lock", 0);
    test::TRuleSystem system;
    system.running.emplace();
    system.inUse.emplace();
    system.inUseKnown = known;
    ScopedFileSystem use(system);
    Recorded r(dir / "cache");
    // The fourth field holds patterns for files that count only while a process has them open,
    // unlike the third, where existing is enough. With no process names and no plain locks given,
    // these files alone decide.
    r.item.Rules.LeaveAloneWhileRunning = TCleanRules::TProgram{"Tool", {}, {}, {{dir / "state", "*/lock"}}};
    r.item.Analyze();
    // Both locks exist and neither is held, so with known true the location is listed. With known
    // false nobody can tell, and the program is taken to be running.
    EXPECT_EQ(r.item.SkipReason(), known ? "" : "Tool is running") << "files that always exist count only when held";
    // One held file among those the pattern matches is enough, here the second. Clean asks again
    // and skips, although with known true Analyze had just listed the entry.
    system.inUse = std::vector{IdentityOf(dir / "state/b/lock")};
    r.item.Clean();
    EXPECT_EQ(r.item.SkipReason(), "Tool is running");
    EXPECT_TRUE(Exists(dir / "cache/entry"));
  }
}

TEST(CleanRules, AHeldFileIsToldByTheSystemItself) {
  // The system's own answer: this very process holding the file open counts, as any other would.
  TempDir dir;
  WriteFile(dir / "cache/entry", 1024);
  WriteFile(dir / "state/p/lock", 0);
  Recorded r(dir / "cache");
  r.item.Rules.LeaveAloneWhileRunning = TCleanRules::TProgram{"Tool", {}, {}, {{dir / "state", "*/lock"}}};
  {
    // The stream lives only in this block. Its end closes the file, and the next Analyze, with the
    // lock still on disk, finds the program not running and lists the entry.
    std::ifstream held(std::filesystem::u8path(dir / "state/p/lock"));
    ASSERT_TRUE(held.is_open());
    r.item.Analyze();
    EXPECT_EQ(r.item.SkipReason(), "Tool is running");
    EXPECT_EQ(r.item.Files().Count(), 0u);
  }
  r.item.Analyze();
  EXPECT_EQ(r.item.SkipReason(), "");
  EXPECT_EQ(r.item.Files().Count(), 1u);
}

TEST(CleanRules, DescribedItemsMayShareTheirFolderWithTheirDescriptions) {
  TempDir dir;
  for (const char* name : {"$RAB12CD.txt", "$RFOLDER/inner/x", "$IZZ99YY.txt", "desktop.ini", "other.txt"})
    WriteFile(dir / name, 1024);
  // Neither description can be read as one. They are still listed and deleted as descriptions,
  // since the pairing goes by name and not by content.
  test::WriteText(dir / "$IAB12CD.txt", "not a description's format");
  test::WriteText(dir / "$IFOLDER", "");
  Recorded r(dir.Path());
  r.item.Rules.KeepNames = {"desktop.ini"};
  // Items and descriptions are told apart by the start of their names, and the rest of the name
  // pairs them: "$RAB12CD.txt" with "$IAB12CD.txt". "other.txt" has neither start and stays
  // without being named in KeepNames.
  r.item.Rules.DescribedItems = TCleanRules::TDescribedItems{"", "", "", "$R", "$I"};
  r.item.Analyze();
  std::vector<std::string> files = test::ToVector(r.item.Files());
  // Two files belong to items, one of them deep inside "$RFOLDER", and three are descriptions.
  // "$IZZ99YY.txt" has no item but is listed like the others, and the items come first even though
  // all share one folder.
  ASSERT_EQ(files.size(), 5u) << testing::PrintToString(files);
  EXPECT_EQ(Sorted({files.begin(), files.begin() + 2}), Sorted({dir / "$RAB12CD.txt", dir / "$RFOLDER/inner/x"}));
  EXPECT_EQ(Sorted({files.begin() + 2, files.end()}), Sorted({dir / "$IAB12CD.txt", dir / "$IFOLDER", dir / "$IZZ99YY.txt"}));
  EXPECT_EQ(test::ToVector(r.item.Folders()), std::vector<std::string>{dir / "$RFOLDER"});
  EXPECT_EQ(r.item.DescriptionOf(dir / "$RAB12CD.txt").text, "") << "described by nothing readable";
  r.item.Clean();
  EXPECT_EQ(Keys(Snapshot(dir.Path())), (std::vector<std::string>{"desktop.ini", "other.txt"}));
}

}  // namespace
}  // namespace brisko
