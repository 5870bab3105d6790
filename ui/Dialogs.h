// The standard dialogs that the program's windows show, behind one interface so that tests can
// answer them from a script. The windows call Dialogs() and nothing else to ask the user.
#pragma once

#include <QPixmap>
#include <QString>

class QWidget;

namespace brisko::ui {

struct TTextAnswer {
  bool ok = false;  // false: the user cancelled
  QString text;
};

struct TFolderAnswer {
  bool ok = false;  // false: no folder was chosen
  QString path;     // the chosen folder's full path
};

class IDialogs {
 public:
  virtual ~IDialogs() = default;

  // A one-line text input with OK and Cancel; `initialText` stands in the edit field.
  virtual TTextAnswer InputText(QWidget* parent, const QString& title, const QString& prompt,
                                const QString& initialText) = 0;
  // A folder chooser; an empty `initialFolder` lets it open at its own default place.
  virtual TFolderAnswer ChooseFolder(QWidget* parent, const QString& title, const QString& initialFolder) = 0;
  // A question with Yes and No, Yes the default. True only for Yes (No, Escape and closing the box
  // all give false).
  virtual bool Confirm(QWidget* parent, const QString& title, const QString& text) = 0;
  // An information box with one OK button, showing `icon` where the information symbol stands.
  virtual void Information(QWidget* parent, const QString& title, const QString& text, const QPixmap& icon) = 0;
  // The error box: the text of an error that ended a command.
  virtual void Critical(QWidget* parent, const QString& text) = 0;
};

// The dialogs in use: Qt's standard ones unless a test installed others.
IDialogs& Dialogs();
// Installs `dialogs` (not owned; nullptr puts the standard ones back) and returns the previous one.
IDialogs* InstallDialogs(IDialogs* dialogs);

// The title of the error box.
inline constexpr const char* kErrorTitle = "Error";

}  // namespace brisko::ui
