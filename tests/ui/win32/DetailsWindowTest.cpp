// The Windows program's details window as the user drives it: opened from a line by a double
// click, Enter or the line's context menu (by the mouse and by the keyboard), without touching the
// ticks; its list read back from the list view, sorted by a click on a header, narrowed by typing
// in the filter box, copied to the clipboard and its folder opened; what it shows before Analyze,
// while Analyze and Clean run and after the list has been rebuilt; its layout as it is resized;
// and the folder in the tooltip of every kind of line.
#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>

#include "CheckListBox.h"
#include "DetailsFormU.h"
#include "WindowTestSupport.h"

namespace brisko::ui::win32::test {
namespace {

using ui::test::TLogicFixture;
using TTexts = std::vector<std::string>;

// "A" holds 3 KB in two files, one in a subfolder; "X" is empty.
void WriteLocations(const TLogicFixture& fixture) {
  fixture.WriteFile("a/one", 1024);
  fixture.WriteFile("a/sub/two", 2 * 1024 + 1000);
  fixture.MakeFolder("x");
  fixture.WriteIni("[A]\r\nPath=" + fixture.Path("a") + "\r\n\r\n[X]\r\nPath=" + fixture.Path("x") + "\r\n");
}

// The details windows shown over the program's main window, in the order the system keeps them.
std::vector<HWND> OpenDetails(const TProgram& program) {
  struct TFound {
    HWND main;
    std::vector<HWND> windows;
  } found{program.Window(), {}};
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM data) -> BOOL {
        auto& f = *reinterpret_cast<TFound*>(data);
        if (GetWindow(window, GW_OWNER) == f.main && IsWindowVisible(window) && GetDlgItem(window, IDC_lvFiles) != nullptr)
          f.windows.push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found.windows;
}

// The one details window that is open; fails the test when there is not exactly one.
HWND TheDetails(const TProgram& program) {
  const std::vector<HWND> open = OpenDetails(program);
  EXPECT_EQ(open.size(), 1u);
  return open.size() == 1 ? open[0] : nullptr;
}

HWND Files(HWND details) { return GetDlgItem(details, IDC_lvFiles); }
std::string TextOf(HWND details, int id) { return Narrow(WindowText(GetDlgItem(details, id))); }
bool Shown(HWND details, int id) { return IsWindowVisible(GetDlgItem(details, id)) != FALSE; }
int RowCount(HWND details) { return static_cast<int>(SendMessageW(Files(details), LVM_GETITEMCOUNT, 0, 0)); }

// The texts of one column as the list view gives them, which it asks the window for.
TTexts Column(HWND details, int column) {
  TTexts texts;
  for (int row = 0; row < RowCount(details); ++row) {
    wchar_t text[512]{};
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = 512;
    SendMessageW(Files(details), LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    texts.push_back(Narrow(text));
  }
  return texts;
}

HWND Header(HWND details) { return reinterpret_cast<HWND>(SendMessageW(Files(details), LVM_GETHEADER, 0, 0)); }

std::string HeaderText(HWND details, int column) {
  wchar_t text[64]{};
  HDITEMW item{};
  item.mask = HDI_TEXT;
  item.pszText = text;
  item.cchTextMax = 64;
  SendMessageW(Header(details), HDM_GETITEMW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item));
  return Narrow(text);
}

// The column whose header shows the sort arrow, and "up" or "down"; "none" when no header does.
std::string SortArrow(HWND details) {
  for (int column = 0; column < 3; ++column) {
    HDITEMW item{};
    item.mask = HDI_FORMAT;
    SendMessageW(Header(details), HDM_GETITEMW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item));
    if ((item.fmt & HDF_SORTUP) != 0) return std::to_string(column) + " up";
    if ((item.fmt & HDF_SORTDOWN) != 0) return std::to_string(column) + " down";
  }
  return "none";
}

void ClickHeader(HWND details, int column) {
  RECT rect{};
  SendMessageW(Header(details), HDM_GETITEMRECT, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&rect));
  MouseClick(Header(details), POINT{rect.left + 12, (rect.top + rect.bottom) / 2});
}

void SelectRows(HWND details, std::initializer_list<int> rows) {
  LVITEMW item{};
  item.stateMask = LVIS_SELECTED;
  SendMessageW(Files(details), LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&item));
  item.state = LVIS_SELECTED;
  for (int row : rows)
    SendMessageW(Files(details), LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

std::string Clipboard() {
  std::string text;
  if (!OpenClipboard(nullptr)) return "(the clipboard could not be opened)";
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
      text = Narrow(chars);
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

void EmptyTheClipboard() {
  if (!OpenClipboard(nullptr)) return;
  EmptyClipboard();
  CloseClipboard();
}

// Keys given to the system without running the thread's messages: for a menu's own loop, which
// must find them itself.
void TypeWithoutPumping(std::initializer_list<WORD> keys) {
  std::vector<INPUT> inputs;
  for (WORD key : keys)
    for (DWORD flags : {DWORD{0}, DWORD{KEYEVENTF_KEYUP}}) {
      INPUT input{};
      input.type = INPUT_KEYBOARD;
      input.ki.wVk = key;
      input.ki.dwFlags = flags;
      inputs.push_back(input);
    }
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

// The popup menu shown now, and its items' texts.
TTexts ShownMenu() {
  const HWND menuWindow = FindWindowW(L"#32768", nullptr);
  if (menuWindow == nullptr || !IsWindowVisible(menuWindow)) return {};
  const auto menu = reinterpret_cast<HMENU>(SendMessageW(menuWindow, MN_GETHMENU, 0, 0));
  TTexts items;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    wchar_t text[64]{};
    GetMenuStringW(menu, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
    items.push_back(Narrow(text) + ((GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_GRAYED) != 0 ? " (off)" : ""));
  }
  return items;
}

// Once a popup menu shows: records its items in `items` and chooses its `index`th item with the
// arrow keys and Enter.
void InTheMenu(TTexts& items, int index) {
  WhenIdle(
      [&items, index] {
        items = ShownMenu();
        std::vector<WORD> keys(static_cast<std::size_t>(index) + 1, VK_DOWN);
        for (WORD key : keys) TypeWithoutPumping({key});
        TypeWithoutPumping({VK_RETURN});
      },
      [] { return !ShownMenu().empty(); });
}

// The ways to ask for a line's details, and whether each opens them.
enum class THow { kDoubleClickOnText, kDoubleClickInTickSquare, kEnter, kRightClickMenu, kShiftF10Menu, kMenuKey };
struct TOpenCase {
  const char* label;
  THow how;
  bool opens;
};

class OpeningDetails : public testing::TestWithParam<TOpenCase> {};

TEST_P(OpeningDetails, FromALineWithoutChangingTicks) {
  const TOpenCase& c = GetParam();
  TLogicFixture fixture;
  WriteLocations(fixture);
  TProgram program(fixture);
  program.Click(IDC_btnAnalyze);
  SetCheckLineTicked(program.List(), 0, false);
  const std::vector<bool> ticks = program.Ticks();
  const RECT line = program.LineRect(1);
  const POINT onText{line.left + (line.bottom - line.top) * 4, (line.top + line.bottom) / 2};
  const POINT inSquare{line.left + (line.bottom - line.top) / 2, (line.top + line.bottom) / 2};
  TTexts menu;
  switch (c.how) {
    case THow::kDoubleClickOnText:
      MouseClick(program.List(), onText, true);
      break;
    case THow::kDoubleClickInTickSquare:
      MouseClick(program.List(), inSquare, true);
      break;
    case THow::kEnter:
      FocusOn(program.Window(), program.List());
      SendMessageW(program.List(), LB_SETCURSEL, 1, 0);
      PressKey(VK_RETURN);
      break;
    case THow::kRightClickMenu:
      InTheMenu(menu, 0);
      RightClick(program.List(), onText);
      break;
    case THow::kShiftF10Menu:
    case THow::kMenuKey:
      FocusOn(program.Window(), program.List());
      SendMessageW(program.List(), LB_SETCURSEL, 1, 0);
      InTheMenu(menu, 0);
      if (c.how == THow::kShiftF10Menu)
        PressKey(VK_F10, {VK_SHIFT});
      else
        PressKey(VK_APPS);
      break;
  }
  PumpFor(100);
  // A double click in the square toggles twice: the tick ends as it was.
  EXPECT_EQ(program.Ticks(), ticks);
  if (c.how == THow::kRightClickMenu || c.how == THow::kShiftF10Menu || c.how == THow::kMenuKey) {
    EXPECT_EQ(menu, TTexts{"Details"});
  }
  const std::vector<HWND> open = OpenDetails(program);
  ASSERT_EQ(open.size(), c.opens ? 1u : 0u);
  if (!c.opens) return;
  const HWND details = open[0];
  EXPECT_EQ(Narrow(WindowText(details)), "X");
  EXPECT_EQ(program.Selected(), 1);
  // Modeless: the main window stays usable under it.
  EXPECT_TRUE(IsWindowEnabled(program.Window()));
  EXPECT_EQ(GetActiveWindow(), details);
}

INSTANTIATE_TEST_SUITE_P(
    Details, OpeningDetails,
    testing::Values(TOpenCase{"DoubleClickOnText", THow::kDoubleClickOnText, true},
                    TOpenCase{"DoubleClickInTickSquare", THow::kDoubleClickInTickSquare, false},
                    TOpenCase{"Enter", THow::kEnter, true}, TOpenCase{"RightClickMenu", THow::kRightClickMenu, true},
                    TOpenCase{"ShiftF10Menu", THow::kShiftF10Menu, true}, TOpenCase{"MenuKey", THow::kMenuKey, true}),
    [](const testing::TestParamInfo<TOpenCase>& param) { return std::string(param.param.label); });

TEST(DetailsWindow, ListsSortsFiltersCopiesAndOpensTheFolder) {
  TLogicFixture fixture;
  WriteLocations(fixture);
  TProgram program(fixture);
  program.Click(IDC_btnAnalyze);
  FocusOn(program.Window(), program.List());
  SendMessageW(program.List(), LB_SETCURSEL, 0, 0);
  PressKey(VK_RETURN);
  const HWND details = TheDetails(program);
  ASSERT_NE(details, nullptr);
  EXPECT_EQ(Narrow(WindowText(details)), "A");
  EXPECT_EQ(TextOf(details, IDC_lblFolder), fixture.Path("a"));
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(details, IDC_btnOpenFolder)));
  EXPECT_TRUE(Shown(details, IDC_lvFiles));
  EXPECT_FALSE(Shown(details, IDC_lblNotice));
  EXPECT_EQ(GetFocus(), Files(details));
  EXPECT_EQ((TTexts{HeaderText(details, 0), HeaderText(details, 1), HeaderText(details, 2), HeaderText(details, 3)}),
            (TTexts{"Path", "Size", "Modified", "Not deleted"}));
  const std::string sub = "sub\\";
  EXPECT_EQ(Column(details, 0), (TTexts{sub + "two", "one", sub}));
  EXPECT_EQ(Column(details, 1), (TTexts{"3.0 KB", "1.0 KB", "folder"}));
  EXPECT_EQ(Column(details, 2)[0].size(), std::string("2025-12-15 14:03").size()) << Column(details, 2)[0];
  EXPECT_EQ(Column(details, 2)[2], "");
  EXPECT_EQ(TextOf(details, IDC_lblSummary), "2 files, 3 kb; 1 subfolder, removed whole");
  EXPECT_EQ(SortArrow(details), "1 down") << "largest first";

  // The list paints its rows from the window's texts: dark text in the first row.
  RECT firstRow{};
  firstRow.left = LVIR_BOUNDS;
  SendMessageW(Files(details), LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&firstRow));
  const TClientPicture picture(Files(details));
  bool text = false;
  for (int y = std::max<LONG>(firstRow.top, 0); y < firstRow.bottom && y < picture.Height() && !text; ++y)
    for (int x = 0; x < picture.Width() / 2 && !text; ++x) {
      const COLORREF pixel = picture.Pixel(x, y);
      text = GetRValue(pixel) + GetGValue(pixel) + GetBValue(pixel) < 300;
    }
  EXPECT_TRUE(text);

  // A click on the Path header sorts by path, A to Z; a second one, Z to A.
  ClickHeader(details, 0);
  EXPECT_EQ(Column(details, 0), (TTexts{"one", sub, sub + "two"}));
  EXPECT_EQ(SortArrow(details), "0 up");
  PumpFor(static_cast<int>(GetDoubleClickTime()) + 50);  // two clicks, not a double click
  ClickHeader(details, 0);
  EXPECT_EQ(Column(details, 0), (TTexts{sub + "two", sub, "one"}));
  EXPECT_EQ(SortArrow(details), "0 down");

  // Typing in the filter box narrows the rows, ignoring case.
  FocusOn(details, GetDlgItem(details, IDC_edtFilter));
  PressKey('T');
  PressKey('W');
  EXPECT_EQ(TextOf(details, IDC_edtFilter), "tw");
  EXPECT_EQ(Column(details, 0), (TTexts{sub + "two"}));
  EXPECT_EQ(TextOf(details, IDC_lblSummary), "1 of 2 files, 2 kb; 0 of 1 subfolder, removed whole");
  PressKey(VK_BACK);
  PressKey(VK_BACK);
  EXPECT_EQ(RowCount(details), 3);

  // A new order drops the selection: the rows selected before would now be others.
  SelectRows(details, {0});
  PumpFor(static_cast<int>(GetDoubleClickTime()) + 50);
  ClickHeader(details, 0);
  ClickHeader(details, 1);  // by size again, a double click apart
  EXPECT_EQ(SendMessageW(Files(details), LVM_GETSELECTEDCOUNT, 0, 0), 0);
  EXPECT_EQ(Column(details, 0), (TTexts{sub + "two", "one", sub}));
  EmptyTheClipboard();
  MouseClick(details, CentreOfControl(details, IDC_btnCopy));
  EXPECT_EQ(Clipboard(), "") << "nothing selected, nothing copied";

  // Ctrl+A and Ctrl+C in the list copy every path, one a line, in the list's order.
  EmptyTheClipboard();
  FocusOn(details, Files(details));
  PressKey('A', {VK_CONTROL});
  PressKey('C', {VK_CONTROL});
  EXPECT_EQ(Clipboard(), fixture.Path("a/sub/two") + "\r\n" + fixture.Path("a/one") + "\r\n" + fixture.Path("a/sub"));
  // One row, copied by the button.
  EmptyTheClipboard();
  SelectRows(details, {2});
  MouseClick(details, CentreOfControl(details, IDC_btnCopy));
  EXPECT_EQ(Clipboard(), fixture.Path("a/sub"));
  // Two rows, copied from the list's context menu.
  EmptyTheClipboard();
  SelectRows(details, {0, 2});
  TTexts menu;
  InTheMenu(menu, 0);
  RECT row{};
  row.left = LVIR_LABEL;
  SendMessageW(Files(details), LVM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&row));
  RightClick(Files(details), POINT{row.left + 8, (row.top + row.bottom) / 2});
  PumpFor(100);
  EXPECT_EQ(menu, (TTexts{"Copy paths", "Open folder"}));
  EXPECT_EQ(Clipboard(), fixture.Path("a/sub/two") + "\r\n" + fixture.Path("a/sub"));
  EXPECT_TRUE(fixture.Exists("a/one") && fixture.Exists("a/sub/two")) << "the window never deletes anything";

  // Open folder hands the folder to the file manager.
  std::vector<std::pair<HWND, std::string>> opened;
  TDetailsForm::SetFolderOpener(
      [&opened](HWND owner, const std::wstring& folder) { opened.emplace_back(owner, Narrow(folder)); });
  MouseClick(details, CentreOfControl(details, IDC_btnOpenFolder));
  TDetailsForm::SetFolderOpener(nullptr);
  EXPECT_EQ(opened, (std::vector<std::pair<HWND, std::string>>{{details, fixture.Path("a")}}));

  // The same line again: the window comes to the front; still one window.
  FocusOn(program.Window(), program.List());
  PressKey(VK_RETURN);
  EXPECT_EQ(OpenDetails(program), std::vector<HWND>{details});
  EXPECT_EQ(GetActiveWindow(), details);

  // Escape closes it.
  PressKey(VK_ESCAPE);
  PumpUntil([&] { return IsWindow(details) == FALSE; }, 2000);
  EXPECT_FALSE(IsWindow(details));
}

TEST(DetailsWindow, ShowsNoStaleRowsBeforeDuringAndAfterRuns) {
  TLogicFixture fixture;
  WriteLocations(fixture);
  TProgram program(fixture);
  FocusOn(program.Window(), program.List());
  SendMessageW(program.List(), LB_SETCURSEL, 0, 0);
  PressKey(VK_RETURN);
  const HWND details = TheDetails(program);
  ASSERT_NE(details, nullptr);
  EXPECT_TRUE(Shown(details, IDC_lblNotice));
  EXPECT_FALSE(Shown(details, IDC_lvFiles));
  EXPECT_EQ(TextOf(details, IDC_lblNotice), TDetailsFormLogic::kNotAnalysed);
  EXPECT_EQ(RowCount(details), 0);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(details, IDC_edtFilter)));

  // What the window shows while the run walks the locations; painting it then must read nothing
  // of them.
  struct TDuringRun {
    std::string notice;
    bool noticeShown = false;
    bool listShown = true;
    int rows = -1;
  };
  auto look = [details](TDuringRun& seen) {
    return [details, &seen] {
      seen.notice = TextOf(details, IDC_lblNotice);
      seen.noticeShown = Shown(details, IDC_lblNotice);
      seen.listShown = Shown(details, IDC_lvFiles);
      seen.rows = RowCount(details);
      RedrawWindow(details, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    };
  };
  TDuringRun analyze;
  InsideTheWalk(program.Control(IDC_lblCurrentItem), look(analyze));
  program.Click(IDC_btnAnalyze);
  EXPECT_EQ(analyze.notice, TDetailsFormLogic::kBeingWorkedOn);
  EXPECT_TRUE(analyze.noticeShown);
  EXPECT_FALSE(analyze.listShown);
  EXPECT_EQ(analyze.rows, 0);
  // The run has ended: the rows come back.
  EXPECT_FALSE(Shown(details, IDC_lblNotice));
  EXPECT_TRUE(Shown(details, IDC_lvFiles));
  EXPECT_EQ(RowCount(details), 3);

  // Clean empties the location; the window shows it, and nothing while Clean works.
  TDuringRun clean;
  InsideTheWalk(program.Control(IDC_lblCurrentItem), look(clean));
  program.Click(IDC_btnClean);
  EXPECT_EQ(clean.notice, TDetailsFormLogic::kBeingWorkedOn);
  EXPECT_TRUE(clean.noticeShown);
  EXPECT_EQ(clean.rows, 0);
  EXPECT_EQ(RowCount(details), 0);
  EXPECT_TRUE(Shown(details, IDC_lvFiles));
  EXPECT_EQ(TextOf(details, IDC_lblSummary), "0 files, 0 kb; 0 subfolders");

  // Settings closed: the list is rebuilt and the window goes.
  WhenIdle([&program] { SendMessageW(program.Settings().Handle(), WM_CLOSE, 0, 0); },
           [&program] { return ModalShownOver(program.Window()); });
  program.Click(IDC_btnSettings);
  EXPECT_TRUE(OpenDetails(program).empty());
  EXPECT_TRUE(PumpUntil([&] { return IsWindow(details) == FALSE; }, 2000));
}

TEST(DetailsWindow, KeepsItsLayoutAsItIsResizedAndClosesWithTheProgram) {
  TLogicFixture fixture;
  WriteLocations(fixture);
  HWND details = nullptr;
  HWND second = nullptr;
  {
    TProgram program(fixture);
    program.Click(IDC_btnAnalyze);
    FocusOn(program.Window(), program.List());
    for (int line : {0, 1}) {
      SendMessageW(program.List(), LB_SETCURSEL, static_cast<WPARAM>(line), 0);
      FocusOn(program.Window(), program.List());
      PressKey(VK_RETURN);
    }
    ASSERT_EQ(OpenDetails(program).size(), 2u);
    details = FindWindowW(nullptr, L"A");
    second = FindWindowW(nullptr, L"X");
    ASSERT_NE(details, nullptr);
    ASSERT_NE(second, nullptr);

    const int dpi = DpiOf(details);
    const auto at = [dpi](int left, int top, int right, int bottom) {
      return RECT{Scale(left, dpi), Scale(top, dpi), Scale(right, dpi), Scale(bottom, dpi)};
    };
    auto same = [](const RECT& a, const RECT& b) {
      return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    };
    RECT client = ClientRect(details);
    EXPECT_EQ(client.right, Scale(640, dpi));
    EXPECT_EQ(client.bottom, Scale(420, dpi));
    EXPECT_TRUE(same(PlaceOf(Files(details)), at(8, 72, 632, 379)));
    EXPECT_TRUE(same(PlaceOf(GetDlgItem(details, IDCANCEL)), at(552, 387, 632, 412)));
    // The path column takes what the size, the time and the reason for what stayed leave.
    const RECT listClient = ClientRect(Files(details));
    const auto width = [details](int column) {
      return static_cast<int>(SendMessageW(Files(details), LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0));
    };
    EXPECT_EQ(width(0) + width(1) + width(2) + width(3), listClient.right);
    EXPECT_EQ(width(1), Scale(100, dpi));

    // Larger by 100 by 60 pixels: the list grows, the buttons under it move along.
    RECT frame{};
    GetWindowRect(details, &frame);
    SetWindowPos(details, nullptr, 0, 0, frame.right - frame.left + 100, frame.bottom - frame.top + 60,
                 SWP_NOMOVE | SWP_NOZORDER);
    RECT grown = at(8, 72, 632, 379);
    grown.right += 100;
    grown.bottom += 60;
    EXPECT_TRUE(same(PlaceOf(Files(details)), grown));
    RECT close = at(552, 387, 632, 412);
    OffsetRect(&close, 100, 60);
    EXPECT_TRUE(same(PlaceOf(GetDlgItem(details, IDCANCEL)), close));
    EXPECT_EQ(width(0) + width(1) + width(2) + width(3), ClientRect(Files(details)).right);
    // It cannot be made smaller than its controls need.
    SetWindowPos(details, nullptr, 0, 0, 50, 50, SWP_NOMOVE | SWP_NOZORDER);
    client = ClientRect(details);
    EXPECT_GE(client.right, Scale(420, dpi));
    EXPECT_GE(client.bottom, Scale(260, dpi));

    // Its close box closes one; the other stays.
    SendMessageW(second, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(PumpUntil([&] { return IsWindow(second) == FALSE; }, 2000));
    EXPECT_EQ(OpenDetails(program), std::vector<HWND>{details});
  }
  // The program's end takes the open one with it.
  EXPECT_FALSE(IsWindow(details));
}

// The folder was checked when Open folder was pressed, and another user's program put a script in
// its place just after: the shell is handed the path as a folder and never runs what it names.
TEST(DetailsWindow, TheShellNeverRunsWhatTookTheFoldersPlace) {
  TLogicFixture fixture;
  const std::string ran = fixture.Path("ran");
  fixture.WriteIni("");  // the fixture's folder exists
  const std::string script = fixture.Path("cache.cmd");
  {
    std::FILE* file = _wfopen(Wide(script).c_str(), L"wb");
    ASSERT_NE(file, nullptr);
    const std::string command = "@echo ran> \"" + ran + "\"\r\n";
    std::fwrite(command.data(), 1, command.size(), file);
    std::fclose(file);
  }
  try {
    ShowFolderInShell(nullptr, Wide(script));
  } catch (const std::runtime_error&) {
    // The shell may well refuse a folder that is not one.
  }
  EXPECT_FALSE(PumpUntil([&] { return fixture.Exists("ran"); }, 3000)) << "the script ran";
}

TEST(DetailsWindow, ALinesTooltipNamesItsFolderOrSaysItHasNone) {
  TLogicFixture fixture;
  WriteLocations(fixture);
  fixture.WriteIni("[A]\r\nPath=" + fixture.Path("a") + "\r\n\r\n[Gone]\r\nPath=" + fixture.Path("gone") + "\r\n");
  TProgram program(fixture);
  EXPECT_EQ(TooltipOver(program, 0), fixture.Path("a"));
  EXPECT_EQ(TooltipOver(program, 1), TDetailsFormLogic::kNoFolder) << "a folder that does not exist";
}

}  // namespace
}  // namespace brisko::ui::win32::test
