// A junk location's Analyze and Clean on any platform. JunkItemPosixTest.cpp and the *Win32Test.cpp
// hold what needs links, permissions or attributes of one system.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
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

// The default picture is compared with one drawn here in the same 32 by 32 rectangle, so the two
// must match as drawn bitmaps.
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

// Each file is cut to whole kilobytes before adding. Three files of 1023 bytes give 0, although
// their sum of 3069 bytes would give 2; sizes 0, 2048 and 5000 give 0 + 2 + 4 = 6. Files that add
// nothing are still listed and reported.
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

// Bytes and time are read by the same index as the path in Files, so the three must stay in step.
// The listing order is up to the system, hence the lookup by name.
TEST(JunkItem, KeepsEachFilesBytesAndModificationTimeBesideItsPath) {
  TempDir dir;
  const std::map<std::string, std::pair<std::size_t, std::int64_t>> files = {
      {"empty", {0, 86400}}, {"small", {1023, 1700000000}}, {"sub/big", {5000, 2000000000}}};
  for (const auto& [name, facts] : files) {
    WriteFile(dir / name, facts.first);
    // The time is set after the content, because writing the file would change it again.
    test::SetModified(dir / name, facts.second);
  }
  TJunkItem item;
  item.SetPath(dir.Path());
  EXPECT_FALSE(item.Analysed());
  item.Analyze();
  EXPECT_TRUE(item.Analysed());
  ASSERT_EQ(item.Files().Count(), files.size());
  for (std::size_t i = 0; i < item.Files().Count(); ++i) {
    // Cuts off the location's path and the delimiter after it, leaving the name used as key in the
    // map.
    std::string relative(item.Files()[i].substr(dir.Path().size() + 1));
    // The keys are spelled with '/', so the platform's own delimiter is turned into it before the
    // lookup; at() throws for a file that was not expected.
    std::replace(relative.begin(), relative.end(), platform::kPathDelimiter, '/');
    const auto& expected = files.at(relative);
    EXPECT_EQ(item.FileBytes(i), static_cast<std::int64_t>(expected.first)) << relative;
    EXPECT_EQ(item.FileModified(i), expected.second) << relative;
  }
  // A new Analyze replaces them with the files as they are now.
  WriteFile(dir / "small", 3000);
  test::SetModified(dir / "small", 1800000000);
  item.Analyze();
  // The position of "small" may differ after the second run, so it is searched again instead of
  // reusing an index.
  for (std::size_t i = 0; i < item.Files().Count(); ++i) {
    if (!item.Files()[i].ends_with("small")) continue;
    EXPECT_EQ(item.FileBytes(i), 3000);
    EXPECT_EQ(item.FileModified(i), 1800000000);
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
  std::vector<std::string> files = test::ToVector(r.item.Files());
  ASSERT_EQ(files.size(), 5u);
  // The root's own files come first, in whatever order the system lists them; then a/ with its
  // own file before its subfolder's.
  EXPECT_EQ(Sorted({files[0], files[1], files[2]}),
            Sorted({dir / ".hidden-file", dir / "noextension", dir / "top"}));
  // These two positions are fixed, unlike the first three: a folder's own files precede those of
  // its subfolders, and each folder here has one file.
  EXPECT_EQ(files[3], dir / "a/y");
  EXPECT_EQ(files[4], dir / "a/deep/x");
  // Reports arrive in the order of the list, which lets a handler follow along with it.
  EXPECT_EQ(r.reports, files);
  // Folders holds the location's immediate subfolders. "a/deep" is missing because removing "a"
  // takes it along.
  EXPECT_EQ(test::ToVector(r.item.Folders()), std::vector<std::string>{dir / "a"});
}

TEST(JunkItem, ATrailingDelimiterGivesNoDoubleDelimiter) {
  TempDir dir;
  WriteFile(dir / "sub/f", 1);
  WriteFile(dir / "g", 1);
  // The same folder spelled with a delimiter at its end must give the same paths as without it.
  Recorded r(dir.Path() + test::kSep);
  r.item.Analyze();
  EXPECT_EQ(Sorted(test::ToVector(r.item.Files())), Sorted({dir / "g", dir / "sub/f"}));
  EXPECT_EQ(test::ToVector(r.item.Folders()), std::vector<std::string>{dir / "sub"});
}

// Joining "Junk" and "A" without a delimiter would name "JunkA", the neighbour. Clean would then
// delete the wrong folder, so both the list and what is left on disk are checked.
TEST(JunkItem, PathWithoutDelimiterDoesNotReachTheFolderBesideIt) {
  TempDir dir;
  WriteFile(dir / "Junk/A/f", 10);
  WriteFile(dir / "JunkA/keep", 10);
  Recorded r(dir / "Junk");
  r.item.Analyze();
  EXPECT_EQ(test::ToVector(r.item.Folders()), std::vector<std::string>{dir / "Junk/A"});
  r.item.Clean();
  EXPECT_FALSE(Exists(dir / "Junk/A"));
  EXPECT_TRUE(Exists(dir / "Junk"));
  EXPECT_TRUE(Exists(dir / "JunkA/keep"));
}

// With a filter, the location's own files are left out, even one whose name begins with the
// filter. "MyTemp" contains it but does not begin with it, and "Te" is shorter than it.
TEST(JunkItem, FilterMatchesSubfoldersBeginningWithItIgnoringCase) {
  TempDir dir;
  for (const char* name : {"Temp", "TEMP2", "Temporary", "MyTemp", "System32", "Te"})
    WriteFile(dir / (std::string(name) + "/file"), 1024);
  WriteFile(dir / "Tempfile-not-a-folder", 1024);
  Recorded r(dir.Path() + test::kSep, "Temp");
  r.item.Analyze();
  EXPECT_EQ(Sorted(test::ToVector(r.item.Folders())), Sorted({dir / "Temp", dir / "TEMP2", dir / "Temporary"}));
  EXPECT_EQ(Sorted(test::ToVector(r.item.Files())),
            Sorted({dir / "Temp/file", dir / "TEMP2/file", dir / "Temporary/file"}));
  // One file of 1024 bytes in each of the three matching folders.
  EXPECT_EQ(r.item.SizeKB(), 3);

  r.item.Clean();
  std::set<std::string> left;
  for (const auto& [path, kind] : Snapshot(dir.Path())) left.insert(path);
  // The snapshot lists paths relative to the location. Whatever the filter did not choose must
  // still be there, with its contents.
  EXPECT_EQ(left, (std::set<std::string>{"MyTemp", "MyTemp/file", "System32", "System32/file", "Te", "Te/file",
                                         "Tempfile-not-a-folder"}));
}

// A filter that matches nothing must not fall back to the whole location.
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

// A second run replaces the lists and the total instead of adding to them. Each file of 3000 bytes
// counts 2 KB, so the total stays 4 and does not become 8.
TEST(JunkItem, AnalyzeTwiceGivesTheSameLists) {
  TempDir dir;
  WriteFile(dir / "a", 3000);
  WriteFile(dir / "s/b", 3000);
  Recorded r(dir.Path());
  r.item.Analyze();
  auto files = test::ToVector(r.item.Files());
  auto folders = test::ToVector(r.item.Folders());
  r.item.Analyze();
  EXPECT_EQ(test::ToVector(r.item.Files()), files);
  EXPECT_EQ(test::ToVector(r.item.Folders()), folders);
  EXPECT_EQ(r.item.SizeKB(), 4);
}

TEST(JunkItem, MissingOrEmptyPathListsNothingAndCleansNothing) {
  TempDir dir;
  WriteFile(dir / "stay", 10);
  // Run from inside a folder with files: an empty path must not mean the current one.
  const std::filesystem::path before = std::filesystem::current_path();
  // The current folder belongs to the whole process, so it is put back below, before later tests
  // run and before TempDir removes this folder.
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

TEST(JunkItem, RelativePathStandsForNoFolderAndSaysWhy) {
  // A hand-edited "Path=." must not empty the folder the program was started from, nor ".." its
  // parent: a relative path names no location.
  TempDir dir;
  WriteFile(dir / "outer/keep", 2048);
  WriteFile(dir / "outer/inner/keep", 2048);
  WriteFile(dir / "outer/inner/logs/keep", 2048);
  const auto before = Snapshot(dir.Path());
  const std::filesystem::path started = std::filesystem::current_path();
  // From here each path tried below would lead to a real folder with a file to lose: "." to inner,
  // ".." to outer, "logs" to the one beneath. An empty list therefore comes from the refusal, not
  // from a missing folder.
  std::filesystem::current_path(dir / "outer/inner");
  for (const std::string& path : std::vector<std::string>{".", "..", "logs", "./logs", "logs/..", ".." + test::kSep + "inner"}) {
    Recorded r(path);
    r.item.Analyze();
    EXPECT_TRUE(r.item.Files().Empty()) << path;
    EXPECT_TRUE(r.item.Folders().Empty()) << path;
    EXPECT_EQ(r.item.SizeKB(), 0) << path;
    // The reason quotes the path as it was given, not resolved against the current folder.
    EXPECT_EQ(r.item.SkipReason(), "\"" + path + "\" is not an absolute path");
    r.item.Clean();
    EXPECT_TRUE(r.reports.empty()) << path;
  }
  std::filesystem::current_path(started);
  // Clean ran after each refused Analyze, and the tree must be the same as before the first of
  // them.
  EXPECT_EQ(Snapshot(dir.Path()), before);
  EXPECT_TRUE(GetSubFolders("..").empty());
}

// A folder that is missing, or no path at all, is an ordinary case and gives no reason. An empty
// reason therefore does not tell that the folder was there.
TEST(JunkItem, SkipReasonIsEmptyForAnOrdinaryOrMissingFolder) {
  TempDir dir;
  WriteFile(dir / "a", 10);
  for (const std::string& path : {dir.Path(), dir / "missing", std::string()}) {
    Recorded r(path);
    r.item.Analyze();
    r.item.Clean();
    EXPECT_EQ(r.item.SkipReason(), "") << path;
  }
}

// A handler or hook replaced from inside the running one: the run goes on with what it started
// with (the replaced function object is not destroyed under its own feet), and the replacement
// serves from the next run on.
TEST(JunkItem, HandlerReplacedDuringARunServesFromTheNextRun) {
  enum class What { kItemReport, kItemHook, kScannerReport, kScannerHook };
  static const struct {
    const char* label;
    What what;
    bool clean;
  } cases[] = {
      {"item's handler during Analyze", What::kItemReport, false},
      {"item's handler during Clean", What::kItemReport, true},
      {"item's hook during Analyze", What::kItemHook, false},
      {"item's hook during Clean", What::kItemHook, true},
      {"scanner's handler during Analyze", What::kScannerReport, false},
      {"scanner's hook during Analyze", What::kScannerHook, false},
  };
  for (const auto& row : cases) {
    TempDir dir;
    // Two locations of 70 files: a hook runs every few dozen entries and after each location.
    for (const char* name : {"one", "two"})
      for (int i = 0; i < 70; ++i) WriteFile(dir / (std::string(name) + "/f" + std::to_string(i)), 10);
    TBriskoObject scanner;
    for (const char* name : {"one", "two"}) {
      auto item = std::make_unique<TJunkItem>();
      item->SetPath(dir / name);
      scanner.Items().Add(std::move(item));
    }
    // Taken after both items were added, and used for the rest of the row by the lambdas that
    // replace its functions.
    TJunkItem& item = scanner.Items()[0];
    // The first function counts its calls through what it captured, which dies with it.
    auto oldCalls = std::make_shared<int>(0);
    int newCalls = 0;
    // Filled in by the switch below. The first function holds it by reference, so it must be
    // declared before that function and set before the run starts.
    std::function<void()> replace;
    // Each call adds two to the count, one on either side of the replacement. The copies share one
    // counter through the pointer, and the replacement is made on the first call alone.
    auto first = [oldCalls, &replace] {
      if (++*oldCalls == 1) replace();
      ++*oldCalls;  // after the replacement: the captures must still be alive
    };
    auto second = [&newCalls] { ++newCalls; };
    switch (row.what) {
      case What::kItemReport:
        item.SetOnJunkFound([first](const std::string&) { first(); });
        replace = [&] { item.SetOnJunkFound([second](const std::string&) { second(); }); };
        break;
      case What::kItemHook:
        item.SetProcessMessages(first);
        replace = [&] { item.SetProcessMessages(second); };
        break;
      case What::kScannerReport:
        scanner.SetOnJunkFound([first](const std::string&) { first(); });
        replace = [&] { scanner.SetOnJunkFound([second](const std::string&) { second(); }); };
        break;
      case What::kScannerHook:
        scanner.ProcessMessages = first;
        replace = [&] { scanner.ProcessMessages = second; };
        break;
    }
    // The scanner's functions are tested through the scanner's own run, the item's through a run
    // of that item.
    const bool scannerRun = row.what == What::kScannerReport || row.what == What::kScannerHook;
    auto run = [&] {
      if (scannerRun) {
        scanner.Analyze();
      } else if (row.clean) {
        item.Clean();
      } else {
        item.Analyze();
      }
    };
    // Clean needs lists, but an Analyze with the first function in place would make the
    // replacement too early. The functions are therefore taken off for this run and put back after
    // it.
    if (row.clean) {
      // Lists to clean, analysed without any handler.
      TJunkFoundEvent keep = item.OnJunkFound();
      TProcessMessagesEvent keepHook = item.ProcessMessages();
      item.SetOnJunkFound(nullptr);
      item.SetProcessMessages(nullptr);
      item.Analyze();
      item.SetOnJunkFound(keep);
      item.SetProcessMessages(keepHook);
    }
    run();
    // One call counts 2, so more than 2 means that the first function was called again after it
    // had been replaced.
    EXPECT_GT(*oldCalls, 2) << row.label << ": the first function serves the whole run";
    EXPECT_EQ(newCalls, 0) << row.label << ": the replacement waits for the next run";
    // The first Clean deleted the files, and a Clean with nothing to delete would not show which
    // function serves. This Analyze may already call the replacement.
    if (row.clean) {  // something to clean again
      for (int i = 0; i < 70; ++i) WriteFile(dir / ("one/f" + std::to_string(i)), 10);
      item.Analyze();
    }
    // Taken after the refill, so that the calls made by that Analyze are not mistaken for calls of
    // the run under test.
    const int oldBefore = *oldCalls, newBefore = newCalls;
    run();
    EXPECT_EQ(*oldCalls, oldBefore) << row.label;
    EXPECT_GT(newCalls, newBefore) << row.label;
  }
}

// Clean works from what Analyze listed and does not search by itself, so without lists it neither
// deletes nor reports.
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
  // Holds no file, so it can be removed only as one of the listed folders.
  MakeFolder(dir / "empty");
  Recorded r(dir.Path());
  r.item.Analyze();
  auto files = test::ToVector(r.item.Files());
  // Drops the reports of Analyze, leaving those of Clean to compare with the list.
  r.reports.clear();
  r.item.Clean();
  EXPECT_TRUE(Snapshot(dir.Path()).empty());
  EXPECT_EQ(r.reports, files) << "every file is reported before it is deleted";
  EXPECT_EQ(test::ToVector(r.item.Files()), files) << "the lists describe the state before cleaning";
  EXPECT_EQ(r.item.SizeKB(), 6);
  // The old total of 6 stayed after cleaning; a new Analyze is what brings it to the present
  // state.
  r.item.Analyze();
  EXPECT_EQ(r.item.SizeKB(), 0);
}

// Deeper than the folders a walk keeps open (64): the walk closes the shallowest on the way down
// and climbs back to them, and still lists everything and removes every folder on the way back up.
// Short enough a path for Wine, which gives no final path beyond MAX_PATH.
TEST(JunkItem, TreeDeeperThanTheFoldersKeptOpenIsClimbedBackUp) {
  TempDir dir;
  std::string deep = "a";
  // With the "a" at the top this makes 73 nested folders under "loc", more than the 64 kept open.
  for (int level = 0; level < 72; ++level) deep += "/d";
  WriteFile(dir / ("loc/" + deep + "/f"), 1024);
  // A second file near the top, in a folder the walk has left far behind by the time it reaches
  // the deepest one.
  WriteFile(dir / "loc/a/f", 1024);
  Recorded r(dir / "loc");
  r.item.Analyze();
  EXPECT_EQ(r.item.Files().Count(), 2u);
  r.item.Clean();
  EXPECT_TRUE(Snapshot(dir / "loc").empty());
}

// Setting a handler is optional, so both runs must get by without one.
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

// During Analyze the exception stays inside the run. The file is still listed, but its 4 KB are
// not counted, and the walk goes on to the 2 KB of the other file.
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

// Unlike in Analyze, the exception leaves Clean. The report comes before the deletion, so the file
// being reported survives, and the item must not stay busy, or it would refuse later runs.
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
  struct RootIsHere : platform::ForwardingFolderWalk {
    // Calls each folder the root, which is enough to trigger the refusal without touching the real
    // one.
    bool IsRootFolder(platform::FolderHandle) override { return true; }
  } fs;
  // The replacement holds while this object lives. The file system is declared before it and so is
  // destroyed after it.
  platform::ScopedFileSystem scoped(fs);
  TempDir dir;
  WriteFile(dir / "a", 100);
  WriteFile(dir / "s/b", 100);
  Recorded r(dir.Path());
  r.item.Analyze();
  // Analyze is not refused, so there are files that Clean could delete, and it must leave them.
  EXPECT_EQ(r.item.Files().Count(), 2u);
  r.item.Clean();
  // The three entries are "a", "s" and "s/b".
  EXPECT_EQ(Snapshot(dir.Path()).size(), 3u);
}

TEST(JunkItem, StopRequestedFromTheHandlerEndsTheRunEarly) {
  TempDir dir;
  for (int i = 0; i < 50; ++i) WriteFile(dir / ("f" + std::to_string(i)), 1024);
  TJunkItem item;
  item.SetPath(dir.Path());
  int reports = 0;
  item.SetOnJunkFound([&](const std::string&) {
    // Compares for equality, so the stop is requested once per run, on the third report.
    if (++reports == 3) item.RequestStop();
  });
  item.Analyze();
  EXPECT_EQ(reports, 3);
  EXPECT_FALSE(item.Busy());
  // Starts the count anew for Clean. That it again gets as far as three reports shows that the
  // earlier stop request does not carry over into a new run.
  reports = 0;
  item.Clean();
  EXPECT_EQ(reports, 3);
  // Three of the 50 files are gone, among them the one whose report asked for the stop.
  EXPECT_EQ(Snapshot(dir.Path()).size(), 47u) << "the file being reported still goes, the next ones stay";
}

// The handler tries both kinds of run at each report. A refusal must leave the outer run
// untouched: still busy, its lists not cleared, and able to finish.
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
  // Two files with two refused attempts each; the Clean below adds four more, which makes 8.
  EXPECT_EQ(refused, 4);
  EXPECT_EQ(item.SizeKB(), 2);
  EXPECT_EQ(item.Files().Count(), 2u);
  item.Clean();
  EXPECT_EQ(refused, 8);
  EXPECT_TRUE(Snapshot(dir.Path()).empty());
}

// The path is kept as given, without needing the folder to exist, and writing the same value again
// changes nothing.
TEST(JunkItem, WritingPathStoresIt) {
  TJunkItem item;
  item.SetPath("/some/where");
  EXPECT_EQ(item.Path(), "/some/where");
  item.SetPath("/some/where");
  EXPECT_EQ(item.Path(), "/some/where");
}

// The source is remembered even when no picture can be loaded from it, so IconSource and Icon may
// disagree. A folder, a missing file and an empty source are treated alike.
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
