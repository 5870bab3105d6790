// The main window's Win32 face: a dialog made from its layout (IDD_MAINFORM), with one window
// procedure, whose controls and events are handed to the shared TMainFormLogic, which owns the
// scanner and decides what every command does (MainFormLogic.h). The junk list is an owner-drawn
// list box (CheckListBox.h) whose rows the logic's drawing steps paint. A line opens its details
// window (DetailsFormU.h) by a double click, Enter or its context menu.
#pragma once

#include <memory>
#include <vector>

#include "CheckListBox.h"
#include "DialogWindow.h"
#include "Layout.h"
#include "MainFormLogic.h"
#include "Pictures.h"
#include "RowCanvas.h"
#include "Win32Ui.h"

class TSettingsForm;

class TMainForm final : public brisko::ui::win32::TDialogWindow, private brisko::ui::IMainFormView {
 public:
  // Stores itself in MainForm first, then creates the window, hidden, from the layout in
  // `instance`'s resources and runs FormCreate. The window makes `pictures` for its resolution and
  // draws the check glyphs from them; its Settings button shows `settings`. Both must outlive it.
  TMainForm(HINSTANCE instance, brisko::ui::win32::TWindowPictures& pictures, TSettingsForm& settings);
  // Destroys the window if it is still there, then runs FormDestroy, which frees the scanner.
  ~TMainForm() override;

  // Shows the window; its first showing builds the list of locations.
  void Show(int showCommand);

  // The scanner, for reading only (tests look at what it holds).
  const brisko::TBriskoObject& Scanner() const { return logic_->Scanner(); }
  // True while Analyze or Clean runs.
  bool Running() const { return logic_->Running(); }

 private:
  // The list's line height is asked for while the list is created, before the window knows its
  // object: this procedure answers it and hands every other message on.
  static INT_PTR CALLBACK MainFormProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  bool CanClose() override;

  // Gives the controls their captions in the windows' language.
  void SetCaptions();
  void FormCreate();
  // Lays the window out at `dpi` and makes its fonts and pictures for it; `at` moves its frame.
  void ScaleTo(int dpi, const POINT* at) override;
  // Widens the buttons for captions longer than the layout leaves room for (TMainFormLogic::
  // ButtonWidth), and narrows what stands right of them by as much.
  void FitButtons(int dpi);
  void chkJunkItemsDrawItem(const DRAWITEMSTRUCT& item);
  // The context menu of a line, with its one command "Details"; `where` is WM_CONTEXTMENU's point.
  void chkJunkItemsContextMenu(LPARAM where);
  void EnableControl(int id, bool enabled);
  // Ends the program at the user's word (the error box's "Exit Brisko"): the modal windows open
  // over the main window close first, innermost first, as their close boxes close them (one that
  // refuses stays open), then the main window closes as its close box does, so that a running
  // Analyze or Clean stops first.
  void CloseWithModalWindows();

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
  void ProcessMessages() override;
  void ShowSettings() override;
  void ShowDetails(int line) override;
  void Close() override;

  HINSTANCE instance_;
  brisko::ui::win32::TWindowPictures& pictures_;
  TSettingsForm& settings_;
  brisko::ui::win32::TLayout layout_;
  int dpi_ = USER_DEFAULT_SCREEN_DPI;
  brisko::ui::win32::TFonts fonts_;
  std::vector<brisko::ui::win32::TImageList> glyphs_;  // one per button
  brisko::ui::win32::TWindowIcons icons_;
  brisko::ui::win32::TRowCanvas canvas_;
  std::unique_ptr<brisko::ui::TMainFormLogic> logic_;
};

// The one main window, set as soon as its construction begins; nullptr when there is none.
extern TMainForm* MainForm;
