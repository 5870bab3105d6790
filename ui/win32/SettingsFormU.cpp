#include "SettingsFormU.h"

#include <stdexcept>

#include "ResourceIds.h"
#include "StandardDialogs.h"

using namespace brisko::ui::win32;

TSettingsForm* SettingsForm = nullptr;

namespace {

constexpr COLORREF kLabelColour = RGB(0, 0, 255);
constexpr int kFirstColumnWidth = 200;

// The toolbar takes the keyboard focus in the tab order; there the arrow keys move between its
// buttons and Space or Enter presses the one that stands out.
constexpr UINT_PTR kToolBarKeys = 1;

LRESULT CALLBACK ToolBarKeysProc(HWND bar, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
  auto count = [bar] { return static_cast<int>(SendMessageW(bar, TB_BUTTONCOUNT, 0, 0)); };
  auto hotItem = [bar] { return static_cast<int>(SendMessageW(bar, TB_GETHOTITEM, 0, 0)); };
  switch (message) {
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS |
             (lParam != 0 && reinterpret_cast<const MSG*>(lParam)->wParam == VK_RETURN ? DLGC_WANTMESSAGE : 0);
    case WM_SETFOCUS:
      if (count() > 0 && hotItem() < 0) SendMessageW(bar, TB_SETHOTITEM, 0, 0);
      break;
    case WM_KILLFOCUS:
      SendMessageW(bar, TB_SETHOTITEM, static_cast<WPARAM>(-1), 0);
      break;
    case WM_KEYDOWN: {
      const int n = count();
      const int hot = hotItem();
      if (n == 0) break;
      if (wParam == VK_LEFT || wParam == VK_RIGHT) {
        const int next = wParam == VK_RIGHT ? (hot + 1) % n : (hot + n - 1) % n;
        SendMessageW(bar, TB_SETHOTITEM, static_cast<WPARAM>(next < 0 ? 0 : next), 0);
        return 0;
      }
      if ((wParam == VK_SPACE || wParam == VK_RETURN) && hot >= 0) {
        TBBUTTON button{};
        SendMessageW(bar, TB_GETBUTTON, static_cast<WPARAM>(hot), reinterpret_cast<LPARAM>(&button));
        SendMessageW(GetParent(bar), WM_COMMAND, MAKEWPARAM(button.idCommand, BN_CLICKED), reinterpret_cast<LPARAM>(bar));
        return 0;
      }
      break;
    }
    case WM_CHAR:
      if (wParam == L' ' || wParam == L'\r') return 0;
      break;
    case WM_NCDESTROY:
      RemoveWindowSubclass(bar, ToolBarKeysProc, kToolBarKeys);
      break;
    default:
      break;
  }
  return DefSubclassProc(bar, message, wParam, lParam);
}

}  // namespace

TSettingsForm::TSettingsForm(HINSTANCE instance, const TWindowPictures& pictures)
    : instance_(instance), pictures_(pictures) {
  SettingsForm = this;
  UseStandardDialogs();
  layout_ = ReadLayout(instance_, IDD_SETTINGSFORM);
  logic_ = std::make_unique<brisko::ui::TSettingsFormLogic>(static_cast<brisko::ui::ISettingsFormView&>(*this));
}

TSettingsForm::~TSettingsForm() {
  if (SettingsForm == this) SettingsForm = nullptr;
}

void TSettingsForm::ShowModal(HWND owner) {
  if (window_ != nullptr) return;  // already shown
  if (RunModal(instance_, IDD_SETTINGSFORM, owner) == -1)
    throw brisko::ETextError(brisko::Text("The settings window could not be shown."));
}

INT_PTR TSettingsForm::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      const HWND bar = Control(IDC_ToolBar1);
      SendMessageW(bar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
      SendMessageW(bar, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(pictures_.ilImages()));
      SetWindowTextW(window_, TrWide(brisko::ui::TSettingsFormLogic::kTitle).c_str());
      SetWindowTextW(Control(IDC_lblCustomCleanPaths), TrWide(brisko::ui::TSettingsFormLogic::kExplanation).c_str());
      addText_ = TrWide(brisko::ui::TSettingsFormLogic::kAddCaption);
      removeText_ = TrWide(brisko::ui::TSettingsFormLogic::kRemoveCaption);
      TBBUTTON buttons[2]{};
      buttons[0].iBitmap = 2;
      buttons[0].idCommand = IDC_btnAdd;
      buttons[0].fsState = TBSTATE_ENABLED;
      buttons[0].fsStyle = BTNS_BUTTON | BTNS_AUTOSIZE;
      buttons[0].iString = reinterpret_cast<INT_PTR>(addText_.c_str());
      buttons[1] = buttons[0];
      buttons[1].iBitmap = 3;
      buttons[1].idCommand = IDC_btnRemove;
      buttons[1].iString = reinterpret_cast<INT_PTR>(removeText_.c_str());
      SendMessageW(bar, TB_ADDBUTTONSW, 2, reinterpret_cast<LPARAM>(buttons));
      SetWindowSubclass(bar, ToolBarKeysProc, kToolBarKeys, 0);

      const HWND list = Control(IDC_lvCustomCleanPaths);
      SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER,
                   LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
      LVCOLUMNW column{};
      column.mask = LVCF_TEXT | LVCF_WIDTH;
      static wchar_t empty[] = L"";
      column.pszText = empty;
      for (int i = 0; i < 2; ++i) SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&column));

      PlaceAtFirstShowing();
      logic_->Shown();
      return TRUE;
    }

    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_btnAdd:
          logic_->AddClicked();
          return TRUE;
        case IDC_btnRemove:
          logic_->RemoveClicked();
          return TRUE;
        case IDCANCEL:  // Escape, like the close box
          EndDialog(window_, IDCANCEL);
          return TRUE;
        default:
          return TRUE;  // Enter does not close the window
      }

    case WM_CTLCOLORSTATIC:
      if (reinterpret_cast<HWND>(lParam) == Control(IDC_lblCustomCleanPaths)) {
        const auto dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, kLabelColour);
        SetBkMode(dc, TRANSPARENT);
        return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_BTNFACE));
      }
      return FALSE;

    default:
      return FALSE;
  }
}

void TSettingsForm::ScaleTo(int dpi, const POINT* at) {
  ApplyLayout(window_, layout_, dpi, at);
  fonts_ = MakeFonts(dpi);
  SetChildFonts(window_, fonts_.window.get());
  const HWND bar = Control(IDC_ToolBar1);
  SendMessageW(bar, TB_SETINDENT, static_cast<WPARAM>(Scale(1, dpi)), 0);
  SendMessageW(bar, TB_AUTOSIZE, 0, 0);
  const HWND list = Control(IDC_lvCustomCleanPaths);
  RECT client{};
  GetClientRect(list, &client);
  const int first = Scale(kFirstColumnWidth, dpi);
  SendMessageW(list, LVM_SETCOLUMNWIDTH, 0, first);
  // The last column reaches the list's right edge.
  SendMessageW(list, LVM_SETCOLUMNWIDTH, 1, std::max<LONG>(client.right - first, 0));
  InvalidateRect(window_, nullptr, TRUE);
}

brisko::ui::TDialogOwner TSettingsForm::Owner() { return OwnerOf(window_); }

void TSettingsForm::ClearRows() { SendMessageW(Control(IDC_lvCustomCleanPaths), LVM_DELETEALLITEMS, 0, 0); }

void TSettingsForm::AddRow(const std::string& name, const std::string& folder) {
  const HWND list = Control(IDC_lvCustomCleanPaths);
  std::wstring caption = Wide(name);
  std::wstring path = Wide(folder);
  LVITEMW row{};
  row.mask = LVIF_TEXT;
  row.iItem = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  row.pszText = caption.data();
  const auto index = SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&row));
  if (index < 0) return;
  row.iItem = static_cast<int>(index);
  row.iSubItem = 1;
  row.pszText = path.data();
  SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&row));
}

int TSettingsForm::SelectedRow() const {
  return static_cast<int>(
      SendMessageW(Control(IDC_lvCustomCleanPaths), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}
