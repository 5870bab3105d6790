// The details window of one location, without any GUI library: what the location's last Analyze
// found (TLocationDetails), its folder, the filter, the sort order, copying paths and opening the
// folder in the desktop's file manager. It never deletes anything.
//
// A details window belongs to the main window's logic, which tells it when a run starts and ends
// and when the list of locations is rebuilt. While Analyze or Clean runs, the window shows that
// its location is being worked on and reads nothing of it; when the run has ended it loads the
// rows again, keeping its filter and sort order. A rebuild of the list frees the locations: the
// window closes. Before the location's first Analyze it says that it has not been analysed yet.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "Dialogs.h"
#include "LocationDetails.h"
#include "Translation.h"

namespace brisko::ui {

class TMainFormLogic;

// What the logic needs of a details window's controls. Texts are UTF-8.
class IDetailsFormView {
 public:
  virtual ~IDetailsFormView() = default;

  virtual TDialogOwner Owner() = 0;
  virtual void SetTitle(const std::string& text) = 0;
  // The line above the list that names the location's folder; `canOpen` enables the command that
  // opens it.
  virtual void SetFolder(const std::string& text, bool canOpen) = 0;
  // A sentence that stands instead of the list when there is nothing to list yet; empty: the list
  // is shown.
  virtual void SetNotice(const std::string& text) = 0;
  // The rows changed as a whole (their number, order or content): the list reads them again from
  // the logic's Rows(), and keeps no selection.
  virtual void RowsReset() = 0;
  virtual void SetSortIndicator(TDetailsColumn column, bool descending) = 0;
  // The line under the list: counts and totals.
  virtual void SetSummary(const std::string& text) = 0;
  // Puts the text on the clipboard.
  virtual void CopyText(const std::string& text) = 0;
  // Shows the folder in the desktop's file manager.
  virtual void OpenFolder(const std::string& path) = 0;
  // Raises the window above the others and gives it the focus.
  virtual void BringToFront() = 0;
  // Closes the window for good; the face then frees it and its logic.
  virtual void Close() = 0;
};

class TDetailsFormLogic {
 public:
  // The details of location `location` of `main`'s scanner, shown in `view`; it joins `main` until
  // it is freed.
  TDetailsFormLogic(TMainFormLogic& main, int location, IDetailsFormView& view);
  ~TDetailsFormLogic();
  TDetailsFormLogic(const TDetailsFormLogic&) = delete;
  TDetailsFormLogic& operator=(const TDetailsFormLogic&) = delete;

  // The face's events. An error that ends one is shown in the error box.
  // The window is shown: title, folder, rows.
  void Shown();
  // A column's header was clicked: sorts by it, the other way round when it was already the order.
  void SortClicked(TDetailsColumn column);
  void FilterChanged(const std::string& text);
  // Copies the full paths of the given rows (as Rows() numbers them), one a line.
  void CopyClicked(const std::vector<std::size_t>& rows);
  void OpenFolderClicked();

  // The rows the list shows; empty while there is nothing to list.
  const TLocationDetails& Rows() const { return rows_; }
  // The location's index in the scanner's list; -1 once the list was rebuilt or the main window
  // has gone.
  int Location() const { return location_; }

  // Called by the main window's logic.
  void BringToFront() { view_.BringToFront(); }
  void RunStarted();
  void RunEnded();
  void ListRebuilt();
  // The main window is closing and the program ends with it: the window goes at once.
  void MainClosing();
  void MainGone();

  // The window's texts in English (Translation.h); the logic and the faces show them translated.
  static constexpr const char* kNotAnalysed =
      Msg("This location has not been analysed yet. Press Analyze in the main window to see what it holds.");
  static constexpr const char* kBeingWorkedOn =
      Msg("The locations are being analysed or cleaned. This list comes back when that has finished.");
  static constexpr const char* kNoFolder = Msg("No folder on this system");
  static constexpr const char* kCopyCommand = Msg("Copy paths");
  static constexpr const char* kOpenFolderCommand = Msg("Open folder");
  static constexpr const char* kFilterPrompt = Msg("Filter by a part of the path");
  static constexpr const char* kCloseCommand = Msg("Close");

  // The Information box's text when the program runs with administrator rights on a system where
  // a file manager would run with them too.
  static std::string ElevatedOpenMessage(const std::string& folder);

 private:
  template <class Body>
  void Event(Body&& body);
  // Reads the location again, or shows why it cannot.
  void Refresh();
  void ShowRows();
  const TJunkItem* Item() const;

  TMainFormLogic* main_;
  int location_;
  IDetailsFormView& view_;
  TLocationDetails rows_;
};

}  // namespace brisko::ui
