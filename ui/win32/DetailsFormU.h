// The details window's Win32 face: a modeless dialog made from its layout (IDD_DETAILSFORM) over
// the main window, with one window procedure, holding the folder with "Open folder", the filter
// box, the list of files and subfolders, and the totals under it, handed to the shared
// TDetailsFormLogic (DetailsFormLogic.h). The list is an owner-data list view: it keeps no text
// and asks for each cell as it paints it, which the logic's rows give, so a location of a million
// files opens at once. The window never deletes anything.
//
// The window frees itself, and its logic, once it has been destroyed and none of its handlers is
// still running: closed by the user, by the logic (a rebuild of the list), or with the main window
// that owns it.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DetailsFormLogic.h"
#include "DialogWindow.h"
#include "Layout.h"
#include "Win32Ui.h"

namespace brisko::ui::win32 {

// Shows `folder` in the desktop's file manager: the shell's verb "open" of the class "Folder" on
// the path, which the shell then takes for a folder without looking at what it names. A file that
// has taken the folder's place since it was checked (another user's program, say) is never run,
// however it is named. Throws std::runtime_error when the shell cannot show it.
void ShowFolderInShell(HWND owner, const std::wstring& folder);

}  // namespace brisko::ui::win32

class TDetailsForm final : public brisko::ui::win32::TDialogWindow, private brisko::ui::IDetailsFormView {
 public:
  // Opens and shows the details window of line `line`'s location over `owner`; throws
  // std::runtime_error when the window cannot be made.
  static TDetailsForm& Open(brisko::ui::TMainFormLogic& mainLogic, int line, HWND owner);

  // The rows selected in the list, top to bottom.
  std::vector<std::size_t> SelectedRows() const;

  // Shows a folder in the desktop's file manager: ShowFolderInShell, unless a test puts something
  // else in its place (an empty function puts the shell's back).
  using TFolderOpener = std::function<void(HWND owner, const std::wstring& folder)>;
  static void SetFolderOpener(TFolderOpener opener);

 private:
  friend struct std::default_delete<TDetailsForm>;
  TDetailsForm(brisko::ui::TMainFormLogic& mainLogic, int line);
  ~TDetailsForm() override;

  // Counts the handlers running, so that the form goes only once none is (AfterMessage).
  INT_PTR HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  // Once no handler of the window runs any longer: destroys the window when the logic closed it,
  // and frees the form once the window is gone.
  void AfterMessage();
  INT_PTR OnNotify(NMHDR& header);
  void SetUpControls();
  // Lays the window out at `dpi` and makes its fonts for it; `at` moves its frame.
  void ScaleTo(int dpi, const POINT* at) override;
  // Places the controls for the client area's size: each keeps its distance to the edges it
  // follows.
  void PlaceControls();
  // Widens the buttons whose captions need more room than the layout gives them, into the labels
  // beside them (fitted_).
  void FitButtons(int dpi);
  // The path column takes the width that the size and the time leave.
  void FitColumns();
  void ShowListMenu(LPARAM where);
  void SelectAll();

  // IDetailsFormView
  brisko::ui::TDialogOwner Owner() override;
  void SetTitle(const std::string& text) override;
  void SetFolder(const std::string& text, bool canOpen) override;
  void SetNotice(const std::string& text) override;
  void RowsReset() override;
  void SetSortIndicator(brisko::ui::TDetailsColumn column, bool descending) override;
  void SetSummary(const std::string& text) override;
  void CopyText(const std::string& text) override;
  void OpenFolder(const std::string& path) override;
  void BringToFront() override;
  void Close() override;

  brisko::ui::win32::TLayout layout_;
  // The layout with the buttons as wide as their captions need.
  brisko::ui::win32::TLayout fitted_;
  int dpi_ = USER_DEFAULT_SCREEN_DPI;
  brisko::ui::win32::TFonts fonts_;
  brisko::ui::win32::TWindowIcons icons_;
  std::unique_ptr<brisko::ui::TDetailsFormLogic> logic_;
  int depth_ = 0;         // handlers of the window running now, nested ones included
  bool closing_ = false;  // the logic closed the window; it goes once no handler runs
  bool selfOwned_ = false;
};
