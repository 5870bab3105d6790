// The settings window: the custom clean paths of the settings file, one row each (name and
// folder), with Add and Remove. Every change is written to the file before its handler returns;
// the window keeps nothing but the rows it shows.
#pragma once

#include <memory>

#include <QDialog>

namespace Ui {
class SettingsForm;
}

class TSettingsForm : public QDialog {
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
  void FormCreate();
  void FormShow();
  void btnAddClick();
  void btnRemoveClick();
  void LoadPaths();

  std::unique_ptr<Ui::SettingsForm> ui;
};

// The one settings window, set as soon as its construction begins; nullptr when there is none.
extern TSettingsForm* SettingsForm;
