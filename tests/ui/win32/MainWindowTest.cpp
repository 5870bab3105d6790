// The Windows program's main window driven as the user drives it, with the mouse and the keyboard:
// start-up, Analyze, Clean, Settings, About, commands given while Analyze or Clean is still
// running, and closing.
#include <gtest/gtest.h>

#include "BuiltinFolders.h"
#include "Translation.h"
#include "WindowTestSupport.h"

namespace brisko::ui::win32::test {
namespace {

using ui::test::TAsked;
using ui::test::AnalysedLines;
using ui::test::Junk;
using ui::test::Plus;
using ui::test::Sized;
using ui::test::TLogicFixture;
using ui::test::WriteSharedLocations;
using TTexts = std::vector<std::string>;

using brisko::test::TBuiltinFolders;

const TTexts kBuiltinNames = TBuiltinFolders::Names();
const TTexts kAnalysedLines = AnalysedLines();

RECT ScaledRect(int left, int top, int width, int height, int dpi) {
  return RECT{Scale(left, dpi), Scale(top, dpi), Scale(left + width, dpi), Scale(top + height, dpi)};
}

// Runs `action` in the settings window once a click has shown it.
void InTheSettingsWindow(const TProgram& program, std::function<void()> action) {
  WhenIdle(std::move(action), [&program] { return ModalShownOver(program.Window()); });
}

bool Marquee(const TProgram& program) {
  return (GetWindowLongPtrW(program.Control(IDC_ProgressBar1), GWL_STYLE) & PBS_MARQUEE) != 0;
}

TEST(MainWindow, StartsCentredWithItsLayoutAndTheLocations) {
  TLogicFixture fixture;
  WriteSharedLocations(fixture);
  TProgram program(fixture);
  const int dpi = program.Dpi();
  EXPECT_EQ(MainForm, &program.Main());
  EXPECT_EQ(SettingsForm, &program.Settings());
  EXPECT_EQ(program.Settings().Handle(), nullptr) << "the settings window is not shown";
  EXPECT_TRUE(IsWindowVisible(program.Window()));

  EXPECT_EQ(program.Title(), "Brisko");
  const RECT client = ClientRect(program.Window());
  EXPECT_EQ(client.right, Scale(529, dpi));
  EXPECT_EQ(client.bottom, Scale(372, dpi));
  const auto style = GetWindowLongPtrW(program.Window(), GWL_STYLE);
  EXPECT_EQ(style & WS_MINIMIZEBOX, WS_MINIMIZEBOX);
  EXPECT_EQ(style & (WS_MAXIMIZEBOX | WS_THICKFRAME), 0) << "a fixed size, no maximise button";
  // Centred on the work area.
  RECT frame{};
  GetWindowRect(program.Window(), &frame);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(program.Window(), MONITOR_DEFAULTTONEAREST), &monitor);
  EXPECT_LE(std::abs((frame.left + frame.right) - (monitor.rcWork.left + monitor.rcWork.right)), 2);
  EXPECT_LE(std::abs((frame.top + frame.bottom) - (monitor.rcWork.top + monitor.rcWork.bottom)), 2);

  static const struct {
    int id;
    RECT place;  // at 96 dots per inch: left, top, width, height
  } kControls[] = {
      {IDC_ProgressBar1, {112, 30, 406, 12}}, {IDC_btnAnalyze, {8, 8, 91, 30}},   {IDC_btnClean, {8, 40, 91, 30}},
      {IDC_chkJunkItems, {112, 48, 406, 292}}, {IDC_btnAbout, {8, 314, 91, 30}}, {IDC_StatusBar1, {0, 349, 529, 23}},
      {IDC_lblCurrentItem, {112, 12, 406, 15}}, {IDC_btnSettings, {8, 280, 91, 30}}, {IDC_Bevel1, {107, 8, 417, 336}},
  };
  for (const auto& control : kControls) {
    const RECT expected =
        ScaledRect(control.place.left, control.place.top, control.place.right, control.place.bottom, dpi);
    const RECT shown = PlaceOf(program.Control(control.id));
    EXPECT_TRUE(EqualRect(&expected, &shown)) << "control " << control.id << " at " << shown.left << "," << shown.top
                                              << " " << shown.right - shown.left << "x" << shown.bottom - shown.top;
  }
  wchar_t caption[32];
  for (const auto& [id, text] : {std::pair{IDC_btnAnalyze, L"Analyze"}, std::pair{IDC_btnClean, L"Clean"},
                                 std::pair{IDC_btnAbout, L"About"}, std::pair{IDC_btnSettings, L"Settings"}}) {
    GetWindowTextW(program.Control(id), caption, 32);
    EXPECT_STREQ(caption, text);
    BUTTON_IMAGELIST glyph{};
    ASSERT_TRUE(SendMessageW(program.Control(id), BCM_GETIMAGELIST, 0, reinterpret_cast<LPARAM>(&glyph)));
    int width = 0, height = 0;
    ASSERT_TRUE(ImageList_GetIconSize(glyph.himl, &width, &height));
    EXPECT_EQ(width, Scale(16, dpi));
    EXPECT_EQ(glyph.uAlign, static_cast<UINT>(BUTTON_IMAGELIST_ALIGN_LEFT)) << "the glyph left of the caption";
  }

  EXPECT_TRUE(program.Enabled(IDC_btnAnalyze));
  EXPECT_FALSE(program.Enabled(IDC_btnClean));
  EXPECT_EQ(program.Label(), "Items");
  EXPECT_FALSE(Marquee(program));
  EXPECT_EQ(SendMessageW(program.Control(IDC_ProgressBar1), PBM_GETRANGE, FALSE, 0), 100);
  EXPECT_EQ(SendMessageW(program.Control(IDC_ProgressBar1), PBM_GETPOS, 0, 0), 0);
  EXPECT_EQ(SendMessageW(program.Control(IDC_StatusBar1), SB_GETTEXTLENGTHW, 0, 0) & 0xFFFF, 0);
  EXPECT_EQ(program.Lines(), Plus({"A", "X"}, kBuiltinNames));
  EXPECT_EQ(program.Ticks(), std::vector<bool>(6, false));
  EXPECT_EQ(SendMessageW(program.List(), LB_GETITEMHEIGHT, 0, 0), Scale(32, dpi));
}

// A translation longer than the English caption widens the four buttons together, so that each
// caption shows whole beside its picture; the list gives up the room.
TEST(MainWindow, InEachLanguageEveryButtonShowsItsWholeCaptionBesideItsPicture) {
  for (const char* language : {"de", "fr", "es", "pt_BR", "zh_CN", "ja"}) {
    SCOPED_TRACE(language);
    ASSERT_EQ(UseLanguage({language}), language);
    TLogicFixture fixture;
    TProgram program(fixture);
    const int dpi = program.Dpi();
    const HWND analyze = program.Control(IDC_btnAnalyze);
    const RECT first = PlaceOf(analyze);
    for (const int id : {IDC_btnAnalyze, IDC_btnClean, IDC_btnSettings, IDC_btnAbout}) {
      const HWND button = program.Control(id);
      const RECT place = PlaceOf(button);
      EXPECT_EQ(place.right - place.left, first.right - first.left) << id << ": the buttons keep one width";
      wchar_t caption[64];
      const int length = GetWindowTextW(button, caption, 64);
      const HDC dc = GetDC(button);
      const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(button, WM_GETFONT, 0, 0)));
      SIZE text{};
      GetTextExtentPoint32W(dc, caption, length, &text);
      SelectObject(dc, old);
      ReleaseDC(button, dc);
      BUTTON_IMAGELIST glyph{};
      ASSERT_TRUE(SendMessageW(button, BCM_GETIMAGELIST, 0, reinterpret_cast<LPARAM>(&glyph)));
      int pictureWidth = 0, pictureHeight = 0;
      ImageList_GetIconSize(glyph.himl, &pictureWidth, &pictureHeight);
      // The frame and the focus rectangle take a few pixels on each side.
      const int room = (place.right - place.left) - 2 * Scale(4, dpi);
      EXPECT_LE(glyph.margin.left + pictureWidth + glyph.margin.right + text.cx, room)
          << id << ": \"" << Narrow(caption) << "\" is " << text.cx << " pixels wide in a button of "
          << place.right - place.left;
    }
    const RECT list = PlaceOf(program.List());
    EXPECT_GT(list.left, first.right) << "the list starts right of the buttons";
  }
  UseLanguage({});
}

TEST(MainWindow, TheKeyboardFocusMovesInTheLayoutsOrder) {
  TLogicFixture fixture;
  WriteSharedLocations(fixture);
  TProgram program(fixture);
  program.Click(IDC_btnAnalyze);  // Clean is enabled now and takes its place in the order
  FocusOn(program.Window(), program.Control(IDC_btnAnalyze));
  const int order[] = {IDC_btnClean, IDC_chkJunkItems, IDC_btnAbout, IDC_btnSettings, IDC_btnAnalyze};
  for (int id : order) {
    PressKey(VK_TAB);
    EXPECT_EQ(GetFocus(), program.Control(id)) << "expected control " << id;
  }
}

TEST(MainWindow, AnalyzeClickedWithTheMouseFillsSizeLinesAllTicked) {
  TLogicFixture fixture;
  WriteSharedLocations(fixture);
  TProgram program(fixture);
  MouseClick(program.Window(), program.CentreOf(IDC_btnAnalyze));
  ASSERT_TRUE(PumpUntil([&] { return program.Title() == "Brisko 2.0"; }));
  EXPECT_EQ(program.Lines(), kAnalysedLines);
  EXPECT_EQ(program.Ticks(), std::vector<bool>(6, true));
  EXPECT_EQ(program.Label(), "Items");
  EXPECT_TRUE(program.Enabled(IDC_btnClean));
  EXPECT_TRUE(program.Enabled(IDC_btnAnalyze));
  EXPECT_FALSE(Marquee(program));
  EXPECT_EQ(SendMessageW(program.Control(IDC_ProgressBar1), PBM_GETPOS, 0, 0), 0);
}

TEST(MainWindow, AnalyzeShowsItsWorkWhileItRuns) {
  TLogicFixture fixture;
  WriteSharedLocations(fixture);
  TProgram program(fixture);
  std::string title, label;
  bool analyzeEnabled = true, cleanEnabled = true, marquee = false, busy = false;
  int lines = -1;
  InsideTheWalk(program.Control(IDC_lblCurrentItem), [&] {
    title = program.Title();
    label = program.Label();
    analyzeEnabled = program.Enabled(IDC_btnAnalyze);
    cleanEnabled = program.Enabled(IDC_btnClean);
    marquee = Marquee(program);
    lines = static_cast<int>(program.Lines().size());
    busy = program.Main().Scanner().Busy();
  });
  program.Click(IDC_btnAnalyze);
  EXPECT_TRUE(busy);
  EXPECT_EQ(title, "PLEASE WAIT WHILE SEARCHING...");
  EXPECT_TRUE(label.starts_with("Current Item: " + fixture.Path("a") + "\\")) << label;
  EXPECT_FALSE(analyzeEnabled);
  EXPECT_FALSE(cleanEnabled);
  EXPECT_TRUE(marquee);
  EXPECT_EQ(lines, 0);
}

TEST(MainWindow, CleanDeletesOnlyTheLocationsTickedWithTheMouse) {
  TLogicFixture fixture;
  WriteSharedLocations(fixture);
  TProgram program(fixture);
  program.Click(IDC_btnAnalyze);
  const int side = Scale(32, program.Dpi());
  for (int line : {0, 2}) {  // A and Recent: a click in the tick square unticks them
    const RECT rect = program.LineRect(line);
    MouseClick(program.List(), POINT{side / 2, (rect.top + rect.bottom) / 2});
  }
  EXPECT_EQ(program.Ticks(), (std::vector<bool>{false, true, false, true, true, true}));
  MouseClick(program.Window(), program.CentreOf(IDC_btnClean));
  ASSERT_TRUE(PumpUntil([&] { return !program.Enabled(IDC_btnClean); }));

  EXPECT_EQ(program.Lines(), (TTexts{"A 3 kb", "X 0 kb", Sized(0, 12), Sized(1, 0), Sized(2, 0), Sized(3, 0)}));
  EXPECT_EQ(program.Ticks(), (std::vector<bool>{false, true, false, true, true, true}));
  EXPECT_TRUE(fixture.Exists("a/one"));
  EXPECT_TRUE(fixture.Exists("a/sub/two"));
  EXPECT_TRUE(fixture.Exists(Junk(0, "doc0.lnk")));
  EXPECT_FALSE(fixture.Exists(Junk(1, "page.htm")));
  EXPECT_TRUE(fixture.Exists(TBuiltinFolders::JunkFolder(1)));
  EXPECT_FALSE(fixture.Exists(Junk(2, "Temp/t1.tmp")));
  EXPECT_FALSE(fixture.Exists(Junk(2, "TEMP2/deep/t2.tmp")));
  EXPECT_TRUE(fixture.Exists("windows/System/kept.dll"));
  EXPECT_EQ(program.Label(), "Items");
  EXPECT_EQ(program.Title(), "Brisko 2.0");
}

TEST(MainWindow, EveryCommandByTheKeyboard) {
  TLogicFixture fixture;
  WriteSharedLocations(fixture);
  TProgram program(fixture);
  // Space presses the focused button. Analyze disables itself while it runs, so the focus moves
  // on to the next control that takes it: the list.
  FocusOn(program.Window(), program.Control(IDC_btnAnalyze));
  PressKey(VK_SPACE);
  ASSERT_TRUE(PumpUntil([&] { return program.Title() == "Brisko 2.0"; }));
  EXPECT_EQ(program.Lines(), kAnalysedLines);
  ASSERT_EQ(GetFocus(), program.List());
  PressKey(VK_SPACE);  // selects the first line and unticks it
  EXPECT_EQ(program.Ticks(), (std::vector<bool>{false, true, true, true, true, true}));
  PressKey(VK_TAB, {VK_SHIFT});
  ASSERT_EQ(GetFocus(), program.Control(IDC_btnClean));
  PressKey(VK_SPACE);
  ASSERT_TRUE(PumpUntil([&] { return !program.Enabled(IDC_btnClean); }));
  EXPECT_TRUE(fixture.Exists("a/one"));
  EXPECT_FALSE(fixture.Exists(Junk(2, "Temp/t1.tmp")));
  EXPECT_EQ(GetFocus(), program.List()) << "the focus left the disabled button for the next control";

  PressKey(VK_TAB);
  ASSERT_EQ(GetFocus(), program.Control(IDC_btnAbout));
  PressKey(VK_RETURN);
  ASSERT_EQ(fixture.dialogs.asked.size(), 1u);
  EXPECT_EQ(fixture.dialogs.asked[0].kind, "Information");

  PressKey(VK_TAB);
  ASSERT_EQ(GetFocus(), program.Control(IDC_btnSettings));
  bool settingsShown = false;
  InTheSettingsWindow(program, [&] {
    settingsShown = true;
    PressKey(VK_ESCAPE);  // closes the settings window as its close box does
  });
  PressKey(VK_SPACE);
  PumpUntil([&] { return program.Lines().front() == "A"; });
  EXPECT_TRUE(settingsShown);
  EXPECT_EQ(program.Lines(), Plus({"A", "X"}, kBuiltinNames));
  // Escape leaves the main window alone.
  PressKey(VK_ESCAPE);
  EXPECT_TRUE(IsWindowVisible(program.Window()));
}

TEST(MainWindow, AboutShowsTheInformationBoxAndChangesNothing) {
  TLogicFixture fixture;
  TProgram program(fixture);
  program.Click(IDC_btnAbout);
  const std::string text =
      "Brisko 2.0\r\n===========================\r\n 1.Click \"Analyze\"\r\n 2. Wait...\r\n"
      " 2. Click \"Clean\"\r\n===========================";
  EXPECT_EQ(fixture.dialogs.asked, (std::vector<TAsked>{{"Information", "Information", text, "", 32}}));
  EXPECT_EQ(program.Lines(), kBuiltinNames);
  EXPECT_EQ(program.Title(), "Brisko");
}

TEST(MainWindow, TheStatusBarAndTheLinesTooltipsSayWhyALocationWasSkipped) {
  TLogicFixture fixture;
  WriteSharedLocations(fixture);
  fixture.WriteIni("[A]\r\nPath=" + fixture.Path("a") + "\r\n\r\n[Rel]\r\nPath=logs\r\n");
  TProgram program(fixture);
  EXPECT_EQ(TooltipOver(program, 0), fixture.Path("a")) << "a line's tooltip names its folder";
  program.Click(IDC_btnAnalyze);
  const std::string relative = "\"logs\" is not an absolute path";
  // The status bar is one simple part, which the first part's index reads.
  wchar_t status[256]{};
  SendMessageW(program.Control(IDC_StatusBar1), SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(status));
  EXPECT_EQ(Narrow(status), "1 location skipped: " + relative + ". Total of the ticked lines: 22 kb");
  EXPECT_EQ(TooltipOver(program, 1), relative) << "the next line's tooltip, the pointer still in the list";
}

TEST(MainWindow, TheStatusBarAndTheLinesTooltipSayWhatCleanCouldNotDelete) {
  TLogicFixture fixture;
  fixture.WriteFile("a/held.log", 1024);
  fixture.WriteFile("a/free.log", 1024);
  fixture.WriteIni("[A]\r\nPath=" + fixture.Path("a") + "\r\n");
  TProgram program(fixture);
  program.Click(IDC_btnAnalyze);
  // Held open without letting anyone delete it, as a running program holds its log.
  const std::wstring held = Wide(fixture.Path("a/held.log"));
  HANDLE file = CreateFileW(held.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  program.Click(IDC_btnClean);
  CloseHandle(file);
  EXPECT_TRUE(fixture.Exists("a/held.log"));
  EXPECT_FALSE(fixture.Exists("a/free.log"));
  wchar_t status[256]{};
  SendMessageW(program.Control(IDC_StatusBar1), SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(status));
  EXPECT_EQ(Narrow(status), "1 file could not be deleted. Total of the ticked lines: 1 kb") << "what is left";
  EXPECT_EQ(TooltipOver(program, 0), fixture.Path("a") + "\r\n1 file could not be deleted:\r\nheld.log (in use)");
}

TEST(MainWindow, ClosingTheSettingsWindowTurnsLinesIntoNamesAndLeavesClean) {
  TLogicFixture fixture;
  WriteSharedLocations(fixture);
  TProgram program(fixture);
  program.Click(IDC_btnAnalyze);
  InTheSettingsWindow(program, [&] {
    fixture.WriteIni("[Only]\r\nPath=" + fixture.Path("a") + "\r\n");
    SendMessageW(program.Settings().Handle(), WM_CLOSE, 0, 0);
  });
  program.Click(IDC_btnSettings);
  EXPECT_EQ(program.Lines(), Plus({"Only"}, kBuiltinNames));
  EXPECT_EQ(program.Ticks(), std::vector<bool>(5, false));
  EXPECT_TRUE(program.Enabled(IDC_btnClean));
  EXPECT_EQ(program.Title(), "Brisko 2.0");
  // The rebuilt locations have not been measured: Clean deletes nothing.
  program.Click(IDC_btnClean);
  EXPECT_EQ(program.Lines(), (TTexts{"Only 0 kb", Sized(0, 0), Sized(1, 0), Sized(2, 0), Sized(3, 0)}));
  EXPECT_TRUE(fixture.Exists("a/one"));
}

TEST(MainWindow, CommandsDuringAnalyzeAreRefusedOrWaitForItsEnd) {
  TLogicFixture fixture;
  WriteSharedLocations(fixture);
  TProgram program(fixture);
  bool busy = false;
  int itemsMeanwhile = 0;
  InsideTheWalk(program.Control(IDC_lblCurrentItem), [&] {
    busy = program.Main().Scanner().Busy();
    // Analyze and Clean are disabled; their commands are refused all the same.
    SendMessageW(program.Window(), WM_COMMAND, MAKEWPARAM(IDC_btnAnalyze, BN_CLICKED),
                 reinterpret_cast<LPARAM>(program.Control(IDC_btnAnalyze)));
    SendMessageW(program.Window(), WM_COMMAND, MAKEWPARAM(IDC_btnClean, BN_CLICKED),
                 reinterpret_cast<LPARAM>(program.Control(IDC_btnClean)));
    InTheSettingsWindow(program, [&] {
      fixture.WriteIni("[New]\r\nPath=" + fixture.Path("x") + "\r\n");
      SendMessageW(program.Settings().Handle(), WM_CLOSE, 0, 0);
    });
    program.Click(IDC_btnSettings);
    itemsMeanwhile = program.Main().Scanner().Items().Count();  // the run still walks the old ones
  });
  program.Click(IDC_btnAnalyze);
  EXPECT_TRUE(busy);
  EXPECT_EQ(itemsMeanwhile, 6);
  EXPECT_TRUE(fixture.dialogs.asked.empty());
  EXPECT_EQ(program.Lines(), Plus({"New"}, kBuiltinNames));
  EXPECT_EQ(program.Ticks(), std::vector<bool>(5, false));
  EXPECT_EQ(program.Title(), "Brisko 2.0");
  EXPECT_TRUE(program.Enabled(IDC_btnAnalyze));
  EXPECT_FALSE(program.Main().Running());
  EXPECT_TRUE(fixture.Exists("a/one"));
}

TEST(MainWindow, CommandsDuringCleanAreRefusedOrWaitForItsEnd) {
  TLogicFixture fixture;
  WriteSharedLocations(fixture);
  TProgram program(fixture);
  program.Click(IDC_btnAnalyze);
  bool busy = false;
  InsideTheWalk(program.Control(IDC_lblCurrentItem), [&] {
    busy = program.Main().Scanner().Busy();
    InTheSettingsWindow(program, [&] { SendMessageW(program.Settings().Handle(), WM_CLOSE, 0, 0); });
    program.Click(IDC_btnSettings);
    program.Click(IDC_btnAnalyze);
    program.Click(IDC_btnClean);
  });
  program.Click(IDC_btnClean);
  EXPECT_TRUE(busy);
  EXPECT_TRUE(fixture.dialogs.asked.empty());
  EXPECT_FALSE(fixture.Exists("a/one"));
  EXPECT_FALSE(fixture.Exists(Junk(2, "Temp/t1.tmp")));
  EXPECT_EQ(program.Lines(), Plus({"A", "X"}, kBuiltinNames)) << "rebuilt once Clean had returned";
  EXPECT_FALSE(program.Enabled(IDC_btnClean));
}

TEST(MainWindow, ClosingDuringAnalyzeStopsItThenEndsTheProgram) {
  TLogicFixture fixture;
  WriteSharedLocations(fixture);
  for (int i = 0; i < 600; ++i) fixture.WriteFile("a/many/f" + std::to_string(i), 10);
  TProgram program(fixture);
  bool stillThere = false;
  InsideTheWalk(program.Control(IDC_lblCurrentItem), [&] {
    SendMessageW(program.Window(), WM_SYSCOMMAND, SC_CLOSE, 0);  // the close box
    stillThere = IsWindow(program.Window()) != FALSE;
  });
  const HWND window = program.Window();
  program.Click(IDC_btnAnalyze);
  EXPECT_TRUE(stillThere) << "held while the run was still working";
  PumpUntil([&] { return !IsWindow(window); });
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(program.QuitCode(), 0);
  const TJunkItemList& items = program.Main().Scanner().Items();
  for (int i = 1; i < items.Count(); ++i) EXPECT_EQ(items[i].Files().Count(), 0u) << "location " << i;
}

TEST(MainWindow, ClosingDuringCleanStopsItThenEndsTheProgram) {
  TLogicFixture fixture;
  WriteSharedLocations(fixture);
  TProgram program(fixture);
  program.Click(IDC_btnAnalyze);
  InsideTheWalk(program.Control(IDC_lblCurrentItem),
                [&] { SendMessageW(program.Window(), WM_SYSCOMMAND, SC_CLOSE, 0); });
  const HWND window = program.Window();
  program.Click(IDC_btnClean);
  PumpUntil([&] { return !IsWindow(window); });
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(program.QuitCode(), 0);
  EXPECT_TRUE(fixture.Exists(Junk(2, "Temp/t1.tmp"))) << "the last location was never cleaned";
}

TEST(MainWindow, ClosingWhenIdleEndsTheProgramAndWritesNothing) {
  TLogicFixture fixture;
  TProgram program(fixture);
  const HWND window = program.Window();
  SendMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(program.QuitCode(), 0);
  EXPECT_FALSE(fixture.ReadIni());
}

}  // namespace
}  // namespace brisko::ui::win32::test
