// The cleaning rules against the real system on POSIX: kinds of files, owners, files held open or
// mapped by a process, and programs that run.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "BriskoUtils.h"
#include "RuleTestSupport.h"
#include "TestSupport.h"

namespace brisko {
namespace {

using platform::Fs;
using platform::ScopedFileSystem;
using test::Exists;
using test::kDay;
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

TEST(CleanRules, ARunningProgramIsFoundByItsName) {
  TempDir dir;
  const std::string name = "brisko-test-browser";
  EXPECT_FALSE(Fs().IsProgramRunning({name}));
  test::NamedProcess process(dir.Path(), name);
  ASSERT_TRUE(process.Started());
  EXPECT_TRUE(Fs().IsProgramRunning({"something-else", name}));
  // The kernel keeps 15 bytes of a process's own name; the executable's name is whole.
  EXPECT_TRUE(Fs().IsProgramRunning({name.substr(0, 15)}));
  EXPECT_FALSE(Fs().IsProgramRunning({name.substr(0, 12)}));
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
