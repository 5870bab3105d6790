// The settings window's Qt face: the label, the toolbar with Add and Remove and the list of
// custom clean paths, handed to the shared TSettingsFormLogic (SettingsFormLogic.h), which reads
// and changes the settings file.
#pragma once

#include <memory>
#include <string>

#include <QDialog>

#include "SettingsFormLogic.h"

namespace Ui {
class SettingsForm;
}

class TSettingsForm : public QDialog, private brisko::ui::ISettingsFormView {
  Q_OBJECT

 public:
  // The toolbar takes its pictures from MainForm->ilImages, so the main window must exist first.
  explicit TSettingsForm(QWidget* parent = nullptr);
  ~TSettingsForm() override;

  // The message shown when a new entry's name begins with ";".
  static QString CommentNameMessage();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // Puts the window's frame, the window manager's decoration included, at the centre of the
  // screen's available area.
  void CentreOnScreen();

  // ISettingsFormView
  brisko::ui::TDialogOwner Owner() override;
  void ClearRows() override;
  void AddRow(const std::string& name, const std::string& folder) override;
  int SelectedRow() const override;

  std::unique_ptr<Ui::SettingsForm> ui;
  std::unique_ptr<brisko::ui::TSettingsFormLogic> logic_;
};

// The one settings window, set as soon as its construction begins; nullptr when there is none.
extern TSettingsForm* SettingsForm;
