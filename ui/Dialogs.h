// The standard dialogs that the windows show, behind one interface so that tests can answer them
// from a script. Each face implements it with its platform's own dialogs and sets it as the
// standard one; the windows' logic calls Dialogs() and nothing else to ask the user.
//
// Texts are UTF-8. Folders are paths as the engine takes them.
#pragma once

#include <string>

#include "Translation.h"

namespace brisko::ui {

// The window over which a dialog stands, as its face knows it (a QWidget*, an HWND). The shared
// layer only hands it on; nullptr stands for no window.
struct TDialogOwner {
  void* window = nullptr;
};

struct TTextAnswer {
  bool ok = false;  // false: the user cancelled
  std::string text;
};

// What the user chose in the error box.
enum class TErrorChoice {
  kContinue,  // OK, Escape or the close box: the program goes on
  kExit,      // "Exit Brisko": the program ends
};

struct TFolderAnswer {
  bool ok = false;   // false: no folder was chosen
  std::string path;  // the chosen folder's full path
};

class IDialogs {
 public:
  virtual ~IDialogs() = default;

  // A one-line text input with OK and Cancel; `initialText` stands in the edit field.
  virtual TTextAnswer InputText(TDialogOwner owner, const std::string& title, const std::string& prompt,
                                const std::string& initialText) = 0;
  // A folder chooser; an empty `initialFolder` lets it open at its own default place.
  virtual TFolderAnswer ChooseFolder(TDialogOwner owner, const std::string& title,
                                     const std::string& initialFolder) = 0;
  // A question with Yes and No, Yes the default. True only for Yes (No, Escape and closing the box
  // all give false).
  virtual bool Confirm(TDialogOwner owner, const std::string& title, const std::string& text) = 0;
  // An information box with one OK button. The program's icon, `iconSize` pixels square (pixels
  // at 96 dots per inch), stands where the information symbol would.
  virtual void Information(TDialogOwner owner, const std::string& title, const std::string& text,
                           int iconSize) = 0;
  // The error box: the text of an error that ended a command, with OK (the default, also taken by
  // Escape and the close box) and kExitButton, which lets the user end the program. Call it
  // through ReportError (ErrorGuard.h), which ends the program when the user chose so.
  virtual TErrorChoice Critical(TDialogOwner owner, const std::string& text) = 0;
};

// The dialogs in use: those a test installed, else the face's standard ones. Throws
// std::logic_error when neither exists (a window without a face).
IDialogs& Dialogs();
// Installs `dialogs` (not owned; nullptr puts the standard ones back) and returns the previous one.
IDialogs* InstallDialogs(IDialogs* dialogs);
// Called by a face before its first window: its platform's dialogs (not owned; they must outlive
// every window).
void SetStandardDialogs(IDialogs* dialogs);

// The title of the error box and its button that ends the program, and the buttons of the
// dialogs, in English (Translation.h): the faces show them translated. "&" marks the letter that
// presses a button with Alt, where a face shows one.
inline constexpr const char* kErrorTitle = Msg("Error");
inline constexpr const char* kExitButton = Msg("Exit Brisko");
inline constexpr const char* kOkButton = Msg("OK");
inline constexpr const char* kCancelButton = Msg("Cancel");
inline constexpr const char* kYesButton = Msg("&Yes");
inline constexpr const char* kNoButton = Msg("&No");

}  // namespace brisko::ui
