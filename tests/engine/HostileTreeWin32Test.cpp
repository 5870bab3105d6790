// What others may do to a location on Windows: links inside it and swapped in after Analyze, the
// location itself replaced, renamed, removed and made again while the item holds it, relative paths
// that name no folder, and the roots of volumes, drives and substituted drives.
//
// Run under Wine as well as on Windows. Where the system lacks a feature that a test needs, the
// test finds out at run time and is skipped with a message that names the feature.
#include <set>
#include <string>
#include <vector>

#include "BriskoUtils.h"
#include "TestSupport.h"
#include "Win32Fixtures.h"
#include "platform/win32/Win32Internal.h"
#include "platform/win32/Win32Text.h"

namespace brisko {
namespace {

using platform::Fs;
using platform::win32::Narrow;
using test::Exists;
using test::MakeFolder;
using test::Recorded;
using test::RemoveTree;
using test::Snapshot;
using test::Sorted;
using test::TempDir;
using test::WriteFile;
using namespace test::win32;

void LinkInsideTheLocationIsRemovedAsALink(LinkKind kind) {
  TempDir dir, sentinel;
  WriteFile(sentinel / "precious", 8192);
  WriteFile(sentinel / "sub/precious", 8192);
  const auto before = Snapshot(sentinel.Path());
  WriteFile(dir / "loc/real/inner", 1024);
  REQUIRE_LINK(kind, sentinel.Path(), dir / "loc/junction");
  ASSERT_TRUE(MakeDirectoryLink(kind, sentinel.Path(), dir / "loc/real/nested"));

  const bool opensLinks = OpensLinksThemselves(dir / "loc/junction");

  Recorded r(dir / "loc");
  r.item.Analyze();
  EXPECT_EQ(test::ToVector(r.item.Files()), std::vector<std::string>{dir / "loc/real/inner"}) << "links are not entered";
  EXPECT_EQ(Sorted(test::ToVector(r.item.Folders())), Sorted({dir / "loc/junction", dir / "loc/real"}));
  r.item.Clean();
  EXPECT_EQ(Snapshot(sentinel.Path()), before) << "the links' target stays whole";
  SKIP_UNLESS_LINKS_CAN_GO(opensLinks);
  EXPECT_TRUE(Snapshot(dir / "loc").empty());
}

void LinkSwappedInAfterAnalyzeDoesNotRedirectClean(LinkKind kind) {
  TempDir dir, sentinel;
  WriteFile(sentinel / "victim", 100);
  WriteFile(sentinel / "inner/victim", 100);
  const auto before = Snapshot(sentinel.Path());
  WriteFile(dir / "loc/victim", 100);
  WriteFile(dir / "loc/inner/victim", 100);
  Recorded r(dir / "loc");
  r.item.Analyze();
  ASSERT_EQ(r.item.Files().Count(), 2u);

  // Someone who can write inside the location replaces a folder by a link to another place.
  ASSERT_TRUE(MoveFileW(LongPath(dir / "loc/inner").c_str(), LongPath(dir / "loc/moved-away").c_str()));
  REQUIRE_LINK(kind, sentinel / "inner", dir / "loc/inner");
  const bool opensLinks = OpensLinksThemselves(dir / "loc/inner");
  r.item.Clean();

  EXPECT_EQ(Snapshot(sentinel.Path()), before);
  EXPECT_TRUE(Exists(dir / "loc/moved-away/victim")) << "not listed by Analyze, not in Folders";
  SKIP_UNLESS_LINKS_CAN_GO(opensLinks);
  EXPECT_FALSE(Exists(dir / "loc/inner")) << "the link is removed as a link";
}

void LocationReplacedByALinkSinceAnalyzeIsNotCleaned(LinkKind kind) {
  TempDir dir, sentinel;
  WriteFile(sentinel / "a", 100);
  WriteFile(sentinel / "s/b", 100);
  const auto before = Snapshot(sentinel.Path());
  WriteFile(dir / "loc/a", 100);
  WriteFile(dir / "loc/s/b", 100);
  Recorded r(dir / "loc");
  r.item.Analyze();
  ASSERT_TRUE(MoveFileW(LongPath(dir / "loc").c_str(), LongPath(dir / "old").c_str()));
  REQUIRE_LINK(kind, sentinel.Path(), dir / "loc");
  r.item.Clean();
  EXPECT_EQ(Snapshot(sentinel.Path()), before);
  EXPECT_TRUE(Exists(dir / "old/a"));
}

TEST(Win32, JunctionInsideTheLocationIsRemovedAsALink) {
  LinkInsideTheLocationIsRemovedAsALink(LinkKind::kJunction);
}
TEST(Win32, SymbolicLinkInsideTheLocationIsRemovedAsALink) {
  LinkInsideTheLocationIsRemovedAsALink(LinkKind::kSymbolicLink);
}
TEST(Win32, JunctionSwappedInAfterAnalyzeDoesNotRedirectClean) {
  LinkSwappedInAfterAnalyzeDoesNotRedirectClean(LinkKind::kJunction);
}
TEST(Win32, SymbolicLinkSwappedInAfterAnalyzeDoesNotRedirectClean) {
  LinkSwappedInAfterAnalyzeDoesNotRedirectClean(LinkKind::kSymbolicLink);
}
TEST(Win32, LocationReplacedByAJunctionSinceAnalyzeIsNotCleaned) {
  LocationReplacedByALinkSinceAnalyzeIsNotCleaned(LinkKind::kJunction);
}
TEST(Win32, LocationReplacedByASymbolicLinkSinceAnalyzeIsNotCleaned) {
  LocationReplacedByALinkSinceAnalyzeIsNotCleaned(LinkKind::kSymbolicLink);
}

TEST(Win32, AbsolutePathsOnWindows) {
  static const struct {
    const char* path;
    bool absolute;
  } cases[] = {
      {"C:\\x", true},      {"c:/x", true},       {"C:\\", true},         {"\\\\server\\share\\x", true},
      {"\\\\?\\C:\\x", true}, {"//server/share", true}, {"D:logs", false},     {"D:", false},
      {"\\logs", false},      {"/logs", false},     {"logs", false},         {".", false},
      {"..", false},          {"", false},          {"\\\\\\x", false},
  };
  for (const auto& row : cases) EXPECT_EQ(platform::IsAbsolutePath(row.path), row.absolute) << row.path;
}

// Puts the process's current folder somewhere else for one scope.
class ScopedCurrentFolder {
 public:
  explicit ScopedCurrentFolder(const std::string& folder) {
    DWORD size = GetCurrentDirectoryW(0, nullptr);
    saved_.resize(size);
    saved_.resize(GetCurrentDirectoryW(size, saved_.data()));
    ok_ = SetCurrentDirectoryW(LongPath(folder).c_str()) != FALSE;
  }
  ~ScopedCurrentFolder() { SetCurrentDirectoryW(saved_.c_str()); }
  bool ok() const { return ok_; }

 private:
  std::wstring saved_;
  bool ok_ = false;
};

TEST(Win32, RelativePathsNameNoFolder) {
  // Each of these names the current folder, its parent or a folder in it, once resolved against
  // the current folder of a drive: the one the program was started from.
  TempDir dir;
  WriteFile(dir / "beside", 1024);
  WriteFile(dir / "cwd/file", 1024);
  WriteFile(dir / "cwd/logs/file", 1024);
  ScopedCurrentFolder current(dir / "cwd");
  ASSERT_TRUE(current.ok());
  const auto before = Snapshot(dir.Path());
  const std::string drive = dir.Path().substr(0, 2);  // "C:"
  const std::string fromRoot = dir.Path().substr(2) + "\\cwd";
  for (const std::string& path : {std::string("logs"), std::string("."), std::string(".."), drive + "logs", drive,
                                  fromRoot, fromRoot + "\\logs", std::string("logs\\..\\..")}) {
    ASSERT_TRUE(Fs().IsExistingFolder(path)) << path << " names a folder once resolved";
    for (bool elevated : {false, true}) {
      Elevation fs(elevated);
      platform::ScopedFileSystem scoped(fs);
      Recorded r(path);
      r.item.Analyze();
      EXPECT_EQ(r.item.Files().Count(), 0u) << path;
      EXPECT_EQ(r.item.Folders().Count(), 0u) << path;
      EXPECT_EQ(r.item.SkipReason(), "\"" + path + "\" is not an absolute path") << path;
      r.item.Clean();
      EXPECT_EQ(Snapshot(dir.Path()), before) << path;
      EXPECT_TRUE(GetSubFolders(path).empty()) << path;
      std::string changeable;
      EXPECT_EQ(Fs().OpenTrustedFolder(path, changeable), platform::kNoFolder) << path;
    }
  }
}

void AnalysedFolderHeldOpenLetsOthersRenameAndRemoveIt(bool elevated) {
  Elevation fs(elevated);
  platform::ScopedFileSystem scoped(fs);
  TempDir dir;
  WriteFile(dir / "loc/a", 100);
  WriteFile(dir / "loc/s/b", 100);
  {
    Recorded r(dir / "loc");
    r.item.Analyze();
    ASSERT_EQ(r.item.Files().Count(), 2u);
    // The item holds the folder open until Clean, sharing it with everyone.
    ASSERT_TRUE(MoveFileW(LongPath(dir / "loc").c_str(), LongPath(dir / "moved").c_str()))
        << "renamed while held: error " << GetLastError();
    WriteFile(dir / "loc/a", 100);
    WriteFile(dir / "loc/s/b", 100);
    const auto before = Snapshot(dir.Path());
    r.item.Clean();
    EXPECT_EQ(Snapshot(dir.Path()), before) << "neither the new folder nor the analysed one is touched";
    EXPECT_EQ(r.item.SkipReason(), dir / "loc" + " is no longer the folder that was analysed");
    RemoveTree(dir / "moved/s");
    ASSERT_TRUE(DeleteFileW(LongPath(dir / "moved/a").c_str()));
    EXPECT_TRUE(RemoveDirectoryW(LongPath(dir / "moved").c_str())) << "removed while held: error " << GetLastError();
  }
  EXPECT_FALSE(Exists(dir / "moved"));
}

TEST(Win32, AnalysedFolderHeldOpenLetsOthersRenameAndRemoveIt) { AnalysedFolderHeldOpenLetsOthersRenameAndRemoveIt(false); }
TEST(Win32Trust, AnalysedFolderHeldOpenLetsOthersRenameAndRemoveIt) {
  AnalysedFolderHeldOpenLetsOthersRenameAndRemoveIt(true);
}

TEST(Win32, LocationRemovedAndMadeAgainSinceAnalyzeIsNotCleaned) {
  // A folder made in the place of a removed one may be given its file ID again once nothing holds
  // the old one open; the item holds it from Analyze to Clean.
  TempDir dir;
  WriteFile(dir / "loc/a", 100);
  WriteFile(dir / "loc/s/b", 100);
  Recorded r(dir / "loc");
  r.item.Analyze();
  ASSERT_EQ(r.item.Files().Count(), 2u);
  RemoveTree(dir / "loc");
  if (!CreateDirectoryW(LongPath(dir / "loc").c_str(), nullptr))
    GTEST_SKIP() << "this system keeps a removed folder's name until its last handle closes (error "
                 << GetLastError() << "), so no new folder can take its place while the item holds it";
  WriteFile(dir / "loc/a", 100);
  WriteFile(dir / "loc/s/b", 100);
  const auto before = Snapshot(dir.Path());
  r.item.Clean();
  EXPECT_EQ(Snapshot(dir.Path()), before);
}

TEST(Win32, DriveRootIsTheRootFolder) {
  wchar_t windows[MAX_PATH];
  ASSERT_GT(GetWindowsDirectoryW(windows, MAX_PATH), 2u);
  const std::string drive = Narrow(std::wstring(windows, 3));  // C:\ .
  platform::FolderGuard root(Fs().OpenFolder(drive));
  ASSERT_TRUE(root.IsOpen()) << drive;
  EXPECT_TRUE(Fs().IsRootFolder(root.Get())) << drive;
  EXPECT_EQ(Fs().OpenParent(root.Get()), platform::kNoFolder) << "a root has no parent";

  TempDir dir;
  platform::FolderGuard temp(Fs().OpenFolder(dir.Path()));
  ASSERT_TRUE(temp.IsOpen());
  EXPECT_FALSE(Fs().IsRootFolder(temp.Get()));
  MakeFolder(dir / "child");
  platform::FolderGuard child(Fs().OpenSubfolder(temp.Get(), "child"));
  ASSERT_TRUE(child.IsOpen());
  platform::FolderGuard parent(Fs().OpenParent(child.Get()));
  ASSERT_TRUE(parent.IsOpen());
  EXPECT_EQ(Fs().Identity(parent.Get()), Fs().Identity(temp.Get())) << "OpenParent reaches the same folder";
}

// The folders that the system mounts volumes on, as the system itself lists them: every volume's
// "\\?\Volume{...}\" path and the drives and folders it is mounted in; under Wine also the
// Unix file systems mounted below its drives (from /proc/self/mountinfo), which Wine shows as
// volumes.
std::vector<std::wstring> VolumeRoots() {
  std::vector<std::wstring> roots;
  wchar_t volume[MAX_PATH];
  HANDLE find = FindFirstVolumeW(volume, MAX_PATH);
  for (bool more = find != INVALID_HANDLE_VALUE; more; more = FindNextVolumeW(find, volume, MAX_PATH)) {
    roots.push_back(volume);
    std::wstring names(4096, L'\0');
    DWORD length = 0;
    if (!GetVolumePathNamesForVolumeNameW(volume, names.data(), static_cast<DWORD>(names.size()), &length)) continue;
    for (const wchar_t* name = names.c_str(); *name != L'\0'; name += wcslen(name) + 1) roots.push_back(name);
  }
  if (find != INVALID_HANDLE_VALUE) FindVolumeClose(find);

  using ToDos = WCHAR*(CDECL*)(const char*);
  auto toDos = reinterpret_cast<ToDos>(reinterpret_cast<void (*)()>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name")));
  Handle mountinfo(CreateFileW(L"Z:\\proc\\self\\mountinfo", GENERIC_READ, platform::win32::kShareAll, nullptr,
                               OPEN_EXISTING, 0, nullptr));
  if (toDos == nullptr || !mountinfo.IsOpen()) return roots;
  std::string text;
  char chunk[4096];
  DWORD got = 0;
  while (::ReadFile(mountinfo.Get(), chunk, sizeof chunk, &got, nullptr) && got > 0) text.append(chunk, got);
  // Only the system's own file systems: reading them changes nothing.
  static const std::set<std::string> wanted = {"/proc", "/sys", "/dev", "/dev/shm", "/dev/pts", "/run", "/tmp"};
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::vector<std::string> fields;
    for (std::size_t f = at; f < end;) {
      std::size_t space = text.find(' ', f);
      if (space == std::string::npos || space > end) space = end;
      fields.push_back(text.substr(f, space - f));
      f = space + 1;
    }
    at = end + 1;
    if (fields.size() < 5 || wanted.count(fields[4]) == 0) continue;
    if (WCHAR* dos = toDos(fields[4].c_str())) {
      roots.push_back(dos);
      HeapFree(GetProcessHeap(), 0, dos);
    }
  }
  return roots;
}

TEST(Win32, EveryVolumeRootIsTheRootFolder) {
  int shown = 0;
  for (const std::wstring& root : VolumeRoots()) {
    platform::FolderGuard folder(Fs().OpenFolder(Narrow(root)));
    if (!folder.IsOpen()) continue;  // a drive without a medium, or what Wine opens as a device
    ++shown;
    EXPECT_TRUE(Fs().IsRootFolder(folder.Get())) << Narrow(root);
  }
  if (shown == 0) GTEST_SKIP() << "no volume's root could be opened as a folder here (FindFirstVolumeW)";
}

TEST(Win32, SubstitutedDriveLeadsToTheFolderItNames) {
  wchar_t windows[MAX_PATH];
  ASSERT_GT(GetWindowsDirectoryW(windows, MAX_PATH), 2u);
  TempDir dir;
  MakeFolder(dir / "inner");
  DWORD used = GetLogicalDrives();
  wchar_t letter = L'Z';
  while (letter > L'D' && (used & (1u << (letter - L'A')))) --letter;
  ASSERT_GT(letter, L'D') << "no drive letter is free";
  const std::wstring drive{letter, L':'};
  const std::string root = Narrow(drive) + "\\";
  static const struct {
    const char* label;
    bool root;
  } cases[] = {{"the Windows drive's root", true}, {"a folder", false}};
  for (const auto& row : cases) {
    std::wstring target = row.root ? std::wstring(windows, 3) : LongPath(dir / "inner").substr(4);
    ASSERT_TRUE(DefineDosDeviceW(0, drive.c_str(), target.c_str())) << row.label;
    struct Undefine {
      std::wstring drive, target;
      ~Undefine() { DefineDosDeviceW(DDD_REMOVE_DEFINITION | DDD_EXACT_MATCH_ON_REMOVE, drive.c_str(), target.c_str()); }
    } undefine{drive, target};
    platform::FolderGuard folder(Fs().OpenFolder(root));
    if (!folder.IsOpen())
      GTEST_SKIP() << "this system does not open drives made with DefineDosDeviceW (" << row.label << ")";
    EXPECT_EQ(Fs().IsRootFolder(folder.Get()), row.root) << row.label;
  }
}

}  // namespace
}  // namespace brisko
