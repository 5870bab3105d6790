#include "CheckListBox.h"

#include <vector>

#include <oleacc.h>

#include "CheckListAccessible.h"
#include "CheckListGestures.h"

namespace brisko::ui::win32 {
namespace {

constexpr UINT_PTR kSubclassId = 1;

// What the list keeps besides its lines: the tooltip window and each line's tooltip text.
//
// The tooltip is a tracking one that the list shows itself: the system's own timing knows the
// list as one tool and would not show a second line's text until the pointer had left the list.
//
// It is also what screen readers read the list through (CheckListAccessible.h).
struct TCheckListState final : TCheckListAccessibleSource {
  HWND list = nullptr;
  HWND tooltip = nullptr;
  std::vector<std::wstring> tips;
  int tipLine = -1;  // the line under the pointer; its tooltip shows once the pointer rests
  bool shown = false;
  std::wstring name;
  IUnknown* accessible = nullptr;  // made when a screen reader first asks for it

  std::wstring Name() const override { return name; }
  std::wstring Tip(int line) const override {
    return line >= 0 && static_cast<std::size_t>(line) < tips.size() ? tips[static_cast<std::size_t>(line)] : std::wstring();
  }
  void ToggleByUser(int line) override { SetCheckLineTicked(list, line, !CheckLineTicked(list, line)); }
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

// Tells the owner of a new selection, as the list does for a click.
void NotifySelectionChanged(HWND list) {
  SendMessageW(GetParent(list), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(list), LBN_SELCHANGE),
               reinterpret_cast<LPARAM>(list));
}

// The line under a point of the list's client area; -1 outside every line.
int LineAt(HWND list, POINT at) {
  const LRESULT hit = SendMessageW(list, LB_ITEMFROMPOINT, 0, MAKELPARAM(at.x, at.y));
  if (HIWORD(hit) != 0) return -1;
  const int line = LOWORD(hit);
  return line < Count(list) ? line : -1;
}

POINT PointOf(LPARAM where) { return POINT{static_cast<short>(LOWORD(where)), static_cast<short>(HIWORD(where))}; }

int Selected(HWND list) {
  const LRESULT line = SendMessageW(list, LB_GETCURSEL, 0, 0);
  return line == LB_ERR ? -1 : static_cast<int>(line);
}

// The list as a gesture finds it; for a press, with the line under `where`.
TListState StateAt(HWND list, const LPARAM* where) {
  TListState state;
  state.count = Count(list);
  state.selected = Selected(list);
  if (where == nullptr) return state;
  state.hit = LineAt(list, PointOf(*where));
  RECT rect{};
  if (state.hit >= 0 &&
      SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(state.hit), reinterpret_cast<LPARAM>(&rect)) != LB_ERR)
    state.hitRect = TRect{rect.left, rect.top, rect.right, rect.bottom};
  return state;
}

TListEvent PressAt(TListGesture gesture, LPARAM where) {
  const POINT at = PointOf(where);
  return {gesture, {at.x, at.y}, false};
}

// Selects `line` and tells the parent that the user asks to open it.
void Open(HWND list, int line) {
  if (Selected(list) != line) {
    SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(line), 0);
    NotifySelectionChanged(list);
  }
  SendMessageW(GetParent(list), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(list), kCheckLineOpened),
               reinterpret_cast<LPARAM>(list));
}

// Carries out a key's answer.
void Act(HWND list, const TListAnswer& answer) {
  if (answer.action == TLineAction::kOpen) {
    Open(list, answer.line);
  } else if (answer.action == TLineAction::kTick) {
    if (answer.select) {
      SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(answer.line), 0);
      NotifySelectionChanged(list);
    }
    Toggle(list, answer.line);
  }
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
    case WM_LBUTTONDOWN: {
      HideTip(list, *state);
      const TListAnswer answer = AnswerGesture(PressAt(TListGesture::kPress, lParam), StateAt(list, &lParam));
      if (answer.action == TLineAction::kTick) Toggle(list, answer.line);
      break;
    }
    case WM_LBUTTONDBLCLK: {
      // The second press of a double click: unless it opens a line, the list takes it for a press.
      HideTip(list, *state);
      const TListAnswer answer = AnswerGesture(PressAt(TListGesture::kDoubleClick, lParam), StateAt(list, &lParam));
      if (answer.action != TLineAction::kOpen) {
        if (answer.action == TLineAction::kTick) Toggle(list, answer.line);
        return DefSubclassProc(list, WM_LBUTTONDOWN, wParam, lParam);
      }
      const LRESULT result = DefSubclassProc(list, message, wParam, lParam);
      Open(list, answer.line);
      return result;
    }
    case WM_GETDLGCODE:
      // Enter opens the selected line instead of pressing the window's default button.
      if (lParam != 0 && reinterpret_cast<const MSG*>(lParam)->message == WM_KEYDOWN &&
          reinterpret_cast<const MSG*>(lParam)->wParam == VK_RETURN)
        return DefSubclassProc(list, message, wParam, lParam) | DLGC_WANTMESSAGE;
      break;
    case WM_KEYDOWN: {
      if (wParam != VK_RETURN && wParam != VK_SPACE) break;
      const TListGesture gesture = wParam == VK_RETURN ? TListGesture::kEnter : TListGesture::kSpace;
      const TListAnswer answer = AnswerGesture({gesture, {}, !NoModifiers()}, StateAt(list, nullptr));
      Act(list, answer);
      // Enter without modifiers never reaches the list; the space bar only when it ticked nothing.
      if (answer.action != TLineAction::kNothing || (gesture == TListGesture::kEnter && NoModifiers())) return 0;
      break;
    }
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
    case WM_GETOBJECT:
      if (static_cast<LONG>(lParam) == OBJID_CLIENT) {
        if (state->accessible == nullptr) state->accessible = CreateCheckListAccessible(list, *state);
        return LresultFromObject(__uuidof(IAccessible), wParam, state->accessible);
      }
      break;
    case WM_NCDESTROY:
      RemoveWindowSubclass(list, CheckListProc, kSubclassId);
      RemovePropW(list, kStateProperty);
      if (state->tooltip != nullptr) DestroyWindow(state->tooltip);
      if (state->accessible != nullptr) {
        // Screen readers may still hold it: from now on it answers that the list is gone.
        DisconnectCheckListAccessible(state->accessible);
        state->accessible->Release();
      }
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
  state->list = list;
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
  const bool was = CheckLineTicked(list, line);
  SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(line), ticked ? 1 : 0);
  RepaintLine(list, line);
  if (was != ticked) AnnounceTickChange(list, line);
}

void SetCheckListName(HWND list, const std::wstring& name) {
  if (TCheckListState* state = StateOf(list)) state->name = name;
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
