#include "MainFormU.h"

#include <stdexcept>

#include <windowsx.h>

#include "DetailsFormU.h"
#include "MessageLoop.h"
#include "Pictures.h"
#include "ProgramEnd.h"
#include "ResourceIds.h"
#include "SettingsFormU.h"
#include "StandardDialogs.h"

using brisko::ui::TDrawStep;
using brisko::ui::TOwnerDrawState;
using namespace brisko::ui::win32;

TMainForm* MainForm = nullptr;

namespace {

constexpr int kGlyphSize = 16;

struct TButtonPicture {
  int button;
  int picture;
};
constexpr TButtonPicture kButtonPictures[] = {{IDC_btnAnalyze, IDP_ANALYZE_16},
                                              {IDC_btnClean, IDP_CLEAN_16},
                                              {IDC_btnAbout, IDP_ABOUT_16},
                                              {IDC_btnSettings, IDP_SETTINGS_16}};

}  // namespace

TMainForm::TMainForm(HINSTANCE instance, TWindowPictures& pictures, TSettingsForm& settings)
    : instance_(instance), pictures_(pictures), settings_(settings) {
  MainForm = this;
  UseStandardDialogs();
  layout_ = ReadLayout(instance_, IDD_MAINFORM);
  if (CreateModeless(instance_, IDD_MAINFORM, nullptr, MainFormProc) == nullptr || logic_ == nullptr) {
    if (window_ != nullptr) DestroyWindow(window_);
    if (MainForm == this) MainForm = nullptr;
    throw brisko::ETextError(brisko::Text("The main window could not be created."));
  }
  brisko::ui::SetProgramEnd([this] { CloseWithModalWindows(); });
}

TMainForm::~TMainForm() {
  brisko::ui::SetProgramEnd({});
  if (window_ != nullptr) DestroyWindow(window_);
  logic_.reset();  // FormDestroy
  if (MainForm == this) MainForm = nullptr;
}

void TMainForm::Show(int showCommand) { ShowWindow(window_, showCommand); }

INT_PTR CALLBACK TMainForm::MainFormProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_MEASUREITEM) {
    auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
    if (item->CtlID != IDC_chkJunkItems) return FALSE;
    item->itemHeight = static_cast<UINT>(brisko::ui::RowHeight(DpiOf(window)));
    return TRUE;
  }
  return Procedure(window, message, wParam, lParam);
}

bool TMainForm::CanClose() { return logic_->QueryClose(); }

INT_PTR TMainForm::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      TakeOverDpiChanges(window_);
      MakeCheckListBox(Control(IDC_chkJunkItems));
      SendMessageW(Control(IDC_ProgressBar1), PBM_SETRANGE32, 0, 100);
      SendMessageW(Control(IDC_StatusBar1), SB_SIMPLE, TRUE, 0);
      SetCaptions();
      PlaceAtFirstShowing();
      FormCreate();
      return TRUE;

    case WM_SHOWWINDOW:
      if (wParam != 0 && lParam == 0) logic_->Shown();
      return FALSE;

    case WM_COMMAND:
      if (LOWORD(wParam) == IDC_chkJunkItems && HIWORD(wParam) == kCheckLineOpened) {
        logic_->DetailsClicked(static_cast<int>(SendMessageW(Control(IDC_chkJunkItems), LB_GETCURSEL, 0, 0)));
        return TRUE;
      }
      if (HIWORD(wParam) != BN_CLICKED) return FALSE;
      switch (LOWORD(wParam)) {
        case IDC_btnAnalyze:
          logic_->AnalyzeClicked();
          return TRUE;
        case IDC_btnClean:
          logic_->CleanClicked();
          return TRUE;
        case IDC_btnAbout:
          logic_->AboutClicked();
          return TRUE;
        case IDC_btnSettings:
          logic_->SettingsClicked();
          return TRUE;
        default:
          return TRUE;  // Escape and Enter do not close the main window
      }

    case WM_CONTEXTMENU:
      if (reinterpret_cast<HWND>(wParam) != Control(IDC_chkJunkItems)) return FALSE;
      chkJunkItemsContextMenu(lParam);
      return TRUE;

    case WM_DRAWITEM: {
      const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (item.CtlID == IDC_chkJunkItems) {
        chkJunkItemsDrawItem(item);
      } else if (item.CtlID == IDC_Bevel1) {
        RECT frame = item.rcItem;
        DrawEdge(item.hDC, &frame, BDR_SUNKENOUTER, BF_RECT);
      } else {
        return FALSE;
      }
      return TRUE;
    }

    case WM_SYSCOLORCHANGE:
      // The high-contrast mode went on or off: the rows take the colours it asks for.
      InvalidateRect(Control(IDC_chkJunkItems), nullptr, TRUE);
      return FALSE;

    case WM_DESTROY:
      PostQuitMessage(0);  // the main window's closing ends the program
      return FALSE;

    default:
      return FALSE;
  }
}

void TMainForm::SetCaptions() {
  using brisko::ui::TMainFormLogic;
  SetWindowTextW(Control(IDC_btnAnalyze), TrWide(TMainFormLogic::kAnalyzeCaption).c_str());
  SetWindowTextW(Control(IDC_btnClean), TrWide(TMainFormLogic::kCleanCaption).c_str());
  SetWindowTextW(Control(IDC_btnAbout), TrWide(TMainFormLogic::kAboutCaption).c_str());
  SetWindowTextW(Control(IDC_btnSettings), TrWide(TMainFormLogic::kSettingsCaption).c_str());
  SetWindowTextW(Control(IDC_lblCurrentItem), TrWide(TMainFormLogic::kItemsLabel).c_str());
  // The label shows the file being worked on while a run goes on: the list keeps its rest text.
  SetCheckListName(Control(IDC_chkJunkItems), TrWide(TMainFormLogic::kItemsLabel));
}

void TMainForm::FormCreate() {
  // The glyphs were made with the pictures (ScaleTo); the scanner comes last.
  logic_ = std::make_unique<brisko::ui::TMainFormLogic>(static_cast<brisko::ui::IMainFormView&>(*this));
}

void TMainForm::ScaleTo(int dpi, const POINT* at) {
  dpi_ = dpi;
  ApplyLayout(window_, layout_, dpi, at);
  fonts_ = MakeFonts(dpi);
  SetChildFonts(window_, fonts_.window.get());
  const HWND list = Control(IDC_chkJunkItems);
  SendMessageW(list, WM_SETFONT, reinterpret_cast<WPARAM>(fonts_.list.get()), FALSE);
  SendMessageW(list, LB_SETITEMHEIGHT, 0, brisko::ui::RowHeight(dpi));

  pictures_.MakeFor(dpi);
  const int glyphSize = Scale(kGlyphSize, dpi);
  glyphs_.clear();
  for (const TButtonPicture& button : kButtonPictures) {
    glyphs_.push_back(MakeImageList({LoadPicture(instance_, button.picture, glyphSize)}, glyphSize));
    BUTTON_IMAGELIST images{};
    images.himl = glyphs_.back().get();
    images.margin = RECT{Scale(6, dpi), 0, 0, 0};
    images.uAlign = BUTTON_IMAGELIST_ALIGN_LEFT;
    SendMessageW(Control(button.button), BCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(&images));
  }

  FitButtons(dpi);
  icons_ = SetProgramIcon(window_, dpi);
  InvalidateRect(window_, nullptr, TRUE);
}

void TMainForm::FitButtons(int dpi) {
  using brisko::ui::TMainFormLogic;
  int needed = 0;
  for (const TButtonPicture& button : kButtonPictures) needed = std::max(needed, NeededWidth(Control(button.button), dpi));
  const int grow = TMainFormLogic::ButtonWidth(needed) - TMainFormLogic::kButtonWidth;
  if (grow <= 0) return;
  TLayout fitted = layout_;
  for (const TButtonPicture& button : kButtonPictures) fitted.controls[button.button].right += grow;
  for (const int right : {IDC_Bevel1, IDC_ProgressBar1, IDC_lblCurrentItem, IDC_chkJunkItems})
    fitted.controls[right].left += grow;
  ApplyLayout(window_, fitted, dpi);
}

void TMainForm::chkJunkItemsDrawItem(const DRAWITEMSTRUCT& item) {
  const HWND list = item.hwndItem;
  if (item.itemID == static_cast<UINT>(-1) || logic_ == nullptr) {
    // An empty list with the focus: only the focus rectangle.
    if ((item.itemState & ODS_FOCUS) != 0) {
      RECT rect = item.rcItem;
      DrawFocusRect(item.hDC, &rect);
    }
    return;
  }
  const int index = static_cast<int>(item.itemID);
  RECT client{};
  GetClientRect(list, &client);
  // The row spans the list's whole client width; x is counted from the client area's left edge.
  const RECT row{client.left, item.rcItem.top, client.right, item.rcItem.bottom};
  TOwnerDrawState state;
  state.selected = (item.itemState & ODS_SELECTED) != 0;
  state.focused = (item.itemState & ODS_FOCUS) != 0;
  const std::optional<brisko::ui::TSystemColours> system = HighContrastColours();
  const std::vector<TDrawStep> steps = logic_->chkJunkItemsDrawItem(
      index, brisko::TRect{row.left, row.top, row.right, row.bottom}, Narrow(ListBoxText(list, index)),
      CheckLineTicked(list, index), state, dpi_, system ? &*system : nullptr);
  canvas_.Paint(item.hDC, row, steps, pictures_.bmpChecked(), pictures_.bmpUnchecked(), fonts_.list.get());
  if (state.focused) {
    RECT focus = item.rcItem;
    DrawFocusRect(item.hDC, &focus);
  }
}

void TMainForm::chkJunkItemsContextMenu(LPARAM where) {
  const HWND list = Control(IDC_chkJunkItems);
  int line = -1;
  POINT at{GET_X_LPARAM(where), GET_Y_LPARAM(where)};
  if (at.x == -1 && at.y == -1) {
    // From the keyboard (the menu key, Shift+F10): the selected line's menu, under the line.
    line = static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0));
    RECT rect{};
    if (line < 0 || SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(&rect)) == LB_ERR)
      return;
    at = POINT{rect.left + (rect.bottom - rect.top), rect.bottom};
    ClientToScreen(list, &at);
  } else {
    // From the mouse: the menu of the line under the pointer, which becomes the selection.
    POINT client = at;
    ScreenToClient(list, &client);
    const LRESULT hit = SendMessageW(list, LB_ITEMFROMPOINT, 0, MAKELPARAM(client.x, client.y));
    if (HIWORD(hit) != 0 || static_cast<int>(LOWORD(hit)) >= LineCount()) return;
    line = LOWORD(hit);
    if (SendMessageW(list, LB_GETCURSEL, 0, 0) != line) {
      SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(line), 0);
      RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    }
  }
  HMENU menu = CreatePopupMenu();
  if (menu == nullptr) return;
  AppendMenuW(menu, MF_STRING, IDM_DETAILS, TrWide(brisko::ui::TMainFormLogic::kDetailsCommand).c_str());
  const auto chosen = static_cast<int>(
      TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x, at.y, 0, window_, nullptr));
  DestroyMenu(menu);
  if (chosen == IDM_DETAILS) logic_->DetailsClicked(line);
}

void TMainForm::EnableControl(int id, bool enabled) {
  const HWND control = Control(id);
  // A control that loses its enabling keeps no focus: the focus moves on to the next control.
  if (!enabled && GetFocus() == control) SendMessageW(window_, WM_NEXTDLGCTL, 0, FALSE);
  EnableWindow(control, enabled ? TRUE : FALSE);
}

brisko::ui::TDialogOwner TMainForm::Owner() { return OwnerOf(window_); }

void TMainForm::SetTitle(const std::string& text) { SetWindowTextW(window_, Wide(text).c_str()); }

void TMainForm::SetCurrentItemText(const std::string& text) {
  SetWindowTextW(Control(IDC_lblCurrentItem), Wide(text).c_str());
}

void TMainForm::SetStatusText(const std::string& text) {
  SendMessageW(Control(IDC_StatusBar1), SB_SETTEXTW, SB_SIMPLEID, reinterpret_cast<LPARAM>(Wide(text).c_str()));
}

void TMainForm::SetAnalyzeEnabled(bool enabled) { EnableControl(IDC_btnAnalyze, enabled); }

void TMainForm::SetCleanEnabled(bool enabled) { EnableControl(IDC_btnClean, enabled); }

void TMainForm::SetMarquee(bool marquee) {
  const HWND bar = Control(IDC_ProgressBar1);
  const auto style = GetWindowLongPtrW(bar, GWL_STYLE);
  if (marquee) {
    SetWindowLongPtrW(bar, GWL_STYLE, style | PBS_MARQUEE);
    SendMessageW(bar, PBM_SETMARQUEE, TRUE, 0);
  } else {
    SendMessageW(bar, PBM_SETMARQUEE, FALSE, 0);
    SetWindowLongPtrW(bar, GWL_STYLE, style & ~static_cast<LONG_PTR>(PBS_MARQUEE));
    SendMessageW(bar, PBM_SETRANGE32, 0, 100);
    SendMessageW(bar, PBM_SETPOS, 0, 0);
  }
  InvalidateRect(bar, nullptr, TRUE);
}

int TMainForm::LineCount() const {
  return static_cast<int>(SendMessageW(Control(IDC_chkJunkItems), LB_GETCOUNT, 0, 0));
}

void TMainForm::ClearLines() { ClearCheckLines(Control(IDC_chkJunkItems)); }

void TMainForm::AddLine(const std::string& text) { AddCheckLine(Control(IDC_chkJunkItems), Wide(text)); }

void TMainForm::SetLineText(int line, const std::string& text) {
  SetCheckLineText(Control(IDC_chkJunkItems), line, Wide(text));
}

void TMainForm::SetLineTip(int line, const std::string& text) {
  // A tooltip breaks its lines at CR LF.
  std::wstring tip;
  for (wchar_t c : Wide(text)) {
    if (c == L'\n') tip += L'\r';
    tip += c;
  }
  SetCheckLineTip(Control(IDC_chkJunkItems), line, tip);
}

bool TMainForm::LineChecked(int line) const { return CheckLineTicked(Control(IDC_chkJunkItems), line); }

void TMainForm::SetLineChecked(int line, bool checked) { SetCheckLineTicked(Control(IDC_chkJunkItems), line, checked); }

void TMainForm::ProcessMessages() { ProcessPendingMessages(); }

void TMainForm::ShowSettings() {
  settings_.ShowModal(window_);
}

void TMainForm::ShowDetails(int line) { TDetailsForm::Open(*logic_, line, window_); }

void TMainForm::CloseWithModalWindows() {
  if (window_ == nullptr) return;
  // The active window is the innermost modal one while one is open over the main window.
  HWND previous = nullptr;
  for (HWND modal = GetActiveWindow(); modal != nullptr && modal != window_ && modal != previous;
       modal = GetActiveWindow()) {
    if (GetWindowThreadProcessId(modal, nullptr) != GetCurrentThreadId()) break;
    // A dialog's close ends its loop once control returns to it, and activates its owner now.
    SendMessageW(modal, WM_CLOSE, 0, 0);
    previous = modal;
  }
  Close();
}

void TMainForm::Close() {
  // Posted, so that the window goes once the command that asked for it has returned.
  PostMessageW(window_, WM_CLOSE, 0, 0);
}
