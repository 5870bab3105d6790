#include "StandardDialogs.h"

#include <shobjidl.h>

#include <iterator>
#include <stdexcept>

#include "Layout.h"
#include "ResourceIds.h"

namespace brisko::ui::win32 {
namespace {

// What the text-input dialog is given and gives back.
struct TInputRequest {
  std::wstring title;
  std::wstring prompt;
  std::wstring text;
  TFonts fonts;
};

// The window procedure of the text-input dialog.
INT_PTR CALLBACK InputTextProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* request = reinterpret_cast<TInputRequest*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      request = reinterpret_cast<TInputRequest*>(lParam);
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      const int dpi = DpiOf(dialog);
      ApplyLayout(dialog, ReadLayout(Instance(), IDD_INPUTTEXT), dpi);
      request->fonts = MakeFonts(dpi);
      SetChildFonts(dialog, request->fonts.window.get());
      SetWindowTextW(dialog, request->title.c_str());
      SetDlgItemTextW(dialog, IDC_InputPrompt, request->prompt.c_str());
      SetDlgItemTextW(dialog, IDC_InputText, request->text.c_str());
      CentreOnMonitor(dialog, GetWindow(dialog, GW_OWNER));
      return TRUE;  // the focus goes to the edit field, the first control that takes it
    }
    case WM_DPICHANGED: {
      const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
      const POINT at{suggested->left, suggested->top};
      const int dpi = HIWORD(wParam);
      ApplyLayout(dialog, ReadLayout(Instance(), IDD_INPUTTEXT), dpi, &at);
      request->fonts = MakeFonts(dpi);
      SetChildFonts(dialog, request->fonts.window.get());
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        const HWND edit = GetDlgItem(dialog, IDC_InputText);
        request->text = WindowText(edit);
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

// The folder chooser of Windows Vista and later, which needs COM on this thread.
bool ChooseFolderWithFileDialog(HWND owner, const std::wstring& title, const std::wstring& initialFolder,
                                std::wstring& chosen) {
  IFileOpenDialog* dialog = nullptr;
  if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&dialog))))
    return false;
  FILEOPENDIALOGOPTIONS options = 0;
  dialog->GetOptions(&options);
  dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
  dialog->SetTitle(title.c_str());
  if (!initialFolder.empty()) {
    IShellItem* folder = nullptr;
    if (SUCCEEDED(SHCreateItemFromParsingName(initialFolder.c_str(), nullptr, IID_PPV_ARGS(&folder)))) {
      dialog->SetFolder(folder);
      folder->Release();
    }
  }
  bool ok = false;
  if (SUCCEEDED(dialog->Show(owner))) {
    IShellItem* result = nullptr;
    if (SUCCEEDED(dialog->GetResult(&result))) {
      PWSTR path = nullptr;
      if (SUCCEEDED(result->GetDisplayName(SIGDN_FILESYSPATH, &path))) {
        chosen = path;
        CoTaskMemFree(path);
        ok = true;
      }
      result->Release();
    }
  }
  dialog->Release();
  return ok;
}

class TStandardDialogs final : public IDialogs {
 public:
  TTextAnswer InputText(TDialogOwner owner, const std::string& title, const std::string& prompt,
                        const std::string& initialText) override {
    TInputRequest request{Wide(title), Wide(prompt), Wide(initialText), {}};
    const INT_PTR result = DialogBoxParamW(Instance(), MAKEINTRESOURCEW(IDD_INPUTTEXT), WindowOf(owner), InputTextProc,
                                           reinterpret_cast<LPARAM>(&request));
    if (result == -1) throw std::runtime_error("The text-input dialog could not be shown.");
    if (result != IDOK) return {};
    return {true, Narrow(request.text)};
  }

  TFolderAnswer ChooseFolder(TDialogOwner owner, const std::string& title, const std::string& initialFolder) override {
    std::wstring chosen;
    if (!ChooseFolderWithFileDialog(WindowOf(owner), Wide(title), Wide(initialFolder), chosen)) return {};
    return {true, Narrow(chosen)};
  }

  bool Confirm(TDialogOwner owner, const std::string& title, const std::string& text) override {
    return MessageBoxW(WindowOf(owner), Wide(text).c_str(), Wide(title).c_str(),
                       MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON1) == IDYES;
  }

  void Information(TDialogOwner owner, const std::string& title, const std::string& text, int iconSize) override {
    const std::wstring wideText = Wide(text);
    const std::wstring wideTitle = Wide(title);
    MSGBOXPARAMSW box{};
    box.cbSize = sizeof box;
    box.hwndOwner = WindowOf(owner);
    box.hInstance = Instance();
    box.lpszText = wideText.c_str();
    box.lpszCaption = wideTitle.c_str();
    // The program's icon stands where the information symbol would, at the system's icon size.
    box.dwStyle = MB_OK | (iconSize > 0 ? MB_USERICON : MB_ICONINFORMATION);
    box.lpszIcon = L"MAINICON";
    MessageBoxIndirectW(&box);
  }

  // The system's task dialog, which takes buttons of the program's own: OK, the default, and
  // "Exit Brisko". Escape and the close box count as OK.
  TErrorChoice Critical(TDialogOwner owner, const std::string& text) override {
    const std::wstring wideText = Wide(text);
    const std::wstring title = Wide(kErrorTitle);
    const std::wstring exitText = Wide(kExitButton);
    const TASKDIALOG_BUTTON buttons[] = {{IDOK, L"OK"}, {kExitCommand, exitText.c_str()}};
    TASKDIALOGCONFIG box{};
    box.cbSize = sizeof box;
    box.hwndParent = WindowOf(owner);
    box.hInstance = Instance();
    box.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_POSITION_RELATIVE_TO_WINDOW;
    box.pszWindowTitle = title.c_str();
    box.pszMainIcon = TD_ERROR_ICON;
    box.pszContent = wideText.c_str();
    box.cButtons = static_cast<UINT>(std::size(buttons));
    box.pButtons = buttons;
    box.nDefaultButton = IDOK;
    int chosen = IDOK;
    if (FAILED(TaskDialogIndirect(&box, &chosen, nullptr, nullptr))) {
      // Without the task dialog, the plain error box: the program goes on.
      MessageBoxW(WindowOf(owner), wideText.c_str(), title.c_str(), MB_OK | MB_ICONERROR);
      return TErrorChoice::kContinue;
    }
    return chosen == kExitCommand ? TErrorChoice::kExit : TErrorChoice::kContinue;
  }

 private:
  static constexpr int kExitCommand = 100;
};

}  // namespace

void UseStandardDialogs() {
  static TStandardDialogs dialogs;
  SetStandardDialogs(&dialogs);
}

}  // namespace brisko::ui::win32
