// Trees that change under the cleaner's feet, and names and shapes that break naive walkers.
// The promise checked everywhere here: nothing outside the location is ever deleted.
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <optional>
#include <set>
#include <chrono>
#include <filesystem>
#include <thread>

#include "BriskoUtils.h"
#include "platform/ForwardingFileSystem.h"
#include "TestSupport.h"

namespace brisko {
namespace {

using test::Exists;
using test::MakeFolder;
using test::MakeLink;
using test::Snapshot;
using test::TempDir;
using test::WriteFile;
namespace fs = std::filesystem;

// Replaces the folder `path` by a link to `target`, keeping the folder under another name.
void SwapForLink(const std::string& path, const std::string& target) {
  fs::rename(path, path + ".real");
  fs::create_directory_symlink(target, path);
}

using SwapBeforeOpen = test::BeforeOpening;

TEST(HostileTree, FolderSwappedAfterListingBeforeOpeningIsNotSearched) {
  TempDir dir, sentinel;
  WriteFile(sentinel / "secret", 4096);
  WriteFile(dir / "loc/victim/mine", 1024);
  SwapBeforeOpen swap("victim", [&] { SwapForLink(dir / "loc/victim", sentinel.Path()); });
  platform::ScopedFileSystem scoped(swap);
  TJunkItem item;
  item.SetPath(dir / "loc");
  item.Analyze();
  ASSERT_TRUE(swap.done);
  EXPECT_TRUE(item.Files().Empty()) << "the link that took the folder's place is not entered";
  EXPECT_EQ(item.SizeKB(), 0);
}

TEST(HostileTree, FolderSwappedWhileCleanRunsDoesNotRedirectIt) {
  static const struct {
    const char* label;
    const char* swapped;  // the folder replaced by a link, just before Clean opens it
  } cases[] = {{"a folder of Folders", "victim"}, {"a folder below it", "inner"}};
  for (const auto& row : cases) {
    TempDir dir, sentinel;
    WriteFile(sentinel / "secret", 4096);
    WriteFile(sentinel / "inner/secret", 4096);
    const auto before = Snapshot(sentinel.Path());
    WriteFile(dir / "loc/victim/mine", 1024);
    WriteFile(dir / "loc/victim/inner/mine", 1024);
    TJunkItem item;
    item.SetPath(dir / "loc");
    item.Analyze();
    ASSERT_EQ(item.Files().Count(), 2u);
    std::string path = std::string(row.swapped) == "victim" ? dir / "loc/victim" : dir / "loc/victim/inner";
    SwapBeforeOpen swap(row.swapped, [&] { SwapForLink(path, sentinel.Path()); });
    platform::ScopedFileSystem scoped(swap);
    item.Clean();
    EXPECT_TRUE(swap.done) << row.label;
    EXPECT_EQ(Snapshot(sentinel.Path()), before) << row.label;
    EXPECT_FALSE(Exists(path)) << row.label << ": the link itself is removed";
  }
}

TEST(HostileTree, ALocationThatCleansNamedSubfoldersNeverReachesThemThroughALink) {
  // A profile folder, or the cache inside it, that another user made a link to their target: the
  // names are matched one real folder at a time, at Analyze and again at Clean.
  static const struct {
    const char* label;
    const char* linked;    // below the location: the folder that is a link before Analyze
    const char* swapped;   // or the one replaced by a link as Clean enters the profile
  } cases[] = {{"a profile that is a link", "Default", nullptr},
               {"a cache that is a link", "Default/Cache", nullptr},
               {"a profile swapped for a link before Clean", nullptr, "Default"},
               {"a cache swapped for a link before Clean", nullptr, "Cache"}};
  for (const auto& row : cases) {
    SCOPED_TRACE(row.label);
    TempDir dir, sentinel;
    WriteFile(sentinel / "Cache/secret", 4096);
    WriteFile(sentinel / "secret", 4096);
    const auto before = Snapshot(sentinel.Path());
    WriteFile(dir / "loc/Default/Cache/mine", 1024);
    WriteFile(dir / "loc/Profile 1/Cache/mine", 1024);
    if (row.linked) {
      fs::remove_all(dir / (std::string("loc/") + row.linked));
      fs::create_directory_symlink(std::string(row.linked) == "Default" ? sentinel.Path() : sentinel / "Cache",
                                   dir / (std::string("loc/") + row.linked));
    }
    TJunkItem item;
    item.SetPath(dir / "loc");
    item.Rules.SubPaths = {"Default/Cache", "Profile */Cache"};
    item.Rules.KeepMatchedFolders = true;
    item.Analyze();
    EXPECT_EQ(test::ToVector(item.Files()).size(), row.linked ? 1u : 2u) << "nothing reached through the link";
    std::optional<SwapBeforeOpen> swap;
    std::optional<platform::ScopedFileSystem> scoped;
    if (row.swapped) {
      const std::string path = std::string(row.swapped) == "Default" ? dir / "loc/Default" : dir / "loc/Default/Cache";
      swap.emplace("Default", [&, path] {
        SwapForLink(path, std::string(row.swapped) == "Default" ? sentinel.Path() : sentinel / "Cache");
      });
      scoped.emplace(*swap);
    }
    item.Clean();
    if (swap) {
      EXPECT_TRUE(swap->done);
    }
    EXPECT_EQ(Snapshot(sentinel.Path()), before);
    EXPECT_FALSE(Exists(dir / "loc/Profile 1/Cache/mine"));
  }
}

TEST(HostileTree, FilesThatVanishOrAppearDuringTheRun) {
  TempDir dir;
  WriteFile(dir / "loc/sub/stays", 2048);
  WriteFile(dir / "loc/sub/vanishes", 2048);
  // Right after a folder is listed, one listed file goes and an unlisted one comes.
  struct Churn : platform::ForwardingFolderWalk {
    std::string folder;
    bool ListFolder(platform::FolderHandle handle, platform::EntryList& out) override {
      bool ok = ForwardingFolderWalk::ListFolder(handle, out);
      bool listedSub = false;
      for (std::size_t i = 0; i < out.Count(); ++i) listedSub |= out.Name(i) == "vanishes";
      if (listedSub && Exists(folder + "/vanishes")) {
        fs::remove(folder + "/vanishes");
        test::WriteFile(folder + "/appeared", 8192);
      }
      return ok;
    }
  } churn;
  churn.folder = dir / "loc/sub";
  {
    platform::ScopedFileSystem scoped(churn);
    TJunkItem item;
    item.SetPath(dir / "loc");
    item.Analyze();
    EXPECT_EQ(item.Files().Count(), 2u) << "the vanished file stays listed";
    EXPECT_EQ(item.SizeKB(), 2) << "and counts nothing";
    item.Clean();
  }
  EXPECT_TRUE(Snapshot(dir / "loc").empty()) << "the folder went with the file that appeared in it";
}

TEST(HostileTree, AwkwardNamesAreListedMeasuredAndDeleted) {
  static const struct {
    const char* label;
    std::string name;
  } cases[] = {
      {"invalid UTF-8", "\xc3\x28\xa0\xa1\xff"},
      {"newline", "line\nbreak"},
      {"255 bytes", std::string(255, 'n')},
      {"leading dash", "-rf"},
      {"spaces and quotes", " \"quoted\" 'name' "},
      {"backslash", "back\\slash"},
  };
  for (const auto& row : cases) {
    TempDir dir;
    WriteFile(dir / row.name, 2048);
    WriteFile(dir / (row.name + "/" + row.name).insert(0, "sub/"), 1024);
    TJunkItem item;
    item.SetPath(dir.Path());
    item.Analyze();
    EXPECT_EQ(item.Files().Count(), 2u) << row.label;
    EXPECT_EQ(item.SizeKB(), 3) << row.label;
    item.Clean();
    EXPECT_TRUE(Snapshot(dir.Path()).empty()) << row.label;
  }
}

TEST(HostileTree, LocationThatIsItselfALinkIsCleanedThroughItUntilItIsRepointed) {
  TempDir dir;
  WriteFile(dir / "real/a", 1024);
  WriteFile(dir / "real/s/b", 1024);
  WriteFile(dir / "other/a", 1024);
  WriteFile(dir / "other/s/b", 1024);
  MakeLink(dir / "real", dir / "loc");
  TJunkItem item;
  item.SetPath(dir / "loc");
  item.Analyze();
  EXPECT_EQ(item.SizeKB(), 2) << "the configured folder is followed";

  // Pointing the link elsewhere between Analyze and Clean makes Clean a no-op.
  fs::remove(dir / "loc");
  MakeLink(dir / "other", dir / "loc");
  item.Clean();
  EXPECT_EQ(Snapshot(dir / "other").size(), 3u);
  EXPECT_EQ(Snapshot(dir / "real").size(), 3u);

  item.Analyze();
  item.Clean();
  EXPECT_TRUE(Snapshot(dir / "other").empty());
  EXPECT_TRUE(Exists(dir / "loc")) << "the location's own link stays";
  EXPECT_EQ(Snapshot(dir / "real").size(), 3u);
}

TEST(HostileTree, RootOfTheFileSystemIsRecognised) {
  platform::FolderGuard root(platform::Fs().OpenFolder("/"));
  ASSERT_TRUE(root.IsOpen());
  EXPECT_TRUE(platform::Fs().IsRootFolder(root.Get()));
  TempDir dir;
  platform::FolderGuard temp(platform::Fs().OpenFolder(dir.Path()));
  EXPECT_FALSE(platform::Fs().IsRootFolder(temp.Get()));
}

// Another thread keeps replacing a folder inside the location by a link to a sentinel folder and
// back while Analyze and Clean run in a loop. Bounded to a couple of seconds.
TEST(HostileTree, LinkSwapRaceNeverReachesTheSentinel) {
  TempDir dir, sentinel;
  for (int i = 0; i < 20; ++i) WriteFile(sentinel / ("s" + std::to_string(i)), 100);
  WriteFile(sentinel / "victim/deep/file", 100);
  WriteFile(dir / "outside/keep", 100);
  const auto sentinelBefore = Snapshot(sentinel.Path());
  const auto outsideBefore = Snapshot(dir / "outside");
  const std::string loc = dir / "loc";

  std::atomic<bool> stop{false};
  std::thread swapper([&] {
    std::error_code ignored;
    while (!stop) {
      fs::rename(loc + "/victim", loc + "/victim.real", ignored);
      fs::create_directory_symlink(sentinel.Path(), loc + "/victim", ignored);
      std::this_thread::yield();
      fs::remove(loc + "/victim", ignored);  // a link, or a folder that is empty by now
      fs::rename(loc + "/victim.real", loc + "/victim", ignored);
    }
  });
  struct Join {
    std::atomic<bool>& stop;
    std::thread& thread;
    ~Join() {
      stop = true;
      thread.join();
    }
  } join{stop, swapper};

  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  int rounds = 0;
  while (std::chrono::steady_clock::now() < until) {
    // Fill a folder that the other thread never touches, then move it into place: writing through
    // "victim" itself could follow the other thread's link.
    std::string staging = loc + "/staging" + std::to_string(rounds);
    for (int i = 0; i < 5; ++i) {
      WriteFile(staging + "/sub" + std::to_string(i) + "/f", 10);
      WriteFile(staging + "/f" + std::to_string(i), 10);
    }
    std::error_code ignored;
    fs::rename(staging, loc + "/victim", ignored);
    TJunkItem item;
    item.SetPath(loc);
    item.Analyze();
    item.Clean();
    ++rounds;
  }
  EXPECT_GT(rounds, 10);
  EXPECT_EQ(Snapshot(sentinel.Path()), sentinelBefore);
  EXPECT_EQ(Snapshot(dir / "outside"), outsideBefore);
}

TEST(HostileTree, WideAndDeepPathsLongerThanPathMax) {
  TempDir dir;
  // Two deep branches side by side, so that Clean moves between long paths that share a prefix.
  const std::string name(200, 'w');
  std::string deepest = test::MakeDeepTree(dir.Path(), 40, name, "f", 2048);
  ASSERT_GT((dir.Path() + "/" + deepest).size(), 4096u);
  test::MakeDeepTree(dir.Path() + "/" + name, 30, "x", "g", 1024);
  TJunkItem item;
  item.SetPath(dir.Path());
  item.Analyze();
  EXPECT_EQ(item.Files().Count(), 70u);
  EXPECT_EQ(item.SizeKB(), 40 * 2 + 30);
  item.Clean();
  EXPECT_FALSE(test::DeepEntryExists(dir.Path(), name));
}

// A tree deeper than the walk keeps open: the walk closes its shallowest folders on the way down
// and comes back to them through "..". Meanwhile another user moves the deep part aside, empties
// and removes a closed folder, a new folder outside the location takes its freed inode number
// (ext4 hands it straight back) and the deep part is moved into that new folder: its ".." now has
// the identity of the folder that was left. Clean must not carry on in the new folder, neither
// with the files Analyze listed nor while it removes folders.
TEST(HostileTree, ClosedFolderWhoseIdentityPassedToAFolderOutsideIsNotReturnedTo) {
  static const struct {
    const char* label;
    bool files;  // files in the tree (deleted by their stored paths) or only folders (removed)
  } cases[] = {{"deleting the files Analyze listed", true}, {"removing folders", false}};
  for (const auto& row : cases) {
    TempDir dir;
    // "k" holds the deep branch and one more folder; the walk must finish the deep branch first,
    // so the deep branch is whichever of the two the system lists first.
    MakeFolder(dir / "loc/k/p");
    MakeFolder(dir / "loc/k/q");
    platform::EntryList listed;
    {
      platform::FolderGuard k(platform::Fs().OpenFolder(dir / "loc/k"));
      ASSERT_TRUE(k.IsOpen() && platform::Fs().ListFolder(k.Get(), listed) && listed.Count() == 2u);
    }
    const std::string deep(listed.Name(0)), side(listed.Name(1));
    std::string bottom = dir / ("loc/k/" + deep);
    for (int level = 0; level < 70; ++level) bottom += "/d";
    bottom += "/bottom";
    if (row.files) {
      WriteFile(bottom + "/f", 1024);
      WriteFile(dir / ("loc/k/" + side + "/f"), 1024);
    } else {
      MakeFolder(bottom + "/x");  // so that "bottom" is opened, not just removed
    }
    struct stat st;
    ASSERT_EQ(lstat((dir / "loc/k").c_str(), &st), 0);
    const ino_t closedInode = st.st_ino;

    TJunkItem item;
    item.SetPath(dir / "loc");
    item.Analyze();
    ASSERT_EQ(item.Files().Count(), row.files ? 2u : 0u) << row.label;

    std::string victim;
    test::BeforeOpening attack("bottom", [&] {
      // By now the walk has closed "k". The other user parks the deep branch, removes "k", ...
      fs::rename(dir / ("loc/k/" + deep), dir / "parked");
      test::RemoveTree(dir / "loc/k");
      // ... a folder outside the location takes the freed number and holds someone else's file
      // under a name that was listed in "k" ...
      for (int i = 0; i < 16 && victim.empty(); ++i) {
        std::string candidate = dir / ("v" + std::to_string(i));
        MakeFolder(candidate);
        if (lstat(candidate.c_str(), &st) == 0 && st.st_ino == closedInode) victim = candidate;
      }
      if (victim.empty()) return;
      WriteFile(victim + "/" + side + "/f", 4096);
      // ... and the other user moves the deep branch into it (a folder everyone may write).
      fs::rename(dir / "parked", victim + "/" + deep);
    });
    {
      platform::ScopedFileSystem scoped(attack);
      item.Clean();
    }
    ASSERT_TRUE(attack.done) << row.label;
    if (victim.empty())
      GTEST_SKIP() << "this file system does not hand a freed inode number straight back, so the attack cannot be shown here";
    EXPECT_TRUE(Exists(victim + "/" + side + "/f")) << row.label << ": Clean deleted a file outside the location";
  }
}

// --- Tests that need file permissions enforced ------------------------------------------------

TEST(HostileTreeUnprivileged, FolderThatBecomesUnreadableMidRun) {
  test::RequireOrdinaryUser();
  TempDir dir;
  WriteFile(dir / "loc/a/file", 1024);
  WriteFile(dir / "loc/b/file", 1024);
  WriteFile(dir / "loc/c/file", 1024);
  SwapBeforeOpen lock("b", [&] { chmod((dir / "loc/b").c_str(), 0); });
  {
    platform::ScopedFileSystem scoped(lock);
    TJunkItem item;
    item.SetPath(dir / "loc");
    item.Analyze();
    EXPECT_EQ(item.Files().Count(), 2u);
    EXPECT_EQ(item.SizeKB(), 2);
    item.Clean();
  }
  std::set<std::string> left;
  chmod((dir / "loc/b").c_str(), 0700);
  for (const auto& [path, kind] : Snapshot(dir / "loc")) left.insert(path);
  EXPECT_EQ(left, (std::set<std::string>{"b", "b/file"}));
}

}  // namespace
}  // namespace brisko
