#include "MainFormLogic.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "DetailsFormLogic.h"
#include "ErrorGuard.h"
#include "Locations.h"

namespace brisko::ui {
namespace {

// Pending events run at most this often during Analyze and Clean; more often only costs time.
constexpr std::chrono::milliseconds kEventInterval{25};

constexpr const char* kDoneTitle = "Brisko 2.0";  // the program's name and version: the same in every language

std::string RestLabel() { return Tr(TMainFormLogic::kItemsLabel); }

}  // namespace

TMainFormLogic::TMainFormLogic(IMainFormView& view) : view_(view), Cleaner(std::make_unique<TBriskoObject>()) {}

TMainFormLogic::~TMainFormLogic() {
  TellDetails(&TDetailsFormLogic::MainGone);
  details_.clear();
  Cleaner.reset();
}

void TMainFormLogic::AddDetails(TDetailsFormLogic& details) { details_.push_back(&details); }

void TMainFormLogic::RemoveDetails(TDetailsFormLogic& details) { std::erase(details_, &details); }

void TMainFormLogic::TellDetails(void (TDetailsFormLogic::*event)()) {
  const std::vector<TDetailsFormLogic*> open = details_;
  for (TDetailsFormLogic* details : open)
    if (std::find(details_.begin(), details_.end(), details) != details_.end()) (details->*event)();
}

template <class Body>
void TMainFormLogic::Event(Body&& body) {
  Guarded(view_.Owner(), std::forward<Body>(body));
}

void TMainFormLogic::Shown() {
  if (std::exchange(shown_, true)) return;
  Event([this] { FormShow(); });
}

void TMainFormLogic::AnalyzeClicked() {
  Event([this] { btnAnalyzeClick(); });
}

void TMainFormLogic::CleanClicked() {
  Event([this] { btnCleanClick(); });
}

void TMainFormLogic::AboutClicked() {
  Event([this] { btnAboutClick(); });
}

void TMainFormLogic::SettingsClicked() {
  Event([this] { btnSettingsClick(); });
}

void TMainFormLogic::DetailsClicked(int line) {
  Event([this, line] {
    if (line < 0 || line >= Cleaner->Items().Count() || line >= view_.LineCount()) return;
    for (TDetailsFormLogic* details : details_) {
      if (details->Location() != line) continue;
      details->BringToFront();
      return;
    }
    view_.ShowDetails(line);
  });
}

bool TMainFormLogic::QueryClose() {
  if (running_ == TRun::kNone) {
    // The details windows belong to the main window: none outlives it, stale or "being worked on".
    TellDetails(&TDetailsFormLogic::MainClosing);
    return true;
  }
  // The run still works on the locations: stop it, and close when it has returned.
  closeRequested_ = true;
  Cleaner->RequestStop();
  return false;
}

void TMainFormLogic::FormShow() { LoadJunkItems(); }

void TMainFormLogic::OnJunkFound(const std::string& Path) {
  currentPath_.assign(Path);
  RunPendingEvents(std::exchange(firstFileOfRun_, false));
}

void TMainFormLogic::RunPendingEvents(bool now) {
  const auto clock = std::chrono::steady_clock::now();
  if (!now && lastEvents_ != std::chrono::steady_clock::time_point{} && clock - lastEvents_ < kEventInterval) return;
  if (!currentPath_.empty()) view_.SetCurrentItemText(Tr("Current Item: %1", {currentPath_}));
  view_.ProcessMessages();
  lastEvents_ = std::chrono::steady_clock::now();
}

int TMainFormLogic::ButtonWidth(int needed) { return std::clamp(needed, kButtonWidth, kWidestButton); }

std::string TMainFormLogic::SizeLine(const TJunkItem& item) {
  return ShownName(item) + " " + std::to_string(item.SizeKB()) + " kb";
}

std::string TMainFormLogic::ShownName(const TJunkItem& item) {
  // The built-in names are texts of the catalogue (BuiltinLocations.cpp); a custom location is
  // called what its user called it.
  return item.SettingsFile.empty() ? Tr(item.Name.c_str()) : item.Name;
}

void TMainFormLogic::RunExclusively(TRun run, void (TMainFormLogic::*body)()) {
  running_ = run;
  firstFileOfRun_ = true;
  currentPath_.clear();
  std::exception_ptr error;
  try {
    TellDetails(&TDetailsFormLogic::RunStarted);
  } catch (...) {
    running_ = TRun::kNone;
    throw;
  }
  try {
    (this->*body)();
  } catch (...) {
    error = std::current_exception();
  }
  running_ = TRun::kNone;
  currentPath_.clear();
  if (closeRequested_) {
    TellDetails(&TDetailsFormLogic::MainClosing);
    view_.Close();  // the program ends: an error of the interrupted run no longer matters
    return;
  }
  if (std::exchange(reloadPending_, false)) {
    try {
      LoadJunkItems();
    } catch (...) {
      if (!error) error = std::current_exception();
    }
  }
  try {
    TellDetails(&TDetailsFormLogic::RunEnded);
  } catch (...) {
    if (!error) error = std::current_exception();
  }
  if (error) std::rethrow_exception(error);
}

void TMainFormLogic::btnAnalyzeClick() {
  if (running_ != TRun::kNone) return;  // a run is walking the locations
  RunExclusively(TRun::kAnalyze, &TMainFormLogic::AnalyzeAll);
}

void TMainFormLogic::AnalyzeAll() {
  try {
    view_.SetAnalyzeEnabled(false);
    view_.SetCleanEnabled(false);
    view_.SetMarquee(true);
    view_.ClearLines();
    view_.SetTitle(Tr("PLEASE WAIT WHILE SEARCHING..."));
    RunPendingEvents(true);
    // Every location is measured anew: what an earlier Clean left is no longer what the lines show.
    for (std::unique_ptr<TNotDeleted>& left : notDeleted_) left.reset();
    Cleaner->SetOnJunkFound([this](const std::string& path) { OnJunkFound(path); });
    Cleaner->ProcessMessages = [this] { RunPendingEvents(false); };
    Cleaner->Analyze();
    view_.SetTitle(kDoneTitle);
    const TJunkItemList& items = Cleaner->Items();
    std::vector<std::string> reasons;
    for (int i = 0; i < items.Count(); ++i) {
      view_.AddLine(SizeLine(items[i]));
      view_.SetLineChecked(view_.LineCount() - 1, true);
      reasons.push_back(items[i].SkipReasonText().Local());
    }
    ShowSkipped(reasons, false);
    view_.SetCleanEnabled(true);
  } catch (...) {
    RestoreAfterAnalyze();
    throw;
  }
  RestoreAfterAnalyze();
}

void TMainFormLogic::RestoreAfterAnalyze() {
  view_.SetAnalyzeEnabled(true);
  view_.SetMarquee(false);
  view_.SetCurrentItemText(RestLabel());
}

void TMainFormLogic::btnCleanClick() {
  if (running_ != TRun::kNone) return;  // a run is walking the locations
  RunExclusively(TRun::kClean, &TMainFormLogic::CleanTicked);
}

void TMainFormLogic::CleanTicked() {
  const TJunkItemList& items = Cleaner->Items();
  const int count = items.Count();
  std::vector<std::string> reasons;
  notDeleted_.resize(static_cast<std::size_t>(count));
  for (int i = 0; i < count && !closeRequested_; ++i) {
    TJunkItem& item = items[i];
    std::unique_ptr<TNotDeleted>& left = notDeleted_[static_cast<std::size_t>(i)];
    if (view_.LineChecked(i)) {
      try {
        // Why Clean itself left the folder alone (it had changed since Analyze), else why the new
        // measurement did; a reason that Clean only carried over from the last Analyze is old news.
        const std::string analysed = item.SkipReason();
        left.reset();
        try {
          item.Clean();
        } catch (...) {
          left = std::make_unique<TNotDeleted>(item.TakeNotDeleted());
          throw;
        }
        // Kept here: the measurement that follows begins a new account.
        left = std::make_unique<TNotDeleted>(item.TakeNotDeleted());
        reasons.push_back(item.SkipReason() != analysed ? item.SkipReasonText().Local() : std::string());
        if (!closeRequested_) item.Analyze();
        if (reasons.back().empty()) reasons.back() = item.SkipReasonText().Local();
      } catch (...) {
        // A location that fails is left as it is; the others are still cleaned.
        if (reasons.size() <= static_cast<std::size_t>(i)) reasons.push_back(item.SkipReasonText().Local());
      }
    } else {
      reasons.push_back(item.SkipReasonText().Local());
    }
    view_.SetLineText(i, SizeLine(item));
  }
  if (!closeRequested_) ShowSkipped(reasons, true);
  view_.SetCleanEnabled(false);
  view_.SetCurrentItemText(RestLabel());
}

std::string TMainFormLogic::LineTip(const TJunkItem& item, const std::string& reason, const TNotDeleted* notDeleted) {
  const std::string& path = item.Path();
  std::string tip = reason;
  // A path that is not absolute names no folder of its own; Analyze says so as its reason.
  if (tip.empty())
    tip = path.empty() || (platform::IsAbsolutePath(path) && !platform::Fs().IsExistingFolder(path))
              ? Tr(TDetailsFormLogic::kNoFolder)
              : path;
  if (notDeleted == nullptr || notDeleted->Empty()) return tip;
  // TRANSLATORS: a line's tooltip after a Clean that could not delete everything: %1 is what it
  // said before, %2 how many entries stayed ("2 files and 1 folder could not be deleted"); a line
  // for each of the first few entries follows.
  tip = Tr("%1\n%2:", {tip, NotDeletedSummary(notDeleted->FileCount(), notDeleted->FolderCount())});
  const std::string prefix = platform::ChildPrefix(path);
  const std::size_t named = std::min(notDeleted->Count(), kTipEntries);
  for (std::size_t i = 0; i < named; ++i) {
    std::string_view entry = notDeleted->Path(i);
    if (entry.size() > prefix.size() && entry.compare(0, prefix.size(), prefix) == 0) entry.remove_prefix(prefix.size());
    // Appended piece by piece: "\n" + text makes GCC 12 at -O3 see an overlapping copy.
    std::string shown(entry);
    if (notDeleted->IsFolder(i)) shown += platform::kPathDelimiter;
    // TRANSLATORS: an entry that Clean could not delete, in a line's tooltip: %1 is its path, %2
    // why it stayed ("cache.db (in use)").
    tip += '\n';
    tip += Tr("%1 (%2)", {shown, Tr(NotDeletedReasonText(notDeleted->Reason(i)))});
  }
  if (notDeleted->Count() > named) {
    const std::size_t more = notDeleted->Count() - named;
    // TRANSLATORS: the last line of a line's tooltip when it names only the first few entries that
    // Clean could not delete; %1 is how many more there are.
    tip += '\n';
    tip += TrN("and %1 more (see Details)", "and %1 more (see Details)", more, {std::to_string(more)});
  }
  return tip;
}

std::string TMainFormLogic::NotDeletedSummary(std::size_t files, std::size_t folders) {
  if (files == 0 && folders == 0) return {};
  const std::string filesText = TrN("%1 file", "%1 files", files, {std::to_string(files)});
  const std::string foldersText = TrN("%1 folder", "%1 folders", folders, {std::to_string(folders)});
  // TRANSLATORS: the status bar after a Clean that could not delete everything ("2 files and 1
  // folder could not be deleted"); %1 is the number of files, of folders, or both.
  if (files > 0 && folders > 0)
    return TrN("%1 could not be deleted", "%1 could not be deleted", files + folders,
               {Tr("%1 and %2", {filesText, foldersText})});
  return files > 0 ? TrN("%1 could not be deleted", "%1 could not be deleted", files, {filesText})
                   : TrN("%1 could not be deleted", "%1 could not be deleted", folders, {foldersText});
}

const TNotDeleted* TMainFormLogic::NotDeletedByClean(int line) const {
  if (line < 0 || static_cast<std::size_t>(line) >= notDeleted_.size()) return nullptr;
  return notDeleted_[static_cast<std::size_t>(line)].get();
}

std::string TMainFormLogic::SkippedSummary(const std::vector<std::string>& reasons) {
  std::size_t skipped = 0;
  std::string why;
  for (const std::string& reason : reasons) {
    if (reason.empty()) continue;
    // TRANSLATORS: between two reasons for skipping a location in the status bar.
    why += (skipped++ == 0 ? "" : TrC("between reasons", "; ")) + reason;
  }
  if (skipped == 0) return {};
  // TRANSLATORS: the status bar after Analyze and Clean; %1 is the number of locations, %2 why
  // each was left alone.
  return TrN("%1 location skipped: %2", "%1 locations skipped: %2", skipped, {std::to_string(skipped), why});
}

void TMainFormLogic::ShowSkipped(const std::vector<std::string>& reasons, bool afterClean) {
  const TJunkItemList& items = Cleaner->Items();
  std::size_t files = 0, folders = 0;
  std::int64_t tickedKB = 0;
  for (int i = 0; i < items.Count() && i < view_.LineCount(); ++i) {
    const std::string& reason = static_cast<std::size_t>(i) < reasons.size() ? reasons[static_cast<std::size_t>(i)] : "";
    const TNotDeleted* left = NotDeletedByClean(i);
    view_.SetLineTip(i, LineTip(items[i], reason, left));
    if (view_.LineChecked(i)) tickedKB += items[i].SizeKB();
    if (left != nullptr && afterClean && view_.LineChecked(i)) {
      files += left->FileCount();
      folders += left->FolderCount();
    }
  }
  // The sentences that were there before the total come first, so the status bar still begins
  // with them.
  std::string status;
  for (const std::string& sentence : {SkippedSummary(reasons), NotDeletedSummary(files, folders), TickedTotal(tickedKB)}) {
    if (sentence.empty()) continue;
    // TRANSLATORS: the status bar's sentences one after the other: the skipped locations, what
    // Clean could not delete, then what the ticked lines add up to.
    status = status.empty() ? sentence : Tr("%1. %2", {status, sentence});
  }
  view_.SetStatusText(status);
}

std::string TMainFormLogic::TickedTotal(std::int64_t kb) {
  // TRANSLATORS: the status bar after Analyze and Clean; %1 is a number of kilobytes, and "kb" is
  // the unit that the list's lines show in every language.
  return Tr("Total of the ticked lines: %1 kb", {std::to_string(kb)});
}

std::string TMainFormLogic::AboutText() {
  const std::string rule(27, '=');
  // TRANSLATORS: the lines of the About box, each with one leading space; %1 is the caption of the
  // button ("Analyze", "Clean"). The English numbers its steps 1, 2, 2.
  const std::string first = Tr(" 1.Click \"%1\"", {Tr(kAnalyzeCaption)});
  const std::string second = Tr(" 2. Wait...");
  const std::string third = Tr(" 2. Click \"%1\"", {Tr(kCleanCaption)});
  return "Brisko 2.0\r\n" + rule + "\r\n" + first + "\r\n" + second + "\r\n" + third + "\r\n" + rule;
}

void TMainFormLogic::btnAboutClick() {
  Dialogs().Information(view_.Owner(), Tr(kAboutTitle), AboutText(), kAboutIconSize);
}

void TMainFormLogic::btnSettingsClick() {
  view_.ShowSettings();
  if (running_ != TRun::kNone)
    reloadPending_ = true;  // the run still walks the locations: rebuild when it has ended
  else
    LoadJunkItems();
}

void TMainFormLogic::LoadJunkItems() {
  // The locations are about to be freed: no details window may read them any longer.
  TellDetails(&TDetailsFormLogic::ListRebuilt);
  try {
    LoadJunkLocations(*Cleaner, IniFileName());
  } catch (...) {
    // The old locations are gone already; show what the scanner holds, so that no line stands
    // for a location that no longer exists.
    FillWithNames();
    throw;
  }
  FillWithNames();
}

void TMainFormLogic::FillWithNames() {
  const TJunkItemList& items = Cleaner->Items();
  notDeleted_.clear();
  notDeleted_.resize(static_cast<std::size_t>(items.Count()));
  itemIcons_.clear();
  view_.ClearLines();
  for (int i = 0; i < items.Count(); ++i) {
    platform::Image themed;
    if (!items[i].IconNames.empty() && view_.ThemeIcon(items[i].IconNames, themed))
      itemIcons_.push_back(std::move(themed));
    else
      itemIcons_.push_back(IconPicture(items[i].Icon()));
    view_.AddLine(ShownName(items[i]));
    view_.SetLineTip(i, LineTip(items[i], ""));
  }
  // What the last run skipped no longer matches the new locations.
  view_.SetStatusText("");
}

std::vector<TDrawStep> TMainFormLogic::chkJunkItemsDrawItem(int Index, const TRect& ARect, std::string_view text,
                                                            bool ticked, TOwnerDrawState State, int dpi,
                                                            const TSystemColours* highContrast) const {
  TRowToPaint row;
  row.index = Index;
  row.rect = ARect;
  row.text = text;
  row.ticked = ticked;
  row.selected = State.selected;
  row.focused = State.focused;
  row.icon = Index >= 0 && static_cast<std::size_t>(Index) < itemIcons_.size()
                 ? &itemIcons_[static_cast<std::size_t>(Index)]
                 : nullptr;
  row.dpi = dpi;
  row.highContrast = highContrast;
  return PaintJunkRow(row);
}

}  // namespace brisko::ui
