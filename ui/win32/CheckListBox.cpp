#include "CheckListBox.h"

#include <vector>

#include "JunkRowPainting.h"

namespace brisko::ui::win32 {
namespace {

constexpr UINT_PTR kSubclassId = 1;

// What the list keeps besides its lines: the tooltip window and each line's tooltip text.
//
// The tooltip is a tracking one that the list shows itself: the system's own timing knows the
// list as one tool and would not show a second line's text until the pointer had left the list.
struct TCheckListState {
  HWND tooltip = nullptr;
  std::vector<std::wstring> tips;
  int tipLine = -1;  // the line under the pointer; its tooltip shows once the pointer rests
  bool shown = false;
};

// The state hangs on the list as a window property, so that the functions below find it.
constexpr wchar_t kStateProperty[] = L"Brisko.CheckListBox";

TCheckListState* StateOf(HWND list) { return static_cast<TCheckListState*>(GetPropW(list, kStateProperty)); }

int Count(HWND list) { return static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0)); }

void RepaintLine(HWND list, int line) {
  RECT rect{};
  if (SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(&rect)) != LB_ERR)
    InvalidateRect(list, &rect, FALSE);
}

void Toggle(HWND list, int line) {
  SetCheckLineTicked(list, line, !CheckLineTicked(list, line));
}

// The line under a point of the list's client area; -1 outside every line.
int LineAt(HWND list, POINT at) {
  const LRESULT hit = SendMessageW(list, LB_ITEMFROMPOINT, 0, MAKELPARAM(at.x, at.y));
  if (HIWORD(hit) != 0) return -1;
  const int line = LOWORD(hit);
  return line < Count(list) ? line : -1;
}

POINT PointOf(LPARAM where) { return POINT{static_cast<short>(LOWORD(where)), static_cast<short>(HIWORD(where))}; }

// Toggles the tick when a left press lands in a line's tick square; true when it did.
bool ToggleAtPress(HWND list, LPARAM where) {
  const POINT at = PointOf(where);
  const int line = LineAt(list, at);
  if (line < 0) return false;
  RECT rect{};
  SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(&rect));
  const int side = rect.bottom - rect.top;
  if (at.x < rect.left || at.x >= rect.left + side || at.y < rect.top || at.y >= rect.bottom) return false;
  Toggle(list, line);
  return true;
}

// Selects `line` and tells the parent that the user asks to open it.
void Open(HWND list, int line) {
  if (SendMessageW(list, LB_GETCURSEL, 0, 0) != line) {
    SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(line), 0);
    SendMessageW(GetParent(list), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(list), LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(list));
  }
  SendMessageW(GetParent(list), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(list), kCheckLineOpened),
               reinterpret_cast<LPARAM>(list));
}

bool NoModifiers() {
  return GetKeyState(VK_SHIFT) >= 0 && GetKeyState(VK_CONTROL) >= 0 && GetKeyState(VK_MENU) >= 0;
}

TOOLINFOW Tool(HWND list, const wchar_t* text) {
  TOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  // Transparent: a press where the tooltip stands goes to the line under it.
  tool.uFlags = TTF_IDISHWND | TTF_TRACK | TTF_ABSOLUTE | TTF_TRANSPARENT;
  tool.hwnd = list;
  tool.uId = reinterpret_cast<UINT_PTR>(list);
  tool.lpszText = const_cast<wchar_t*>(text);
  return tool;
}

void HideTip(HWND list, TCheckListState& state) {
  if (!state.shown) return;
  TOOLINFOW tool = Tool(list, L"");
  SendMessageW(state.tooltip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
  state.shown = false;
}

// The pointer moved: on a new line the tooltip goes, and the wait for the pointer to rest starts.
void FollowPointer(HWND list, TCheckListState& state, LPARAM where) {
  const int line = LineAt(list, PointOf(where));
  if (line == state.tipLine) return;
  HideTip(list, state);
  state.tipLine = line;
  TRACKMOUSEEVENT track{};
  track.cbSize = sizeof track;
  track.dwFlags = TME_HOVER | TME_LEAVE;
  track.hwndTrack = list;
  track.dwHoverTime = HOVER_DEFAULT;
  TrackMouseEvent(&track);
}

// The pointer rests at `where`: the tooltip of the line there shows below the pointer, if it has
// one.
void ShowTip(HWND list, TCheckListState& state, LPARAM where) {
  const int line = LineAt(list, PointOf(where));
  state.tipLine = line;
  if (state.tooltip == nullptr || line < 0 || static_cast<std::size_t>(line) >= state.tips.size() ||
      state.tips[static_cast<std::size_t>(line)].empty())
    return;
  TOOLINFOW tool = Tool(list, state.tips[static_cast<std::size_t>(line)].c_str());
  SendMessageW(state.tooltip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
  POINT at{};
  GetCursorPos(&at);
  SendMessageW(state.tooltip, TTM_TRACKPOSITION, 0, MAKELPARAM(at.x, at.y + GetSystemMetrics(SM_CYCURSOR) / 2));
  SendMessageW(state.tooltip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
  state.shown = true;
}

LRESULT CALLBACK CheckListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
  auto* state = reinterpret_cast<TCheckListState*>(data);
  switch (message) {
    case WM_LBUTTONDOWN:
      HideTip(list, *state);
      ToggleAtPress(list, lParam);
      break;
    case WM_LBUTTONDBLCLK: {
      // The second press of a double click: in the tick square it toggles like the first, and off
      // the lines it is a press as well; on a line's text it opens the line.
      HideTip(list, *state);
      const int line = LineAt(list, PointOf(lParam));
      if (ToggleAtPress(list, lParam) || line < 0) return DefSubclassProc(list, WM_LBUTTONDOWN, wParam, lParam);
      const LRESULT result = DefSubclassProc(list, message, wParam, lParam);
      Open(list, line);
      return result;
    }
    case WM_GETDLGCODE:
      // Enter opens the selected line instead of pressing the window's default button.
      if (lParam != 0 && reinterpret_cast<const MSG*>(lParam)->message == WM_KEYDOWN &&
          reinterpret_cast<const MSG*>(lParam)->wParam == VK_RETURN)
        return DefSubclassProc(list, message, wParam, lParam) | DLGC_WANTMESSAGE;
      break;
    case WM_KEYDOWN:
      if (wParam == VK_RETURN && NoModifiers()) {
        const LRESULT line = SendMessageW(list, LB_GETCURSEL, 0, 0);
        if (line != LB_ERR) Open(list, static_cast<int>(line));
        return 0;
      }
      if (wParam == VK_SPACE && NoModifiers() && Count(list) > 0) {
        LRESULT line = SendMessageW(list, LB_GETCURSEL, 0, 0);
        if (line == LB_ERR) {
          line = 0;
          SendMessageW(list, LB_SETCURSEL, 0, 0);
          // The owner hears of the new selection as it does for a click.
          SendMessageW(GetParent(list), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(list), LBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(list));
        }
        Toggle(list, static_cast<int>(line));
        return 0;
      }
      break;
    case WM_CHAR:
      if (wParam == L' ' || wParam == L'\r') return 0;  // not a search for a line that begins with one
      break;
    case WM_MOUSEMOVE:
      FollowPointer(list, *state, lParam);
      break;
    case WM_MOUSEHOVER:
      ShowTip(list, *state, lParam);
      return 0;
    case WM_MOUSELEAVE:
      HideTip(list, *state);
      state->tipLine = -1;
      return 0;
    case WM_NCDESTROY:
      RemoveWindowSubclass(list, CheckListProc, kSubclassId);
      RemovePropW(list, kStateProperty);
      if (state->tooltip != nullptr) DestroyWindow(state->tooltip);
      delete state;
      return DefSubclassProc(list, message, wParam, lParam);
    default:
      break;
  }
  return DefSubclassProc(list, message, wParam, lParam);
}

}  // namespace

void MakeCheckListBox(HWND list) {
  auto* state = new TCheckListState;
  state->tooltip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                                   CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, list, nullptr,
                                   Instance(), nullptr);
  if (state->tooltip != nullptr) {
    TOOLINFOW tool = Tool(list, L"");
    SendMessageW(state->tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    SendMessageW(state->tooltip, TTM_SETMAXTIPWIDTH, 0, 600);
  }
  SetPropW(list, kStateProperty, state);
  SetWindowSubclass(list, CheckListProc, kSubclassId, reinterpret_cast<DWORD_PTR>(state));
}

void AddCheckLine(HWND list, const std::wstring& text) {
  const LRESULT line = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  if (line == LB_ERR || line == LB_ERRSPACE) return;
  SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(line), 0);
  if (TCheckListState* state = StateOf(list)) state->tips.resize(static_cast<std::size_t>(line) + 1);
}

void SetCheckLineText(HWND list, int line, const std::wstring& text) {
  if (line < 0 || line >= Count(list)) return;
  const LRESULT ticked = SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(line), 0);
  const LRESULT selected = SendMessageW(list, LB_GETCURSEL, 0, 0);
  const LRESULT top = SendMessageW(list, LB_GETTOPINDEX, 0, 0);
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  SendMessageW(list, LB_DELETESTRING, static_cast<WPARAM>(line), 0);
  SendMessageW(list, LB_INSERTSTRING, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(text.c_str()));
  SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(line), ticked);
  if (selected == line) SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(line), 0);
  SendMessageW(list, LB_SETTOPINDEX, static_cast<WPARAM>(top), 0);
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  RepaintLine(list, line);
}

bool CheckLineTicked(HWND list, int line) {
  if (line < 0 || line >= Count(list)) return false;
  return SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(line), 0) == 1;
}

void SetCheckLineTicked(HWND list, int line, bool ticked) {
  if (line < 0 || line >= Count(list)) return;
  SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(line), ticked ? 1 : 0);
  RepaintLine(list, line);
}

void SetCheckLineTip(HWND list, int line, const std::wstring& text) {
  TCheckListState* state = StateOf(list);
  if (state == nullptr || line < 0 || line >= Count(list)) return;
  if (state->tips.size() <= static_cast<std::size_t>(line)) state->tips.resize(static_cast<std::size_t>(line) + 1);
  state->tips[static_cast<std::size_t>(line)] = text;
}

void ClearCheckLines(HWND list) {
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  if (TCheckListState* state = StateOf(list)) {
    HideTip(list, *state);
    state->tips.clear();
    state->tipLine = -1;
  }
}

}  // namespace brisko::ui::win32
