#include "DetailsFormLogic.h"

#include <utility>

#include "ErrorGuard.h"
#include "MainFormLogic.h"

namespace brisko::ui {
namespace {

// Whether a file manager started by this program would run with the program's rights. On
// Windows the shell shows a folder in the user's own Explorer; elsewhere the file manager would
// be the program's child, and one running as root reads (thumbnails, previews) whatever other
// users put in the folders it shows.
bool FileManagerWouldBeElevated() {
#ifdef _WIN32
  return false;
#else
  return platform::Fs().IsElevated();
#endif
}

bool FolderExists(const std::string& path) {
  return platform::IsAbsolutePath(path) && platform::Fs().IsExistingFolder(path);
}

}  // namespace

TDetailsFormLogic::TDetailsFormLogic(TMainFormLogic& main, int location, IDetailsFormView& view)
    : main_(&main), location_(location), view_(view) {
  main.AddDetails(*this);
}

TDetailsFormLogic::~TDetailsFormLogic() {
  if (main_ != nullptr) main_->RemoveDetails(*this);
}

template <class Body>
void TDetailsFormLogic::Event(Body&& body) {
  Guarded(view_.Owner(), std::forward<Body>(body));
}

const TJunkItem* TDetailsFormLogic::Item() const {
  if (main_ == nullptr || location_ < 0 || location_ >= main_->Scanner().Items().Count()) return nullptr;
  return &main_->Scanner().Items()[location_];
}

void TDetailsFormLogic::Shown() {
  Event([this] {
    const TJunkItem* item = Item();
    if (item == nullptr) return;
    view_.SetTitle(TMainFormLogic::ShownName(*item));
    const std::string& path = item->Path();
    const bool exists = FolderExists(path);
    view_.SetFolder(path.empty() ? Tr(kNoFolder) : path, exists);
    Refresh();
  });
}

void TDetailsFormLogic::Refresh() {
  const TJunkItem* item = Item();
  rows_.Clear();
  if (item == nullptr) {
    view_.RowsReset();
    view_.SetSummary("");
    return;
  }
  if (main_->Running()) {
    view_.RowsReset();
    view_.SetSummary("");
    view_.SetNotice(Tr(kBeingWorkedOn));
    return;
  }
  if (!item->Analysed()) {
    view_.RowsReset();
    view_.SetSummary("");
    view_.SetNotice(Tr(kNotAnalysed));
    return;
  }
  rows_.Load(*item, main_->NotDeletedByClean(location_));
  view_.SetNotice("");
  ShowRows();
}

void TDetailsFormLogic::ShowRows() {
  view_.RowsReset();
  view_.SetSortIndicator(rows_.SortColumn(), rows_.SortDescending());
  view_.SetSummary(rows_.Loaded() ? rows_.Summary() : std::string());
}

void TDetailsFormLogic::SortClicked(TDetailsColumn column) {
  Event([this, column] {
    const bool descending =
        column == rows_.SortColumn() ? !rows_.SortDescending() : DescendingByDefault(column);
    rows_.SortBy(column, descending);
    ShowRows();
  });
}

void TDetailsFormLogic::FilterChanged(const std::string& text) {
  Event([this, &text] {
    if (text == rows_.Filter()) return;
    rows_.SetFilter(text);
    ShowRows();
  });
}

void TDetailsFormLogic::CopyClicked(const std::vector<std::size_t>& rows) {
  Event([this, &rows] {
    if (!rows_.Loaded() || rows.empty()) return;
    view_.CopyText(rows_.PathsOf(rows));
  });
}

std::string TDetailsFormLogic::ElevatedOpenMessage(const std::string& folder) {
  return Tr("Brisko runs with administrator rights, and a file manager started from it would run with them too, "
            "so it does not start one. The folder is:") +
         "\r\n" + folder;
}

void TDetailsFormLogic::OpenFolderClicked() {
  Event([this] {
    const TJunkItem* item = Item();
    if (item == nullptr || !FolderExists(item->Path())) return;
    if (FileManagerWouldBeElevated()) {
      Dialogs().Information(view_.Owner(), TMainFormLogic::ShownName(*item), ElevatedOpenMessage(item->Path()), 0);
      return;
    }
    view_.OpenFolder(item->Path());
  });
}

void TDetailsFormLogic::RunStarted() {
  // The run is about to replace the lists that the rows borrow.
  rows_.Clear();
  view_.RowsReset();
  view_.SetSummary("");
  view_.SetNotice(Tr(kBeingWorkedOn));
}

void TDetailsFormLogic::RunEnded() { Refresh(); }

void TDetailsFormLogic::ListRebuilt() {
  // The location is about to be freed: nothing may read it from here on.
  location_ = -1;
  rows_.Clear();
  view_.RowsReset();
  view_.Close();
}

void TDetailsFormLogic::MainClosing() { ListRebuilt(); }

void TDetailsFormLogic::MainGone() {
  main_ = nullptr;
  location_ = -1;
  rows_.Clear();
  view_.RowsReset();
}

}  // namespace brisko::ui
