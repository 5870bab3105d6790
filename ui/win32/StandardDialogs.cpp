#include "StandardDialogs.h"

#include <shobjidl.h>

#include <iterator>
#include <stdexcept>
#include <utility>

#include "DialogWindow.h"
#include "Layout.h"
#include "ResourceIds.h"

namespace brisko::ui::win32 {
namespace {

// The text-input dialog: a title, a prompt and one line of text to change.
class TInputTextDialog final : public TDialogWindow {
 public:
  TInputTextDialog(std::wstring title, std::wstring prompt, std::wstring initialText)
      : text(std::move(initialText)), title_(std::move(title)), prompt_(std::move(prompt)) {}

  // Shows the dialog modally over `owner`; IDOK, with `text` as typed, when the user chose OK.
  INT_PTR Ask(HWND owner) { return RunModal(Instance(), IDD_INPUTTEXT, owner); }

  std::wstring text;

 private:
  INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM) override {
    switch (message) {
      case WM_INITDIALOG:
        PlaceAtFirstShowing();
        SetWindowTextW(window_, title_.c_str());
        SetDlgItemTextW(window_, IDOK, TrWide(kOkButton).c_str());
        SetDlgItemTextW(window_, IDCANCEL, TrWide(kCancelButton).c_str());
        SetDlgItemTextW(window_, IDC_InputPrompt, prompt_.c_str());
        SetDlgItemTextW(window_, IDC_InputText, text.c_str());
        return TRUE;  // the focus goes to the edit field, the first control that takes it
      case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
          text = WindowText(Control(IDC_InputText));
          EndDialog(window_, IDOK);
          return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
          EndDialog(window_, IDCANCEL);
          return TRUE;
        }
        return FALSE;
      default:
        return FALSE;
    }
  }

  void ScaleTo(int dpi, const POINT* at) override {
    ApplyLayout(window_, ReadLayout(Instance(), IDD_INPUTTEXT), dpi, at);
    fonts_ = MakeFonts(dpi);
    SetChildFonts(window_, fonts_.window.get());
  }

  std::wstring title_;
  std::wstring prompt_;
  TFonts fonts_;
};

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
    TInputTextDialog dialog(Wide(title), Wide(prompt), Wide(initialText));
    const INT_PTR result = dialog.Ask(WindowOf(owner));
    if (result == -1) throw ETextError(Text("The text-input dialog could not be shown."));
    if (result != IDOK) return {};
    return {true, Narrow(dialog.text)};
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
    const std::wstring title = TrWide(kErrorTitle);
    const std::wstring okText = TrWide(kOkButton);
    const std::wstring exitText = TrWide(kExitButton);
    const TASKDIALOG_BUTTON buttons[] = {{IDOK, okText.c_str()}, {kExitCommand, exitText.c_str()}};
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
