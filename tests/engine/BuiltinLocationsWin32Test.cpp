// The built-in locations on the real known folders of Windows (analysed only), and the system's
// answers they rely on: the facts of entries, running programs, files held open, the environment
// and the executable's path.
//
// Run under Wine as well as on Windows. Where the system lacks a feature that a test needs, the
// test finds out at run time and is skipped with a message that names the feature.
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "BriskoUtils.h"
#include "BuiltinLocations.h"
#include "RuleTestSupport.h"
#include "TestSupport.h"
#include "Win32Fixtures.h"
#include "platform/win32/Win32Internal.h"
#include "platform/win32/Win32Text.h"

namespace brisko {
namespace {

using platform::Fs;
using platform::win32::Narrow;
using test::MakeFolder;
using test::Recorded;
using test::TempDir;
using test::WriteFile;
using namespace test::win32;

TEST(Win32, BuiltinLocationsOfTheRealKnownFolders) {
  const std::string windows = Fs().GetEnv("WINDIR");
  ASSERT_FALSE(windows.empty());
  const std::string recent = Fs().GetKnownFolder(platform::KnownFolder::kRecent);
  const std::string cache = Fs().GetKnownFolder(platform::KnownFolder::kInternetCache);
  const std::string temp = Fs().GetKnownFolder(platform::KnownFolder::kUserTemp);
  ASSERT_FALSE(recent.empty());
  ASSERT_FALSE(cache.empty());
  EXPECT_TRUE(Fs().IsExistingFolder(temp)) << temp;
  EXPECT_EQ(Fs().GetKnownFolder(platform::KnownFolder::kSharedTemp), "") << "a folder of POSIX systems";
  // Where GetTempPath2W is missing (Wine, older Windows) the user's folder is GetTempPathW's, and
  // for a process that does not run as SYSTEM the two agree.
  wchar_t buffer[MAX_PATH + 1];
  DWORD got = GetTempPathW(MAX_PATH + 1, buffer);
  ASSERT_GT(got, 0u);
  EXPECT_EQ(temp, Narrow(std::wstring_view(buffer, got)));

  TBriskoObject scanner;
  AppendBuiltinJunkItems(scanner);
  ASSERT_EQ(scanner.Items().Count(), 4);
  EXPECT_EQ(scanner.Items()[0].Path(), recent);
  EXPECT_EQ(scanner.Items()[1].Path(), cache);
  EXPECT_EQ(scanner.Items()[2].Path(), windows + "\\");
  EXPECT_EQ(scanner.Items()[2].Filter, "Temp");
  EXPECT_EQ(scanner.Items()[3].Path(), temp);

  // Analysed only: Clean would clean the real folders. The Windows folder's own files and its
  // other subfolders are never part of the third location, whose matching folders themselves stay.
  scanner.Analyze();
  const TJunkItem& windowsTemp = scanner.Items()[2];
  auto inATempFolder = [&](const std::string& path) {
    if (path.rfind(windows + "\\", 0) != 0) return false;
    std::string name = path.substr(windows.size() + 1);
    return name.find('\\') != std::string::npos && name.size() >= 4 && _strnicmp(name.c_str(), "temp", 4) == 0;
  };
  for (std::size_t i = 0; i < windowsTemp.Folders().Count(); ++i)
    EXPECT_TRUE(inATempFolder(std::string(windowsTemp.Folders()[i]))) << windowsTemp.Folders()[i];
  for (std::size_t i = 0; i < windowsTemp.Files().Count(); ++i)
    EXPECT_TRUE(inATempFolder(std::string(windowsTemp.Files()[i]))) << windowsTemp.Files()[i];
}

TEST(Win32, FactsOfEntriesAndRunningPrograms) {
  TempDir dir;
  WriteFile(dir / "file", 10);
  MakeFolder(dir / "folder");
  platform::FolderGuard folder(Fs().OpenFolder(dir.Path()));
  ASSERT_TRUE(folder.IsOpen());
  std::optional<platform::EntryFacts> file = Fs().Facts(folder.Get(), "file");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->kind, platform::EntryKind::kFile);
  EXPECT_TRUE(file->ownedByInvokingUser);
  EXPECT_TRUE(Fs().Facts(folder.Get(), "")->ownedByInvokingUser) << "read through a second handle";
  EXPECT_LE(std::abs(file->lastUsed - Fs().CurrentTime()), 120) << "made just now";
  EXPECT_EQ(Fs().Facts(folder.Get(), "folder")->kind, platform::EntryKind::kFolder);
  EXPECT_EQ(Fs().Facts(folder.Get(), "none")->kind, platform::EntryKind::kNone);
  EXPECT_EQ(Fs().Facts(folder.Get(), "")->identity, Fs().Identity(folder.Get()));
  EXPECT_EQ(Fs().UseOf(folder.Get(), "file"), platform::FileUse::kUnused) << "no program holds it";
  {
    Handle held(CreateFileW(LongPath(dir / "file").c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held.IsOpen());
    EXPECT_EQ(Fs().UseOf(folder.Get(), "file"), platform::FileUse::kInUse) << "held open without sharing its deletion";
  }

  std::string self = Fs().ExecutablePath();
  self = self.substr(self.find_last_of('\\') + 1);
  self.resize(self.size() - 4);  // without ".exe"
  EXPECT_TRUE(Fs().IsProgramRunning({"no-such-program", self})) << self;
  EXPECT_FALSE(Fs().IsProgramRunning({"no-such-program"}));
}

TEST(Win32, OldTemporaryFilesGoUnlessAProgramHoldsThem) {
  TempDir dir;
  for (const char* name : {"held", "free", "sub/free"}) WriteFile(dir / name, 1024);
  Handle held(CreateFileW(LongPath(dir / "held").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                          nullptr));
  ASSERT_TRUE(held.IsOpen());
  test::TRuleSystem system;
  system.clockShift = 3 * test::kDay;
  platform::ScopedFileSystem use(system);
  Recorded r(dir.Path());
  r.item.Rules.MinimumAgeSeconds = test::kDay;
  r.item.Analyze();
  EXPECT_EQ(r.item.Files().Count(), 3u);
  r.item.Clean();
  EXPECT_EQ(Left(dir.Path()), (std::set<std::string>{"held"}));
}

TEST(Win32, EnvironmentAndExecutable) {
  const std::string longValue(3000, 'v');
  test::ScopedEnv env({{"BRISKO_TEST_VARIABLE", longValue}, {"Brisko_Other", "\xD0\x96"}});
  EXPECT_EQ(Fs().GetEnv("brisko_test_variable"), longValue) << "a value longer than any first buffer";
  EXPECT_EQ(Fs().GetEnv("BRISKO_OTHER"), "\xD0\x96");
  EXPECT_EQ(Fs().GetEnv("BRISKO_UNSET_VARIABLE"), "");
  EXPECT_EQ(Fs().GetEnv(""), "");
}

}  // namespace
}  // namespace brisko
