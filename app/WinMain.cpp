// Brisko's entry point on Windows: fixes the settings file's place, creates the windows' shared
// pictures, the settings window and the main window, which shows the other two, runs the message
// loop until the main window has closed, and frees them. The program reads no command line; it
// speaks the first of the user's preferred interface languages that it has a catalogue for.
#include <exception>

#include <objbase.h>

#include "BriskoUtils.h"
#include "MainFormU.h"
#include "MessageLoop.h"
#include "Pictures.h"
#include "SettingsFormU.h"
#include "Win32Ui.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
  brisko::UseLanguage(brisko::SystemLanguages());
  brisko::InitializeIniFileName();
  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof controls;
  controls.dwICC = ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES | ICC_BAR_CLASSES | ICC_PROGRESS_CLASS |
                   ICC_LISTVIEW_CLASSES;
  InitCommonControlsEx(&controls);
  // The folder chooser is a COM object of the shell.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  int code = 0;
  try {
    brisko::ui::win32::TWindowPictures pictures(instance);
    TSettingsForm settingsForm(instance, pictures);
    TMainForm mainForm(instance, pictures, settingsForm);
    mainForm.Show(showCommand);
    brisko::ui::win32::RunMessageLoop();
  } catch (const std::exception& error) {
    // A window that cannot be made leaves nothing to show the error in but a message box.
    const auto* text = dynamic_cast<const brisko::ETextError*>(&error);
    MessageBoxW(nullptr, brisko::ui::win32::Wide(text != nullptr ? text->Text().Local() : error.what()).c_str(),
                brisko::ui::win32::TrWide(brisko::ui::kErrorTitle).c_str(), MB_OK | MB_ICONERROR);
    code = 1;
  }
  if (SUCCEEDED(com)) CoUninitialize();
  brisko::FinalizeIniFileName();
  return code;
}
