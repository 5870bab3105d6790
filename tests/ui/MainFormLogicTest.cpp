// The main window's commands as the shared layer gives them to both faces: start-up, Analyze,
// Clean, Settings, About, commands given while Analyze or Clean is still running, and closing.
#include <gtest/gtest.h>

#include <algorithm>

#include "BriskoUtils.h"
#include "FakeViews.h"
#include "platform/FaultInjectingFileSystem.h"

#include <set>

namespace brisko::ui::test {
namespace {

using TTexts = std::vector<std::string>;

using brisko::test::TBuiltinFolders;

const TTexts kBuiltinNames = TBuiltinFolders::Names();
const TTexts kAnalysedLines = AnalysedLines();

// A started program: the logic on a fake window that has been shown.
struct TProgram {
  explicit TProgram(TLogicFixture&) { logic.Shown(); }
  TFakeMainView view;
  TMainFormLogic logic{view};
};

TEST(MainFormLogic, ButtonsGrowForLongerCaptionsWithinALimit) {
  EXPECT_EQ(TMainFormLogic::ButtonWidth(0), 91);
  EXPECT_EQ(TMainFormLogic::ButtonWidth(91), 91);
  EXPECT_EQ(TMainFormLogic::ButtonWidth(92), 92);
  EXPECT_EQ(TMainFormLogic::ButtonWidth(131), 131);
  EXPECT_EQ(TMainFormLogic::ButtonWidth(160), 160);
  EXPECT_EQ(TMainFormLogic::ButtonWidth(400), 160) << "the list keeps most of the window";
}

TEST(MainFormLogic, StartUpListsTheCustomLocationsThenTheBuiltInOnes) {
  TLogicFixture fixture;
  WriteSharedLocations(fixture);
  TProgram program(fixture);
  EXPECT_EQ(program.view.Texts(), Plus({"A", "X"}, kBuiltinNames));
  EXPECT_EQ(program.view.Ticks(), std::vector<bool>(6, false));
  EXPECT_EQ(program.logic.Scanner().Items().Count(), 6);
  EXPECT_EQ(program.view.title, "Brisko");
  EXPECT_TRUE(program.view.analyzeEnabled);
  EXPECT_FALSE(program.view.cleanEnabled);
  // Only the first showing rebuilds the list.
  program.view.lines[0].checked = true;
  program.logic.Shown();
  EXPECT_TRUE(program.view.lines[0].checked);
  EXPECT_TRUE(fixture.dialogs.asked.empty());
}

TEST(MainFormLogic, WithoutASettingsFileOnlyTheBuiltInLocationsAreListedAndNoFileIsMade) {
  TLogicFixture fixture;
  TProgram program(fixture);
  EXPECT_EQ(program.view.Texts(), kBuiltinNames);
  EXPECT_FALSE(fixture.ReadIni());
}

TEST(MainFormLogic, AnalyzeTakesItsStepsInOrder) {
  TLogicFixture fixture;
  WriteSharedLocations(fixture);
  TProgram program(fixture);
  program.view.log.clear();
  program.logic.AnalyzeClicked();
  std::vector<std::string> log = program.view.log;
  // The label shows files while events run; those steps depend on the clock, the others do not.
  // The lines' tooltips and the status bar have tests of their own.
  log.erase(std::remove_if(log.begin(), log.end(),
                           [](const std::string& entry) {
                             return entry == "events" || entry.starts_with("label Current Item: ") ||
                                    entry.starts_with("tip ") || entry.starts_with("status");
                           }),
            log.end());
  std::vector<std::string> expected{"Analyze off", "Clean off", "marquee on", "clear",
                                    "title PLEASE WAIT WHILE SEARCHING...", "title Brisko 2.0"};
  for (std::size_t i = 0; i < kAnalysedLines.size(); ++i) {
    expected.push_back("add " + kAnalysedLines[i]);
    expected.push_back("tick " + std::to_string(i));
  }
  for (const char* step : {"Clean on", "Analyze on", "marquee off", "label Items"}) expected.push_back(step);
  EXPECT_EQ(log, expected);
  // The window's events ran at once, before the first location was measured.
  const auto title = std::find(program.view.log.begin(), program.view.log.end(), "title PLEASE WAIT WHILE SEARCHING...");
  ASSERT_NE(title, program.view.log.end());
  EXPECT_EQ(*(title + 1), "events");
  EXPECT_EQ(program.view.status, "Total of the ticked lines: 22 kb");
}

TEST(MainFormLogic, AnalyzeShowsItsWorkWhileItRuns) {
  TLogicFixture fixture;
  WriteSharedLocations(fixture);
  TProgram program(fixture);
  TFakeMainView seen;
  bool busy = false;
  program.view.atEvents = {[] {}, [&] {
                             seen = program.view;
                             busy = program.logic.Running() && program.logic.Scanner().Busy();
                           }};
  program.logic.AnalyzeClicked();
  EXPECT_TRUE(busy);
  EXPECT_EQ(seen.title, "PLEASE WAIT WHILE SEARCHING...");
  EXPECT_TRUE(seen.label.starts_with("Current Item: " + fixture.Path("a") + brisko::test::kSep)) << seen.label;
  EXPECT_FALSE(seen.analyzeEnabled);
  EXPECT_FALSE(seen.cleanEnabled);
  EXPECT_TRUE(seen.marquee);
  EXPECT_TRUE(seen.lines.empty());
}

TEST(MainFormLogic, AnalyzeFillsSizeLinesAllTickedAndASecondOneTicksEveryLineAgain) {
  TLogicFixture fixture;
  WriteSharedLocations(fixture);
  TProgram program(fixture);
  program.logic.AnalyzeClicked();
  EXPECT_EQ(program.view.Texts(), kAnalysedLines);
  EXPECT_EQ(program.view.Ticks(), std::vector<bool>(6, true));
  EXPECT_EQ(program.view.title, "Brisko 2.0");
  EXPECT_EQ(program.view.label, "Items");
  EXPECT_TRUE(program.view.cleanEnabled);
  EXPECT_TRUE(program.view.analyzeEnabled);
  EXPECT_FALSE(program.view.marquee);

  program.view.lines[0].checked = false;
  program.view.lines[3].checked = false;
  fixture.WriteFile("x/new", 2048);
  program.logic.AnalyzeClicked();
  EXPECT_EQ(program.view.Texts(), (TTexts{"A 3 kb", "X 2 kb", Sized(0, 12), Sized(1, 1), Sized(2, 6), Sized(3, 0)}));
  EXPECT_EQ(program.view.Ticks(), std::vector<bool>(6, true));
}

TEST(MainFormLogic, CleanDeletesOnlyTickedLocationsAndKeepsTheTicks) {
  TLogicFixture fixture;
  WriteSharedLocations(fixture);
  TProgram program(fixture);
  program.logic.AnalyzeClicked();
  program.view.lines[0].checked = false;  // A
  program.view.lines[2].checked = false;  // the first built-in location
  program.view.log.clear();
  program.logic.CleanClicked();

  EXPECT_EQ(program.view.Texts(), (TTexts{"A 3 kb", "X 0 kb", Sized(0, 12), Sized(1, 0), Sized(2, 0), Sized(3, 0)}));
  EXPECT_EQ(program.view.Ticks(), (std::vector<bool>{false, true, false, true, true, true}));
  EXPECT_TRUE(fixture.Exists("a/one"));
  EXPECT_TRUE(fixture.Exists("a/sub/two"));
  EXPECT_TRUE(fixture.Exists(Junk(0, "doc0.lnk")));
  EXPECT_FALSE(fixture.Exists(Junk(1, "page.htm")));
  EXPECT_TRUE(fixture.Exists(TBuiltinFolders::JunkFolder(1)));
  EXPECT_FALSE(fixture.Exists(Junk(2, "Temp/t1.tmp")));
  EXPECT_FALSE(fixture.Exists(Junk(2, "TEMP2/deep/t2.tmp")));
  EXPECT_TRUE(fixture.Exists("windows/System/kept.dll"));
  EXPECT_FALSE(program.view.cleanEnabled);
  EXPECT_TRUE(program.view.analyzeEnabled);
  EXPECT_EQ(program.view.label, "Items");
  EXPECT_EQ(program.view.title, "Brisko 2.0");
  // Clean shows no wait title and no marquee, and disables nothing while it runs.
  for (const std::string& entry : program.view.log) {
    EXPECT_FALSE(entry.starts_with("title") || entry.starts_with("marquee") || entry == "Analyze off") << entry;
  }
  EXPECT_EQ(program.view.log.back(), "label Items");
  EXPECT_EQ(program.view.status, "Total of the ticked lines: 0 kb") << "what the ticked lines still hold";
}

TEST(MainFormLogic, TheStatusBarAddsUpOnlyTheTickedLines) {
  TLogicFixture fixture;
  WriteSharedLocations(fixture);
  TProgram program(fixture);
  program.logic.AnalyzeClicked();
  EXPECT_EQ(program.view.status, "Total of the ticked lines: 22 kb") << "every line is ticked after Analyze";

  // Unticked lines keep what they hold and count for nothing; after Clean the ticked lines count
  // with what is left in them.
  fixture.WriteFile("x/new", 2048);
  program.logic.AnalyzeClicked();
  EXPECT_EQ(program.view.status, "Total of the ticked lines: 24 kb");
  program.view.lines[0].checked = false;  // A, 3 kb
  program.view.lines[2].checked = false;  // 12 kb
  program.logic.CleanClicked();
  EXPECT_EQ(program.view.Texts()[0], "A 3 kb");
  EXPECT_EQ(program.view.Texts()[2], Sized(0, 12));
  EXPECT_EQ(program.view.status, "Total of the ticked lines: 0 kb");
}

TEST(MainFormLogic, CleanWithNothingTickedRewritesEveryLine) {
  TLogicFixture fixture;
  WriteSharedLocations(fixture);
  TProgram program(fixture);
  program.logic.AnalyzeClicked();
  for (TLine& line : program.view.lines) line.checked = false;
  program.view.lines[1].text = "scribbled";
  program.logic.CleanClicked();
  EXPECT_EQ(program.view.Texts(), kAnalysedLines);
  EXPECT_TRUE(fixture.Exists(Junk(2, "Temp/t1.tmp")));
  EXPECT_FALSE(program.view.cleanEnabled);
}

TEST(MainFormLogic, ClosingSettingsTurnsLinesIntoNamesAndLeavesCleanAsItWas) {
  TLogicFixture fixture;
  WriteSharedLocations(fixture);
  TProgram program(fixture);
  program.logic.AnalyzeClicked();
  program.logic.SettingsClicked();

  EXPECT_EQ(program.view.Texts(), Plus({"A", "X"}, kBuiltinNames));
  EXPECT_EQ(program.view.Ticks(), std::vector<bool>(6, false));
  EXPECT_TRUE(program.view.cleanEnabled);
  EXPECT_EQ(program.view.title, "Brisko 2.0");

  // The rebuilt locations have not been measured: Clean deletes nothing and shows zeros.
  program.logic.CleanClicked();
  EXPECT_EQ(program.view.Texts(), (TTexts{"A 0 kb", "X 0 kb", Sized(0, 0), Sized(1, 0), Sized(2, 0), Sized(3, 0)}));
  EXPECT_TRUE(fixture.Exists(Junk(2, "Temp/t1.tmp")));
}

TEST(MainFormLogic, SettingsChangesShowOnceTheWindowHasClosed) {
  TLogicFixture fixture;
  WriteSharedLocations(fixture);
  TProgram program(fixture);
  program.view.whileSettingsShown = [&] {
    fixture.WriteIni("[Only]\r\nPath=" + fixture.Path("nowhere") + "\r\n");
    EXPECT_EQ(program.view.Texts(), Plus({"A", "X"}, kBuiltinNames));
  };
  program.logic.SettingsClicked();
  EXPECT_EQ(program.view.Texts(), Plus({"Only"}, kBuiltinNames));
}

TEST(MainFormLogic, AboutShowsTheInformationBoxAndChangesNothing) {
  TLogicFixture fixture;
  TProgram program(fixture);
  program.view.log.clear();
  program.logic.AboutClicked();
  const std::string text =
      "Brisko 2.0\r\n===========================\r\n 1.Click \"Analyze\"\r\n 2. Wait...\r\n"
      " 2. Click \"Clean\"\r\n===========================";
  EXPECT_EQ(fixture.dialogs.asked, (std::vector<TAsked>{{"Information", "Information", text, "", 32}}));
  EXPECT_TRUE(program.view.log.empty());
}

TEST(MainFormLogic, AnUnreadableSettingsFileIsReportedAndTheListHoldsWhatTheScannerHolds) {
  TLogicFixture fixture;
  WriteSharedLocations(fixture);
  platform::FaultInjectingFileSystem faulty;
  platform::ScopedFileSystem use(faulty);
  faulty.FailOn(platform::FsCall::kReadWholeFile);
  TProgram program(fixture);
  ASSERT_EQ(fixture.dialogs.asked.size(), 1u);
  EXPECT_EQ(fixture.dialogs.asked[0].kind, "Critical");
  EXPECT_EQ(fixture.dialogs.asked[0].text, "Unable to open file \"" + fixture.IniPath() + "\"");
  EXPECT_EQ(program.view.LineCount(), program.logic.Scanner().Items().Count());

  faulty.Heal();
  program.logic.SettingsClicked();
  EXPECT_EQ(program.view.Texts(), Plus({"A", "X"}, kBuiltinNames));
}

TEST(MainFormLogic, TheErrorBoxEndsTheProgramWhenTheUserChoosesSo) {
  for (TErrorChoice choice : {TErrorChoice::kExit, TErrorChoice::kContinue}) {
    TLogicFixture fixture;
    WriteSharedLocations(fixture);
    TProgram program(fixture);
    TProgramEnds ends;
    platform::FaultInjectingFileSystem faulty;
    platform::ScopedFileSystem use(faulty);
    faulty.FailOn(platform::FsCall::kReadWholeFile);
    fixture.dialogs.errorChoices = {choice};
    // The list's rebuild after the settings window fails.
    program.logic.SettingsClicked();
    ASSERT_EQ(fixture.dialogs.asked.size(), 1u);
    EXPECT_EQ(fixture.dialogs.asked[0].kind, "Critical");
    EXPECT_EQ(ends.count, choice == TErrorChoice::kExit ? 1 : 0);
  }
}

TEST(MainFormLogic, AnalyzeAndCleanClickedDuringAnalyzeAreIgnored) {
  TLogicFixture fixture;
  WriteSharedLocations(fixture);
  TProgram program(fixture);
  bool busy = false;
  program.view.atEvents = {[] {}, [&] {
                             busy = program.logic.Scanner().Busy();
                             // The buttons are disabled; the handlers refuse all the same.
                             program.logic.AnalyzeClicked();
                             program.logic.CleanClicked();
                           }};
  program.logic.AnalyzeClicked();
  EXPECT_TRUE(busy);
  EXPECT_EQ(program.view.Texts(), kAnalysedLines);
  EXPECT_EQ(program.view.Ticks(), std::vector<bool>(6, true));
  EXPECT_TRUE(fixture.Exists("a/one"));
  EXPECT_TRUE(fixture.dialogs.asked.empty());
}

TEST(MainFormLogic, SettingsClosedDuringAnalyzeRebuildsTheListWhenItEnds) {
  TLogicFixture fixture;
  WriteSharedLocations(fixture);
  TProgram program(fixture);
  program.view.whileSettingsShown = [&] { fixture.WriteIni("[New]\r\nPath=" + fixture.Path("nowhere") + "\r\n"); };
  int itemsMeanwhile = 0;
  program.view.atEvents = {[] {}, [&] {
                             program.logic.SettingsClicked();
                             itemsMeanwhile = program.logic.Scanner().Items().Count();  // still the old ones
                           }};
  program.logic.AnalyzeClicked();
  EXPECT_EQ(itemsMeanwhile, 6);
  EXPECT_TRUE(fixture.dialogs.asked.empty());
  EXPECT_EQ(program.view.Texts(), Plus({"New"}, kBuiltinNames));
  EXPECT_EQ(program.logic.Scanner().Items().Count(), 5);
  EXPECT_EQ(program.view.Ticks(), std::vector<bool>(5, false));
  EXPECT_EQ(program.view.title, "Brisko 2.0");
  EXPECT_TRUE(program.view.analyzeEnabled);
  EXPECT_FALSE(program.logic.Running());
}

TEST(MainFormLogic, CommandsDuringCleanAreIgnoredOrDeferred) {
  TLogicFixture fixture;
  WriteSharedLocations(fixture);
  TProgram program(fixture);
  program.logic.AnalyzeClicked();
  bool busy = false;
  program.view.atEvents = {[&] {
    busy = program.logic.Scanner().Busy();
    program.logic.SettingsClicked();
    program.logic.AnalyzeClicked();
    program.logic.CleanClicked();
  }};
  program.logic.CleanClicked();
  EXPECT_TRUE(busy);
  EXPECT_TRUE(fixture.dialogs.asked.empty());
  EXPECT_FALSE(fixture.Exists("a/one"));
  EXPECT_FALSE(fixture.Exists(Junk(2, "Temp/t1.tmp")));
  // The list was rebuilt once Clean had returned.
  EXPECT_EQ(program.view.Texts(), Plus({"A", "X"}, kBuiltinNames));
  EXPECT_EQ(program.logic.Scanner().Items().Count(), 6);
  EXPECT_FALSE(program.view.cleanEnabled);
}

TEST(MainFormLogic, AboutOpenedDuringAnalyzeLetsTheRunGoOnWhenItCloses) {
  TLogicFixture fixture;
  WriteSharedLocations(fixture);
  TProgram program(fixture);
  int runsInsideAbout = 0;
  fixture.dialogs.whileInformationShown = [&] { runsInsideAbout = program.view.eventRuns; };
  program.view.atEvents = {[] {}, [&] { program.logic.AboutClicked(); }};
  program.logic.AnalyzeClicked();
  EXPECT_EQ(runsInsideAbout, 2);
  EXPECT_EQ(program.view.Texts(), kAnalysedLines);
}

TEST(MainFormLogic, ClosingDuringAnalyzeStopsItAndClosesOnceItHasUnwound) {
  TLogicFixture fixture;
  WriteSharedLocations(fixture);
  for (int i = 0; i < 600; ++i) fixture.WriteFile("a/many/f" + std::to_string(i), 10);
  TProgram program(fixture);
  bool closedAtOnce = true;
  program.view.atEvents = {[] {}, [&] {
                             closedAtOnce = program.logic.QueryClose();
                             EXPECT_FALSE(program.view.closed);
                           }};
  program.logic.AnalyzeClicked();

  EXPECT_FALSE(closedAtOnce);  // held while the run was still working
  EXPECT_TRUE(program.view.closed);
  EXPECT_FALSE(program.logic.Running());
  EXPECT_TRUE(program.logic.QueryClose());
  // The locations after the first were never reached.
  const TJunkItemList& items = program.logic.Scanner().Items();
  for (int i = 1; i < items.Count(); ++i) EXPECT_EQ(items[i].Files().Count(), 0u) << i;
  EXPECT_TRUE(fixture.dialogs.asked.empty());
}

TEST(MainFormLogic, ClosingDuringCleanStopsItAndCloses) {
  TLogicFixture fixture;
  WriteSharedLocations(fixture);
  TProgram program(fixture);
  program.logic.AnalyzeClicked();
  bool closedAtOnce = true;
  program.view.atEvents = {[&] { closedAtOnce = program.logic.QueryClose(); }};
  program.logic.CleanClicked();

  EXPECT_FALSE(closedAtOnce);
  EXPECT_TRUE(program.view.closed);
  EXPECT_TRUE(fixture.Exists(Junk(2, "Temp/t1.tmp")));  // a later location was never cleaned
}

TEST(MainFormLogic, ClosingWhenIdleClosesAtOnce) {
  TLogicFixture fixture;
  TProgram program(fixture);
  EXPECT_TRUE(program.logic.QueryClose());
  EXPECT_FALSE(program.view.closed);  // the face closes; the logic has nothing to unwind
}

TEST(MainFormLogic, SkippedLocationsAreNamedInTheStatusBarAndInTheirLinesTooltips) {
  TLogicFixture fixture;
  WriteSharedLocations(fixture);
  fixture.WriteIni("[A]\r\nPath=" + fixture.Path("a") + "\r\n\r\n[Rel]\r\nPath=logs\r\n\r\n[X]\r\nPath=" +
                   fixture.Path("x") + "\r\n");
  TElevatedRefusing fs;
  platform::ScopedFileSystem scoped(fs);
  TProgram program(fixture);
  EXPECT_EQ(program.view.lines[0].tip, fixture.Path("a")) << "a line's tooltip names its folder";
  EXPECT_EQ(program.view.lines[1].tip, "logs");

  program.logic.AnalyzeClicked();
  const std::string relative = "\"logs\" is not an absolute path";
  EXPECT_EQ(program.view.Texts()[1], "Rel 0 kb");
  EXPECT_EQ(program.view.status, "1 location skipped: " + relative + ". Total of the ticked lines: 22 kb");
  EXPECT_EQ(program.view.lines[1].tip, relative);
  EXPECT_EQ(program.view.lines[0].tip, fixture.Path("a"));

  fs.refused.insert(fixture.Path("x"));
  program.logic.AnalyzeClicked();
  const std::string changeable = fixture.Path("x") + " can be changed by another user";
  EXPECT_EQ(program.view.status, "2 locations skipped: " + relative + "; " + changeable + ". Total of the ticked lines: 22 kb");
  EXPECT_EQ(program.view.lines[2].tip, changeable);
  EXPECT_EQ(program.view.Texts()[2], "X 0 kb");

  // A location that another user can change by the time of Clean is not cleaned, and is named.
  fs.refused = {fixture.Path("a")};
  program.logic.CleanClicked();
  EXPECT_TRUE(fixture.Exists("a/one"));
  EXPECT_EQ(program.view.Texts()[0], "A 0 kb");
  const std::string changeableA = fixture.Path("a") + " can be changed by another user";
  EXPECT_EQ(program.view.lines[0].tip, changeableA);
  EXPECT_EQ(program.view.status, "2 locations skipped: " + changeableA + "; " + relative + ". Total of the ticked lines: 0 kb");

  // Nothing skipped: the status bar gives the total alone; a rebuilt list shows no old sentence.
  // A, which was left alone, still holds its 3 kb; the others were cleaned.
  fs.refused.clear();
  program.logic.AnalyzeClicked();
  const std::string total = "Total of the ticked lines: 3 kb";
  EXPECT_EQ(program.view.status, "1 location skipped: " + relative + ". " + total);
  program.logic.SettingsClicked();
  EXPECT_EQ(program.view.status, "");
  fixture.WriteIni("[A]\r\nPath=" + fixture.Path("a") + "\r\n");
  program.logic.SettingsClicked();
  program.logic.AnalyzeClicked();
  EXPECT_EQ(program.view.status, total);
}

TEST(MainFormLogic, SkippedSummary) {
  using V = std::vector<std::string>;
  EXPECT_EQ(TMainFormLogic::SkippedSummary(V{}), "");
  EXPECT_EQ(TMainFormLogic::SkippedSummary(V{"", ""}), "");
  EXPECT_EQ(TMainFormLogic::SkippedSummary(V{"", "/tmp/x can be changed by another user", ""}),
            "1 location skipped: /tmp/x can be changed by another user");
  EXPECT_EQ(TMainFormLogic::SkippedSummary(V{"a", "", "b", "c"}), "3 locations skipped: a; b; c");
}

TEST(MainFormLogic, SizeLines) {
  static const struct {
    const char* name;
    std::size_t bytes;
    const char* line;
  } cases[] = {{"Recent", 12 * 1024, "Recent 12 kb"}, {"Empty", 0, "Empty 0 kb"}, {"Small", 1023, "Small 0 kb"},
               {"two words", 2047, "two words 1 kb"}};
  for (const auto& row : cases) {
    brisko::test::TempDir dir;
    if (row.bytes > 0) brisko::test::WriteFile(dir / "f", row.bytes);
    TJunkItem item;
    item.Name = row.name;
    item.SetPath(dir.Path());
    item.Analyze();
    EXPECT_EQ(TMainFormLogic::SizeLine(item), row.line);
  }
}

}  // namespace
}  // namespace brisko::ui::test
