// A junk location's Analyze and Clean on any platform. JunkItemPosixTest.cpp and Win32Test.cpp
// hold what needs links, permissions or attributes of one system.
#include <algorithm>
#include <filesystem>
#include <set>

#include "BriskoUtils.h"
#include "platform/ForwardingFileSystem.h"
#include "TestSupport.h"

namespace brisko {
namespace {

using test::Exists;
using test::MakeFolder;
using test::Recorded;
using test::Snapshot;
using test::Sorted;
using test::TempDir;
using test::WriteFile;

TEST(JunkItem, NewItemIsEmptyWithTheProgramIcon) {
  TJunkItem item;
  EXPECT_EQ(item.Name, "");
  EXPECT_EQ(item.Path(), "");
  EXPECT_EQ(item.Filter, "");
  EXPECT_EQ(item.IconSource(), "");
  EXPECT_EQ(item.SizeKB(), 0);
  EXPECT_TRUE(item.Files().Empty());
  EXPECT_TRUE(item.Folders().Empty());
  EXPECT_FALSE(item.OnJunkFound());
  EXPECT_EQ(item.IconRect(), (TRect{0, 0, 32, 32}));
  TIconBitmap expected;
  expected.Draw(ProgramIcon(), {0, 0, 32, 32});
  EXPECT_EQ(item.Icon(), expected);
}

TEST(JunkItem, SizesAreTruncatedPerFile) {
  static const struct {
    std::vector<std::size_t> sizes;
    std::int64_t kb;
  } cases[] = {
      {{1023}, 0},         {{1024}, 1},       {{2047}, 1},        {{1023, 1023, 1023}, 0},
      {{0, 2048, 5000}, 6}, {{1u << 20}, 1024}, {{}, 0},
  };
  for (const auto& row : cases) {
    TempDir dir;
    for (std::size_t i = 0; i < row.sizes.size(); ++i) WriteFile(dir / ("f" + std::to_string(i)), row.sizes[i]);
    Recorded r(dir.Path());
    r.item.Analyze();
    EXPECT_EQ(r.item.SizeKB(), row.kb) << "files of " << testing::PrintToString(row.sizes);
    EXPECT_EQ(r.item.Files().Count(), row.sizes.size());
    EXPECT_EQ(r.reports.size(), row.sizes.size());
  }
}

TEST(JunkItem, ListsEveryFileAsAFullPathOwnFilesBeforeSubfolders) {
  TempDir dir;
  WriteFile(dir / "a/deep/x", 1);
  WriteFile(dir / "top", 1);
  WriteFile(dir / "a/y", 1);
  WriteFile(dir / ".hidden-file", 1);
  WriteFile(dir / "noextension", 1);
  Recorded r(dir.Path());
  r.item.Analyze();
  std::vector<std::string> files = r.item.Files().ToVector();
  ASSERT_EQ(files.size(), 5u);
  // The root's own files come first, in whatever order the system lists them; then a/ with its
  // own file before its subfolder's.
  EXPECT_EQ(Sorted({files[0], files[1], files[2]}),
            Sorted({dir / ".hidden-file", dir / "noextension", dir / "top"}));
  EXPECT_EQ(files[3], dir / "a/y");
  EXPECT_EQ(files[4], dir / "a/deep/x");
  EXPECT_EQ(r.reports, files);
  EXPECT_EQ(r.item.Folders().ToVector(), std::vector<std::string>{dir / "a"});
}

TEST(JunkItem, ATrailingDelimiterGivesNoDoubleDelimiter) {
  TempDir dir;
  WriteFile(dir / "sub/f", 1);
  WriteFile(dir / "g", 1);
  Recorded r(dir.Path() + test::kSep);
  r.item.Analyze();
  EXPECT_EQ(Sorted(r.item.Files().ToVector()), Sorted({dir / "g", dir / "sub/f"}));
  EXPECT_EQ(r.item.Folders().ToVector(), std::vector<std::string>{dir / "sub"});
}

TEST(JunkItem, PathWithoutDelimiterDoesNotReachTheFolderBesideIt) {
  TempDir dir;
  WriteFile(dir / "Junk/A/f", 10);
  WriteFile(dir / "JunkA/keep", 10);
  Recorded r(dir / "Junk");
  r.item.Analyze();
  EXPECT_EQ(r.item.Folders().ToVector(), std::vector<std::string>{dir / "Junk/A"});
  r.item.Clean();
  EXPECT_FALSE(Exists(dir / "Junk/A"));
  EXPECT_TRUE(Exists(dir / "Junk"));
  EXPECT_TRUE(Exists(dir / "JunkA/keep"));
}

TEST(JunkItem, FilterMatchesSubfoldersBeginningWithItIgnoringCase) {
  TempDir dir;
  for (const char* name : {"Temp", "TEMP2", "Temporary", "MyTemp", "System32", "Te"})
    WriteFile(dir / (std::string(name) + "/file"), 1024);
  WriteFile(dir / "Tempfile-not-a-folder", 1024);
  Recorded r(dir.Path() + test::kSep, "Temp");
  r.item.Analyze();
  EXPECT_EQ(Sorted(r.item.Folders().ToVector()), Sorted({dir / "Temp", dir / "TEMP2", dir / "Temporary"}));
  EXPECT_EQ(Sorted(r.item.Files().ToVector()),
            Sorted({dir / "Temp/file", dir / "TEMP2/file", dir / "Temporary/file"}));
  EXPECT_EQ(r.item.SizeKB(), 3);

  r.item.Clean();
  std::set<std::string> left;
  for (const auto& [path, kind] : Snapshot(dir.Path())) left.insert(path);
  EXPECT_EQ(left, (std::set<std::string>{"MyTemp", "MyTemp/file", "System32", "System32/file", "Te", "Te/file",
                                         "Tempfile-not-a-folder"}));
}

TEST(JunkItem, FilterWithoutMatchesLeavesEverythingEmpty) {
  TempDir dir;
  WriteFile(dir / "Other/file", 5000);
  Recorded r(dir.Path() + test::kSep, "Temp");
  r.item.Analyze();
  EXPECT_TRUE(r.item.Files().Empty());
  EXPECT_TRUE(r.item.Folders().Empty());
  EXPECT_EQ(r.item.SizeKB(), 0);
  EXPECT_TRUE(r.reports.empty());
}

TEST(JunkItem, AnalyzeTwiceGivesTheSameLists) {
  TempDir dir;
  WriteFile(dir / "a", 3000);
  WriteFile(dir / "s/b", 3000);
  Recorded r(dir.Path());
  r.item.Analyze();
  auto files = r.item.Files().ToVector();
  auto folders = r.item.Folders().ToVector();
  r.item.Analyze();
  EXPECT_EQ(r.item.Files().ToVector(), files);
  EXPECT_EQ(r.item.Folders().ToVector(), folders);
  EXPECT_EQ(r.item.SizeKB(), 4);
}

TEST(JunkItem, MissingOrEmptyPathListsNothingAndCleansNothing) {
  TempDir dir;
  WriteFile(dir / "stay", 10);
  // Run from inside a folder with files: an empty path must not mean the current one.
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir.Path());
  for (const std::string& path : {std::string(), dir / "missing"}) {
    Recorded r(path);
    r.item.Analyze();
    EXPECT_TRUE(r.item.Files().Empty()) << path;
    EXPECT_TRUE(r.item.Folders().Empty()) << path;
    EXPECT_EQ(r.item.SizeKB(), 0) << path;
    r.item.Clean();
  }
  std::filesystem::current_path(before);
  EXPECT_TRUE(Exists(dir / "stay"));
}

TEST(JunkItem, CleanBeforeAnyAnalyzeDoesNothing) {
  TempDir dir;
  WriteFile(dir / "f", 10);
  Recorded r(dir.Path());
  r.item.Clean();
  EXPECT_TRUE(Exists(dir / "f"));
  EXPECT_TRUE(r.reports.empty());
}

TEST(JunkItem, CleanDeletesFilesRemovesSubfoldersAndKeepsItsLists) {
  TempDir dir;
  WriteFile(dir / "a", 2048);
  WriteFile(dir / "s/b", 2048);
  WriteFile(dir / "s/t/c", 2048);
  MakeFolder(dir / "empty");
  Recorded r(dir.Path());
  r.item.Analyze();
  auto files = r.item.Files().ToVector();
  r.reports.clear();
  r.item.Clean();
  EXPECT_TRUE(Snapshot(dir.Path()).empty());
  EXPECT_EQ(r.reports, files) << "every file is reported before it is deleted";
  EXPECT_EQ(r.item.Files().ToVector(), files) << "the lists describe the state before cleaning";
  EXPECT_EQ(r.item.SizeKB(), 6);
  r.item.Analyze();
  EXPECT_EQ(r.item.SizeKB(), 0);
}

TEST(JunkItem, WithoutHandlerAnalyzesAndCleansAlike) {
  TempDir dir;
  WriteFile(dir / "s/b", 4096);
  TJunkItem item;
  item.SetPath(dir.Path());
  item.Analyze();
  EXPECT_EQ(item.SizeKB(), 4);
  item.Clean();
  EXPECT_TRUE(Snapshot(dir.Path()).empty());
}

TEST(JunkItem, AHandlerThatThrowsDuringAnalyzeCostsThatFileItsSize) {
  TempDir dir;
  WriteFile(dir / "bad", 4096);
  WriteFile(dir / "s/good", 2048);
  TJunkItem item;
  item.SetPath(dir.Path());
  item.SetOnJunkFound([&](const std::string& path) {
    if (path == dir / "bad") throw std::runtime_error("report failed");
  });
  item.Analyze();
  EXPECT_EQ(item.Files().Count(), 2u);
  EXPECT_EQ(item.SizeKB(), 2);
}

TEST(JunkItem, AHandlerThatThrowsDuringCleanEndsItAndPassesOn) {
  TempDir dir;
  WriteFile(dir / "first", 1);
  Recorded r(dir.Path());
  r.item.Analyze();
  r.item.SetOnJunkFound([](const std::string&) { throw std::runtime_error("stop"); });
  EXPECT_THROW(r.item.Clean(), std::runtime_error);
  EXPECT_TRUE(Exists(dir / "first"));
  EXPECT_FALSE(r.item.Busy());
}

TEST(JunkItem, NothingIsRemovedWhenTheFolderIsTheRootOfTheFileSystem) {
  // Analysing the real "/" would walk the whole machine: a file system that calls the test's
  // folder the root shows the refusal instead.
  struct RootIsHere : platform::ForwardingFileSystem {
    bool IsRootFolder(platform::FolderHandle) override { return true; }
  } fs;
  platform::ScopedFileSystem scoped(fs);
  TempDir dir;
  WriteFile(dir / "a", 100);
  WriteFile(dir / "s/b", 100);
  Recorded r(dir.Path());
  r.item.Analyze();
  EXPECT_EQ(r.item.Files().Count(), 2u);
  r.item.Clean();
  EXPECT_EQ(Snapshot(dir.Path()).size(), 3u);
}

TEST(JunkItem, StopRequestedFromTheHandlerEndsTheRunEarly) {
  TempDir dir;
  for (int i = 0; i < 50; ++i) WriteFile(dir / ("f" + std::to_string(i)), 1024);
  TJunkItem item;
  item.SetPath(dir.Path());
  int reports = 0;
  item.SetOnJunkFound([&](const std::string&) {
    if (++reports == 3) item.RequestStop();
  });
  item.Analyze();
  EXPECT_EQ(reports, 3);
  EXPECT_FALSE(item.Busy());
  reports = 0;
  item.Clean();
  EXPECT_EQ(reports, 3);
  EXPECT_EQ(Snapshot(dir.Path()).size(), 47u) << "the file being reported still goes, the next ones stay";
}

TEST(JunkItem, RunStartedFromInsideARunIsRefused) {
  TempDir dir;
  WriteFile(dir / "a", 1024);
  WriteFile(dir / "b", 1024);
  TJunkItem item;
  item.SetPath(dir.Path());
  int refused = 0;
  item.SetOnJunkFound([&](const std::string&) {
    try {
      item.Analyze();
    } catch (const EJunkBusy&) {
      ++refused;
    }
    try {
      item.Clean();
    } catch (const EJunkBusy&) {
      ++refused;
    }
    EXPECT_TRUE(item.Busy());
  });
  item.Analyze();
  EXPECT_EQ(refused, 4);
  EXPECT_EQ(item.SizeKB(), 2);
  EXPECT_EQ(item.Files().Count(), 2u);
  item.Clean();
  EXPECT_EQ(refused, 8);
  EXPECT_TRUE(Snapshot(dir.Path()).empty());
}

TEST(JunkItem, WritingPathStoresIt) {
  TJunkItem item;
  item.SetPath("/some/where");
  EXPECT_EQ(item.Path(), "/some/where");
  item.SetPath("/some/where");
  EXPECT_EQ(item.Path(), "/some/where");
}

TEST(JunkItem, IconSourceThatIsNoFileKeepsThePicture) {
  TempDir dir;
  TJunkItem item;
  const TIconBitmap before = item.Icon();
  for (const std::string& source : {dir.Path(), dir / "missing.ico", std::string()}) {
    item.SetIconSource(source);
    EXPECT_EQ(item.IconSource(), source);
    EXPECT_EQ(item.Icon(), before) << source;
  }
}

}  // namespace
}  // namespace brisko
