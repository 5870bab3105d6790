// The settings window's Win32 face: a dialog made from its layout (IDD_SETTINGSFORM), with one
// window procedure, holding the label, the toolbar with Add and Remove (pictures 2 and 3 of the
// windows' image list) and the report-style list of custom clean paths, handed to the shared
// TSettingsFormLogic (SettingsFormLogic.h), which reads and changes the settings file.
#pragma once

#include <memory>

#include "DialogWindow.h"
#include "Layout.h"
#include "Pictures.h"
#include "SettingsFormLogic.h"
#include "Win32Ui.h"

// The window is there while it is shown (Handle() is nullptr otherwise).
class TSettingsForm final : public brisko::ui::win32::TDialogWindow, private brisko::ui::ISettingsFormView {
 public:
  // Stores itself in SettingsForm first. The window itself is made each time it is shown; its
  // toolbar shows pictures 2 and 3 of `pictures`, which must outlive it.
  TSettingsForm(HINSTANCE instance, const brisko::ui::win32::TWindowPictures& pictures);
  ~TSettingsForm() override;

  // Shows the window modally over `owner`, its showing refilling the list from the settings file;
  // returns once the user has closed it.
  void ShowModal(HWND owner);

 private:
  INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void ScaleTo(int dpi, const POINT* at) override;

  // ISettingsFormView
  brisko::ui::TDialogOwner Owner() override;
  void ClearRows() override;
  void AddRow(const std::string& name, const std::string& folder) override;
  int SelectedRow() const override;

  HINSTANCE instance_;
  const brisko::ui::win32::TWindowPictures& pictures_;
  brisko::ui::win32::TLayout layout_;
  brisko::ui::win32::TFonts fonts_;
  std::unique_ptr<brisko::ui::TSettingsFormLogic> logic_;
  // The toolbar buttons' captions, in the windows' language.
  std::wstring addText_;
  std::wstring removeText_;
};

// The one settings window, set as soon as its construction begins; nullptr when there is none.
extern TSettingsForm* SettingsForm;
