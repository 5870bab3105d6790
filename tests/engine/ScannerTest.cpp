#include <cstdlib>
#include <map>
#include <optional>
#include <set>

#include "BriskoUtils.h"
#include "BuiltinLocations.h"
#include "platform/ForwardingFileSystem.h"
#include "IniStore.h"
#include "RuleTestSupport.h"
#include "TestSupport.h"
#include "Translation.h"

namespace brisko {
namespace {

using test::Exists;
using test::ScopedEnv;
using test::Snapshot;
using test::TempDir;
using test::WriteFile;
using test::WriteText;

std::vector<std::string> Names(const TBriskoObject& scanner) {
  std::vector<std::string> names;
  for (int i = 0; i < scanner.Items().Count(); ++i) names.push_back(scanner.Items()[i].Name);
  return names;
}

TEST(Scanner, StartsEmptyAndReadsByIndexOnlyInRange) {
  TBriskoObject scanner;
  EXPECT_EQ(scanner.Items().Count(), 0);
  EXPECT_FALSE(scanner.OnJunkFound());
  EXPECT_EQ(scanner.Items().Add(std::make_unique<TJunkItem>()), 0);
  EXPECT_EQ(scanner.Items().Add(std::make_unique<TJunkItem>()), 1);
  EXPECT_NO_THROW(scanner.Items()[1]);
  EXPECT_THROW(scanner.Items()[2], std::out_of_range);
  EXPECT_THROW(scanner.Items()[-1], std::out_of_range);
}

TEST(Scanner, SectionsBecomeItemsInFileOrderFollowedByTheBuiltIns) {
  TempDir dir;
  WriteText(dir / "brisko.ini", "[A]\r\nPath=/a\r\n\r\n[B]\r\nPath=/b\r\n\r\n[C]\r\nPath=/c\r\n");
  TBriskoObject scanner, builtIn;
  scanner.LoadCustomPaths(dir / "brisko.ini");
  AppendBuiltinJunkItems(scanner);
  AppendBuiltinJunkItems(builtIn);
  std::vector<std::string> expected{"A", "B", "C"};
  for (const std::string& name : Names(builtIn)) expected.push_back(name);
  EXPECT_EQ(Names(scanner), expected);
  EXPECT_EQ(scanner.Items()[1].Path(), "/b");
  EXPECT_EQ(scanner.Items()[1].Filter, "");

  scanner.LoadCustomPaths(dir / "brisko.ini");
  EXPECT_EQ(Names(scanner), (std::vector<std::string>{"A", "B", "C"})) << "a reload replaces the whole list";
}

TEST(Scanner, MissingSettingsFileGivesNoCustomItems) {
  TempDir dir;
  TBriskoObject scanner;
  scanner.Items().Add(std::make_unique<TJunkItem>());
  scanner.LoadCustomPaths(dir / "none.ini");
  EXPECT_EQ(scanner.Items().Count(), 0);
  EXPECT_FALSE(Exists(dir / "none.ini"));
}

TEST(Scanner, PathPlaceholdersAreReplaced) {
  using V = std::optional<std::string>;
  static const struct {
    V temp, tmp, user;
    const char* path;
    std::string expected;
  } cases[] = {
      {"D:\\Temp", V(), "bob", "C:\\Users\\USERNAME\\Temp", "D:\\Users\\bob\\Temp"},
      {"D:\\Temp", V(), "bob", "c:\\Data", "c:\\Data"},
      {"D:\\Temp", V(), "bob", "/srv/data", "/srv/data"},
      {V(), "E:\\Tmp", "bob", "C:\\Data", "E:\\Data"},
      {"", "E:\\Tmp", "bob", "C:\\Data", "E:\\Data"},
      {V(), V(), "bob", "C:\\Data", "\\Data"},
      {V(), V(), V(), "C:\\USERNAME\\C:\\x", "\\\\\\x"},
      {"D:\\Temp", V(), "bob", "C:\\USERNAME-C:USERNAME", "D:\\bob-D:bob"},
      {"/tmp", V(), "eve", "C:/home/USERNAME", "/t/home/eve"},
      {"X", V(), "eve", "C:", "X" + test::kSep},
      // Text inserted by the first replacement is looked at by the second, never rescanned itself.
      {"US", V(), "ann", "C:ERNAME", "ann"},
      {"D:", V(), "C:", "USERNAME", "C:"},
  };
  TempDir dir;
  for (const auto& row : cases) {
    ScopedEnv env({{"TEMP", row.temp}, {"TMP", row.tmp}, {"USERNAME", row.user}});
    WriteText(dir / "s.ini", std::string("[X]\r\nPath=") + row.path + "\r\n");
    TBriskoObject scanner;
    scanner.LoadCustomPaths(dir / "s.ini");
    ASSERT_EQ(scanner.Items().Count(), 1);
    EXPECT_EQ(scanner.Items()[0].Path(), row.expected)
        << "path " << row.path << ", TEMP " << row.temp.value_or("(unset)") << ", TMP " << row.tmp.value_or("(unset)");
  }
}

// Windows matches environment names ignoring case; POSIX tells "temp" from "TEMP", and so must a
// run there (a variable of another spelling would otherwise stand for one the system never set).
TEST(Scanner, VariableNamesAreMatchedAsTheSystemMatchesThem) {
  TempDir dir;  // before TEMP names a folder that does not exist
  ScopedEnv env({{"temp", "Q:\\t"}, {"TMP", std::nullopt}, {"UserName", "zed"}});
  WriteText(dir / "s.ini", "[X]\r\nPath=C:\\USERNAME\r\n");
  TBriskoObject scanner;
  scanner.LoadCustomPaths(dir / "s.ini");
#ifdef _WIN32
  EXPECT_EQ(scanner.Items()[0].Path(), "Q:\\zed");
#else
  EXPECT_EQ(platform::Fs().GetEnv("TEMP"), "");
  EXPECT_EQ(platform::Fs().GetEnv("temp"), "Q:\\t");
  EXPECT_NE(scanner.Items()[0].Path(), "Q:\\zed");
  ScopedEnv exact({{"TEMP", "Q:\\t"}, {"USERNAME", "zed"}});
  TBriskoObject again;
  again.LoadCustomPaths(dir / "s.ini");
  EXPECT_EQ(again.Items()[0].Path(), "Q:\\zed");
#endif
}

TEST(Scanner, EntryWithoutApplicationKeepsTheProgramIcon) {
  TempDir dir;
  WriteText(dir / "s.ini", "[Plain]\r\nPath=/x\r\n\r\n[Missing]\r\nPath=/y\r\nApplication=" + dir / "no.exe" + "\r\n");
  TBriskoObject scanner;
  scanner.LoadCustomPaths(dir / "s.ini");
  TJunkItem fresh;
  EXPECT_EQ(scanner.Items()[0].IconSource(), "");
  EXPECT_EQ(scanner.Items()[0].Icon(), fresh.Icon());
  EXPECT_EQ(scanner.Items()[1].IconSource(), dir / "no.exe");
  EXPECT_EQ(scanner.Items()[1].Icon(), fresh.Icon());
}

TEST(Scanner, AnalyzeHandsItsHandlerToEveryItemAndLetsMessagesRunAfterEach) {
  TempDir dir;
  WriteFile(dir / "one/a", 2048);
  WriteFile(dir / "two/b", 1024);
  TBriskoObject scanner;
  for (const char* name : {"one", "two"}) {
    auto item = std::make_unique<TJunkItem>();
    item->SetPath(dir / name);
    scanner.Items().Add(std::move(item));
  }
  std::vector<std::string> events;
  scanner.SetOnJunkFound([&](const std::string& path) { events.push_back(path); });
  scanner.ProcessMessages = [&] { events.push_back("messages"); };
  scanner.Analyze();
  EXPECT_EQ(events, (std::vector<std::string>{dir / "one/a", "messages", dir / "two/b", "messages"}));
  EXPECT_EQ(scanner.Items()[0].SizeKB(), 2);
  EXPECT_EQ(scanner.Items()[1].SizeKB(), 1);
}

TEST(Scanner, AnalyzeWithoutHandlerRemovesTheItemsOwnHandlers) {
  TempDir dir;
  WriteFile(dir / "a", 4096);
  TBriskoObject scanner;
  auto item = std::make_unique<TJunkItem>();
  item->SetPath(dir.Path());
  int reports = 0;
  item->SetOnJunkFound([&](const std::string&) { ++reports; });
  scanner.Items().Add(std::move(item));
  scanner.Analyze();
  EXPECT_EQ(reports, 0);
  EXPECT_FALSE(scanner.Items()[0].OnJunkFound());
  EXPECT_EQ(scanner.Items()[0].SizeKB(), 4);
}

TEST(Scanner, AnalyzeOfAnEmptyListDoesNothing) {
  TBriskoObject scanner;
  int calls = 0;
  scanner.SetOnJunkFound([&](const std::string&) { ++calls; });
  scanner.ProcessMessages = [&] { ++calls; };
  scanner.Analyze();
  EXPECT_EQ(calls, 0);
}

TEST(Scanner, SettingsFileErrorPassesOnAndKeepsTheItemsAppendedBeforeIt) {
  TempDir dir;
  WriteText(dir / "s.ini", "[First]\r\nApplication=/first.exe\r\n\r\n[Second]\r\nApplication=/second.exe\r\n");
  // Reading the second entry's icon fails: the first entry is already in the list.
  struct FailingSecondIcon : platform::ForwardingPathFiles {
    bool IsExistingFile(const std::string& path) override {
      if (path == "/second.exe") throw std::runtime_error("disk gone");
      return ForwardingPathFiles::IsExistingFile(path);
    }
  } fs;
  platform::ScopedFileSystem scoped(fs);
  TBriskoObject scanner;
  EXPECT_THROW(scanner.LoadCustomPaths(dir / "s.ini"), std::runtime_error);
  EXPECT_EQ(Names(scanner), std::vector<std::string>{"First"});
}

TEST(Scanner, UnreadableSettingsFileRaisesTheStoreMessage) {
  TempDir dir;
  WriteText(dir / "s.ini", "[A]\r\n");
  struct Unreadable : platform::ForwardingPathFiles {
    platform::ReadResult ReadWholeFile(const std::string&, std::string&, std::size_t) override {
      return platform::ReadResult::kFailed;
    }
  } fs;
  platform::ScopedFileSystem scoped(fs);
  TBriskoObject scanner;
  scanner.Items().Add(std::make_unique<TJunkItem>());
  try {
    scanner.LoadCustomPaths(dir / "s.ini");
    FAIL() << "no error";
  } catch (const EIniStoreError& e) {
    EXPECT_EQ(std::string(e.what()), "Unable to open file \"" + dir / "s.ini" + "\"");
  }
  EXPECT_EQ(scanner.Items().Count(), 0) << "the list was cleared before the file was read";
}

TEST(BuiltinLocations, WithoutKnownFoldersTheWindowsOnesFollowTheProfileAndWindowsFolders) {
  TempDir profile, windows;
  WriteFile(profile / "Recent/doc.lnk", 12 * 1024);
  WriteFile(profile / "Recent/sub/old.lnk", 1024);
  WriteFile(profile / "Local Settings/Temporary Internet Files/cache/page", 3 * 1024);
  WriteFile(profile / "Documents/keep", 1024);
  WriteFile(windows / "Temp/t1", 2 * 1024);
  WriteFile(windows / "TEMPORARY/t2", 2 * 1024);
  WriteFile(windows / "System32/keep", 1024);
  WriteFile(windows / "win.ini", 1024);
  test::TRuleSystem system;  // knows no folder; what the test made is three days old
  system.clockShift = 3 * test::kDay;
  platform::ScopedFileSystem use(system);
  ScopedEnv env({{"UserProfile", profile.Path()}, {"WINDIR", windows.Path()}});

  TBriskoObject scanner;
  AppendWindowsJunkItems(scanner);
  ASSERT_EQ(Names(scanner), (std::vector<std::string>{"Recent", "Temporary Internet Files", "Windows Temp Folders",
                                                      "Temporary files"}));
  EXPECT_EQ(scanner.Items()[0].Path(), profile / "Recent/");
  EXPECT_EQ(scanner.Items()[1].Path(), profile / "Local Settings/Temporary Internet Files/");
  EXPECT_EQ(scanner.Items()[2].Path(), windows.Path() + test::kSep);
  EXPECT_EQ(scanner.Items()[2].Filter, "Temp");
  EXPECT_EQ(scanner.Items()[3].Path(), "") << "no temporary folder is known: no folder at all";
  for (int i = 0; i < 4; ++i) EXPECT_EQ(scanner.Items()[i].IconSource(), "C:\\WINDOWS\\Explorer.exe");

  scanner.Analyze();
  EXPECT_EQ(scanner.Items()[0].SizeKB(), 12) << "Recent's subfolders are not searched";
  EXPECT_EQ(scanner.Items()[1].SizeKB(), 3);
  EXPECT_EQ(scanner.Items()[2].SizeKB(), 4);
  EXPECT_EQ(scanner.Items()[3].SizeKB(), 0);
  for (int i = 0; i < 4; ++i) scanner.Items()[i].Clean();

  EXPECT_EQ(Snapshot(profile / "Recent").size(), 2u) << "sub and sub/old.lnk";
  EXPECT_TRUE(Snapshot(profile / "Local Settings/Temporary Internet Files").empty());
  EXPECT_TRUE(Exists(profile / "Documents/keep"));
  std::vector<std::string> left;
  for (const auto& [path, kind] : Snapshot(windows.Path())) left.push_back(path);
  EXPECT_EQ(left, (std::vector<std::string>{"System32", "System32/keep", "TEMPORARY", "Temp", "win.ini"}))
      << "the matching folders stay, emptied";
}

TEST(BuiltinLocations, WithoutTheVariablesTheyHaveNoFolderAndTouchNothing) {
  static const struct {
    std::optional<std::string> profile, windows;
  } cases[] = {{std::nullopt, std::nullopt}, {"", ""}};
  test::TRuleSystem system;  // knows no folder
  platform::ScopedFileSystem use(system);
  for (const auto& row : cases) {
    ScopedEnv env({{"UserProfile", row.profile}, {"WINDIR", row.windows}});
    TBriskoObject scanner;
    AppendWindowsJunkItems(scanner);
    ASSERT_EQ(scanner.Items().Count(), 4);
    int reports = 0;
    scanner.SetOnJunkFound([&](const std::string&) { ++reports; });
    scanner.Analyze();
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(scanner.Items()[i].Path(), "") << scanner.Items()[i].Name;
      EXPECT_EQ(scanner.Items()[i].SizeKB(), 0);
      EXPECT_TRUE(scanner.Items()[i].Folders().Empty());
      scanner.Items()[i].Clean();
    }
    EXPECT_EQ(reports, 0);
  }
}

// A refusal reaches the user as the windows' error box: it speaks their language.
TEST(Scanner, TheRefusalsDuringARunSpeakTheChosenLanguage) {
  TempDir dir;
  WriteFile(dir / "loc/a", 1024);
  WriteText(dir / "s.ini", "[loc]\r\nPath=" + dir / "loc" + "\r\n");
  TBriskoObject scanner;
  scanner.LoadCustomPaths(dir / "s.ini");
  TJunkItem* item = &scanner.Items()[0];
  ASSERT_EQ(UseLanguage({"de_DE"}), "de");
  std::set<std::string> said;
  scanner.SetOnJunkFound([&](const std::string&) {
    for (auto attempt : std::vector<std::function<void()>>{[&] { scanner.Analyze(); },
                                                          [&] { scanner.Items().Clear(); },
                                                          [&] { item->Analyze(); }}) {
      try {
        attempt();
      } catch (const EJunkBusy& e) {
        said.insert(e.what());
      }
    }
  });
  scanner.Analyze();
  UseLanguage({});
  EXPECT_EQ(said, (std::set<std::string>{
                      "Die Speicherorte werden bereits analysiert oder bereinigt.",
                      "Die Liste der Speicherorte kann nicht geändert werden, während sie analysiert oder bereinigt wird.",
                      "Dieser Speicherort wird gerade analysiert oder bereinigt; versuchen Sie es erneut, sobald das "
                      "abgeschlossen ist.",
                  }));
}

TEST(Scanner, ReloadOrSecondRunFromInsideARunIsRefusedAndTheRunGoesOn) {
  TempDir dir;
  WriteFile(dir / "loc/a", 1024);
  WriteFile(dir / "loc/b", 1024);
  WriteText(dir / "s.ini", "[loc]\r\nPath=" + dir / "loc" + "\r\n");
  TBriskoObject scanner;
  scanner.LoadCustomPaths(dir / "s.ini");
  TJunkItem* item = &scanner.Items()[0];

  int refused = 0;
  auto tryEverything = [&] {
    for (auto attempt : std::vector<std::function<void()>>{
             [&] { scanner.LoadCustomPaths(dir / "s.ini"); },
             [&] { scanner.Analyze(); },
             [&] { scanner.Items().Add(std::make_unique<TJunkItem>()); },
             [&] { scanner.Items().Clear(); },
             [&] { AppendBuiltinJunkItems(scanner); },
             [&] { item->Analyze(); },
         }) {
      try {
        attempt();
      } catch (const EJunkBusy&) {
        ++refused;
      }
    }
  };
  scanner.SetOnJunkFound([&](const std::string&) { tryEverything(); });
  scanner.Analyze();
  EXPECT_EQ(refused, 12) << "six attempts from each of two reports";
  ASSERT_EQ(scanner.Items().Count(), 1);
  EXPECT_EQ(&scanner.Items()[0], item);
  EXPECT_EQ(item->SizeKB(), 2);

  // The window cleans items one by one; a reload from inside Clean is refused the same way.
  refused = 0;
  item->SetOnJunkFound([&](const std::string&) { tryEverything(); });
  item->Clean();
  EXPECT_EQ(refused, 12);
  EXPECT_TRUE(Snapshot(dir / "loc").empty());
  EXPECT_FALSE(scanner.Busy());
  scanner.LoadCustomPaths(dir / "s.ini");
  EXPECT_EQ(scanner.Items().Count(), 1) << "after the run the list can change again";
}

TEST(Scanner, StopRequestedDuringAnalyzeEndsTheRun) {
  TempDir dir;
  TBriskoObject scanner;
  for (int i = 0; i < 3; ++i) {
    WriteFile(dir / (std::to_string(i) + "/a"), 1024);
    WriteFile(dir / (std::to_string(i) + "/b"), 1024);
    auto item = std::make_unique<TJunkItem>();
    item->SetPath(dir / std::to_string(i));
    scanner.Items().Add(std::move(item));
  }
  int reports = 0;
  scanner.SetOnJunkFound([&](const std::string&) {
    if (++reports == 1) scanner.RequestStop();
  });
  scanner.Analyze();
  EXPECT_EQ(reports, 1);
  EXPECT_FALSE(scanner.Busy());
}

}  // namespace
}  // namespace brisko
