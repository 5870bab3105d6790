// The cleaning rules against the real system on POSIX: kinds of files, owners, files held open or
// mapped by a process, and programs that run.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include <optional>
#include <utility>

#include "BriskoUtils.h"
#include "Locations.h"
#include "RuleTestSupport.h"
#include "TestSupport.h"

namespace brisko {
namespace {

using platform::Fs;
using platform::ScopedFileSystem;
using test::Exists;
using test::kDay;
using test::MakeFolder;
using test::Recorded;
using test::ScopedEnv;
using test::TempDir;
using test::WriteFile;

TEST(CleanRules, OnlyRegularFilesGo) {
  TempDir dir;
  WriteFile(dir / "regular", 1024);
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  test::MakeLink(dir / "regular", dir / "link");
  int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::string socketPath = dir / "socket";
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, socketPath.c_str());
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  Recorded r(dir.Path());
  r.item.Rules.RegularFilesOnly = true;
  r.item.Analyze();
  EXPECT_EQ(test::ToVector(r.item.Files()), std::vector<std::string>{dir / "regular"});
  r.item.Clean();
  close(sock);
  EXPECT_FALSE(Exists(dir / "regular"));
  for (const char* name : {"fifo", "link", "socket"}) EXPECT_TRUE(Exists(dir / name)) << name;
}

TEST(CleanRules, FilesHeldOpenOrMappedByAProcessStay) {
  TempDir dir;
  for (const char* name : {"open", "mapped", "closed", "opened-later"}) WriteFile(dir / name, 4096);
  int open = ::open((dir / "open").c_str(), O_RDONLY | O_CLOEXEC);
  int mappedFd = ::open((dir / "mapped").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(open, 0);
  ASSERT_GE(mappedFd, 0);
  void* mapped = mmap(nullptr, 4096, PROT_READ, MAP_SHARED, mappedFd, 0);
  ASSERT_NE(mapped, MAP_FAILED);
  close(mappedFd);  // held by the mapping alone

  Recorded r(dir.Path());
  r.item.Rules.NotInUse = true;
  r.item.Analyze();
  EXPECT_EQ(test::Sorted(test::ToVector(r.item.Files())), test::Sorted({dir / "closed", dir / "opened-later"}));
  int later = ::open((dir / "opened-later").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(later, 0);
  r.item.Clean();
  EXPECT_FALSE(Exists(dir / "closed"));
  for (const char* name : {"open", "mapped", "opened-later"}) EXPECT_TRUE(Exists(dir / name)) << name;
  close(open);
  close(later);
  munmap(mapped, 4096);
}

// Files that a process opens or maps after Clean began, while the window runs its events (here from
// the first report): each is judged at the moment of its deletion, so it stays.
std::string FilesTakenUpWhileCleanRuns() {
  std::string failures;
  for (test::FileHolder::How how : {test::FileHolder::How::kOpen, test::FileHolder::How::kMapped}) {
    const char* label = how == test::FileHolder::How::kOpen ? "opened" : "mapped";
    TempDir dir;
    for (const char* name : {"taken", "free", "sub/free"}) WriteFile(dir / name, 4096);
    Recorded r(dir.Path());
    r.item.Rules.NotInUse = true;
    r.item.Rules.Subfolders = TCleanRules::TSubfolders::kKeep;
    r.item.Analyze();
    if (r.item.Files().Count() != 3u) failures += std::string(label) + ": Analyze listed too little; ";
    std::optional<test::FileHolder> holder;
    r.item.SetOnJunkFound([&](const std::string&) {
      if (!holder) holder.emplace(dir / "taken", how);
    });
    r.item.Clean();
    if (!holder || !holder->Holding()) failures += std::string(label) + ": the other process did not take the file; ";
    if (!Exists(dir / "taken")) failures += std::string(label) + " after Clean began, yet deleted; ";
    if (Exists(dir / "free") || Exists(dir / "sub/free")) failures += std::string(label) + ": a free file stayed; ";
  }
  return failures;
}

TEST(CleanRules, AFileOpenedOrMappedAfterCleanBeganStays) { EXPECT_EQ(FilesTakenUpWhileCleanRuns(), ""); }

TEST(CleanRulesUnprivileged, AFileOpenedOrMappedAfterCleanBeganStays) {
  // An ordinary user may take a lease only on their own files, which are the ones their rules clean.
  test::RequireOrdinaryUser();
  EXPECT_EQ(FilesTakenUpWhileCleanRuns(), "");
}

TEST(CleanRules, WhatTheSystemTellsOfAFilesUse) {
  TempDir dir;
  for (const char* name : {"free", "open", "mapped"}) WriteFile(dir / name, 4096);
  MakeFolder(dir / "folder");
  test::MakeLink(dir / "free", dir / "link");
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  test::FileHolder open(dir / "open", test::FileHolder::How::kOpen);
  test::FileHolder mapped(dir / "mapped", test::FileHolder::How::kMapped);
  ASSERT_TRUE(open.Holding() && mapped.Holding());
  platform::FolderGuard folder(Fs().OpenFolder(dir.Path()));
  using platform::FileUse;
  static const struct {
    const char* name;
    FileUse use;
  } cases[] = {{"free", FileUse::kUnused},   {"open", FileUse::kInUse},    {"mapped", FileUse::kInUse},
               {"folder", FileUse::kUnknown}, {"link", FileUse::kUnknown}, {"fifo", FileUse::kUnknown},
               {"missing", FileUse::kUnknown}};
  for (const auto& row : cases) EXPECT_EQ(Fs().UseOf(folder.Get(), row.name), row.use) << row.name;

  // Deleted only while unused, and only when the name still holds the file that was judged.
  using platform::UnusedDeletion;
  const platform::FileIdentity free = test::IdentityOf(dir / "free"), held = test::IdentityOf(dir / "open");
  EXPECT_EQ(Fs().DeleteFileIfUnused(folder.Get(), "open", held), UnusedDeletion::kInUse);
  EXPECT_EQ(Fs().DeleteFileIfUnused(folder.Get(), "mapped", test::IdentityOf(dir / "mapped")), UnusedDeletion::kInUse);
  EXPECT_EQ(Fs().DeleteFileIfUnused(folder.Get(), "free", held), UnusedDeletion::kChanged);
  EXPECT_EQ(Fs().DeleteFileIfUnused(folder.Get(), "link", test::IdentityOf(dir / "link")), UnusedDeletion::kChanged);
  EXPECT_TRUE(Exists(dir / "open") && Exists(dir / "mapped") && Exists(dir / "free") && Exists(dir / "link"));
  EXPECT_EQ(Fs().DeleteFileIfUnused(folder.Get(), "free", free), UnusedDeletion::kDeleted);
  EXPECT_FALSE(Exists(dir / "free"));
  EXPECT_EQ(Fs().DeleteFileIfUnused(folder.Get(), "free", free), UnusedDeletion::kChanged) << "gone";
}

// The program's name is this test process's own, so that no other process on the machine (the same
// suite run beside it included) bears it.
TEST(CleanRules, ARunningProgramIsFoundByItsName) {
  TempDir dir;
  const std::string name = test::UniqueProgramName("browser");
  ASSERT_GT(name.size(), 15u);
  EXPECT_FALSE(Fs().IsProgramRunning({name}));
  test::NamedProcess process(dir.Path(), name);
  ASSERT_TRUE(process.Started());
  EXPECT_TRUE(Fs().IsProgramRunning({"something-else", name}));
  // The kernel keeps 15 bytes of a process's own name; the executable's name is whole.
  EXPECT_TRUE(Fs().IsProgramRunning({name.substr(0, 15)}));
  EXPECT_FALSE(Fs().IsProgramRunning({name.substr(0, 12)}));
}

TEST(CleanRules, OnlyTheInvokingUsersProcessesCount) {
  if (geteuid() != 0) GTEST_SKIP() << "starting another user's process needs root; CI runs it as root";
  const test::OtherUser other = test::TestUser();
  TempDir dir;
  const std::string name = test::UniqueProgramName("other-browser");
  test::NamedProcess process(dir.Path(), name, other);
  ASSERT_TRUE(process.Started());
  {
    ScopedEnv env({{"SUDO_UID", std::nullopt}, {"PKEXEC_UID", std::nullopt}});
    EXPECT_FALSE(Fs().IsProgramRunning({name})) << "another user's program says nothing of root's files";
  }
  for (const char* variable : {"SUDO_UID", "PKEXEC_UID"}) {
    ScopedEnv env({{"SUDO_UID", std::nullopt}, {"PKEXEC_UID", std::nullopt}, {variable, std::to_string(other.uid)}});
    EXPECT_TRUE(Fs().IsProgramRunning({name})) << "the program of the user that " << variable << " names";
  }
}

// A browser's profile that is a link to a folder elsewhere keeps its lock there.
TEST(CleanRules, ALockInAProfileReachedThroughALinkIsFound) {
  TempDir dir;
  WriteFile(dir / "cache/entry", 2048);
  WriteFile(dir / "elsewhere/profile/lock", 0);
  test::MakeLink(dir / "elsewhere/profile", dir / "profiles/a.default");
  test::MakeLink("elsewhere", dir / "profiles-relative");
  test::TRuleSystem system;
  system.running.emplace();  // no process of the browser runs
  ScopedFileSystem use(system);
  for (const auto& [folder, pattern] : {std::pair<std::string, std::string>{dir / "profiles", "*/lock"},
                                        {dir / "profiles-relative", "profile/lock"}}) {
    Recorded r(dir / "cache");
    r.item.Rules.LeaveAloneWhileRunning = TCleanRules::TProgram{"Browser", {"browser"}, {{folder, pattern}}};
    r.item.Analyze();
    EXPECT_EQ(r.item.SkipReason(), "Browser is running") << folder;
    r.item.Clean();
    EXPECT_TRUE(Exists(dir / "cache/entry")) << folder;
  }
  EXPECT_TRUE(Exists(dir / "elsewhere/profile/lock")) << "looked at, never touched";
}

TEST(CleanRules, FoldersChangedRecentlyStay) {
  TempDir dir;
  WriteFile(dir / "recent/old", 1024);
  WriteFile(dir / "quiet/old", 1024);
  test::TRuleSystem system;
  system.clockShift = 3 * kDay;
  ScopedFileSystem use(system);
  Recorded r(dir.Path());
  r.item.Rules.MinimumAgeSeconds = kDay;
  r.item.Analyze();
  EXPECT_EQ(r.item.Folders().Count(), 2u);
  test::Touch(dir / "recent", 3 * kDay);  // a program works in it now
  r.item.Clean();
  EXPECT_FALSE(Exists(dir / "quiet"));
  EXPECT_TRUE(Exists(dir / "recent"));
  EXPECT_FALSE(Exists(dir / "recent/old")) << "its old files went all the same";
}

// SUDO_UID or PKEXEC_UID set to what is no user ID must not leave root's files to pass for the
// user's: the locations that judge by the user are left alone and say why. The names are matched as
// POSIX matches them, exactly.
TEST(CleanRules, AUserIdThatIsNoUserIdLeavesTheUsersLocationsAlone) {
  if (geteuid() != 0) GTEST_SKIP() << "the variables count only for root; CI runs it as root";
  static const struct {
    const char* variable;
    const char* value;
  } cases[] = {{"SUDO_UID", "abc"},   {"SUDO_UID", "4242 "},      {"SUDO_UID", " 4242"},      {"SUDO_UID", "+4242"},
               {"SUDO_UID", "-1"},    {"SUDO_UID", "4294967295"}, {"SUDO_UID", "99999999999"}, {"SUDO_UID", ""},
               {"PKEXEC_UID", "x1"}};
  for (const auto& row : cases) {
    ScopedEnv env({{"SUDO_UID", std::nullopt}, {"PKEXEC_UID", std::nullopt}, {row.variable, row.value}});
    TempDir dir;
    WriteFile(dir / "roots-old-file", 1024);
    test::TRuleSystem system;
    system.clockShift = 40 * kDay;
    system.running.emplace();
    // The clock and the programs only: owners are the system's own.
    ScopedFileSystem use(static_cast<platform::ForwardingSystemFacts&>(system));
    const std::string why = std::string(row.variable) + " is set to \"" + row.value + "\", which is not a user ID";
    EXPECT_EQ(Fs().InvokingUserError(), why);
    Recorded temp(dir.Path());
    temp.item.Rules.OwnerOnly = true;
    temp.item.Rules.MinimumAgeSeconds = kDay;
    temp.item.Analyze();
    EXPECT_EQ(temp.item.SkipReason(), why) << row.value;
    EXPECT_TRUE(temp.item.Files().Empty()) << row.value;
    temp.item.Clean();
    EXPECT_TRUE(Exists(dir / "roots-old-file")) << row.variable << "=\"" << row.value << "\"";
    Recorded cache(dir.Path());
    cache.item.Rules.LeaveAloneWhileRunning = TCleanRules::TProgram{"Browser", {"browser"}, {}};
    cache.item.Analyze();
    EXPECT_EQ(cache.item.SkipReason(), why) << row.value;
    EXPECT_EQ(ForeseenSkipReason(cache.item), why) << row.value;
    Recorded plain(dir.Path());
    plain.item.Analyze();
    EXPECT_EQ(plain.item.SkipReason(), "") << "a location that does not judge by the user is cleaned as ever";
  }
  // "sudo_uid" is another variable than "SUDO_UID": root runs for itself, and its old file goes.
  ScopedEnv env({{"SUDO_UID", std::nullopt}, {"PKEXEC_UID", std::nullopt}, {"sudo_uid", "4242"}});
  EXPECT_EQ(Fs().InvokingUserError(), "");
  EXPECT_EQ(Fs().GetEnv("SUDO_UID"), "");
  EXPECT_EQ(Fs().GetEnv("sudo_uid"), "4242");
  TempDir dir;
  WriteFile(dir / "roots-old-file", 1024);
  test::TRuleSystem system;
  system.clockShift = 40 * kDay;
  ScopedFileSystem use(static_cast<platform::ForwardingSystemFacts&>(system));
  Recorded temp(dir.Path());
  temp.item.Rules.OwnerOnly = true;
  temp.item.Rules.MinimumAgeSeconds = kDay;
  temp.item.Analyze();
  temp.item.Clean();
  EXPECT_FALSE(Exists(dir / "roots-old-file"));
}

TEST(CleanRules, OwnersAreTheInvokingUsers) {
  if (geteuid() != 0) GTEST_SKIP() << "giving files to another user needs root";
  constexpr uid_t kOther = 4242;
  for (const char* sudo : {"", "4242"}) {
    ScopedEnv env({{"SUDO_UID", *sudo ? std::optional<std::string>(sudo) : std::nullopt}, {"PKEXEC_UID", std::nullopt}});
    TempDir dir;
    WriteFile(dir / "roots", 1024);
    WriteFile(dir / "others", 1024);
    WriteFile(dir / "others-folder/roots", 1024);
    ASSERT_EQ(chown((dir / "others").c_str(), kOther, kOther), 0);
    ASSERT_EQ(chown((dir / "others-folder").c_str(), kOther, kOther), 0);
    Recorded r(dir.Path());
    r.item.Rules.OwnerOnly = true;
    r.item.Analyze();
    r.item.Clean();
    bool asOther = *sudo != '\0';  // root running for the user that sudo names
    EXPECT_EQ(Exists(dir / "roots"), asOther) << sudo;
    EXPECT_EQ(Exists(dir / "others"), !asOther) << sudo;
    EXPECT_TRUE(Exists(dir / "others-folder/roots")) << "root's file in the other user's folder: " << sudo;
  }
}

}  // namespace
}  // namespace brisko
