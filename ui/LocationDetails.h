// What one location holds as its last Analyze found it: every file with its size and modification
// time, and the subfolders that Clean removes whole, as the rows of a list that reads the
// location's own lists on demand. Sorting and filtering work on 32-bit row numbers and on the
// lists' folders and names; a path is put together only for a row that is shown or copied, so a
// million files cost a few megabytes here.
//
// After a Clean (and the Analyze that measures the location again) the rows are what Clean left,
// and each one that Clean could not delete says why, from Clean's own account (TNotDeleted).
//
// The rows borrow the item's lists and that account: once the item is analysed again, cleaned and
// analysed, or freed, or the account is dropped, the rows must be loaded again or cleared before
// anything reads them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "BriskoUtils.h"
#include "Translation.h"

namespace brisko::ui {

enum class TDetailsColumn { kPath = 0, kSize = 1, kModified = 2, kNotDeleted = 3 };
inline constexpr int kDetailsColumnCount = 4;

// Column headers in English, in column order (Translation.h): the faces show them translated.
// TRANSLATORS: the fourth column names why Clean could not delete an entry.
inline constexpr const char* kDetailsColumnTitles[kDetailsColumnCount] = {Msg("Path"), Msg("Size"), Msg("Modified"),
                                                                          Msg("Not deleted")};

// The order a column sorts in when it is first chosen: paths A to Z, sizes largest first, times
// newest first, the entries that Clean could not delete first.
bool DescendingByDefault(TDetailsColumn column);

class TLocationDetails {
 public:
  struct TTotals {
    std::size_t files = 0;
    std::size_t folders = 0;
    std::size_t unreadable = 0;  // files that could not be opened for reading
    std::int64_t bytes = 0;      // of the readable files
    std::int64_t kb = 0;         // the kilobytes Analyze counts: each file's bytes / 1024, truncated
  };

  // Rows for every file and every folder of `item`'s last Analyze, in the current order, narrowed
  // by the current filter (sorted by size, largest first, and unfiltered to begin with).
  // `cleaned`: that Analyze measured what the location's last Clean left, and this is what the
  // Clean could not delete; nullptr when the location has not been cleaned since it was analysed.
  void Load(const TJunkItem& item, const TNotDeleted* cleaned = nullptr);
  // No rows; the item is no longer read.
  void Clear();
  bool Loaded() const { return item_ != nullptr; }

  // The rows shown, after the filter.
  std::size_t RowCount() const { return filtered_ ? visible_.size() : sorted_.size(); }
  // The row's text in a column: the path below the location's folder (a folder's with a delimiter
  // at its end; in a location whose items are described, such as the Trash, followed by where the
  // item was, "  (from /home/ann/a.txt)", or for the description "  (describes /home/ann/a.txt)"),
  // the size ("512 bytes", "1.5 KB", "cannot be read", "folder"), the local time of the last change
  // ("2025-12-15 14:03"), or why the last Clean could not delete the entry ("read-only"; empty for
  // the others).
  std::string CellText(std::size_t row, TDetailsColumn column) const;
  // The row's full path.
  std::string FullPath(std::size_t row) const;
  // The full paths of `rows`, one a line, in the order given.
  std::string PathsOf(const std::vector<std::size_t>& rows) const;

  // Orders every row by `column`; equal rows keep the order of the location's lists. By size or
  // time, the subfolders, which have neither, come after every file either way.
  void SortBy(TDetailsColumn column, bool descending);
  TDetailsColumn SortColumn() const { return sortColumn_; }
  bool SortDescending() const { return descending_; }

  // Keeps the rows whose path below the location's folder contains `part`, letters A to Z
  // compared ignoring case; an empty `part` keeps every row.
  void SetFilter(std::string_view part);
  const std::string& Filter() const { return filter_; }

  // Of the rows shown.
  TTotals ShownTotals() const;
  // One line for under the list: "3 files, 12 kb; 1 subfolder, removed whole", with "x of y"
  // counts while a filter narrows the rows. After a Clean it tells what is left, and what the
  // Clean could not delete: "1 file, 4 kb; 1 subfolder. Clean could not delete 1 file and 1
  // folder".
  std::string Summary() const;

 private:
  // What the filter knows of each folder of the lists' table: whether the folder's path below the
  // location's folder holds the filter's text, and that path's last bytes, where the text may
  // begin and go on into a name.
  struct TFolderMatch {
    std::vector<bool> holds;
    std::vector<std::string> tails;
  };

  std::uint32_t RowAt(std::size_t row) const { return filtered_ ? visible_[row] : sorted_[row]; }
  // The list that holds the entry `index` of the rows, and the entry's place in it.
  const TPathList& ListOf(std::uint32_t index) const { return index < files_ ? item_->Files() : item_->Folders(); }
  std::size_t EntryOf(std::uint32_t index) const { return index < files_ ? index : index - files_; }
  // The full path of the entry `index` of the rows, put together.
  std::string PathOf(std::uint32_t index) const { return ListOf(index)[EntryOf(index)]; }
  // Why the last Clean could not delete the entry of row number `index`; nullopt when it is not
  // among those it could not delete.
  std::optional<TNotDeletedReason> NotDeletedReason(std::uint32_t index) const;
  void SortByNotDeleted();
  TFolderMatch MatchFolders(std::string_view lowered) const;
  bool Matches(std::uint32_t index, const TFolderMatch& folders, std::string_view lowered, std::string& scratch) const;
  void Sort();
  void SortByPath();
  void Refilter(bool narrowing);
  TTotals TotalsOf(const std::vector<std::uint32_t>& rows) const;

  const TJunkItem* item_ = nullptr;
  const TNotDeleted* cleaned_ = nullptr;
  // The entries of *cleaned_ by path, then folders after files: looked up by binary search.
  std::vector<std::uint32_t> cleanedByPath_;
  std::size_t files_ = 0;  // rows 0 .. files_ - 1 are files, the rest folders
  std::vector<std::uint32_t> sorted_;   // every row, in the current order
  std::vector<std::uint32_t> visible_;  // the rows that pass the filter, in the same order
  bool filtered_ = false;
  std::string filter_;         // as typed
  std::string filterLowered_;  // letters A to Z made lower case
  TDetailsColumn sortColumn_ = TDetailsColumn::kSize;
  bool descending_ = true;
  TTotals all_;
};

// Texts of the details list, shared by the faces and their tests, in the windows' language.
// "1,234,567" (the separator is the language's).
std::string GroupedNumber(std::int64_t value);
// "0 bytes", "1023 bytes", "1.0 KB", "1.5 MB", ... (the units and the decimal separator are the
// language's).
std::string SizeText(std::int64_t bytes);
// The local date and time, to the minute: "2025-12-15 14:03"; empty for 0 (unknown).
std::string LocalTimeText(std::int64_t seconds);

}  // namespace brisko::ui
