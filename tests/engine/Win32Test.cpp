// The engine on Windows: attributes, read-only files, junctions, names beyond the ANSI code page,
// long paths, the settings file beside the executable, the built-in locations of the real known
// folders, the facts that cleaning rules judge by, and icons through the shell.
//
// Run under Wine as well as on Windows. Where the system lacks a feature that a test needs, the
// test finds out at run time and is skipped with a message that names the feature.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "BriskoUtils.h"
#include "BuiltinLocations.h"
#include "IconBuilders.h"
#include "IniStoreTestSupport.h"
#include "RuleTestSupport.h"
#include "TestSupport.h"
#include "platform/win32/Win32Internal.h"
#include "platform/win32/Win32Text.h"

#include <winioctl.h>

namespace brisko {
namespace {

using platform::Fs;
using platform::win32::Handle;
using platform::win32::Narrow;
using platform::win32::Widen;
using test::Exists;
using test::MakeFolder;
using test::Recorded;
using test::Snapshot;
using test::Sorted;
using test::TempDir;
using test::WriteFile;

std::wstring LongPath(const std::string& path) { return platform::win32::LongPath(path).value(); }

DWORD AttributesOf(const std::string& path) { return GetFileAttributesW(LongPath(path).c_str()); }

// Adds `attributes` to an entry; false when the file system does not keep them.
bool AddAttributes(const std::string& path, DWORD attributes) {
  DWORD now = AttributesOf(path);
  return now != INVALID_FILE_ATTRIBUTES && SetFileAttributesW(LongPath(path).c_str(), now | attributes) &&
         (AttributesOf(path) & attributes) == attributes;
}

std::set<std::string> Left(const std::string& root) {
  std::set<std::string> left;
  for (const auto& [path, kind] : Snapshot(root)) left.insert(path);
  return left;
}

// A mount point reparse buffer as FSCTL_SET_REPARSE_POINT takes it: the tag (4 bytes), the length
// of what follows the 8-byte header (2 bytes), 2 reserved bytes; then the byte offsets and lengths
// of the substitute and the print name (2 bytes each), and the two names, each ended by a NUL.
std::vector<unsigned char> JunctionBuffer(const std::wstring& substitute, const std::wstring& print) {
  std::wstring names = substitute + L'\0' + print + L'\0';
  std::vector<unsigned char> buffer;
  auto put = [&](std::size_t value, std::size_t bytes) {
    for (std::size_t i = 0; i < bytes; ++i) buffer.push_back(static_cast<unsigned char>(value >> (8 * i)));
  };
  put(IO_REPARSE_TAG_MOUNT_POINT, 4);
  put(8 + names.size() * sizeof(wchar_t), 2);
  put(0, 2);
  put(0, 2);
  put(substitute.size() * sizeof(wchar_t), 2);
  put((substitute.size() + 1) * sizeof(wchar_t), 2);
  put(print.size() * sizeof(wchar_t), 2);
  for (wchar_t unit : names) put(static_cast<std::size_t>(unit), 2);
  return buffer;
}

// The two kinds of directory link: a junction (a mount point reparse point) and a directory
// symbolic link. Wine 8 can make neither (FSCTL_SET_REPARSE_POINT fails, and CreateSymbolicLinkW
// returns success without making anything), but it shows a Unix symbolic link as a symbolic link
// reparse point, and it can run Unix programs: there the second kind is made with ln.
enum class LinkKind { kJunction, kSymbolicLink };

const char* Describe(LinkKind kind) {
  return kind == LinkKind::kJunction ? "directory junctions (FSCTL_SET_REPARSE_POINT with a mount point)"
                                     : "directory symbolic links (CreateSymbolicLinkW, or ln under Wine)";
}

bool MakeJunctionPoint(const std::wstring& target, const std::wstring& link) {
  if (!CreateDirectoryW(link.c_str(), nullptr)) return false;
  Handle handle(CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  std::wstring plain = target.substr(4);  // C:\...
  std::vector<unsigned char> buffer = JunctionBuffer(L"\\??\\" + plain, plain);
  DWORD returned = 0;
  return handle.IsOpen() && DeviceIoControl(handle.Get(), FSCTL_SET_REPARSE_POINT, buffer.data(),
                                            static_cast<DWORD>(buffer.size()), nullptr, 0, &returned, nullptr);
}

// The Unix path of a Windows path under Wine; empty elsewhere.
std::string WineUnixPath(const std::wstring& path) {
  using ToUnix = char*(CDECL*)(const wchar_t*);
  auto toUnix = reinterpret_cast<ToUnix>(reinterpret_cast<void (*)()>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (toUnix == nullptr) return {};
  char* unix = toUnix(path.c_str());
  if (unix == nullptr) return {};
  std::string result(unix);
  HeapFree(GetProcessHeap(), 0, unix);
  return result;
}

// Runs /bin/ln -s under Wine, which starts Unix programs as they are.
bool MakeWineUnixLink(const std::wstring& target, const std::wstring& link) {
  std::string unixTarget = WineUnixPath(target), unixLink = WineUnixPath(link);
  std::wstring ln = L"Z:\\bin\\ln";
  if (unixTarget.empty() || unixLink.empty() || GetFileAttributesW(ln.c_str()) == INVALID_FILE_ATTRIBUTES)
    return false;
  std::wstring command = L"/bin/ln -s \"" + Widen(unixTarget).value() + L"\" \"" + Widen(unixLink).value() + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(ln.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return false;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  // Wine neither waits for a Unix program nor passes its exit code on: wait for the link itself,
  // for at most ten seconds.
  for (int i = 0; i < 1000 && GetFileAttributesW(link.c_str()) == INVALID_FILE_ATTRIBUTES; ++i) Sleep(10);
  return GetFileAttributesW(link.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Makes `link` a directory link of `kind` to the folder `target`. False, with nothing left at
// `link`, when the system cannot make one, or does not show it as a reparse point through which
// the target's entries are seen.
bool MakeDirectoryLink(LinkKind kind, const std::string& target, const std::string& link) {
  std::wstring linkPath = LongPath(link), targetPath = LongPath(target);
  bool made = false;
  if (kind == LinkKind::kJunction) {
    made = MakeJunctionPoint(targetPath, linkPath);
  } else {
    made = CreateSymbolicLinkW(linkPath.c_str(), targetPath.c_str(),
                               SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
    if (!made || AttributesOf(link) == INVALID_FILE_ATTRIBUTES) made = MakeWineUnixLink(targetPath, linkPath);
  }
  DWORD attributes = AttributesOf(link);
  bool works = made && attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
               (attributes & FILE_ATTRIBUTE_DIRECTORY) && Snapshot(link) == Snapshot(target);
  if (!works) RemoveDirectoryW(linkPath.c_str());
  return works;
}

// Whether a Windows executable holds at least one group icon, as the system's loader sees it.
bool HoldsGroupIcon(const std::string& path) {
  HMODULE module = LoadLibraryExW(LongPath(path).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (module == nullptr) return false;
  bool found = false;
  EnumResourceNamesW(
      module, MAKEINTRESOURCEW(14),
      [](HMODULE, LPCWSTR, LPWSTR, LONG_PTR flag) -> BOOL {
        *reinterpret_cast<bool*>(flag) = true;
        return FALSE;
      },
      reinterpret_cast<LONG_PTR>(&found));
  FreeLibrary(module);
  return found;
}

// Whether the system opens a link itself when asked to (FILE_FLAG_OPEN_REPARSE_POINT), which the
// engine needs to delete one. Wine 8 opens the target of a Unix symbolic link instead; there the
// engine leaves such links in place rather than risk deleting their target.
bool OpensLinksThemselves(const std::string& link) {
  Handle handle(CreateFileW(LongPath(link).c_str(), FILE_READ_ATTRIBUTES, platform::win32::kShareAll, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  std::optional<DWORD> attributes = handle.IsOpen() ? platform::win32::AttributesOf(handle.Get()) : std::nullopt;
  return attributes && (*attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

#define SKIP_UNLESS_LINKS_CAN_GO(opensLinks)                                                          \
  if (!(opensLinks))                                                                                 \
  GTEST_SKIP() << "the target stayed whole, but this system opens what a link points to even with " \
                  "FILE_OPEN_REPARSE_POINT, so the engine cannot remove links here"

#define REQUIRE_LINK(kind, target, link) \
  if (!MakeDirectoryLink(kind, target, link)) GTEST_SKIP() << "this system cannot make " << Describe(kind)

TEST(Win32, HiddenAndSystemEntries) {
  TempDir dir;
  WriteFile(dir / "hidden.txt", 1024);
  WriteFile(dir / "system.txt", 2048);
  WriteFile(dir / "HiddenFolder/inside", 4096);
  WriteFile(dir / "SystemFolder/inside", 4096);
  WriteFile(dir / "plain/HiddenDeeper/inside", 4096);
  WriteFile(dir / "plain/visible", 3072);
  if (!AddAttributes(dir / "hidden.txt", FILE_ATTRIBUTE_HIDDEN) ||
      !AddAttributes(dir / "system.txt", FILE_ATTRIBUTE_SYSTEM) ||
      !AddAttributes(dir / "HiddenFolder", FILE_ATTRIBUTE_HIDDEN) ||
      !AddAttributes(dir / "SystemFolder", FILE_ATTRIBUTE_SYSTEM) ||
      !AddAttributes(dir / "plain/HiddenDeeper", FILE_ATTRIBUTE_HIDDEN))
    GTEST_SKIP() << "this file system does not keep the hidden and system attributes (SetFileAttributesW)";

  Recorded r(dir.Path());
  r.item.Analyze();
  EXPECT_EQ(Sorted(r.item.Files().ToVector()),
            Sorted({dir / "hidden.txt", dir / "system.txt", dir / "plain/visible"}))
      << "hidden and system files are listed; hidden and system folders are not entered";
  EXPECT_EQ(r.item.SizeKB(), 6);
  EXPECT_EQ(Sorted(r.item.Folders().ToVector()),
            Sorted({dir / "HiddenFolder", dir / "SystemFolder", dir / "plain"}));
  r.item.Clean();
  EXPECT_TRUE(Snapshot(dir.Path()).empty()) << "the folders go with what was not listed in them";
  EXPECT_TRUE(Exists(dir.Path()));
}

TEST(Win32, GetSubFoldersListsHiddenFoldersAndJunctions) {
  TempDir dir, elsewhere;
  MakeFolder(dir / "a/nested");
  MakeFolder(dir / "hidden");
  WriteFile(dir / "file", 1);
  AddAttributes(dir / "hidden", FILE_ATTRIBUTE_HIDDEN);
  std::vector<std::string> expected = {dir / "a", dir / "hidden"};
  if (MakeDirectoryLink(LinkKind::kJunction, elsewhere.Path(), dir / "junction")) expected.push_back(dir / "junction");
  if (MakeDirectoryLink(LinkKind::kSymbolicLink, elsewhere.Path(), dir / "symlink")) expected.push_back(dir / "symlink");
  for (const std::string ending : {"", "\\", "/"}) {
    // Each subfolder's path is the folder as given, a delimiter unless it ends with one, the name.
    std::vector<std::string> given;
    for (const std::string& path : expected) given.push_back(dir.Path() + (ending.empty() ? "\\" : ending) + path.substr(dir.Path().size() + 1));
    EXPECT_EQ(Sorted(GetSubFolders(dir.Path() + ending)), Sorted(given)) << "folder given as " << dir.Path() + ending;
  }
}

TEST(Win32, ReadOnlyFileStaysAndSoDoesItsFolder) {
  // Wine maps the attribute to the Unix mode, which root may ignore; a system that deletes
  // read-only files of its own accord cannot show that the engine keeps them.
  {
    TempDir probe;
    WriteFile(probe / "probe", 1);
    if (!AddAttributes(probe / "probe", FILE_ATTRIBUTE_READONLY) || DeleteFileW(LongPath(probe / "probe").c_str()))
      GTEST_SKIP() << "this system deletes read-only files (DeleteFileW on FILE_ATTRIBUTE_READONLY)";
  }
  TempDir dir;
  WriteFile(dir / "top-locked", 1024);
  WriteFile(dir / "top", 1024);
  WriteFile(dir / "keep/a-before", 1024);
  WriteFile(dir / "keep/m-locked", 2048);
  WriteFile(dir / "keep/z-after", 1024);
  WriteFile(dir / "gone/file", 1024);
  ASSERT_TRUE(AddAttributes(dir / "top-locked", FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(AddAttributes(dir / "keep/m-locked", FILE_ATTRIBUTE_READONLY));
  Recorded r(dir.Path());
  r.item.Analyze();
  EXPECT_EQ(r.item.SizeKB(), 7) << "read-only files are measured";
  r.item.Clean();
  EXPECT_EQ(Left(dir.Path()), (std::set<std::string>{"top-locked", "keep", "keep/m-locked"}))
      << "the read-only files stay, and the folder that holds one stays, emptied of the rest";
}

TEST(Win32, ReadOnlyEmptyFolderIsNotRemoved) {
  {
    TempDir probe;
    MakeFolder(probe / "probe");
    if (!AddAttributes(probe / "probe", FILE_ATTRIBUTE_READONLY) || RemoveDirectoryW(LongPath(probe / "probe").c_str()))
      GTEST_SKIP() << "this system removes read-only folders (RemoveDirectoryW on FILE_ATTRIBUTE_READONLY)";
  }
  TempDir dir;
  WriteFile(dir / "locked/file", 1024);
  WriteFile(dir / "open/file", 1024);
  ASSERT_TRUE(AddAttributes(dir / "locked", FILE_ATTRIBUTE_READONLY));
  Recorded r(dir.Path());
  r.item.Analyze();
  r.item.Clean();
  EXPECT_EQ(Left(dir.Path()), std::set<std::string>{"locked"}) << "emptied, but kept as the system keeps it";
}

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
  EXPECT_EQ(r.item.Files().ToVector(), std::vector<std::string>{dir / "loc/real/inner"}) << "links are not entered";
  EXPECT_EQ(Sorted(r.item.Folders().ToVector()), Sorted({dir / "loc/junction", dir / "loc/real"}));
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

TEST(Win32, NamesOutsideTheAnsiCodePage) {
  static const struct {
    const char* label;
    std::string name;
  } cases[] = {
      {"Cyrillic", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
      {"CJK", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"},
      {"emoji outside the basic plane", "\xF0\x9F\x98\x80 smile"},
      {"Latin with accents", "Caf\xC3\xA9 na\xC3\xAFve"},
  };
  for (const auto& row : cases) {
    TempDir dir;
    const std::string folder = row.name + " folder";
    WriteFile(dir / row.name, 2048);
    WriteFile(dir / (folder + "/" + row.name), 1024);
    ASSERT_EQ(Snapshot(dir.Path()).count(folder + "/" + row.name), 1u) << row.label;
    Recorded r(dir.Path());
    r.item.Analyze();
    EXPECT_EQ(Sorted(r.item.Files().ToVector()), Sorted({dir / row.name, dir / (folder + "/" + row.name)}))
        << row.label;
    EXPECT_EQ(r.item.SizeKB(), 3) << row.label;
    EXPECT_EQ(r.item.Folders().ToVector(), std::vector<std::string>{dir / folder}) << row.label;
    r.item.Clean();
    EXPECT_TRUE(Snapshot(dir.Path()).empty()) << row.label;
  }
}

TEST(Win32, NameWithALoneSurrogateRoundTrips) {
  TempDir dir;
  const std::wstring name = std::wstring(L"lone") + wchar_t(0xD800) + L"half";
  {
    Handle file(CreateFileW((LongPath(dir.Path()) + L"\\" + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsOpen()) GTEST_SKIP() << "this file system refuses names that are not valid UTF-16 (CreateFileW)";
    DWORD wrote = 0;
    std::string bytes(4096, 'x');
    ASSERT_TRUE(::WriteFile(file.Get(), bytes.data(), 4096, &wrote, nullptr));
  }
  const std::string wtf8 = "lone\xED\xA0\x80half";
  if (Snapshot(dir.Path()).count(wtf8) == 0)
    GTEST_SKIP() << "this file system does not keep lone surrogates in names (it listed "
                 << testing::PrintToString(Snapshot(dir.Path())) << ")";
  Recorded r(dir.Path());
  r.item.Analyze();
  EXPECT_EQ(r.item.Files().ToVector(), std::vector<std::string>{dir / wtf8}) << "listed as WTF-8";
  EXPECT_EQ(r.item.SizeKB(), 4) << "and opened again by that name";
  r.item.Clean();
  EXPECT_TRUE(Snapshot(dir.Path()).empty());
}

TEST(Win32, TextConversionRoundTrips) {
  static const struct {
    const char* label;
    std::wstring wide;
    std::string utf8;
  } cases[] = {
      {"ASCII", L"abc", "abc"},
      {"empty", L"", ""},
      {"two-byte", L"\x00E9", "\xC3\xA9"},
      {"three-byte", L"\x65E5", "\xE6\x97\xA5"},
      {"a surrogate pair", L"\xD83D\xDE00", "\xF0\x9F\x98\x80"},
      {"a lone lead surrogate", L"a\xD800z", "a\xED\xA0\x80z"},
      {"a lone trail surrogate", L"\xDC00", "\xED\xB0\x80"},
      {"a trail before a lead", L"\xDC00\xD800", "\xED\xB0\x80\xED\xA0\x80"},
      {"a lead at the end", L"x\xDBFF", "x\xED\xAF\xBF"},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(Narrow(row.wide), row.utf8) << row.label;
    EXPECT_EQ(Widen(row.utf8), row.wide) << row.label;
  }
  static const struct {
    const char* label;
    std::string bytes;
  } refused[] = {
      {"a stray continuation byte", "\x80"},
      {"a byte that never occurs", "a\xFF"},
      {"a truncated sequence", "\xE6\x97"},
      {"an overlong slash", "\xC0\xAF"},
      {"a pair written as two halves", "\xED\xA0\xBD\xED\xB8\x80"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80"},
  };
  for (const auto& row : refused) EXPECT_EQ(Widen(row.bytes), std::nullopt) << row.label;
}

bool RunningUnderWine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

TEST(Win32, PathsLongerThanMaxPath) {
  TempDir dir;
  const std::string name(120, 'n');
  std::string relative = name + "/" + name + "/" + name;
  WriteFile(dir / (relative + "/deep"), 2048);
  WriteFile(dir / (name + "/beside"), 1024);
  ASSERT_GT((dir / (relative + "/deep")).size(), std::size_t{MAX_PATH});

  // The settings file may lie that deep.
  std::string settings = dir / (relative + "/brisko.ini");
  TIniStore(settings).WriteValue("Deep", "Path", "C:\\x");
  EXPECT_EQ(test::ReadText(settings), "[Deep]\r\nPath=C:\\x\r\n");
  ASSERT_TRUE(Fs().RemoveFile(settings));

  // Under Wine the engine checks every entry it opens by its final path (Win32Folders.cpp), which
  // Wine cannot give beyond MAX_PATH.
  if (RunningUnderWine()) {
    Handle deep(CreateFileW(LongPath(dir / relative).c_str(), FILE_READ_ATTRIBUTES, platform::win32::kShareAll,
                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (platform::win32::FinalPath(deep.Get()).empty())
      GTEST_SKIP() << "Wine gives no final path (GetFinalPathNameByHandleW) beyond MAX_PATH, so the engine leaves "
                      "such entries alone there";
  }
  Recorded r(dir.Path());
  r.item.Analyze();
  EXPECT_EQ(Sorted(r.item.Files().ToVector()), Sorted({dir / (relative + "/deep"), dir / (name + "/beside")}));
  EXPECT_EQ(r.item.SizeKB(), 3);
  r.item.Clean();
  EXPECT_TRUE(Snapshot(dir.Path()).empty());
}

TEST(Win32, SettingsFileBesideTheExecutable) {
  const std::string executable = Fs().ExecutablePath();
  const std::string suffix = "\\brisko_engine_tests.exe";
  ASSERT_GT(executable.size(), suffix.size());
  ASSERT_EQ(executable.substr(executable.size() - suffix.size()), suffix);
  EXPECT_TRUE(Fs().IsExistingFile(executable));

  InitializeIniFileName();
  const std::string settings = IniFileName();
  FinalizeIniFileName();
  EXPECT_EQ(settings, executable.substr(0, executable.size() - 4) + ".ini");
  if (Fs().IsExistingFile(settings)) GTEST_SKIP() << settings << " exists already; it is left alone";
  struct Remove {
    std::string path;
    ~Remove() { Fs().RemoveFile(path); }
  } remove{settings};
  TIniStore(settings).WriteValue("Logs", "Path", "D:\\Logs");
  TIniStore(settings).WriteValue("Cache", "Path", "E:\\Cache");
  EXPECT_EQ(test::ReadText(settings), "[Logs]\r\nPath=D:\\Logs\r\n\r\n[Cache]\r\nPath=E:\\Cache\r\n");
  RemoveEntry(settings, "Logs");
  EXPECT_EQ(test::ReadText(settings), "\r\n\r\n[Cache]\r\nPath=E:\\Cache\r\n");
}

TEST(Win32, SettingsFileKeepsItsHiddenAttributeAndIsReadDenyingWriters) {
  TempDir dir;
  const std::string settings = dir / "brisko.ini";
  TIniStore(settings).WriteValue("A", "Path", "1");
  if (!AddAttributes(settings, FILE_ATTRIBUTE_HIDDEN))
    GTEST_SKIP() << "this file system does not keep the hidden attribute (SetFileAttributesW)";
  TIniStore(settings).WriteValue("A", "Path", "2");
  EXPECT_EQ(test::ReadText(settings), "[A]\r\nPath=2\r\n");
  EXPECT_TRUE(AttributesOf(settings) & FILE_ATTRIBUTE_HIDDEN) << "the rewrite keeps the attribute";

  // Held open for writing by another: the store can neither read it nor replace it.
  Handle writer(CreateFileW(LongPath(settings).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(writer.IsOpen());
  EXPECT_EQ(test::ErrorOf([&] { TIniStore store(settings); }), "Unable to open file \"" + settings + "\"");
}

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
  EXPECT_LE(std::abs(file->lastUsed - Fs().CurrentTime()), 120) << "made just now";
  EXPECT_EQ(Fs().Facts(folder.Get(), "folder")->kind, platform::EntryKind::kFolder);
  EXPECT_EQ(Fs().Facts(folder.Get(), "none")->kind, platform::EntryKind::kNone);
  EXPECT_EQ(Fs().Facts(folder.Get(), "")->identity, Fs().Identity(folder.Get()));
  EXPECT_FALSE(Fs().FilesInUse()) << "Windows does not tell; an open file refuses its own deletion";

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

TEST(Win32, ExplorerGivesThePicture) {
  if (!Fs().IsExistingFile(kBuiltinIconSource)) GTEST_SKIP() << kBuiltinIconSource << " does not exist here";
  if (!HoldsGroupIcon(kBuiltinIconSource))
    GTEST_SKIP() << kBuiltinIconSource << " exists but holds no icon group (RT_GROUP_ICON), as Wine's does not";
  platform::Image image;
  ASSERT_TRUE(Fs().ExtractFirstIcon(kBuiltinIconSource, image));
  EXPECT_EQ(image.width, 32);
  EXPECT_EQ(image.height, 32);
  TJunkItem item, fresh;
  item.SetIconSource(kBuiltinIconSource);
  EXPECT_FALSE(item.Icon() == fresh.Icon()) << "the location shows Explorer's icon";
}

TEST(Win32, IconsOfAnExecutableAndOfIconFiles) {
  TempDir dir;
  // An executable whose first group icon holds a green 32 x 32 image with an alpha channel.
  test::ByteVector large = test::SolidDib(32, 32, 0xFF00FF00u);
  test::ByteVector group = test::MakeGroupIcon({{32, 32, 32, static_cast<std::uint32_t>(large.size()), 7}});
  test::ByteVector pe =
      test::MakePe(true, {{test::kRtGroupIcon, u"", 1, 0x409, group}, {test::kRtIcon, u"", 7, 0x409, large}}).bytes;
  test::WriteText(dir / "tool.exe", std::string(pe.begin(), pe.end()));
  // A 24-bit icon without alpha: its AND mask makes the left half transparent (where, as icons
  // store it, the colour is black; a masked pixel with a colour would invert the background).
  std::vector<std::uint32_t> blue(32 * 32, 0x0000FFu);
  std::vector<bool> mask(32 * 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 16; ++x) {
      mask[static_cast<std::size_t>(y * 32 + x)] = true;
      blue[static_cast<std::size_t>(y * 32 + x)] = 0;
    }
  test::ByteVector ico = test::MakeIco({{32, 32, 24, test::MakeDib(32, 32, 24, blue, mask)}});
  test::WriteText(dir / "masked.ico", std::string(ico.begin(), ico.end()));

  // A half-transparent red icon: drawn by the shell, its straight colour comes back.
  test::ByteVector translucent = test::MakeIco({{32, 32, 32, test::SolidDib(32, 32, 0x80FF0000u)}});
  test::WriteText(dir / "translucent.ico", std::string(translucent.begin(), translucent.end()));

  platform::Image image;
  ASSERT_TRUE(Fs().ExtractFirstIcon(dir / "translucent.ico", image));
  ASSERT_EQ(image.pixels.size(), 32u * 32u);
  const std::uint32_t pixel = image.pixels[10 * 32 + 10];
  EXPECT_NEAR(static_cast<int>(pixel >> 24), 0x80, 2) << std::hex << pixel;
  EXPECT_NEAR(static_cast<int>((pixel >> 16) & 0xFF), 0xFF, 3) << std::hex << pixel;
  EXPECT_EQ(pixel & 0xFFFF, 0u) << std::hex << pixel;

  ASSERT_TRUE(Fs().ExtractFirstIcon(dir / "tool.exe", image));
  ASSERT_EQ(image.pixels.size(), 32u * 32u);
  EXPECT_EQ(image.pixels[0], 0xFF00FF00u);
  EXPECT_EQ(image.pixels[32 * 32 - 1], 0xFF00FF00u);

  ASSERT_TRUE(Fs().ExtractFirstIcon(dir / "masked.ico", image));
  ASSERT_EQ(image.pixels.size(), 32u * 32u);
  EXPECT_EQ(image.pixels[5 * 32 + 3] >> 24, 0u) << "left half: transparent by the mask";
  EXPECT_EQ(image.pixels[5 * 32 + 20], 0xFF0000FFu) << "right half: opaque blue";
}

TEST(Win32, IconsAreNeverTakenFromDevicesPipesOrFolders) {
  TempDir dir;
  MakeFolder(dir / "folder.ico");
  const std::wstring pipeName = L"\\\\.\\pipe\\brisko-test-" + std::to_wstring(GetCurrentProcessId());
  Handle pipe(CreateNamedPipeW(pipeName.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1, 0, 0, 0, nullptr));
  ASSERT_TRUE(pipe.IsOpen());
  for (const std::string& path : {std::string("NUL"), dir / "NUL", Narrow(pipeName), dir / "folder.ico",
                                  dir / "missing.ico", std::string()}) {
    platform::Image image{1, 1, {0x12345678u}};
    EXPECT_FALSE(Fs().ExtractFirstIcon(path, image)) << path;
    EXPECT_EQ(image.pixels, std::vector<std::uint32_t>{0x12345678u}) << path;
    EXPECT_FALSE(Fs().IsExistingFile(path)) << path;
  }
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

TEST(Win32, CanWriteFolderAnswersForFoldersOnly) {
  TempDir dir;
  test::WriteText(dir / "file", "x");
  MakeFolder(dir / "read-only");
  AddAttributes(dir / "read-only", FILE_ATTRIBUTE_READONLY);
  static const struct {
    const char* label;
    std::string path;
    bool expected;
  } cases[] = {
      {"a folder of ours", dir.Path(), true},
      {"a folder with the read-only attribute, which does not keep files out", dir / "read-only", true},
      {"a file", dir / "file", false},
      {"nothing", dir / "missing", false},
      {"a device", "NUL", false},
      {"an empty path", "", false},
  };
  for (const auto& row : cases) EXPECT_EQ(Fs().CanWriteFolder(row.path), row.expected) << row.label;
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
