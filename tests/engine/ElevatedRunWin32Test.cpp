// The path of a run on Windows, elevated or not: the folders it may pass through (their owners,
// their access lists, the links on the way) and the locations it therefore leaves alone, at
// Analyze and again at Clean.
//
// Run under Wine as well as on Windows. Where the system lacks a feature that a test needs, the
// test finds out at run time and is skipped with a message that names the feature.
#include <string>

#include "BriskoUtils.h"
#include "TestSupport.h"
#include "Win32Fixtures.h"
#include "platform/win32/Win32Internal.h"
#include "platform/win32/Win32Text.h"

namespace brisko {
namespace {

using platform::Fs;
using platform::win32::Narrow;
using test::Recorded;
using test::Snapshot;
using test::TempDir;
using test::WriteFile;
using namespace test::win32;

TEST(Win32Trust, FoldersOfTheUserAndOfTheSystemAreOpened) {
  TempDir dir;
  WriteFile(dir / "a/b/file", 1);
  std::string changeable = "untouched";
  platform::FolderGuard trusted(Fs().OpenTrustedFolder(dir / "a/b", changeable));
  ASSERT_TRUE(trusted.IsOpen());
  EXPECT_EQ(changeable, "");
  platform::FolderGuard plain(Fs().OpenFolder(dir / "a/b"));
  EXPECT_EQ(Fs().Identity(trusted.Get()), Fs().Identity(plain.Get()));
  platform::EntryList entries;
  ASSERT_TRUE(Fs().ListFolder(trusted.Get(), entries)) << "opened for listing";
  EXPECT_EQ(entries.Count(), 1u);
  // The same folder named with "/", a trailing delimiter, "." and "..", and in the "\\?\" form.
  for (const std::string& path : {dir.Path() + "/a/b/", dir / "a/./x/../b", "\\\\?\\" + (dir / "a\\b")}) {
    platform::FolderGuard again(Fs().OpenTrustedFolder(path, changeable));
    ASSERT_TRUE(again.IsOpen()) << path;
    EXPECT_EQ(Fs().Identity(again.Get()), Fs().Identity(plain.Get())) << path;
  }
  // The Windows drive's root: Authenticated Users may create folders there, which replaces nothing.
  wchar_t windows[MAX_PATH];
  ASSERT_GT(GetWindowsDirectoryW(windows, MAX_PATH), 2u);
  platform::FolderGuard drive(Fs().OpenTrustedFolder(Narrow(std::wstring(windows, 3)), changeable));
  EXPECT_TRUE(drive.IsOpen()) << changeable;
  // What leads to no folder is no one's doing.
  for (const std::string& path : {dir / "missing", dir / "a/b/file", dir / "a/b/file/x", std::string("a")}) {
    EXPECT_EQ(Fs().OpenTrustedFolder(path, changeable), platform::kNoFolder) << path;
    EXPECT_EQ(changeable, "") << path;
  }
}

TEST(Win32Trust, FolderThatOthersMayChangeIsRefused) {
  constexpr ACCESS_MASK kLook = FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
  constexpr ACCESS_MASK kCreate = FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY;
  constexpr ACCESS_MASK kReplace = DELETE | FILE_DELETE_CHILD | WRITE_DAC | WRITE_OWNER;
  static const struct {
    const char* label;
    const char* where;  // the folder whose access list changes: "mid" or "mid/loc"
    ACCESS_MASK everyone;
    ACCESS_MASK shows;    // what the system must keep of it for the case to be shown
    ACCESS_MASK without;  // and what it must not grant besides
    const char* refused;  // the folder named as changeable; empty when the location opens
  } cases[] = {
      {"a folder above lets everyone do anything", "mid", FILE_ALL_ACCESS, DELETE, 0, "mid"},
      {"the location lets everyone do anything, remove it too", "mid/loc", FILE_ALL_ACCESS, DELETE, 0, "mid/loc"},
      {"a folder above lets everyone remove its entries", "mid", kLook | FILE_DELETE_CHILD, FILE_DELETE_CHILD,
       DELETE | WRITE_DAC | WRITE_OWNER, "mid/loc"},
      {"a folder above lets everyone change who may", "mid", kLook | WRITE_DAC, WRITE_DAC, 0, "mid"},
      {"the location lets everyone take it over", "mid/loc", kLook | WRITE_OWNER, WRITE_OWNER, 0, "mid/loc"},
      {"a folder above lets everyone create entries, as C:\\ does", "mid", kLook | kCreate, kCreate, kReplace, ""},
      {"a folder above grants everyone GENERIC_WRITE, which creates", "mid", GENERIC_READ | GENERIC_WRITE,
       FILE_ADD_SUBDIRECTORY, kReplace, ""},
      {"the location lets everyone create and remove its entries", "mid/loc", kLook | kCreate | FILE_DELETE_CHILD,
       kCreate | FILE_DELETE_CHILD, DELETE | WRITE_DAC | WRITE_OWNER, ""},
      {"only the system, Administrators and the user may change anything", "mid", 0, 0, kReplace, ""},
  };
  std::string notKept;
  for (const auto& row : cases) {
    TempDir dir;
    WriteFile(dir / "mid/loc/file", 1);
    ACCESS_MASK kept = LetEveryone(dir / row.where, row.everyone);
    if ((kept & row.shows) != row.shows || (kept & row.without) != 0) {
      notKept += std::string("\n  ") + row.label;
      continue;
    }
    std::string changeable;
    platform::FolderGuard folder(Fs().OpenTrustedFolder(dir / "mid/loc", changeable));
    if (*row.refused == '\0') {
      EXPECT_TRUE(folder.IsOpen()) << row.label << ": refused as " << changeable;
      EXPECT_EQ(changeable, "") << row.label;
    } else {
      EXPECT_FALSE(folder.IsOpen()) << row.label;
      EXPECT_EQ(changeable, dir / row.refused) << row.label;
    }
  }
  if (!notKept.empty())
    GTEST_SKIP() << "this system did not keep these access lists as written (Wine derives them from the Unix "
                    "mode: a folder that everyone may write, everyone may also remove), so they were not shown:"
                 << notKept;
}

TEST(Win32Trust, FolderOfAnotherOwnerIsRefused) {
  for (const char* where : {"mid", "mid/loc"}) {
    TempDir dir;
    WriteFile(dir / "mid/loc/file", 1);
    if (!GiveToAnotherOwner(dir / where))
      GTEST_SKIP() << "this system cannot give a folder to another owner here (SetNamedSecurityInfoW with "
                      "SeRestorePrivilege; under Wine, chown as root)";
    std::string changeable;
    EXPECT_EQ(Fs().OpenTrustedFolder(dir / "mid/loc", changeable), platform::kNoFolder) << where;
    EXPECT_EQ(changeable, dir / where);
    EXPECT_NE(Fs().OpenFolder(dir / "mid/loc"), platform::kNoFolder) << "an ordinary open still finds it";
  }
}

void LinkOnThePath(LinkKind kind) {
  TempDir dir;
  WriteFile(dir / "real/loc/file", 1);
  REQUIRE_LINK(kind, dir / "real", dir / "link");
  platform::FolderGuard real(Fs().OpenFolder(dir / "real/loc"));
  std::string changeable;
  platform::FolderGuard through(Fs().OpenTrustedFolder(dir / "link/loc", changeable));
  if (!OpensLinksThemselves(dir / "link")) {
    // Neither the link's owner nor its target can be read: it is refused as another user's.
    EXPECT_FALSE(through.IsOpen());
    EXPECT_EQ(changeable, dir / "link");
    GTEST_SKIP() << "the link was refused, but this system opens what a link points to even with "
                    "FILE_OPEN_REPARSE_POINT, so a link that may be followed cannot be shown here";
  }
  ASSERT_TRUE(through.IsOpen()) << "a link of the user's own is followed; refused as " << changeable;
  EXPECT_EQ(Fs().Identity(through.Get()), Fs().Identity(real.Get()));

  // A link of another owner, or one that leads through a folder that others may change, is not.
  ASSERT_TRUE(GiveToAnotherOwner(dir / "link") || LetEveryone(dir / "link", FILE_ALL_ACCESS) != 0);
  EXPECT_EQ(Fs().OpenTrustedFolder(dir / "link/loc", changeable), platform::kNoFolder);
  EXPECT_EQ(changeable, dir / "link");
  RemoveDirectoryW(LongPath(dir / "link").c_str());
  ASSERT_TRUE(MakeDirectoryLink(kind, dir / "real", dir / "link"));
  ASSERT_NE(LetEveryone(dir / "real", FILE_ALL_ACCESS) & DELETE, 0u);
  EXPECT_EQ(Fs().OpenTrustedFolder(dir / "link/loc", changeable), platform::kNoFolder);
  EXPECT_EQ(changeable, dir / "real");
}

TEST(Win32Trust, JunctionOnThePath) { LinkOnThePath(LinkKind::kJunction); }
TEST(Win32Trust, SymbolicLinkOnThePath) { LinkOnThePath(LinkKind::kSymbolicLink); }

void RunLeavesALocationThatOthersMayChangeAlone(bool elevated) {
  Elevation fs(elevated);
  platform::ScopedFileSystem scoped(fs);
  TempDir dir;
  WriteFile(dir / "mid/loc/a", 2048);
  WriteFile(dir / "mid/loc/s/b", 1024);
  const auto before = Snapshot(dir.Path());
  ASSERT_NE(LetEveryone(dir / "mid", FILE_ALL_ACCESS) & DELETE, 0u);
  Recorded r(dir / "mid/loc");
  r.item.Analyze();
  EXPECT_EQ(r.item.Files().Count(), 0u);
  EXPECT_EQ(r.item.Folders().Count(), 0u);
  EXPECT_EQ(r.item.SizeKB(), 0);
  EXPECT_EQ(r.item.SkipReason(), dir / "mid" + " can be changed by another user");
  r.item.Clean();
  EXPECT_EQ(Snapshot(dir.Path()), before);
}

TEST(Win32Trust, ElevatedRunLeavesALocationThatOthersMayChangeAlone) { RunLeavesALocationThatOthersMayChangeAlone(true); }
// An ordinary run too: another user who can change the path could point it at the user's own files.
TEST(Win32Trust, OrdinaryRunLeavesALocationThatOthersMayChangeAlone) { RunLeavesALocationThatOthersMayChangeAlone(false); }

TEST(Win32Trust, ElevatedCleanChecksThePathAgain) {
  Elevation fs(true);
  platform::ScopedFileSystem scoped(fs);
  TempDir dir;
  WriteFile(dir / "mid/loc/a", 2048);
  WriteFile(dir / "mid/loc/s/b", 1024);
  Recorded r(dir / "mid/loc");
  r.item.Analyze();
  ASSERT_EQ(r.item.Files().Count(), 2u) << r.item.SkipReason();
  EXPECT_EQ(r.item.SkipReason(), "");
  const auto before = Snapshot(dir.Path());
  ASSERT_NE(LetEveryone(dir / "mid", FILE_ALL_ACCESS) & DELETE, 0u);
  r.item.Clean();
  EXPECT_EQ(Snapshot(dir.Path()), before);
  EXPECT_EQ(r.item.SkipReason(), dir / "mid" + " can be changed by another user");
}

}  // namespace
}  // namespace brisko
