#include "SettingsFormLogic.h"

#include "BriskoUtils.h"
#include "ErrorGuard.h"
#include "IniStore.h"
#include "ProtectedFolders.h"

namespace brisko::ui {

TSettingsFormLogic::TSettingsFormLogic(ISettingsFormView& view) : view_(view) { FormCreate(); }

void TSettingsFormLogic::Shown() {
  Guarded(view_.Owner(), [this] { FormShow(); });
}

void TSettingsFormLogic::AddClicked() {
  Guarded(view_.Owner(), [this] { btnAddClick(); });
}

void TSettingsFormLogic::RemoveClicked() {
  Guarded(view_.Owner(), [this] { btnRemoveClick(); });
}

std::string TSettingsFormLogic::CommentNameMessage() {
  return Tr("A name cannot begin with \";\": the settings file would take it for a comment.");
}

void TSettingsFormLogic::FormCreate() {}

void TSettingsFormLogic::FormShow() { LoadPaths(); }

void TSettingsFormLogic::LoadPaths() {
  view_.ClearRows();
  rowNames_.clear();
  TIniStore store(IniFileName());
  std::vector<std::string> names;
  store.ReadSectionNames(names);
  for (const std::string& name : names) {
    view_.AddRow(name, store.ReadValue(name, "Path", ""));
    rowNames_.push_back(name);
  }
}

void TSettingsFormLogic::btnAddClick() {
  // A settings file that may not be changed refuses before the user has typed anything.
  RequireChangeable(IniFileName());
  TTextAnswer name = Dialogs().InputText(view_.Owner(), Tr(kNameTitle), Tr(kNamePrompt), "");
  if (!name.ok) return;
  if (name.text.starts_with(';')) {
    // The file would read such a section as a comment: the entry could never be listed or removed.
    ReportError(view_.Owner(), CommentNameMessage());
    LoadPaths();
    return;
  }
  TFolderAnswer folder = Dialogs().ChooseFolder(view_.Owner(), Tr(kFolderTitle), "");
  if (folder.ok) {
    // Clean empties a custom location's folder: one that holds the system, a home folder, the
    // program or its settings is refused before anything is written.
    const std::string refused = RefusedLocationMessage(folder.path, IniFileName());
    if (!refused.empty()) {
      ReportError(view_.Owner(), refused);
      LoadPaths();
      return;
    }
    TIniStore store(IniFileName());
    store.WriteValue(name.text, "Path", folder.path);
  }
  LoadPaths();
}

void TSettingsFormLogic::btnRemoveClick() {
  RequireChangeable(IniFileName());
  const int selected = view_.SelectedRow();
  if (selected >= 0 && static_cast<std::size_t>(selected) < rowNames_.size()) {
    const std::string name = rowNames_[static_cast<std::size_t>(selected)];
    // TRANSLATORS: %1 is the name of a custom location.
    if (Dialogs().Confirm(view_.Owner(), Tr(kConfirmTitle), Tr("Remove %1?", {name})))
      RemoveEntry(IniFileName(), name);
  }
  LoadPaths();
}

}  // namespace brisko::ui
