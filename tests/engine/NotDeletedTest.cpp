// What a location's Clean could not delete: every entry that stayed, with the reason the system or
// the rules gave, and nothing for what was gone already.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "BriskoUtils.h"
#include "RuleTestSupport.h"
#include "TestSupport.h"
#include "platform/ForwardingFileSystem.h"

namespace brisko {
namespace {

using platform::DeleteResult;
using test::Exists;
using test::Recorded;
using test::RemoveTree;
using test::TempDir;
using test::WriteFile;

// A walk whose deletions of the entries with chosen names fail with chosen results, and which lets
// another program take chosen files away just before it deletes them.
struct TRefusingWalk final : platform::ForwardingFolderWalk {
  std::map<std::string, DeleteResult> refuse;
  std::set<std::string> takenAway;

  DeleteResult DeleteEntry(platform::FolderHandle parent, const char* name,
                           const platform::FileIdentity* same = nullptr) override {
    auto found = refuse.find(name);
    if (found != refuse.end()) return found->second;
    if (takenAway.count(name) != 0) ForwardingFolderWalk::DeleteEntry(parent, name);
    return ForwardingFolderWalk::DeleteEntry(parent, name, same);
  }
  DeleteResult RemoveEmptyFolder(platform::FolderHandle parent, const char* name) override {
    auto found = refuse.find(name);
    return found != refuse.end() ? found->second : ForwardingFolderWalk::RemoveEmptyFolder(parent, name);
  }
};

// "file <path>: <reason>" for each entry, sorted.
std::set<std::string> Entries(const TNotDeleted& stayed) {
  std::set<std::string> entries;
  for (std::size_t i = 0; i < stayed.Count(); ++i)
    entries.insert(std::string(stayed.IsFolder(i) ? "folder " : "file ") + std::string(stayed.Path(i)) + ": " +
                   NotDeletedReasonText(stayed.Reason(i)));
  return entries;
}

TEST(NotDeleted, EachRefusalIsKeptWithItsReasonAndTheFolderThatHoldsIt) {
  static const struct {
    DeleteResult result;
    const char* reason;
  } cases[] = {
      {DeleteResult::kDenied, "no permission"},
      {DeleteResult::kReadOnly, "read-only"},
      {DeleteResult::kInUse, "in use"},
      {DeleteResult::kFailed, "could not be deleted"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.reason);
    TempDir dir;
    for (const char* file : {"top", "stuck", "sub/inner", "sub/stuck"}) WriteFile(dir / file, 100);
    TRefusingWalk walk;
    walk.refuse = {{"stuck", row.result}};
    platform::ScopedFileSystem use(walk);
    Recorded r(dir.Path());
    r.item.Analyze();
    r.item.Clean();
    const std::string reason = row.reason;
    EXPECT_EQ(Entries(r.item.NotDeleted()),
              (std::set<std::string>{"file " + (dir / "stuck") + ": " + reason,
                                     "file " + (dir / "sub/stuck") + ": " + reason,
                                     "folder " + (dir / "sub") + ": not empty"}));
    EXPECT_EQ(r.item.NotDeleted().FileCount(), 2u);
    EXPECT_EQ(r.item.NotDeleted().FolderCount(), 1u);
    EXPECT_TRUE(Exists(dir / "sub/stuck"));
    EXPECT_FALSE(Exists(dir / "top"));
    EXPECT_FALSE(Exists(dir / "sub/inner"));
  }
}

TEST(NotDeleted, AFolderThatCannotGoItselfSaysWhy) {
  TempDir dir;
  WriteFile(dir / "sub/inner", 100);
  WriteFile(dir / "other/inner", 100);
  TRefusingWalk walk;
  walk.refuse = {{"sub", DeleteResult::kReadOnly}};
  platform::ScopedFileSystem use(walk);
  Recorded r(dir.Path());
  r.item.Analyze();
  r.item.Clean();
  EXPECT_EQ(Entries(r.item.NotDeleted()), std::set<std::string>{"folder " + (dir / "sub") + ": read-only"});
  EXPECT_EQ(test::Snapshot(dir.Path()), (std::map<std::string, std::string>{{"sub", "dir"}}));
}

TEST(NotDeleted, WhatIsGoneAlreadyIsNoFailure) {
  TempDir dir;
  for (const char* file : {"a", "b", "gone/x", "gone/deeper/y", "kept/z"}) WriteFile(dir / file, 100);
  TRefusingWalk walk;
  walk.takenAway = {"a"};  // by another program, the moment before Clean comes to it
  platform::ScopedFileSystem use(walk);
  Recorded r(dir.Path());
  r.item.Analyze();
  test::RemoveTree(dir / "gone");
  test::RemoveTree(dir / "b");
  r.item.Clean();
  EXPECT_EQ(Entries(r.item.NotDeleted()), std::set<std::string>{});
  EXPECT_TRUE(test::Snapshot(dir.Path()).empty());
}

TEST(NotDeleted, WhatChangedSinceAnalyzeStaysAndSaysSo) {
  TempDir dir;
  WriteFile(dir / "old.log", 100);
  WriteFile(dir / "used.log", 100);
  test::TRuleSystem system;
  system.clockShift = 2 * test::kDay;
  platform::ScopedFileSystem use(system);
  Recorded r(dir.Path());
  r.item.Rules.MinimumAgeSeconds = test::kDay;
  r.item.Analyze();
  ASSERT_EQ(r.item.Files().Count(), 2u);
  test::Touch(dir / "used.log", 2 * test::kDay);  // written again since
  r.item.Clean();
  EXPECT_EQ(Entries(r.item.NotDeleted()), std::set<std::string>{"file " + (dir / "used.log") + ": changed since Analyze"});
  EXPECT_FALSE(Exists(dir / "old.log"));
}

#ifndef _WIN32
TEST(NotDeleted, AFileWhoseFolderWasSwappedForALinkStaysAndSaysSo) {
  TempDir dir, elsewhere;
  WriteFile(dir / "loc/sub/x", 100);
  WriteFile(elsewhere / "x", 100);
  Recorded r(dir / "loc");
  r.item.Analyze();
  ASSERT_EQ(test::ToVector(r.item.Files()), std::vector<std::string>{dir / "loc/sub/x"});
  ASSERT_EQ(rename((dir / "loc/sub").c_str(), (dir / "moved").c_str()), 0);
  test::MakeLink(elsewhere.Path(), dir / "loc/sub");
  r.item.Clean();
  EXPECT_EQ(Entries(r.item.NotDeleted()), std::set<std::string>{"file " + (dir / "loc/sub/x") + ": changed since Analyze"});
  EXPECT_TRUE(Exists(elsewhere / "x"));
  EXPECT_TRUE(Exists(dir / "moved/x"));
}
#endif

TEST(NotDeleted, EachAnalyzeAndCleanBeginsAfreshAndTheListCanBeHandedOver) {
  TempDir dir;
  WriteFile(dir / "stuck", 100);
  TRefusingWalk walk;
  walk.refuse = {{"stuck", DeleteResult::kInUse}};
  platform::ScopedFileSystem use(walk);
  Recorded r(dir.Path());
  EXPECT_TRUE(r.item.NotDeleted().Empty()) << "before any Clean";
  r.item.Analyze();
  r.item.Clean();
  EXPECT_EQ(r.item.NotDeleted().Count(), 1u);
  r.item.Clean();
  EXPECT_EQ(r.item.NotDeleted().Count(), 1u) << "a second Clean counts again, not on top";
  const TNotDeleted taken = r.item.TakeNotDeleted();
  EXPECT_EQ(Entries(taken), std::set<std::string>{"file " + (dir / "stuck") + ": in use"});
  EXPECT_TRUE(r.item.NotDeleted().Empty());
  EXPECT_EQ(r.item.NotDeleted().FileCount(), 0u);
  r.item.Clean();
  EXPECT_EQ(r.item.NotDeleted().Count(), 1u);
  r.item.Analyze();
  EXPECT_TRUE(r.item.NotDeleted().Empty());
}

TEST(NotDeleted, ACleanThatLeftTheWholeFolderAloneListsNothing) {
  TempDir dir;
  WriteFile(dir / "loc/file", 100);
  Recorded r(dir / "loc");
  r.item.Analyze();
  std::filesystem::rename(std::filesystem::u8path(dir / "loc"), std::filesystem::u8path(dir / "analysed"));
  WriteFile(dir / "loc/file", 100);  // another folder under the same name
  r.item.Clean();
  EXPECT_EQ(r.item.SkipReason(), (dir / "loc") + " is no longer the folder that was analysed");
  EXPECT_TRUE(r.item.NotDeleted().Empty());
  EXPECT_TRUE(Exists(dir / "loc/file"));
  EXPECT_TRUE(Exists(dir / "analysed/file"));
}

}  // namespace
}  // namespace brisko
