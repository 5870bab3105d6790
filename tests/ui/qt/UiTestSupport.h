// What the window tests share: a dialogs layer answered from a script, and a fixture that gives
// each test its own settings file and built-in locations' folders, and the program's two windows.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "BuiltinFolders.h"
#include "CheckListBox.h"
#include "Dialogs.h"

class TMainForm;
class TSettingsForm;
class QPushButton;
class QLabel;
class QProgressBar;

namespace brisko::ui::test {

// One dialog that a window showed.
struct TAsked {
  QString kind;  // "InputText", "ChooseFolder", "Confirm", "Information" or "Critical"
  QString title;
  QString text;     // the prompt or message
  QString initial;  // the initial text or folder
  QSize iconSize;   // the Information box's icon
  friend bool operator==(const TAsked&, const TAsked&) = default;
};

// The user's answer to the next dialog that asks something: ok false is Cancel or No.
struct TAnswer {
  bool ok = false;
  QString text;  // the text typed or the folder chosen
};

// Records every dialog and answers from a queue; installed while it exists. A question asked
// with the queue empty is answered with Cancel and counted in `unanswered`. Texts are recorded as
// Qt shows them; a folder typed as an answer goes to the window as the file system names it.
class TScriptedDialogs final : public IDialogs {
 public:
  TScriptedDialogs();
  ~TScriptedDialogs() override;

  TTextAnswer InputText(TDialogOwner owner, const std::string& title, const std::string& prompt,
                        const std::string& initialText) override;
  TFolderAnswer ChooseFolder(TDialogOwner owner, const std::string& title, const std::string& initialFolder) override;
  bool Confirm(TDialogOwner owner, const std::string& title, const std::string& text) override;
  void Information(TDialogOwner owner, const std::string& title, const std::string& text, int iconSize) override;
  TErrorChoice Critical(TDialogOwner owner, const std::string& text) override;

  std::deque<TAnswer> answers;
  // The user's choices in the error box, in order; OK (kContinue) once none is left.
  std::deque<TErrorChoice> errorChoices;
  std::vector<TAsked> asked;
  int unanswered = 0;

 private:
  TAnswer Next();
  IDialogs* previous_;
};

// A temporary folder holding the settings file (its place fixed through IniFileName), a user
// the folders of the built-in locations (TBuiltinFolders). Creates the two windows on request and
// frees them, settings window first, when it ends. Every dialog goes to `dialogs` meanwhile, so
// that no test ever waits for a user.
class TUiFixture {
 public:
  TUiFixture();
  ~TUiFixture();

  TScriptedDialogs dialogs;

  QString Root() const { return dir_.path(); }
  // The built-in lines, and the path of a file that built-in line `line` counts, below Root().
  static QStringList BuiltinNames();
  static QString Junk(int line, const QString& relative);
  // The desktop's icon theme is one of the fixture's own, empty until icons are added here (before
  // the windows are made), so that no test depends on the machine's theme.
  void AddThemeIcon(const QString& name, const QImage& picture) const;
  QString IniPath() const;

  // Writes `size` bytes to the file at `relative` under Root(), creating folders.
  void WriteFile(const QString& relative, qint64 size) const;
  void MakeFolder(const QString& relative) const;
  bool Exists(const QString& relative) const;
  void WriteIni(const QByteArray& bytes) const;
  // The settings file's bytes; an empty array when it does not exist.
  QByteArray ReadIni() const;
  bool IniExists() const;

  // Creates the main window, then the hidden settings window, as the program does.
  void CreateWindows();
  // CreateWindows, then shows the main window (running its first show) and waits until it is.
  void StartProgram();
  void DestroyWindows();

  TMainForm& Main() const;
  TSettingsForm& Settings() const;
  QPushButton& Button(const char* name) const;
  QLabel& Label() const;
  QProgressBar& Progress() const;
  TCheckListBox& List() const;
  QStringList Lines() const;
  std::vector<bool> Ticks() const;

 private:
  QTemporaryDir dir_;
  std::unique_ptr<brisko::test::TBuiltinFolders> builtins_;
  QStringList oldThemePaths_;
  QStringList oldFallbackPaths_;
  QString oldTheme_;
  std::unique_ptr<TMainForm> main_;
  std::unique_ptr<TSettingsForm> settings_;
};

}  // namespace brisko::ui::test
