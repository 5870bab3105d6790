// The settings window's behaviour, without any GUI library: the custom clean paths of the
// settings file, one row each (name and folder), with Add and Remove through the dialogs layer.
// Add refuses, in the error box and writing nothing, a folder that a custom location may not be
// (ProtectedFolders.h).
// Every change is written to the file before its handler returns; the logic keeps nothing but the
// names of the rows it shows. When the program may not change its settings file
// (IniFileReadOnlyReason), Add and Remove show that reason in the error box and ask nothing. A
// face (Qt, Win32) owns the controls, implements ISettingsFormView and hands its events to a
// TSettingsFormLogic.
#pragma once

#include <string>
#include <vector>

#include "Dialogs.h"
#include "Translation.h"

namespace brisko::ui {

// What the logic needs of the settings window's controls. Texts are UTF-8.
class ISettingsFormView {
 public:
  virtual ~ISettingsFormView() = default;

  // The window as the dialogs layer takes it, for boxes shown over it.
  virtual TDialogOwner Owner() = 0;
  // lvCustomCleanPaths: rows of a name and a folder; at most one row selected.
  virtual void ClearRows() = 0;
  // Appends a row. `name` is the entry's name as the file holds it, which need not be valid UTF-8.
  virtual void AddRow(const std::string& name, const std::string& folder) = 0;
  // The selected row; -1 when none is.
  virtual int SelectedRow() const = 0;
};

class TSettingsFormLogic {
 public:
  explicit TSettingsFormLogic(ISettingsFormView& view);

  // The face's events. Each runs its handler; an error that ends one is shown in the error box.
  void Shown();
  void AddClicked();
  void RemoveClicked();

  // The error box's text when a new entry's name begins with ";".
  static std::string CommentNameMessage();

  // The window's texts and its dialogs' in English (Translation.h); the logic and the faces show
  // them translated.
  static constexpr const char* kTitle = Msg("Settings");
  static constexpr const char* kExplanation = Msg("Here you can add or remove custom paths to be cleaned");
  static constexpr const char* kAddCaption = Msg("Add");
  static constexpr const char* kRemoveCaption = Msg("Remove");
  static constexpr const char* kNameTitle = Msg("Enter Name");
  static constexpr const char* kNamePrompt = Msg("Type anything as name for new clean path");
  static constexpr const char* kFolderTitle = Msg("Select custom clean path");
  static constexpr const char* kConfirmTitle = Msg("Confirm");

 private:
  void FormCreate();
  void FormShow();
  void btnAddClick();
  void btnRemoveClick();
  void LoadPaths();

  ISettingsFormView& view_;
  // The name of row i as the settings file holds it.
  std::vector<std::string> rowNames_;
};

}  // namespace brisko::ui
