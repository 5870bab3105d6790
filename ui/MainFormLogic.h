// The main window's behaviour, without any GUI library: the commands Analyze, Clean, About and
// Settings in their order, what each enables and shows, the line-to-location rule, and what may
// happen while a run is going on. A face (Qt, Win32) owns the controls, implements
// IMainFormView for them, and hands its events to a TMainFormLogic.
//
// The logic owns the scanner. Line i of the list always belongs to location i of the scanner.
// Analyze and Clean run inside their click handlers and let the face's pending events run now and
// then, so the window stays usable while they work; meanwhile nothing may rebuild the list or
// start another run: a second Analyze or Clean is ignored, a settings window closed in the middle
// rebuilds the list once the run has ended, and closing the window stops the run and closes when
// it has unwound.
//
// Each location can have a details window (DetailsFormLogic.h), opened from its line. The logic
// tells the open ones when a run starts and ends, and closes them before it rebuilds the list.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "BriskoUtils.h"
#include "Dialogs.h"
#include "JunkRowPainting.h"
#include "Translation.h"

namespace brisko::ui {

class TDetailsFormLogic;

// What the logic needs of the main window's controls. Texts are UTF-8.
class IMainFormView {
 public:
  virtual ~IMainFormView() = default;

  // The window as the dialogs layer takes it, for boxes shown over it.
  virtual TDialogOwner Owner() = 0;

  virtual void SetTitle(const std::string& text) = 0;
  // lblCurrentItem.
  virtual void SetCurrentItemText(const std::string& text) = 0;
  // StatusBar1: one line of text across the status bar.
  virtual void SetStatusText(const std::string& text) = 0;
  virtual void SetAnalyzeEnabled(bool enabled) = 0;
  virtual void SetCleanEnabled(bool enabled) = 0;
  // ProgressBar1: a moving marquee while true; the normal bar, range 0 to 100 at 0, when false.
  virtual void SetMarquee(bool marquee) = 0;

  // chkJunkItems: lines of text, each with a tick and a tooltip of its own.
  virtual int LineCount() const = 0;
  virtual void ClearLines() = 0;
  // Appends a line, unticked, without a tooltip.
  virtual void AddLine(const std::string& text) = 0;
  // Replaces a line's text; its tick and its tooltip stay.
  virtual void SetLineText(int line, const std::string& text) = 0;
  // The text shown when the pointer rests on a line; empty for none.
  virtual void SetLineTip(int line, const std::string& text) = 0;
  // False for a line that does not exist.
  virtual bool LineChecked(int line) const = 0;
  virtual void SetLineChecked(int line, bool checked) = 0;

  // The picture of the first of `names` that the desktop's icon theme holds, about 32 x 32 pixels,
  // written to `out`; false when the theme holds none of them. A face without an icon theme keeps
  // this answer, and every line shows its location's own icon.
  virtual bool ThemeIcon(const std::vector<std::string>& names, platform::Image& out) {
    (void)names;
    (void)out;
    return false;
  }

  // Lets the window system's pending events run (painting, input), then returns.
  virtual void ProcessMessages() = 0;
  // Shows the settings window modally; returns once it has closed.
  virtual void ShowSettings() = 0;
  // Opens a details window, modeless, for the location of `line`, with a TDetailsFormLogic for
  // it. A face without details windows leaves it as it is.
  virtual void ShowDetails(int line) { static_cast<void>(line); }
  // Closes the window for good: the program ends. Called once a run that was asked to stop for
  // closing has unwound.
  virtual void Close() = 0;
};

class TMainFormLogic {
 public:
  // FormCreate: creates the scanner, whose list stays empty until the window is first shown.
  explicit TMainFormLogic(IMainFormView& view);
  // FormDestroy: frees the scanner and every location.
  ~TMainFormLogic();
  TMainFormLogic(const TMainFormLogic&) = delete;
  TMainFormLogic& operator=(const TMainFormLogic&) = delete;

  // The face's events. Each runs its handler; an error that ends one is shown in the error box.
  // The first showing of the window rebuilds the list; later ones do nothing.
  void Shown();
  void AnalyzeClicked();
  void CleanClicked();
  void AboutClicked();
  void SettingsClicked();
  // The user asks to close the window. True: close it now. False while Analyze or Clean runs:
  // the run is asked to stop, and the view's Close follows once it has unwound.
  bool QueryClose();
  // The user asks for the details of a line's location (a double click, Enter, the line's
  // "Details" command): its open details window comes to the front, or a new one opens.
  void DetailsClicked(int line);

  // The steps that paint row `Index` (chkJunkItemsDrawItem): `ARect` is the row in the list's
  // client pixels, `text` and `ticked` the line's, `dpi` the list's resolution, `highContrast` the
  // system's colours while its high-contrast mode is on (JunkRowPainting.h).
  std::vector<TDrawStep> chkJunkItemsDrawItem(int Index, const TRect& ARect, std::string_view text, bool ticked,
                                              TOwnerDrawState State, int dpi = 96,
                                              const TSystemColours* highContrast = nullptr) const;

  // The scanner, for reading only.
  const TBriskoObject& Scanner() const { return *Cleaner; }
  // True while Analyze or Clean runs.
  bool Running() const { return running_ != TRun::kNone; }

  // The size line of a location: its name, one space, its size in kilobytes, then " kb".
  static std::string SizeLine(const TJunkItem& item);
  // The name that the windows show for a location: a built-in one's in the chosen language (the
  // programs' names in it stay as they are), a custom one's as the settings file gives it.
  static std::string ShownName(const TJunkItem& item);
  // A line's tooltip: why the location was left alone (`reason`), else its folder, or "No folder
  // on this system" when it has none (an empty path, or an absolute one that names no folder).
  // After a Clean that could not delete everything (`notDeleted`), the lines that follow say how
  // many entries stayed, and which, with why, for the first few.
  static std::string LineTip(const TJunkItem& item, const std::string& reason,
                             const TNotDeleted* notDeleted = nullptr);
  // How many entries of a tooltip's list of what Clean could not delete are named.
  static constexpr std::size_t kTipEntries = 5;
  // The captions of the window's controls, in English (Translation.h): the faces show them
  // translated (Tr).
  static constexpr const char* kAnalyzeCaption = Msg("Analyze");
  static constexpr const char* kCleanCaption = Msg("Clean");
  static constexpr const char* kAboutCaption = Msg("About");
  static constexpr const char* kSettingsCaption = Msg("Settings");
  // lblCurrentItem at rest, which also names the list for screen readers.
  static constexpr const char* kItemsLabel = Msg("Items");
  // The command of a line's context menu that opens its details window.
  static constexpr const char* kDetailsCommand = Msg("Details");
  // The width of the window's buttons (Analyze, Clean, About, Settings), in pixels at 96 dots per
  // inch, for captions of which the widest needs `needed` (its text, its picture and the margins):
  // the layout's own width, or more for a longer caption, up to a limit that leaves the list most
  // of the window. What stands right of the buttons moves right by as much as they grow, its right
  // edge staying where it is.
  static int ButtonWidth(int needed);
  static constexpr int kButtonWidth = 91;
  static constexpr int kWidestButton = 160;
  // The About box's text: six lines joined by CR LF.
  static std::string AboutText();
  // The status bar's sentence after Analyze and Clean: how many locations were left alone, and
  // why ("1 location skipped: /tmp/x can be changed by another user"); empty when none was.
  // `reasons` holds one entry per location, empty for those that were not skipped, each in the
  // language of the windows.
  static std::string SkippedSummary(const std::vector<std::string>& reasons);
  // The status bar's last sentence after Analyze and Clean, after SkippedSummary's and
  // NotDeletedSummary's: what the lines ticked then add up to, in the lines' own unit ("Total of
  // the ticked lines: 1234 kb").
  static std::string TickedTotal(std::int64_t kb);
  // The status bar's sentence after Clean about what it could not delete: "2 files and 1 folder
  // could not be deleted"; empty when it deleted everything. After SkippedSummary's, when both
  // have something to say.
  static std::string NotDeletedSummary(std::size_t files, std::size_t folders);
  // What the last Clean of line `line`'s location could not delete, while the line shows what that
  // Clean left; nullptr when the location was not cleaned since its last Analyze.
  const TNotDeleted* NotDeletedByClean(int line) const;
  // The About box's title (in English), and the size of the program's icon in it.
  static constexpr const char* kAboutTitle = Msg("Information");
  static constexpr int kAboutIconSize = 32;

 private:
  enum class TRun { kNone, kAnalyze, kClean };

  friend class TDetailsFormLogic;
  void AddDetails(TDetailsFormLogic& details);
  void RemoveDetails(TDetailsFormLogic& details);
  // Calls `(details.*event)()` on every details window that is open when it is called and still
  // open when its turn comes.
  void TellDetails(void (TDetailsFormLogic::*event)());

  void FormShow();
  void OnJunkFound(const std::string& Path);
  void btnAnalyzeClick();
  void btnCleanClick();
  void btnAboutClick();
  void btnSettingsClick();
  void LoadJunkItems();

  // Refills the list with the locations' names, none ticked, and makes their icons' pictures.
  void FillWithNames();
  // Gives line i the tooltip of location i (why it was left alone, else its folder, and what its
  // last Clean could not delete) and the status bar the sentences about the skipped locations
  // and, after a Clean, what it could not delete, then the one that sums up the ticked lines.
  void ShowSkipped(const std::vector<std::string>& reasons, bool afterClean);
  void AnalyzeAll();
  void CleanTicked();
  void RestoreAfterAnalyze();
  // Runs `body` as the one running operation, then closes the window or rebuilds the list if that
  // was asked for meanwhile. An error from `body` passes on unless the window is closing.
  void RunExclusively(TRun run, void (TMainFormLogic::*body)());
  // Lets pending events run, unless they ran less than an interval ago and `now` is false.
  void RunPendingEvents(bool now);
  template <class Body>
  void Event(Body&& body);

  IMainFormView& view_;
  std::unique_ptr<TBriskoObject> Cleaner;
  // The picture of location i: its icon from the desktop's theme, or its own icon with its black
  // pixels transparent; made when the list is filled.
  std::vector<platform::Image> itemIcons_;
  // Of location i: what its last Clean could not delete, kept from that Clean until the location
  // is analysed on its own again or the list is rebuilt; null when it was not cleaned since.
  std::vector<std::unique_ptr<TNotDeleted>> notDeleted_;
  // The open details windows, in the order they were opened.
  std::vector<TDetailsFormLogic*> details_;

  TRun running_ = TRun::kNone;
  bool reloadPending_ = false;
  bool closeRequested_ = false;
  bool shown_ = false;
  bool firstFileOfRun_ = false;
  std::string currentPath_;
  std::chrono::steady_clock::time_point lastEvents_{};
};

}  // namespace brisko::ui
