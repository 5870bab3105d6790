// A location's Analyze and Clean on Windows: hidden and system entries, read-only files and folders,
// names beyond the ANSI code page (lone surrogates included) and paths longer than MAX_PATH.
//
// Run under Wine as well as on Windows. Where the system lacks a feature that a test needs, the
// test finds out at run time and is skipped with a message that names the feature.
#include <set>
#include <string>
#include <vector>

#include "BriskoUtils.h"
#include "IniStore.h"
#include "TestSupport.h"
#include "Win32Fixtures.h"
#include "platform/win32/Win32Internal.h"
#include "platform/win32/Win32Text.h"

namespace brisko {
namespace {

using platform::Fs;
using platform::win32::Narrow;
using platform::win32::Widen;
using test::Exists;
using test::MakeFolder;
using test::Recorded;
using test::Snapshot;
using test::Sorted;
using test::TempDir;
using test::WriteFile;
using namespace test::win32;

// "<path>: <reason>" for each entry that the item's last Clean could not delete.
std::set<std::string> NotDeletedEntries(const TJunkItem& item) {
  std::set<std::string> entries;
  for (std::size_t i = 0; i < item.NotDeleted().Count(); ++i)
    entries.insert(std::string(item.NotDeleted().Path(i)) + ": " + NotDeletedReasonText(item.NotDeleted().Reason(i)));
  return entries;
}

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
  EXPECT_EQ(Sorted(test::ToVector(r.item.Files())),
            Sorted({dir / "hidden.txt", dir / "system.txt", dir / "plain/visible"}))
      << "hidden and system files are listed; hidden and system folders are not entered";
  EXPECT_EQ(r.item.SizeKB(), 6);
  EXPECT_EQ(Sorted(test::ToVector(r.item.Folders())),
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
  EXPECT_EQ(NotDeletedEntries(r.item), (std::set<std::string>{(dir / "top-locked") + ": read-only",
                                                               (dir / "keep/m-locked") + ": read-only",
                                                               (dir / "keep") + ": not empty"}));
}

TEST(Win32, AFileThatAnotherProgramHoldsStaysAndIsInUse) {
  TempDir dir;
  WriteFile(dir / "held.log", 1024);
  WriteFile(dir / "sub/held.log", 1024);
  WriteFile(dir / "free.log", 1024);
  // Open without letting anyone delete them, as a running program holds its log.
  auto hold = [&](const char* file) {
    return CreateFileW(LongPath(dir / file).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  };
  Handle top(hold("held.log")), inner(hold("sub/held.log"));
  ASSERT_TRUE(top.IsOpen() && inner.IsOpen());
  Recorded r(dir.Path());
  r.item.Analyze();
  r.item.Clean();
  top.Reset();
  inner.Reset();
  EXPECT_EQ(Left(dir.Path()), (std::set<std::string>{"held.log", "sub", "sub/held.log"}));
  EXPECT_EQ(NotDeletedEntries(r.item), (std::set<std::string>{(dir / "held.log") + ": in use",
                                                               (dir / "sub/held.log") + ": in use",
                                                               (dir / "sub") + ": not empty"}));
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
  EXPECT_EQ(NotDeletedEntries(r.item), std::set<std::string>{(dir / "locked") + ": read-only"});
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
    EXPECT_EQ(Sorted(test::ToVector(r.item.Files())), Sorted({dir / row.name, dir / (folder + "/" + row.name)}))
        << row.label;
    EXPECT_EQ(r.item.SizeKB(), 3) << row.label;
    EXPECT_EQ(test::ToVector(r.item.Folders()), std::vector<std::string>{dir / folder}) << row.label;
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
  EXPECT_EQ(test::ToVector(r.item.Files()), std::vector<std::string>{dir / wtf8}) << "listed as WTF-8";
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
  EXPECT_EQ(Sorted(test::ToVector(r.item.Files())), Sorted({dir / (relative + "/deep"), dir / (name + "/beside")}));
  EXPECT_EQ(r.item.SizeKB(), 3);
  r.item.Clean();
  EXPECT_TRUE(Snapshot(dir.Path()).empty());
}

// The short (8.3) name that a long name gets in a folder of `probe`'s volume; empty when the
// volume gives none.
std::string ShortNameOf(const TempDir& probe, const std::string& longName) {
  WriteFile(probe / longName, 1);
  const std::wstring path = Widen(probe / longName).value_or(L"");
  std::wstring shortPath(path.size() + MAX_PATH, L'\0');
  const DWORD got = GetShortPathNameW(path.c_str(), shortPath.data(), static_cast<DWORD>(shortPath.size()));
  shortPath.resize(got < shortPath.size() ? got : 0);
  const std::size_t slash = shortPath.find_last_of(L'\\');
  const std::string name = Narrow(shortPath.substr(slash == std::wstring::npos ? 0 : slash + 1));
  return _stricmp(name.c_str(), longName.c_str()) == 0 ? std::string() : name;
}

// Analyze listed a file whose name is the short name that a longer name gets; by Clean that file
// is gone and one with the longer name is there, so the listed name opens the newcomer. It stays.
// (Under Wine the newcomer's final path, which is checked there, would keep it too, but as a
// failure; the reason shows that its identity is what kept it.)
TEST(Win32, AListedNameThatIsNowAnotherFilesShortNameDeletesNothing) {
  TempDir probe, dir;
  const std::string longName = "abcdefghijkl.tmp";
  const std::string shortName = ShortNameOf(probe, longName);
  if (shortName.empty()) GTEST_SKIP() << "8.3 short names: this volume gives none";
  WriteFile(dir / shortName, 1024);
  Recorded r(dir.Path());
  r.item.Analyze();
  ASSERT_EQ(test::ToVector(r.item.Files()), std::vector<std::string>{dir / shortName});
  // Moved away rather than deleted: a file system that numbers files by inode (Wine's) may give a
  // deleted file's number to the next file made.
  ASSERT_TRUE(MoveFileW(Widen(dir / shortName).value_or(L"").c_str(), Widen(probe / "moved").value_or(L"").c_str()));
  WriteFile(dir / longName, 7);
  if (!Exists(dir / shortName)) GTEST_SKIP() << "8.3 short names: a file is not opened by its short name here";
  r.item.Clean();
  EXPECT_TRUE(Exists(dir / longName));
  EXPECT_EQ(NotDeletedEntries(r.item), std::set<std::string>{dir / shortName + ": changed since Analyze"});
}

}  // namespace
}  // namespace brisko
