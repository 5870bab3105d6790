// The cleaner running as root over folders that another local user can write into or beside:
// whatever that user does (links, renames, exchanges, mounts, races), nothing outside the location
// is deleted. The tests that need root say so and are skipped without it; CI runs them as root.
// The tests that mount run in a child process with a mount namespace of its own.
#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <stddef.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "BriskoUtils.h"
#include "ProtectedFolders.h"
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

#define REQUIRE_ROOT()                                                                           \
  do {                                                                                           \
    if (geteuid() != 0) GTEST_SKIP() << "needs root (the elevated run it proves); CI runs it as root"; \
  } while (0)

void Own(const std::string& path, unsigned uid, unsigned gid) {
  if (lchown(path.c_str(), uid, gid) != 0) throw std::runtime_error("lchown " + path + ": " + strerror(errno));
}

void Mode(const std::string& path, mode_t mode) {
  if (chmod(path.c_str(), mode) != 0) throw std::runtime_error("chmod " + path + ": " + strerror(errno));
}

// What OpenTrustedFolder makes of a path: "open", "refused: <changeable>" or "none".
std::string TrustedOpen(const std::string& path) {
  std::string changeable;
  platform::FolderGuard folder(platform::Fs().OpenTrustedFolder(path, changeable));
  if (folder.IsOpen()) return changeable.empty() ? "open" : "open, yet changeable: " + changeable;
  return changeable.empty() ? "none" : "refused: " + changeable;
}

TEST(ElevatedRun, RootIsElevated) {
  REQUIRE_ROOT();
  EXPECT_TRUE(platform::Fs().IsElevated());
}

// Every folder and link on the way must belong to root or to the user who started the program,
// and every folder in which a name is looked up must keep others from replacing its entries.
TEST(ElevatedRun, OwnersAndWritersOfThePathDecide) {
  REQUIRE_ROOT();
  const test::OtherUser other = test::TestUser();
  struct Case {
    const char* label;
    std::function<void(const std::string& root)> setup;
    const char* path;        // below the case's root
    const char* expected;    // "open", "none", or the refused entry below the root
  };
  const Case cases[] = {
      {"root's own folders", [](const std::string&) {}, "p/loc", "open"},
      {"the location owned by another user", [&](const std::string& r) { Own(r + "/p/loc", other.uid, other.gid); },
       "p/loc", "p/loc"},
      {"a folder above owned by another user", [&](const std::string& r) { Own(r + "/p", other.uid, other.gid); },
       "p/loc", "p"},
      {"a folder above that everyone may write", [](const std::string& r) { Mode(r + "/p", 0777); }, "p/loc", "p/loc"},
      {"a sticky folder above that everyone may write", [](const std::string& r) { Mode(r + "/p", 01777); },
       "p/loc", "open"},
      {"a sticky folder above, the location another user's",
       [&](const std::string& r) {
         Mode(r + "/p", 01777);
         Own(r + "/p/loc", other.uid, other.gid);
       },
       "p/loc", "p/loc"},
      {"a folder above that another user's group may write",
       [&](const std::string& r) {
         Own(r + "/p", 0, other.gid);
         Mode(r + "/p", 0775);
       },
       "p/loc", "p/loc"},
      {"the location itself writable by everyone", [](const std::string& r) { Mode(r + "/p/loc", 0777); }, "p/loc",
       "open"},
      {"root's link to root's folder", [](const std::string& r) { MakeLink(r + "/p/loc", r + "/p/link"); }, "p/link",
       "open"},
      {"root's relative link through \"..\"", [](const std::string& r) { MakeLink("../p/./loc", r + "/p/link"); },
       "p/link", "open"},
      {"another user's link to root's folder",
       [&](const std::string& r) {
         MakeLink(r + "/p/loc", r + "/p/link");
         Own(r + "/p/link", other.uid, other.gid);
       },
       "p/link", "p/link"},
      {"root's link into another user's folder",
       [&](const std::string& r) {
         MakeFolder(r + "/q/loc");
         Own(r + "/q", other.uid, other.gid);
         MakeLink(r + "/q/loc", r + "/p/link");
       },
       "p/link", "q"},
      {"a folder above reached through \"..\" of another user's folder",
       [&](const std::string& r) {
         MakeFolder(r + "/q");
         Own(r + "/q", other.uid, other.gid);
       },
       "q/../p/loc", "q"},
      {"links that point at each other",
       [](const std::string& r) {
         MakeLink(r + "/p/l2", r + "/p/l1");
         MakeLink(r + "/p/l1", r + "/p/l2");
       },
       "p/l1", "none"},
      {"a file on the way", [](const std::string& r) { WriteFile(r + "/p/file", 1); }, "p/file/loc", "none"},
      {"nothing there", [](const std::string&) {}, "p/missing", "none"},
  };
  for (const Case& row : cases) {
    TempDir dir;
    Mode(dir.Path(), 0755);
    MakeFolder(dir / "p/loc");
    row.setup(dir.Path());
    std::string expected = row.expected;
    if (expected != "open" && expected != "none") expected = "refused: " + dir / expected;
    EXPECT_EQ(TrustedOpen(dir / row.path), expected) << row.label;
  }
}

TEST(ElevatedRun, TheUserThatSudoNamesIsTrustedLikeRoot) {
  REQUIRE_ROOT();
  const test::OtherUser other = test::TestUser();
  TempDir dir;
  Mode(dir.Path(), 0755);
  MakeFolder(dir / "home/loc");
  Own(dir / "home", other.uid, other.gid);
  Own(dir / "home/loc", other.uid, other.gid);
  EXPECT_EQ(TrustedOpen(dir / "home/loc"), "refused: " + dir / "home");
  for (const char* variable : {"SUDO_UID", "PKEXEC_UID"}) {
    test::ScopedEnv env({{variable, std::to_string(other.uid)}});
    EXPECT_EQ(TrustedOpen(dir / "home/loc"), "open") << variable;
  }
  test::ScopedEnv notANumber({{"SUDO_UID", std::to_string(other.uid) + "x"}});
  EXPECT_EQ(TrustedOpen(dir / "home/loc"), "refused: " + dir / "home");
}

TEST(ElevatedRun, RefusedLocationListsNothingCleansNothingAndSaysWhy) {
  REQUIRE_ROOT();
  const test::OtherUser other = test::TestUser();
  TempDir dir;
  WriteFile(dir / "loc/a", 2048);
  WriteFile(dir / "loc/s/b", 1024);
  Own(dir / "loc", other.uid, other.gid);
  const auto before = Snapshot(dir.Path());
  test::Recorded r(dir / "loc");
  r.item.Analyze();
  EXPECT_TRUE(r.item.Files().Empty());
  EXPECT_TRUE(r.item.Folders().Empty());
  EXPECT_EQ(r.item.SizeKB(), 0);
  EXPECT_EQ(r.item.SkipReason(), dir / "loc" + " can be changed by another user");
  r.item.Clean();
  EXPECT_TRUE(r.reports.empty());
  EXPECT_EQ(Snapshot(dir.Path()), before);
}

TEST(ElevatedRun, LocationThatBecomesChangeableAfterAnalyzeIsNotCleaned) {
  REQUIRE_ROOT();
  TempDir dir;
  WriteFile(dir / "p/loc/a", 2048);
  WriteFile(dir / "p/loc/s/b", 1024);
  test::Recorded r(dir / "p/loc");
  r.item.Analyze();
  ASSERT_EQ(r.item.Files().Count(), 2u);
  EXPECT_EQ(r.item.SkipReason(), "");
  Mode(dir / "p", 0777);
  const auto before = Snapshot(dir.Path());
  r.item.Clean();
  EXPECT_EQ(Snapshot(dir.Path()), before);
  EXPECT_EQ(r.item.SkipReason(), dir / "p/loc" + " can be changed by another user");
}

// Inside the location, a folder is entered (and removed) only where no other user could have put
// it: another user may move root's folder of old files, or a folder the rules keep, into a folder
// that they may write, to have it emptied. What that user could delete anyway may still go.
TEST(ElevatedRun, AFolderAnotherUserCouldHavePutThereIsNeitherListedNorEntered) {
  REQUIRE_ROOT();
  const test::OtherUser other = test::TestUser();
  test::ScopedEnv env({{"SUDO_UID", std::nullopt}, {"PKEXEC_UID", std::nullopt}});
  TempDir dir;
  WriteFile(dir / "loc/open/theirs", 1024);           // in a folder everyone may write
  WriteFile(dir / "loc/open/victim/precious", 1024);  // root's own folder, moved in there
  WriteFile(dir / "loc/open/private/precious", 1024);
  WriteFile(dir / "loc/team/theirs", 1024);  // a folder that the other user's group may write
  WriteFile(dir / "loc/team/victim/precious", 1024);
  WriteFile(dir / "loc/sticky/rootdir/old", 1024);  // as /tmp: root's folder stays root's
  WriteFile(dir / "loc/plain/sub/old", 1024);
  Mode(dir / "loc/open", 0777);
  Mode(dir / "loc/open/private", 0700);
  Own(dir / "loc/team", 0, other.gid);
  Mode(dir / "loc/team", 0775);
  Mode(dir / "loc/sticky", 01777);
  const std::vector<std::string> kept{"open/victim/precious", "open/private/precious", "team/victim/precious"};

  test::Recorded r(dir / "loc");
  r.item.Analyze();
  EXPECT_EQ(r.item.SkipReason(), "");
  std::vector<std::string> files = test::ToVector(r.item.Files());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{dir / "loc/open/theirs", dir / "loc/plain/sub/old",
                                             dir / "loc/sticky/rootdir/old", dir / "loc/team/theirs"}));
  for (const std::string& folder : test::ToVector(r.item.Folders()))
    EXPECT_TRUE(folder.find("victim") == std::string::npos && folder.find("private") == std::string::npos) << folder;
  r.item.Clean();
  for (const std::string& name : kept) EXPECT_TRUE(Exists(dir / "loc" + test::kSep + name)) << name;
  EXPECT_FALSE(Exists(dir / "loc/open/theirs"));
  EXPECT_FALSE(Exists(dir / "loc/sticky/rootdir/old"));
  EXPECT_FALSE(Exists(dir / "loc/plain/sub/old"));
}

TEST(ElevatedRun, AFolderThatASubPathReachesIsListedOnlyWhereNoOtherUserCouldHavePutIt) {
  REQUIRE_ROOT();
  test::ScopedEnv env({{"SUDO_UID", std::nullopt}, {"PKEXEC_UID", std::nullopt}});
  TempDir dir;
  WriteFile(dir / "loc/open/theirs.crash", 1024);      // in a folder everyone may write
  WriteFile(dir / "loc/open/victim/precious", 1024);   // root's own folder, moved in there
  WriteFile(dir / "loc/plain/old/x", 1024);
  Mode(dir / "loc/open", 0777);
  for (bool keep : {true, false}) {  // the last one cleans
    SCOPED_TRACE(keep ? "reached folders kept" : "reached folders removed whole");
    test::Recorded r(dir / "loc");
    r.item.Rules.SubPaths = {"open/*", "plain/*"};
    r.item.Rules.KeepMatchedFolders = keep;
    r.item.Analyze();
    std::vector<std::string> files = test::ToVector(r.item.Files());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{dir / "loc/open/theirs.crash", dir / "loc/plain/old/x"}));
    EXPECT_EQ(test::ToVector(r.item.Folders()),
              keep ? std::vector<std::string>{} : std::vector<std::string>{dir / "loc/plain/old"});
    if (keep) continue;
    r.item.Clean();
    EXPECT_TRUE(Exists(dir / "loc/open/victim/precious"));
    EXPECT_FALSE(Exists(dir / "loc/plain/old"));
  }
}

// A folder that Analyze listed may be swapped before Clean for one that the rules keep, once its
// parent lets another user rename entries: Clean judges each folder again, on what it opened.
TEST(ElevatedRun, AKeptFolderRenamedToAListedOneAfterAnalyzeIsNotEntered) {
  REQUIRE_ROOT();
  test::ScopedEnv env({{"SUDO_UID", std::nullopt}, {"PKEXEC_UID", std::nullopt}});
  TempDir dir;
  WriteFile(dir / "loc/d/junk/f", 1024);
  WriteFile(dir / "loc/d/keep/f", 1024);
  Mode(dir.Path(), 0755);  // the other user reaches the folder they may write
  Mode(dir / "loc", 0755);
  Mode(dir / "loc/d", 0755);
  test::Recorded r(dir / "loc");
  r.item.Rules.KeepNames = {"keep"};
  r.item.Rules.Subfolders = TCleanRules::TSubfolders::kKeep;
  r.item.Analyze();
  ASSERT_EQ(test::ToVector(r.item.Files()), std::vector<std::string>{dir / "loc/d/junk/f"});
  Mode(dir / "loc/d", 0777);
  ASSERT_TRUE(test::AsOtherUser([&] {
    return rename((dir / "loc/d/junk").c_str(), (dir / "loc/d/gone").c_str()) == 0 &&
           rename((dir / "loc/d/keep").c_str(), (dir / "loc/d/junk").c_str()) == 0;
  }));
  r.item.Clean();
  EXPECT_TRUE(Exists(dir / "loc/d/junk/f")) << "the kept folder's file, under the listed name";
  EXPECT_TRUE(Exists(dir / "loc/d/gone/f"));
}

// An ordinary run holds rights over the running user's own files that another user lacks: it too
// follows a path only where no one else can change where it leads.
TEST(ElevatedRun, AnOrdinaryRunFollowsOnlyAPathThatNoOtherUserCanChange) {
  REQUIRE_ROOT();
  const test::OtherUser other = test::TestUser();
  struct NotElevated : platform::ForwardingSystemFacts {
    bool IsElevated() override { return false; }
  } ordinary;
  platform::ScopedFileSystem scoped(ordinary);
  TempDir dir;
  WriteFile(dir / "real/a", 2048);
  MakeLink(dir / "real", dir / "loc");
  Own(dir / "loc", other.uid, other.gid);
  {
    test::Recorded r(dir / "loc");
    r.item.Analyze();
    EXPECT_EQ(r.item.SizeKB(), 0);
    EXPECT_EQ(r.item.SkipReason(), dir / "loc" + " can be changed by another user");
    r.item.Clean();
    EXPECT_TRUE(Exists(dir / "real/a")) << "another user's link does not lead the run to the user's files";
  }
  Own(dir / "loc", 0, 0);
  test::Recorded r(dir / "loc");
  r.item.Analyze();
  EXPECT_EQ(r.item.SizeKB(), 2) << "the user's own link is followed";
  EXPECT_EQ(r.item.SkipReason(), "");
  r.item.Clean();
  EXPECT_FALSE(Exists(dir / "real/a"));
}

// Another user exchanges the location's folder with a link to a folder of root's, over and over,
// while the elevated program analyses and cleans it over and over: root's folder stays whole.
TEST(ElevatedRun, FolderExchangedWithALinkInALoopNeverSendsCleanElsewhere) {
  REQUIRE_ROOT();
  const test::OtherUser other = test::TestUser();
  static const struct {
    const char* label;
    mode_t parentMode;
    bool parentIsTheirs;
  } cases[] = {{"in the other user's folder", 0755, true}, {"in a sticky folder for everyone", 01777, false}};
  for (const auto& row : cases) {
    TempDir dir;
    Mode(dir.Path(), 0755);
    for (int i = 0; i < 10; ++i) WriteFile(dir / ("sentinel/f" + std::to_string(i)), 100);
    WriteFile(dir / "sentinel/s/f0", 100);
    const auto sentinelBefore = Snapshot(dir / "sentinel");
    MakeFolder(dir / "shared");
    Mode(dir / "shared", row.parentMode);
    if (row.parentIsTheirs) Own(dir / "shared", other.uid, other.gid);
    // The other user's folder, filled with the sentinel's names, and their link to the sentinel.
    for (int i = 0; i < 10; ++i) WriteFile(dir / ("shared/loc/f" + std::to_string(i)), 100);
    WriteFile(dir / "shared/loc/s/f0", 100);
    MakeLink(dir / "sentinel", dir / "shared/link");
    for (const char* entry : {"shared/loc", "shared/loc/s", "shared/link"}) Own(dir / entry, other.uid, other.gid);
    for (const auto& [name, kind] : Snapshot(dir / "shared/loc"))
      Own(dir / ("shared/loc/" + name), other.uid, other.gid);

    const std::string loc = dir / "shared/loc", link = dir / "shared/link";
    test::LoopAsOtherUser exchanger([&] {
      syscall(SYS_renameat2, AT_FDCWD, loc.c_str(), AT_FDCWD, link.c_str(), 2 /* RENAME_EXCHANGE */);
    });
    int rounds = 0, refused = 0;
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    while (std::chrono::steady_clock::now() < until) {
      TJunkItem item;
      item.SetPath(loc);
      item.Analyze();
      item.Clean();
      refused += !item.SkipReason().empty();
      ++rounds;
    }
    long exchanges = exchanger.Stop();
    EXPECT_GT(exchanges, 100) << row.label << ": the other user was busy";
    EXPECT_GT(rounds, 10) << row.label;
    EXPECT_EQ(refused, rounds) << row.label << ": the location is another user's to change";
    EXPECT_EQ(Snapshot(dir / "sentinel"), sentinelBefore) << row.label;
  }
}

// Analyze keeps the location's folder open until Clean. Otherwise the folder can be removed, its
// inode number handed straight to a new folder of someone else's (ext4 does), and a link put at
// the location's path: the new folder would then pass for the analysed one.
TEST(ElevatedRun, AnalysedFolderKeepsItsIdentityFromNewFolders) {
  TempDir dir;
  auto inode = [](const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
  };
  MakeFolder(dir / "calibrate/x");
  ino_t freed = inode(dir / "calibrate/x");
  fs::remove(dir / "calibrate/x");
  MakeFolder(dir / "calibrate/y");
  if (inode(dir / "calibrate/y") != freed)
    GTEST_SKIP() << "this file system does not hand a freed inode number straight back, so the attack cannot be shown here";

  WriteFile(dir / "p/loc/a", 2048);
  WriteFile(dir / "p/loc/s/b", 1024);
  test::Recorded r(dir / "p/loc");
  r.item.Analyze();
  ASSERT_EQ(r.item.Files().Count(), 2u);
  const ino_t analysed = inode(dir / "p/loc");
  test::RemoveTree(dir / "p/loc");
  std::string victim;
  for (int i = 0; i < 16 && victim.empty(); ++i) {
    std::string candidate = dir / ("p/v" + std::to_string(i));
    MakeFolder(candidate);
    if (inode(candidate) == analysed) victim = candidate;
  }
  EXPECT_EQ(victim, "") << "a new folder took the identity of the folder being held";
  if (victim.empty()) victim = dir / "p/v0";
  WriteFile(victim + "/a", 2048);
  WriteFile(victim + "/s/b", 1024);
  MakeLink(victim, dir / "p/loc");
  r.item.Clean();
  EXPECT_TRUE(Exists(victim + "/a"));
  EXPECT_TRUE(Exists(victim + "/s/b"));
}

// --- Mounts ---------------------------------------------------------------------------------

#define CHECK_IN_CHILD(condition, what) \
  if (!(condition)) return std::string(what) + " (line " + std::to_string(__LINE__) + ")"

std::string BindMount(const std::string& source, const std::string& target) {
  if (mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) != 0)
    return "bind mount of " + source + " on " + target + ": " + strerror(errno);
  return "";
}

enum class MountMoment { kBeforeAnalyze, kBetweenAnalyzeAndClean, kDuringClean };

// A folder of another place bind-mounted inside the location, at one of three moments: it is
// never entered, so nothing in it is deleted. The bind mount shares the location's device number,
// so only its mount tells it apart.
std::string BindMountInsideTheLocation(const std::string& root, MountMoment moment) {
  struct {
    std::string path;
    std::string operator/(const std::string& relative) const { return path + "/" + relative; }
  } dir{root};
  WriteFile(dir / "sentinel/file", 4096);
  WriteFile(dir / "sentinel/deeper/file", 4096);
  const auto before = Snapshot(dir / "sentinel");
  WriteFile(dir / "loc/own", 1024);
  WriteFile(dir / "loc/victim/file", 1024);
  WriteFile(dir / "loc/victim/deeper/file", 1024);
  const std::string target = dir / "loc/victim";
  std::string failure;
  if (moment == MountMoment::kBeforeAnalyze) failure = BindMount(dir / "sentinel", target);
  CHECK_IN_CHILD(failure.empty(), failure);
  TJunkItem item;
  item.SetPath(dir / "loc");
  item.Analyze();
  if (moment == MountMoment::kBeforeAnalyze) {
    CHECK_IN_CHILD(test::ToVector(item.Files()) == std::vector<std::string>{dir / "loc/own"}, "the mount was searched");
  }
  if (moment == MountMoment::kBetweenAnalyzeAndClean) failure = BindMount(dir / "sentinel", target);
  CHECK_IN_CHILD(failure.empty(), failure);
  test::BeforeOpening hook("victim", [&] {
    if (moment == MountMoment::kDuringClean) failure = BindMount(dir / "sentinel", target);
  });
  {
    platform::ScopedFileSystem scoped(hook);
    item.Clean();
  }
  CHECK_IN_CHILD(failure.empty(), failure);
  CHECK_IN_CHILD(Snapshot(dir / "sentinel") == before, "the bind-mounted folder was emptied");
  CHECK_IN_CHILD(!Exists(dir / "loc/own"), "the location's own file stayed");
  umount2(target.c_str(), MNT_DETACH);
  return "";
}

TEST(ElevatedRunMounts, BindMountInsideTheLocationIsNeverEntered) {
  static const struct {
    const char* label;
    MountMoment moment;
  } moments[] = {{"made before Analyze", MountMoment::kBeforeAnalyze},
                 {"made between Analyze and Clean", MountMoment::kBetweenAnalyzeAndClean},
                 {"made during Clean", MountMoment::kDuringClean}};
  static const struct {
    const char* label;
    platform::SubfolderResolution resolution;
  } ways[] = {{"with openat2", platform::SubfolderResolution::kKernelChecks},
              {"by mount comparison", platform::SubfolderResolution::kMountComparison}};
  for (const auto& way : ways) {
    for (const auto& row : moments) {
      TempDir dir;  // made and removed out here, where the child's mounts never were
      std::optional<std::string> outcome = test::InPrivateMountNamespace([&] {
        platform::SetSubfolderResolution(way.resolution);
        return BindMountInsideTheLocation(dir.Path(), row.moment);
      });
      if (!outcome) GTEST_SKIP() << "needs root to make a mount namespace; CI runs it as root";
      EXPECT_EQ(*outcome, "") << row.label << ", " << way.label;
    }
  }
}

// Containers often run programs under a seccomp profile that answers openat2 with ENOSYS or EPERM:
// the walk must then fall back to a check that still keeps bind mounts out.
TEST(ElevatedRunMounts, BindMountIsNeverEnteredWhereSeccompRefusesOpenat2) {
  for (int answer : {ENOSYS, EPERM}) {
    TempDir dir;
    std::optional<std::string> outcome = test::InPrivateMountNamespace([&]() -> std::string {
      sock_filter program[] = {
          BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
          BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat2, 0, 1),
          BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<unsigned>(answer) & SECCOMP_RET_DATA)),
          BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      };
      sock_fprog filter{static_cast<unsigned short>(sizeof program / sizeof program[0]), program};
      if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) != 0)
        return std::string("cannot install the seccomp filter: ") + strerror(errno);
      std::string failure = BindMountInsideTheLocation(dir / "between", MountMoment::kBetweenAnalyzeAndClean);
      if (!failure.empty()) return failure;
      return BindMountInsideTheLocation(dir / "during", MountMoment::kDuringClean);
    });
    if (!outcome) GTEST_SKIP() << "needs root to make a mount namespace; CI runs it as root";
    EXPECT_EQ(*outcome, "") << "openat2 answered with " << strerror(answer);
  }
}

// "/" mounted again inside a folder is still the system's root: Clean of that folder would delete
// the whole system. The child makes a small tree its root first, so the proof costs nothing.
TEST(ElevatedRunMounts, TheSystemRootMountedElsewhereIsStillRefused) {
  TempDir dir;
  WriteFile(dir / "system/etc/passwd", 2048);
  WriteFile(dir / "system/file", 1024);
  MakeFolder(dir / "system/mnt/root");
  std::optional<std::string> outcome = test::InPrivateMountNamespace([&]() -> std::string {
    std::string failure = BindMount(dir / "system", dir / "system");
    CHECK_IN_CHILD(failure.empty(), failure);
    CHECK_IN_CHILD(chroot((dir / "system").c_str()) == 0 && chdir("/") == 0, "chroot failed");
    failure = BindMount("/", "/mnt/root");
    CHECK_IN_CHILD(failure.empty(), failure);
    {
      platform::FolderGuard mounted(platform::Fs().OpenFolder("/mnt/root"));
      platform::FolderGuard etc(platform::Fs().OpenFolder("/mnt/root/etc"));
      CHECK_IN_CHILD(mounted.IsOpen() && platform::Fs().IsRootFolder(mounted.Get()), "\"/\" mounted again was taken for an ordinary folder");
      CHECK_IN_CHILD(etc.IsOpen() && !platform::Fs().IsRootFolder(etc.Get()), "a folder below it was taken for the root");
    }
    TJunkItem item;
    item.SetPath("/mnt/root");
    item.Analyze();
    CHECK_IN_CHILD(item.Files().Count() == 2, "Analyze lists the files as usual");
    item.Clean();
    CHECK_IN_CHILD(Exists("/etc/passwd") && Exists("/file"), "Clean deleted the system's files");
    CHECK_IN_CHILD(item.SkipReason() == "/mnt/root is the root folder of the system", "reason: " + item.SkipReason());
    return "";
  });
  if (!outcome) GTEST_SKIP() << "needs root to make a mount namespace; CI runs it as root";
  EXPECT_EQ(*outcome, "");
}

// A custom location on a bind mount of the home folder is the home folder, whatever its path; one
// on a mount point is the root of a file system, and what lies below it may be one.
TEST(ElevatedRunMounts, ABindMountOfTheHomeFolderAndAMountPointAreNoCustomLocations) {
  TempDir dir;
  MakeFolder(dir / "home/ann/letters");
  MakeFolder(dir / "bound");
  MakeFolder(dir / "mounted");
  struct THome final : platform::ForwardingSystemFacts {
    std::string home;
    std::string GetEnv(std::string_view name) override { return name == "HOME" ? home : ForwardingSystemFacts::GetEnv(name); }
  } facts;
  facts.home = dir / "home/ann";
  const std::string settings = dir / "config/brisko.ini";
  std::optional<std::string> outcome = test::InPrivateMountNamespace([&]() -> std::string {
    std::string failure = BindMount(dir / "home/ann", dir / "bound");
    CHECK_IN_CHILD(failure.empty(), failure);
    CHECK_IN_CHILD(mount("tmpfs", (dir / "mounted").c_str(), "tmpfs", 0, "size=1m") == 0,
                   std::string("tmpfs: ") + strerror(errno));
    MakeFolder(dir / "mounted/junk");
    const std::string bound = RefusedLocationMessage(dir / "bound", settings, platform::Walk(), facts).English();
    CHECK_IN_CHILD(bound.starts_with(dir / "bound" + " is your home folder:"), "bind mount: " + bound);
    const std::string mounted = RefusedLocationMessage(dir / "mounted", settings, platform::Walk(), facts).English();
    CHECK_IN_CHILD(mounted.starts_with(dir / "mounted" + " is the root of a file system:"), "mount point: " + mounted);
    const std::string below = RefusedLocationMessage(dir / "mounted/junk", settings, platform::Walk(), facts).English();
    CHECK_IN_CHILD(below.empty(), "below the mount point: " + below);
    return "";
  });
  if (!outcome) GTEST_SKIP() << "needs root to make a mount namespace; CI runs it as root";
  EXPECT_EQ(*outcome, "");
}

// --- An ordinary user -------------------------------------------------------------------------

TEST(ElevatedRunUnprivileged, AnOrdinaryUserIsNotElevated) {
  test::RequireOrdinaryUser();
  EXPECT_FALSE(platform::Fs().IsElevated());
}

TEST(ElevatedRunUnprivileged, AnOrdinaryRunLeavesALocationThatOthersCanRedirectAlone) {
  test::RequireOrdinaryUser();
  static const struct {
    const char* label;
    const char* path;     // the location, below the case's folder
    const char* file;     // the user's file that cleaning it would delete
    const char* refused;  // the entry named as changeable; empty when the location is cleaned
  } cases[] = {
      {"the user's own folders", "real", "real/a", ""},
      {"the user's own link", "link", "real/a", ""},
      {"a folder in a folder that everyone may write", "open/dir", "open/dir/a", "open/dir"},
      {"a link in a folder that everyone may write", "open/link", "real/a", "open/link"},
  };
  for (const auto& row : cases) {
    TempDir dir;
    WriteFile(dir / "real/a", 2048);
    WriteFile(dir / "open/dir/a", 2048);
    MakeLink(dir / "real", dir / "link");
    MakeLink(dir / "real", dir / "open/link");
    Mode(dir / "open", 0777);
    test::Recorded r(dir / row.path);
    r.item.Analyze();
    r.item.Clean();
    if (*row.refused == '\0') {
      EXPECT_EQ(r.item.SkipReason(), "") << row.label;
      EXPECT_FALSE(Exists(dir / row.file)) << row.label;
    } else {
      EXPECT_EQ(r.item.SkipReason(), dir / row.refused + " can be changed by another user") << row.label;
      EXPECT_TRUE(Exists(dir / row.file)) << row.label;
    }
  }
}

}  // namespace
}  // namespace brisko
