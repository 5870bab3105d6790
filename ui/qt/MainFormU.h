// The main window's Qt face: the controls of the layout and their events, handed to the shared
// TMainFormLogic, which owns the scanner and decides what every command does (MainFormLogic.h).
#pragma once

#include <memory>
#include <string>

#include <QImage>
#include <QWidget>

#include "BriskoUtils.h"
#include "CheckListBox.h"
#include "ImageList.h"
#include "MainFormLogic.h"

class TSettingsForm;

namespace Ui {
class MainForm;
}

class TMainForm : public QWidget, private brisko::ui::IMainFormView {
  Q_OBJECT

 public:
  // Stores itself in MainForm first, then builds the layout and runs FormCreate, which takes the
  // check glyphs from `ilImages` (WindowImages). Its Settings button shows `settings`; both must
  // outlive the window. While it exists, the program ends (the error box's "Exit Brisko",
  // ProgramEnd.h) by closing it and the modal windows above it, as a termination signal does
  // (CloseMainWindow.h).
  TMainForm(const brisko::ui::TImageList& images, TSettingsForm& settings, QWidget* parent = nullptr);
  // Runs FormDestroy, which frees the scanner and every location.
  ~TMainForm() override;

  // The scanner, for reading only (tests look at what it holds).
  const brisko::TBriskoObject& Scanner() const { return logic_->Scanner(); }
  // True while Analyze or Clean runs.
  bool Running() const { return logic_->Running(); }

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void FormCreate();
  // Widens the buttons for captions longer than the layout leaves room for (TMainFormLogic::
  // ButtonWidth), and narrows what stands right of them by as much.
  void FitButtons();
  void ConnectHandlers();
  void chkJunkItemsDrawItem(brisko::ui::TCheckListBox& Control, int Index, const QRect& ARect,
                            brisko::ui::TOwnerDrawState State, QPainter& canvas);

  // IMainFormView
  brisko::ui::TDialogOwner Owner() override;
  void SetTitle(const std::string& text) override;
  void SetCurrentItemText(const std::string& text) override;
  void SetStatusText(const std::string& text) override;
  void SetAnalyzeEnabled(bool enabled) override;
  void SetCleanEnabled(bool enabled) override;
  void SetMarquee(bool marquee) override;
  int LineCount() const override;
  void ClearLines() override;
  void AddLine(const std::string& text) override;
  void SetLineText(int line, const std::string& text) override;
  void SetLineTip(int line, const std::string& text) override;
  bool LineChecked(int line) const override;
  void SetLineChecked(int line, bool checked) override;
  bool ThemeIcon(const std::vector<std::string>& names, brisko::platform::Image& out) override;
  void ProcessMessages() override;
  void ShowSettings() override;
  void ShowDetails(int line) override;
  void Close() override;
  void chkJunkItemsContextMenu(const QPoint& at);

  const brisko::ui::TImageList& ilImages;
  TSettingsForm& settings_;
  // The check glyphs: copies of images 1 (ticked) and 0 (empty) of ilImages, made by FormCreate.
  QImage bmpChecked;
  QImage bmpUnchecked;
  std::unique_ptr<Ui::MainForm> ui;
  std::unique_ptr<brisko::ui::TMainFormLogic> logic_;
};

// The one main window, set as soon as its construction begins; nullptr when there is none.
extern TMainForm* MainForm;
