// The settings window as the shared layer gives it to both faces: its rows, Add and Remove with
// every answer the user can give, names the file cannot hold and failures of the settings file,
// checked against the file's bytes.
#include <gtest/gtest.h>

#include "BriskoUtils.h"
#include "FakeViews.h"
#include "platform/FaultInjectingFileSystem.h"

namespace brisko::ui::test {
namespace {

using TRows = std::vector<TRow>;

const TAsked kAskName{"InputText", "Enter Name", "Type anything as name for new clean path", "", 0};
const TAsked kAskFolder{"ChooseFolder", "Select custom clean path", "", "", 0};
const std::string kTwoEntries = "[Logs]\r\nPath=/var/logs\r\n\r\n[Cache]\r\nPath=/var/cache\r\n";

// The settings window, shown.
struct TSettings {
  TSettings() { logic.Shown(); }
  TFakeSettingsView view;
  TSettingsFormLogic logic{view};
};

TEST(SettingsFormLogic, WithoutAFileTheListIsEmptyAndNoFileIsMade) {
  TLogicFixture fixture;
  TSettings settings;
  EXPECT_EQ(settings.view.rows, TRows());
  EXPECT_FALSE(fixture.ReadIni());
}

TEST(SettingsFormLogic, RowsShowEveryEntryWithItsFolderAndEveryShowingReadsTheFileAgain) {
  TLogicFixture fixture;
  fixture.WriteIni("; my paths\r\n[Logs]\r\nPath=\"/var/logs\"\r\n[NoPath]\r\nApplication=/bin/x\r\n[logs]\r\nPath=/second\r\n");
  TSettings settings;
  EXPECT_EQ(settings.view.rows, (TRows{{"Logs", "/var/logs"}, {"NoPath", ""}, {"logs", "/var/logs"}}));
  fixture.WriteIni("[Other]\r\nPath=/o\r\n");
  settings.logic.Shown();
  EXPECT_EQ(settings.view.rows, (TRows{{"Other", "/o"}}));
}

TEST(SettingsFormLogic, AddStoresTheNameAndFolder) {
  static const struct {
    const char* label;
    std::optional<std::string> before;
    std::string name;
    std::string folder;
    std::string after;
    TRows rows;
  } cases[] = {
      {"first entry creates the file", std::nullopt, "New", "/some/where", "[New]\r\nPath=/some/where\r\n",
       {{"New", "/some/where"}}},
      {"second entry goes at the end", "[A]\r\nPath=/a\r\n", "B", "/b", "[A]\r\nPath=/a\r\n\r\n[B]\r\nPath=/b\r\n",
       {{"A", "/a"}, {"B", "/b"}}},
      {"same name in other case replaces the folder", "[Temp]\r\nPath=/old\r\n", "temp", "/new",
       "[Temp]\r\nPath=/new\r\n", {{"Temp", "/new"}}},
      {"empty name adds nothing", "[A]\r\nPath=/a\r\n", "", "/x", "[A]\r\nPath=/a\r\n", {{"A", "/a"}}},
      {"brackets and blanks kept", std::nullopt, " [x]=y ", "/f", "[ [x]=y ]\r\nPath=/f\r\n", {{" [x]=y ", "/f"}}},
      {"a semicolon further in is an ordinary character", std::nullopt, "a;b", "/ab", "[a;b]\r\nPath=/ab\r\n",
       {{"a;b", "/ab"}}},
      {"names and folders in UTF-8", std::nullopt, "Cach\xc3\xa9", "/tmp/\xc3\xa9t\xc3\xa9",
       "[Cach\xc3\xa9]\r\nPath=/tmp/\xc3\xa9t\xc3\xa9\r\n", {{"Cach\xc3\xa9", "/tmp/\xc3\xa9t\xc3\xa9"}}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.label);
    TLogicFixture fixture;
    if (row.before) fixture.WriteIni(*row.before);
    TSettings settings;
    fixture.dialogs.answers = {{true, row.name}, {true, row.folder}};
    settings.logic.AddClicked();
    EXPECT_EQ(fixture.dialogs.asked, (std::vector<TAsked>{kAskName, kAskFolder}));
    EXPECT_EQ(fixture.ReadIni(), row.after);
    EXPECT_EQ(settings.view.rows, row.rows);
  }
}

TEST(SettingsFormLogic, CancellingTheNameChangesNothingAndDoesNotRefill) {
  TLogicFixture fixture;
  fixture.WriteIni(kTwoEntries);
  TSettings settings;
  settings.view.selected = 1;
  fixture.WriteIni("[Changed]\r\n");
  const int refills = settings.view.refills;
  fixture.dialogs.answers = {{false, "typed"}};
  settings.logic.AddClicked();
  EXPECT_EQ(fixture.dialogs.asked, (std::vector<TAsked>{kAskName}));
  EXPECT_EQ(fixture.ReadIni(), "[Changed]\r\n");
  EXPECT_EQ(settings.view.refills, refills);
  EXPECT_EQ(settings.view.selected, 1);
}

TEST(SettingsFormLogic, CancellingTheFolderWritesNothingButRefills) {
  TLogicFixture fixture;
  fixture.WriteIni(kTwoEntries);
  TSettings settings;
  fixture.WriteIni("[Changed]\r\n");
  fixture.dialogs.answers = {{true, "Name"}, {false, ""}};
  settings.logic.AddClicked();
  EXPECT_EQ(fixture.dialogs.asked, (std::vector<TAsked>{kAskName, kAskFolder}));
  EXPECT_EQ(fixture.ReadIni(), "[Changed]\r\n");
  EXPECT_EQ(settings.view.rows, (TRows{{"Changed", ""}}));
}

TEST(SettingsFormLogic, ANameBeginningWithASemicolonIsRefused) {
  TLogicFixture fixture;
  fixture.WriteIni(kTwoEntries);
  TSettings settings;
  fixture.dialogs.answers = {{true, ";comment"}, {true, "/never"}};
  settings.logic.AddClicked();
  EXPECT_EQ(fixture.dialogs.asked,
            (std::vector<TAsked>{kAskName, {"Critical", "Error", TSettingsFormLogic::CommentNameMessage(), "", 0}}));
  EXPECT_EQ(fixture.ReadIni(), kTwoEntries);
  EXPECT_EQ(settings.view.rows, (TRows{{"Logs", "/var/logs"}, {"Cache", "/var/cache"}}));
}

// The folder chooser's answer when Choose is pressed on the home folder with nothing selected.
TEST(SettingsFormLogic, AddRefusesTheHomeFolderAndWritesNothing) {
  TLogicFixture fixture;
#ifdef _WIN32
  const std::string home = fixture.Path("profile");
#else
  const std::string home = fixture.Path("home");
#endif
  fixture.MakeFolder("home/old-logs");
  fixture.MakeFolder("profile/old-logs");
  for (const std::optional<std::string>& before : {std::optional<std::string>(), std::optional<std::string>(kTwoEntries)}) {
    if (before) fixture.WriteIni(*before);
    TSettings settings;
    fixture.dialogs.asked.clear();
    fixture.dialogs.answers = {{true, "Everything"}, {true, home}};
    settings.logic.AddClicked();
    const std::string message =
        home + " is your home folder: a custom location is cleaned whole, so this folder cannot be one.";
    EXPECT_EQ(fixture.dialogs.asked, (std::vector<TAsked>{kAskName, kAskFolder, {"Critical", "Error", message, "", 0}}));
    EXPECT_EQ(fixture.ReadIni(), before) << "nothing is written";
    EXPECT_EQ(settings.view.rows, before ? (TRows{{"Logs", "/var/logs"}, {"Cache", "/var/cache"}}) : TRows());
  }
  // A folder in it is fine.
  TSettings settings;
  fixture.dialogs.asked.clear();
  const std::string below = home + brisko::test::kSep + "old-logs";
  fixture.dialogs.answers = {{true, "Old logs"}, {true, below}};
  settings.logic.AddClicked();
  EXPECT_EQ(fixture.dialogs.asked, (std::vector<TAsked>{kAskName, kAskFolder}));
  EXPECT_EQ(settings.view.rows, (TRows{{"Logs", "/var/logs"}, {"Cache", "/var/cache"}, {"Old logs", below}}));
}

TEST(SettingsFormLogic, AStoreFailureIsReportedAndTheRowsStayAsTheyWere) {
  TLogicFixture fixture;
  fixture.WriteIni(kTwoEntries);
  TSettings settings;
  platform::FaultInjectingFileSystem faulty;
  platform::ScopedFileSystem use(faulty);
  faulty.FailOn(platform::FsCall::kReplaceFile);
  const int refills = settings.view.refills;
  fixture.dialogs.answers = {{true, "Name"}, {true, "/folder"}};
  settings.logic.AddClicked();
  ASSERT_EQ(fixture.dialogs.asked.size(), 3u);
  EXPECT_EQ(fixture.dialogs.asked[2], (TAsked{"Critical", "Error", "Unable to create file \"" + fixture.IniPath() + "\"", "", 0}));
  EXPECT_EQ(fixture.ReadIni(), kTwoEntries);
  EXPECT_EQ(settings.view.refills, refills);
  EXPECT_EQ(settings.view.rows.size(), 2u);
}

TEST(SettingsFormLogic, TheErrorBoxEndsTheProgramWhenTheUserChoosesSo) {
  const struct {
    const char* label;
    bool storeFails;  // else the name is refused
    TErrorChoice choice;
    int ends;
  } cases[] = {
      {"a refused name, Exit Brisko", false, TErrorChoice::kExit, 1},
      {"a refused name, OK", false, TErrorChoice::kContinue, 0},
      {"a store failure, Exit Brisko", true, TErrorChoice::kExit, 1},
      {"a store failure, OK", true, TErrorChoice::kContinue, 0},
  };
  for (const auto& row : cases) {
    TLogicFixture fixture;
    fixture.WriteIni(kTwoEntries);
    TSettings settings;
    TProgramEnds ends;
    platform::FaultInjectingFileSystem faulty;
    platform::ScopedFileSystem use(faulty);
    if (row.storeFails) faulty.FailOn(platform::FsCall::kReplaceFile);
    fixture.dialogs.answers = {{true, row.storeFails ? "Name" : ";comment"}, {true, "/folder"}};
    fixture.dialogs.errorChoices = {row.choice};
    settings.logic.AddClicked();
    ASSERT_FALSE(fixture.dialogs.asked.empty()) << row.label;
    EXPECT_EQ(fixture.dialogs.asked.back().kind, "Critical") << row.label;
    EXPECT_EQ(ends.count, row.ends) << row.label;
    EXPECT_EQ(fixture.ReadIni(), kTwoEntries) << row.label;
  }
}

TEST(SettingsFormLogic, AnUnreadableFileIsReportedWhenTheWindowShows) {
  TLogicFixture fixture;
  fixture.WriteIni(kTwoEntries);
  platform::FaultInjectingFileSystem faulty;
  platform::ScopedFileSystem use(faulty);
  faulty.FailOn(platform::FsCall::kReadWholeFile);
  TSettings settings;
  EXPECT_EQ(fixture.dialogs.asked,
            (std::vector<TAsked>{{"Critical", "Error", "Unable to open file \"" + fixture.IniPath() + "\"", "", 0}}));
  EXPECT_EQ(settings.view.rows, TRows());
}

TEST(SettingsFormLogic, RemoveTakesTheSelectedEntryAfterYes) {
  TLogicFixture fixture;
  fixture.WriteIni(kTwoEntries);
  TSettings settings;
  settings.view.selected = 0;
  fixture.dialogs.answers = {{true, ""}};
  settings.logic.RemoveClicked();
  EXPECT_EQ(fixture.dialogs.asked, (std::vector<TAsked>{{"Confirm", "Confirm", "Remove Logs?", "", 0}}));
  EXPECT_EQ(fixture.ReadIni(), "\r\n\r\n[Cache]\r\nPath=/var/cache\r\n");
  EXPECT_EQ(settings.view.rows, (TRows{{"Cache", "/var/cache"}}));
}

TEST(SettingsFormLogic, RemoveAnsweredNoOnlyRefills) {
  TLogicFixture fixture;
  fixture.WriteIni(kTwoEntries);
  TSettings settings;
  settings.view.selected = 1;
  fixture.WriteIni(kTwoEntries + "\r\n[Third]\r\n");
  fixture.dialogs.answers = {{false, ""}};
  settings.logic.RemoveClicked();
  EXPECT_EQ(fixture.dialogs.asked, (std::vector<TAsked>{{"Confirm", "Confirm", "Remove Cache?", "", 0}}));
  EXPECT_EQ(fixture.ReadIni(), kTwoEntries + "\r\n[Third]\r\n");
  EXPECT_EQ(settings.view.rows.size(), 3u);
}

TEST(SettingsFormLogic, RemoveWithoutASelectionAsksNothingAndRefills) {
  TLogicFixture fixture;
  fixture.WriteIni(kTwoEntries);
  TSettings settings;
  fixture.WriteIni("[Only]\r\n");
  settings.logic.RemoveClicked();
  EXPECT_TRUE(fixture.dialogs.asked.empty());
  EXPECT_EQ(fixture.ReadIni(), "[Only]\r\n");
  EXPECT_EQ(settings.view.rows, (TRows{{"Only", ""}}));
}

TEST(SettingsFormLogic, RemoveFindsANameThatIsNotUtf8) {
  TLogicFixture fixture;
  fixture.WriteIni("[\xff\xfe" "Bad]\r\nPath=/x\r\n\r\n[Good]\r\nPath=/g\r\n");
  TSettings settings;
  ASSERT_EQ(settings.view.rows.size(), 2u);
  settings.view.selected = 0;
  fixture.dialogs.answers = {{true, ""}};
  settings.logic.RemoveClicked();
  EXPECT_EQ(fixture.dialogs.asked, (std::vector<TAsked>{{"Confirm", "Confirm", "Remove \xff\xfe" "Bad?", "", 0}}));
  EXPECT_EQ(fixture.ReadIni(), "\r\n\r\n[Good]\r\nPath=/g\r\n");
  EXPECT_EQ(settings.view.rows, (TRows{{"Good", "/g"}}));
}

// A settings file that the program may not change (one put beside an installed program by hand,
// or none at all where the user has no configuration folder): Add and Remove say why at once,
// before asking anything, and the file and the rows stay as they were.
TEST(SettingsFormLogic, ASettingsFileThatMayNotBeChangedRefusesAddAndRemoveAtOnce) {
  const std::string reason = "Settings cannot be saved: read only.";
  static const struct {
    const char* label;
    bool withFile;  // else the program has no settings file
    bool remove;    // else Add
  } cases[] = {
      {"Add, a file", true, false},
      {"Remove, a file", true, true},
      {"Add, no file", false, false},
      {"Remove, no file", false, true},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.label);
    TLogicFixture fixture;
    fixture.WriteIni(kTwoEntries);
    InitializeIniFileName(TSettingsPlace{row.withFile ? fixture.IniPath() : "", reason});
    TSettings settings;
    ASSERT_EQ(settings.view.rows.size(), row.withFile ? 2u : 0u);
    settings.view.selected = row.withFile ? 0 : -1;
    const int refills = settings.view.refills;
    const auto before = brisko::test::Snapshot(fixture.dir.Path());
    fixture.dialogs.answers = {{true, "Name"}, {true, "/folder"}};
    if (row.remove)
      settings.logic.RemoveClicked();
    else
      settings.logic.AddClicked();
    EXPECT_EQ(fixture.dialogs.asked, (std::vector<TAsked>{{"Critical", "Error", reason, "", 0}}));
    EXPECT_EQ(brisko::test::Snapshot(fixture.dir.Path()), before) << "nothing was written";
    EXPECT_EQ(settings.view.refills, refills);
    EXPECT_EQ(settings.view.rows.size(), row.withFile ? 2u : 0u);
  }
}

}  // namespace
}  // namespace brisko::ui::test
