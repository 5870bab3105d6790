// The settings window's Win32 face: a dialog made from its layout (IDD_SETTINGSFORM), with one
// window procedure, holding the label, the toolbar with Add and Remove (pictures 2 and 3 of the
// main window's image list) and the report-style list of custom clean paths, handed to the shared
// TSettingsFormLogic (SettingsFormLogic.h), which reads and changes the settings file.
#pragma once

#include <memory>

#include "Layout.h"
#include "SettingsFormLogic.h"
#include "Win32Ui.h"

class TSettingsForm final : private brisko::ui::ISettingsFormView {
 public:
  // Stores itself in SettingsForm first. The window itself is made each time it is shown.
  explicit TSettingsForm(HINSTANCE instance);
  ~TSettingsForm() override;
  TSettingsForm(const TSettingsForm&) = delete;
  TSettingsForm& operator=(const TSettingsForm&) = delete;

  // Shows the window modally over `owner`, its showing refilling the list from the settings file;
  // returns once the user has closed it.
  void ShowModal(HWND owner);
  // The window while it is shown; nullptr otherwise.
  HWND Handle() const { return window_; }
  HWND Control(int id) const { return GetDlgItem(window_, id); }

  // The message shown when a new entry's name begins with ";".
  static std::wstring CommentNameMessage();

 private:
  static INT_PTR CALLBACK SettingsFormProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void ScaleTo(int dpi, const POINT* at);

  // ISettingsFormView
  brisko::ui::TDialogOwner Owner() override;
  void ClearRows() override;
  void AddRow(const std::string& name, const std::string& folder) override;
  int SelectedRow() const override;

  HINSTANCE instance_;
  HWND window_ = nullptr;
  brisko::ui::win32::TLayout layout_;
  brisko::ui::win32::TFonts fonts_;
  std::unique_ptr<brisko::ui::TSettingsFormLogic> logic_;
};

// The one settings window, set as soon as its construction begins; nullptr when there is none.
extern TSettingsForm* SettingsForm;
