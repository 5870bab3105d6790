// A junk location's Analyze and Clean where POSIX shapes the outcome: symbolic links, hidden dot
// names, names that are not UTF-8, mount points, trees deeper than any path, and permissions.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "BriskoUtils.h"
#include "TestSupport.h"

namespace brisko {
namespace {

using test::Exists;
using test::MakeFolder;
using test::MakeLink;
using test::Recorded;
using test::Snapshot;
using test::Sorted;
using test::TempDir;
using test::WriteFile;

TEST(JunkItem, HiddenSubfolderIsNotSearchedButIsRemovedWhole) {
  TempDir dir;
  WriteFile(dir / ".cache/inside", 4096);
  WriteFile(dir / ".cache/deeper/more", 4096);
  WriteFile(dir / ".visible-hidden-file", 2048);
  Recorded r(dir.Path());
  r.item.Analyze();
  EXPECT_EQ(test::ToVector(r.item.Files()), std::vector<std::string>{dir / ".visible-hidden-file"});
  EXPECT_EQ(r.item.SizeKB(), 2);
  EXPECT_EQ(test::ToVector(r.item.Folders()), std::vector<std::string>{dir / ".cache"});
  r.item.Clean();
  EXPECT_TRUE(Snapshot(dir.Path()).empty());
  EXPECT_TRUE(Exists(dir.Path())) << "the location's folder itself stays";
}

TEST(JunkItem, LinkInsideTheLocationIsRemovedAsALink) {
  TempDir dir, sentinel;
  WriteFile(sentinel / "precious", 8192);
  WriteFile(sentinel / "sub/precious", 8192);
  const auto before = Snapshot(sentinel.Path());
  MakeFolder(dir / "loc");
  MakeLink(sentinel.Path(), dir / "loc/folder-link");
  MakeLink(sentinel / "precious", dir / "loc/file-link");
  MakeLink(dir / "nowhere", dir / "loc/dangling");
  WriteFile(dir / "loc/real/inner", 1024);
  MakeLink(sentinel.Path(), dir / "loc/real/nested-link");

  Recorded r(dir / "loc");
  r.item.Analyze();
  // A link is never entered nor even followed to tell what it points to: whatever its target, it is
  // listed as a link, among the files.
  EXPECT_EQ(Sorted(test::ToVector(r.item.Files())),
            Sorted({dir / "loc/file-link", dir / "loc/folder-link", dir / "loc/dangling", dir / "loc/real/inner",
                    dir / "loc/real/nested-link"}));
  EXPECT_EQ(Sorted(test::ToVector(r.item.Folders())), Sorted({dir / "loc/real"}));
  r.item.Clean();
  EXPECT_TRUE(Snapshot(dir / "loc").empty());
  EXPECT_EQ(Snapshot(sentinel.Path()), before);
}

TEST(JunkItem, FolderSwappedForALinkAfterAnalyzeDoesNotRedirectClean) {
  TempDir dir, sentinel;
  WriteFile(sentinel / "victim", 100);
  WriteFile(sentinel / "inner/victim", 100);
  const auto before = Snapshot(sentinel.Path());
  WriteFile(dir / "victim", 100);
  WriteFile(dir / "inner/victim", 100);
  Recorded r(dir.Path());
  r.item.Analyze();
  ASSERT_EQ(r.item.Files().Count(), 2u);

  // Someone who can write inside the location replaces a folder by a link to another place.
  std::filesystem::rename(dir / "inner", dir / "moved-away");
  MakeLink(sentinel / "inner", dir / "inner");
  r.item.Clean();

  EXPECT_EQ(Snapshot(sentinel.Path()), before);
  EXPECT_FALSE(Exists(dir / "inner")) << "the link is removed as a link";
  EXPECT_TRUE(Exists(dir / "moved-away/victim")) << "not listed by Analyze, not in Folders";
}

// A relative link to a sibling stays beneath the location, so only refusing links as such keeps the
// walk out of it: a listed folder swapped for one, before Clean or while it runs, must not lead Clean
// into a folder that the rules keep or that is never searched.
TEST(JunkItem, FolderSwappedForARelativeLinkToASiblingDoesNotRedirectClean) {
  for (const char* sibling : {"keep", ".hidden"}) {
    for (bool duringClean : {false, true}) {
      const std::string label = std::string(sibling) + (duringClean ? ", during Clean" : ", before Clean");
      TempDir dir;
      WriteFile(dir / "a", 100);
      WriteFile(dir / "inner/victim", 100);
      WriteFile(dir / "inner/deeper/victim", 100);
      WriteFile(dir / (std::string(sibling) + "/victim"), 100);
      WriteFile(dir / (std::string(sibling) + "/deeper/victim"), 100);
      const auto before = Snapshot(dir / sibling);
      Recorded r(dir.Path());
      r.item.Rules.KeepNames = {"keep"};
      r.item.Rules.Subfolders = TCleanRules::TSubfolders::kKeep;
      r.item.Analyze();
      ASSERT_EQ(Sorted(test::ToVector(r.item.Files())),
                Sorted({dir / "a", dir / "inner/victim", dir / "inner/deeper/victim"}))
          << label;
      auto swap = [&] {
        std::filesystem::rename(dir / "inner", dir / "moved-away");
        MakeLink(sibling, dir / "inner");
      };
      bool swapped = false;
      if (duringClean) {
        r.item.SetOnJunkFound([&](const std::string& path) {
          if (!swapped && path == dir / "a") swap(), swapped = true;
        });
      } else {
        swap();
        swapped = true;
      }
      r.item.Clean();
      EXPECT_TRUE(swapped) << label;
      EXPECT_EQ(Snapshot(dir / sibling), before) << label;
      EXPECT_FALSE(Exists(dir / "a")) << label;
      EXPECT_TRUE(Exists(dir / "moved-away/victim")) << label;
    }
  }
}

TEST(JunkItem, LocationFolderReplacedSinceAnalyzeIsNotCleaned) {
  TempDir dir, sentinel;
  WriteFile(sentinel / "a", 100);
  WriteFile(sentinel / "s/b", 100);
  const auto before = Snapshot(sentinel.Path());
  WriteFile(dir / "loc/a", 100);
  WriteFile(dir / "loc/s/b", 100);
  Recorded r(dir / "loc");
  r.item.Analyze();
  std::filesystem::rename(dir / "loc", dir / "old");
  MakeLink(sentinel.Path(), dir / "loc");
  r.item.Clean();
  EXPECT_EQ(Snapshot(sentinel.Path()), before);
  EXPECT_TRUE(Exists(dir / "old/a"));
}

TEST(JunkItem, NameThatIsNotUtf8IsMeasuredAndDeleted) {
  TempDir dir;
  const std::string name = "bad\xff\xfe-name\x80";
  WriteFile(dir / name, 3072);
  WriteFile(dir / ("sub\xc3(/" + name), 1024);
  Recorded r(dir.Path());
  r.item.Analyze();
  EXPECT_EQ(Sorted(test::ToVector(r.item.Files())), Sorted({dir / name, dir / ("sub\xc3(/" + name)}));
  EXPECT_EQ(r.item.SizeKB(), 4);
  r.item.Clean();
  EXPECT_TRUE(Snapshot(dir.Path()).empty());
}

TEST(JunkItem, TreeDeeperThanAnyPathAnalysesAndCleans) {
  TempDir dir;
  const int depth = 10000;
  std::string deepest = test::MakeDeepTree(dir.Path(), depth, "d", "f", 1024);
  ASSERT_GT(deepest.size(), 4096u * 4) << "deeper than PATH_MAX";
  Recorded r(dir.Path());
  r.item.Analyze();
  EXPECT_EQ(r.item.Files().Count(), static_cast<std::size_t>(depth));
  EXPECT_EQ(r.item.SizeKB(), depth);
  EXPECT_EQ(r.item.Files()[depth - 1], dir.Path() + "/" + deepest + "/f");
  r.item.Clean();
  EXPECT_FALSE(test::DeepEntryExists(dir.Path(), "d"));
}

TEST(JunkItem, DeepChainOfLongNamesCostsItsNamesNotItsPaths) {
  // 4,000 folders of 250-byte names, one file in each: 16 MB on disk, which any user may make in a
  // temporary folder. Its full paths add up to about 2 GB; what Analyze keeps must grow with the
  // names alone, or every location after this one cannot be analysed.
  TempDir dir;
  const int depth = 4000;
  const std::string folderName(250, 'd'), fileName(250, 'f');
  const std::string deepest = test::MakeDeepTree(dir.Path(), depth, folderName, fileName, 1);
  std::uint64_t pathBytes = 0;
  for (int level = 1; level <= depth; ++level)
    pathBytes += dir.Path().size() + level * (folderName.size() + 1) + 1 + fileName.size();
  ASSERT_GT(pathBytes, std::uint64_t{1900} << 20);

  TJunkItem item;
  item.SetPath(dir.Path());
  std::size_t reports = 0, longest = 0;
  item.SetOnJunkFound([&](const std::string& path) {
    ++reports;
    longest = std::max(longest, path.size());
  });
  item.Analyze();
  ASSERT_EQ(item.Files().Count(), static_cast<std::size_t>(depth));
  EXPECT_EQ(item.SizeKB(), 0);
  const std::size_t nameBytes = 2 * depth * (fileName.size() + 1);
  EXPECT_LT(item.FindingsBytes(), nameBytes + (std::size_t{4} << 20)) << "names and fixed blocks, nothing more";
  EXPECT_EQ(reports, static_cast<std::size_t>(depth));
  const std::string last = dir.Path() + "/" + deepest + "/" + fileName;
  EXPECT_EQ(longest, last.size()) << "the handler is given each full path";
  EXPECT_EQ(item.Files()[depth - 1], last);
  EXPECT_EQ(item.Files().Folder(depth - 1), static_cast<TFolderIndex>(depth));
  EXPECT_EQ(item.Files().Name(depth - 1), fileName);
  EXPECT_EQ(test::ToVector(item.Folders()), std::vector<std::string>{dir / folderName});

  item.Clean();
  EXPECT_EQ(reports, 2u * depth);
  EXPECT_FALSE(test::DeepEntryExists(dir.Path(), folderName));
}

TEST(JunkItem, FolderOnAnotherDeviceIsNotOpenedAsASubfolder) {
  // /proc is mounted on its own device on every Linux machine; a walk opens subfolders only
  // through OpenSubfolder, so refusing it here keeps every walk out of mount points.
  platform::FolderGuard root(platform::Fs().OpenFolder("/"));
  ASSERT_TRUE(root.IsOpen());
  platform::FolderGuard proc(platform::Fs().OpenSubfolder(root.Get(), "proc"));
  EXPECT_FALSE(proc.IsOpen());
  platform::FolderGuard usr(platform::Fs().OpenSubfolder(root.Get(), "etc"));
  EXPECT_TRUE(usr.IsOpen()) << "a plain folder on the same device opens";
}

TEST(GetSubFolders, ListsImmediateSubfoldersAsFullPaths) {
  TempDir dir, elsewhere;
  MakeFolder(dir / "a/nested");
  MakeFolder(dir / ".hidden");
  WriteFile(dir / "file", 1);
  MakeLink(elsewhere.Path(), dir / "link-to-folder");
  MakeLink(dir / "file", dir / "link-to-file");
  static const struct {
    const char* suffix;
  } cases[] = {{""}, {"/"}};
  for (const auto& row : cases) {
    EXPECT_EQ(Sorted(GetSubFolders(dir.Path() + row.suffix)),
              Sorted({dir / "a", dir / ".hidden", dir / "link-to-folder"}))
        << "folder given as '" << dir.Path() + row.suffix << "'";
  }
  EXPECT_TRUE(GetSubFolders(dir / "missing").empty());
  EXPECT_TRUE(GetSubFolders(dir / "file").empty());
  EXPECT_TRUE(GetSubFolders("").empty());
}

// --- Tests that need file permissions enforced (run as an ordinary user) ------------------------

TEST(JunkItemUnprivileged, FileThatCannotBeReadCountsZeroAndStaysListed) {
  test::RequireOrdinaryUser();
  TempDir dir;
  WriteFile(dir / "secret", 8192);
  WriteFile(dir / "open", 2048);
  ASSERT_EQ(chmod((dir / "secret").c_str(), 0), 0);
  Recorded r(dir.Path());
  r.item.Analyze();
  EXPECT_EQ(Sorted(test::ToVector(r.item.Files())), Sorted({dir / "open", dir / "secret"}));
  EXPECT_EQ(r.reports.size(), 2u);
  EXPECT_EQ(r.item.SizeKB(), 2);
  for (std::size_t i = 0; i < r.item.Files().Count(); ++i)
    EXPECT_EQ(r.item.FileBytes(i), r.item.Files()[i].ends_with("secret") ? -1 : 2048);
}

TEST(JunkItemUnprivileged, CleanSkipsWhatCannotBeDeletedAndGoesOn) {
  test::RequireOrdinaryUser();
  TempDir dir;
  WriteFile(dir / "top", 10);
  WriteFile(dir / "keep/other", 10);
  WriteFile(dir / "keep/locked/stuck", 10);
  WriteFile(dir / "gone/z", 10);
  ASSERT_EQ(chmod((dir / "keep/locked").c_str(), 0555), 0);
  Recorded r(dir.Path());
  r.item.Analyze();
  r.item.Clean();
  std::set<std::string> left;
  for (const auto& [path, kind] : Snapshot(dir.Path())) left.insert(path);
  // "keep" stays, partly emptied: its removal stopped at the folder it could not empty.
  EXPECT_EQ(left, (std::set<std::string>{"keep", "keep/locked", "keep/locked/stuck"}));
  // And Clean says so: the file the system refused, and the folder found that still holds it.
  const TNotDeleted& stayed = r.item.NotDeleted();
  std::set<std::string> entries;
  for (std::size_t i = 0; i < stayed.Count(); ++i)
    entries.insert(std::string(stayed.Path(i)) + ": " + NotDeletedReasonText(stayed.Reason(i)));
  EXPECT_EQ(entries, (std::set<std::string>{(dir / "keep/locked/stuck") + ": no permission",
                                            (dir / "keep") + ": not empty"}));
  EXPECT_EQ(stayed.FileCount(), 1u);
  EXPECT_EQ(stayed.FolderCount(), 1u);
}

TEST(JunkItemUnprivileged, UnreadableSubfolderYieldsNothingAndTheRestGoesOn) {
  test::RequireOrdinaryUser();
  TempDir dir;
  WriteFile(dir / "closed/inside", 4096);
  WriteFile(dir / "open/inside", 4096);
  ASSERT_EQ(chmod((dir / "closed").c_str(), 0), 0);
  Recorded r(dir.Path());
  r.item.Analyze();
  EXPECT_EQ(test::ToVector(r.item.Files()), std::vector<std::string>{dir / "open/inside"});
  EXPECT_EQ(r.item.SizeKB(), 4);
}

}  // namespace
}  // namespace brisko
