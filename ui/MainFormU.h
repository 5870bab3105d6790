// The main window: the list of junk locations with their sizes and ticks, and the commands
// Analyze, Clean, About and Settings.
//
// The window owns the scanner. Line i of the list always belongs to location i of the scanner.
// Analyze and Clean run inside their click handlers and let pending events run now and then, so
// the window stays usable while they work; meanwhile nothing may rebuild the list or start another
// run: a second Analyze or Clean is ignored, a settings window closed in the middle rebuilds the
// list once the run has ended, and closing the window stops the run and closes when it has
// unwound.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QElapsedTimer>
#include <QImage>
#include <QWidget>

#include "BriskoUtils.h"
#include "CheckListBox.h"
#include "ImageList.h"

namespace Ui {
class MainForm;
}

class TMainForm : public QWidget {
  Q_OBJECT

 public:
  // Stores itself in MainForm first, then builds the layout and runs FormCreate.
  explicit TMainForm(QWidget* parent = nullptr);
  // Runs FormDestroy, which frees the scanner and every location.
  ~TMainForm() override;

  // Four 16 x 16 pictures: 0 the empty check box, 1 the ticked one, 2 the add and 3 the remove
  // picture of the settings window's toolbar.
  std::unique_ptr<brisko::ui::TImageList> ilImages;

  // The scanner, for reading only (tests look at what it holds).
  const brisko::TBriskoObject& Scanner() const { return *Cleaner; }
  // True while Analyze or Clean runs.
  bool Running() const { return running_ != TRun::kNone; }

  // The size line of a location: its name, one space, its size in kilobytes, then " kb".
  static QString SizeLine(const brisko::TJunkItem& item);
  // The About box's text: six lines joined by CR LF.
  static QString AboutText();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  enum class TRun { kNone, kAnalyze, kClean };

  void FormCreate();
  void FormDestroy();
  void FormShow();
  void OnJunkFound(const std::string& path);
  void btnAnalyzeClick();
  void btnCleanClick();
  void btnAboutClick();
  void btnSettingsClick();
  void chkJunkItemsDrawItem(brisko::ui::TCheckListBox& Control, int Index, const QRect& ARect,
                            brisko::ui::TOwnerDrawState State, QPainter& canvas);
  void LoadJunkItems();

  void ConnectHandlers();
  // Refills the list with the locations' names, none ticked, and converts their icons.
  void FillWithNames();
  void AnalyzeAll();
  void CleanTicked();
  void RestoreAfterAnalyze();
  // Runs `body` as the one running operation, then closes the window or rebuilds the list if that
  // was asked for meanwhile. An error from `body` passes on unless the window is closing.
  void RunExclusively(TRun run, void (TMainForm::*body)());
  // Lets pending events run, unless they ran less than an interval ago and `now` is false.
  void RunPendingEvents(bool now);

  std::unique_ptr<Ui::MainForm> ui;
  std::unique_ptr<brisko::TBriskoObject> Cleaner;
  // Icon of location i, its black pixels made transparent; made when the list is filled.
  std::vector<QImage> itemIcons_;

  TRun running_ = TRun::kNone;
  bool reloadPending_ = false;
  bool closeRequested_ = false;
  bool shown_ = false;
  bool firstFileOfRun_ = false;
  std::string currentPath_;
  QElapsedTimer eventClock_;
};

// The one main window, set as soon as its construction begins; nullptr when there is none.
extern TMainForm* MainForm;

// The check glyphs: copies of images 1 (ticked) and 0 (empty) of the main window's image list,
// made when the first main window is created and kept until the program ends.
extern QImage bmpChecked;
extern QImage bmpUnchecked;
