#include "LocationDetails.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <utility>

#include "AsciiText.h"

namespace brisko::ui {
namespace {

#ifdef _WIN32
constexpr const char* kLineBreak = "\r\n";
#else
constexpr const char* kLineBreak = "\n";
#endif

// Whether `text` holds `lowered` (whose letters A to Z are lower case), letters compared ignoring
// case. Candidates are found with memchr, which reads many bytes at a time, for the first
// character in each of its cases.
bool ContainsLowered(std::string_view text, std::string_view lowered) {
  if (lowered.empty()) return true;
  if (text.size() < lowered.size()) return false;
  const char first = lowered.front();
  const char upper = first >= 'a' && first <= 'z' ? static_cast<char>(first - 'a' + 'A') : first;
  const char* begin = text.data();
  const char* const last = begin + (text.size() - lowered.size());
  auto matchesAt = [&](const char* at) {
    for (std::size_t i = 1; i < lowered.size(); ++i)
      if (AsciiLower(at[i]) != lowered[i]) return false;
    return true;
  };
  for (const char* at = begin; at <= last;) {
    const auto span = static_cast<std::size_t>(last - at) + 1;
    const auto* lowerHit = static_cast<const char*>(std::memchr(at, first, span));
    const auto* upperHit = upper == first ? nullptr : static_cast<const char*>(std::memchr(at, upper, span));
    const char* hit = lowerHit == nullptr ? upperHit : upperHit == nullptr ? lowerHit : std::min(lowerHit, upperHit);
    if (hit == nullptr) return false;
    if (matchesAt(hit)) return true;
    at = hit + 1;
  }
  return false;
}

// Sorts 64-bit words by their upper 32 bits, stably, one byte at a time, skipping the bytes in
// which all words agree: a pass reads each word once and writes it once, so a million rows sort
// in a few passes over 8 MB instead of twenty million comparisons.
void RadixSortByHighWord(std::vector<std::uint64_t>& words) {
  std::vector<std::uint64_t> spare(words.size());
  for (int shift = 32; shift < 64; shift += 8) {
    std::size_t counts[256] = {};
    for (std::uint64_t word : words) ++counts[(word >> shift) & 0xFF];
    if (counts[(words.front() >> shift) & 0xFF] == words.size()) continue;
    std::size_t at = 0;
    for (std::size_t& count : counts) at += std::exchange(count, at);
    for (std::uint64_t word : words) spare[counts[(word >> shift) & 0xFF]++] = word;
    words.swap(spare);
  }
}

// How two names compare in the path order, letters A to Z folded: a folder's name as if its
// delimiter followed it, since everything below the folder goes on from there. A name that ends
// where the other goes on comes first. 0 when they are equal once folded.
int CompareFolded(std::string_view a, bool aFolder, std::string_view b, bool bFolder) {
  auto at = [](std::string_view name, bool folder, std::size_t i) -> int {
    if (i < name.size()) return static_cast<unsigned char>(AsciiLower(name[i])) + 1;
    return folder && i == name.size() ? static_cast<unsigned char>(platform::kPathDelimiter) + 1 : 0;
  };
  for (std::size_t i = 0;; ++i) {
    const int x = at(a, aFolder, i), y = at(b, bFolder, i);
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) return 0;
  }
}

std::string Counted(std::size_t number) { return GroupedNumber(static_cast<std::int64_t>(number)); }

// What a Clean could not delete, in one sentence: "Clean could not delete 2 files and 1 folder".
std::string CleanLeftSentence(const TNotDeleted& left) {
  const std::size_t files = left.FileCount(), folders = left.FolderCount();
  // TRANSLATORS: what Clean could not delete, under the details list after a Clean ("Clean could
  // not delete 2 files and 1 folder"); %1 is one of the counts below, or both joined by "%1 and %2".
  const std::string filesText = TrN("%1 file", "%1 files", files, {Counted(files)});
  const std::string foldersText = TrN("%1 folder", "%1 folders", folders, {Counted(folders)});
  std::string what;
  if (files > 0 && folders > 0)
    what = Tr("%1 and %2", {filesText, foldersText});
  else
    what = files > 0 ? filesText : foldersText;
  return Tr("Clean could not delete %1", {what});
}

}  // namespace

bool DescendingByDefault(TDetailsColumn column) { return column != TDetailsColumn::kPath; }

std::string GroupedNumber(std::int64_t value) {
  const bool negative = value < 0;
  // Through the unsigned type, so that the smallest value has a magnitude too.
  std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  std::string digits = std::to_string(magnitude);
  // TRANSLATORS: between groups of three digits in large numbers ("1,234,567").
  const std::string separator = TrC("thousands separator", ",");
  std::string text;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) text += separator;
    text += digits[i];
  }
  return negative ? "-" + text : text;
}

std::string SizeText(std::int64_t bytes) {
  if (bytes < 1024) return TrN("%1 byte", "%1 bytes", static_cast<std::uint64_t>(bytes), {GroupedNumber(bytes)});
  // TRANSLATORS: sizes of files; %1 is the number, with one decimal ("1.5 MB").
  static const char* const kUnits[] = {Msg("%1 KB"), Msg("%1 MB"), Msg("%1 GB"), Msg("%1 TB"), Msg("%1 PB"), Msg("%1 EB")};
  double value = static_cast<double>(bytes) / 1024;
  std::size_t unit = 0;
  while (value >= 1024 && unit + 1 < std::size(kUnits)) {
    value /= 1024;
    ++unit;
  }
  char number[32];
  std::snprintf(number, sizeof number, "%.1f", value);
  std::string decimal(number);
  // TRANSLATORS: between the whole number and its decimal in file sizes ("1.5 MB").
  if (const std::size_t point = decimal.find('.'); point != std::string::npos)
    decimal.replace(point, 1, TrC("decimal separator", "."));
  return Tr(kUnits[unit], {decimal});
}

std::string LocalTimeText(std::int64_t seconds) {
  if (seconds == 0) return {};
  const std::time_t time = static_cast<std::time_t>(seconds);
  std::tm local{};
#ifdef _WIN32
  if (localtime_s(&local, &time) != 0) return {};
#else
  if (localtime_r(&time, &local) == nullptr) return {};
#endif
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                local.tm_hour, local.tm_min);
  return text;
}

void TLocationDetails::Load(const TJunkItem& item, const TNotDeleted* cleaned) {
  item_ = &item;
  cleaned_ = cleaned;
  cleanedByPath_.clear();
  if (cleaned != nullptr) {
    const std::size_t entries = std::min<std::size_t>(cleaned->Count(), std::numeric_limits<std::uint32_t>::max());
    cleanedByPath_.resize(entries);
    for (std::size_t i = 0; i < entries; ++i) cleanedByPath_[i] = static_cast<std::uint32_t>(i);
    std::sort(cleanedByPath_.begin(), cleanedByPath_.end(), [cleaned](std::uint32_t a, std::uint32_t b) {
      const int order = cleaned->Path(a).compare(cleaned->Path(b));
      return order != 0 ? order < 0 : cleaned->IsFolder(a) < cleaned->IsFolder(b);
    });
  }
  files_ = item.Files().Count();
  const std::size_t count = files_ + item.Folders().Count();
  // Row numbers are 32-bit; a location beyond four billion entries shows its first ones.
  const std::size_t rows = std::min<std::size_t>(count, std::numeric_limits<std::uint32_t>::max());
  sorted_.resize(rows);
  for (std::size_t i = 0; i < rows; ++i) sorted_[i] = static_cast<std::uint32_t>(i);
  all_ = TotalsOf(sorted_);
  Sort();
  Refilter(false);
}

void TLocationDetails::Clear() {
  item_ = nullptr;
  cleaned_ = nullptr;
  std::vector<std::uint32_t>().swap(cleanedByPath_);
  files_ = 0;
  // Handing the memory back matters: a million rows hold eight megabytes.
  std::vector<std::uint32_t>().swap(sorted_);
  std::vector<std::uint32_t>().swap(visible_);
  all_ = {};
}

std::optional<TNotDeletedReason> TLocationDetails::NotDeletedReason(std::uint32_t index) const {
  if (cleanedByPath_.empty()) return std::nullopt;
  const std::string path = PathOf(index);
  const bool folder = index >= files_;
  const auto at = std::lower_bound(cleanedByPath_.begin(), cleanedByPath_.end(), path,
                                   [this, folder](std::uint32_t entry, std::string_view wanted) {
                                     const int order = cleaned_->Path(entry).compare(wanted);
                                     return order != 0 ? order < 0 : cleaned_->IsFolder(entry) < folder;
                                   });
  if (at == cleanedByPath_.end() || cleaned_->Path(*at) != path || cleaned_->IsFolder(*at) != folder)
    return std::nullopt;
  return cleaned_->Reason(*at);
}

std::string TLocationDetails::CellText(std::size_t row, TDetailsColumn column) const {
  const std::uint32_t index = RowAt(row);
  const bool folder = index >= files_;
  switch (column) {
    case TDetailsColumn::kPath: {
      std::string text = ListOf(index).RelativePath(EntryOf(index));
      if (folder) text += platform::kPathDelimiter;
      // A thrown-away item says where it was, and its description which item it tells of.
      const TJunkItem::TItemDescription described = item_->DescriptionOf(PathOf(index));
      if (described.text.empty()) return text;
      text += "  ";
      // TRANSLATORS: after the path of a thrown-away item's description in the details list: %1 is
      // where the item was before it was thrown away.
      if (described.isDescription) return text + Tr("(describes %1)", {described.text});
      // TRANSLATORS: after the path of a thrown-away item in the details list: %1 is where it was
      // before it was thrown away.
      text += Tr("(from %1)", {described.text});
      return text;
    }
    case TDetailsColumn::kSize:
      // TRANSLATORS: the size column of a folder, and of a file that could not be opened.
      if (folder) return Tr("folder");
      return item_->FileBytes(index) < 0 ? Tr("cannot be read") : SizeText(item_->FileBytes(index));
    case TDetailsColumn::kModified:
      return folder ? std::string() : LocalTimeText(item_->FileModified(index));
    case TDetailsColumn::kNotDeleted: {
      const std::optional<TNotDeletedReason> reason = NotDeletedReason(index);
      return reason ? Tr(NotDeletedReasonText(*reason)) : std::string();
    }
  }
  return {};
}

std::string TLocationDetails::FullPath(std::size_t row) const {
  const std::uint32_t index = RowAt(row);
  return ListOf(index)[EntryOf(index)];
}

std::string TLocationDetails::PathsOf(const std::vector<std::size_t>& rows) const {
  std::string text;
  for (std::size_t row : rows) {
    if (row >= RowCount()) continue;
    if (!text.empty()) text += kLineBreak;
    text += FullPath(row);
  }
  return text;
}

void TLocationDetails::SortBy(TDetailsColumn column, bool descending) {
  sortColumn_ = column;
  descending_ = descending;
  if (item_ == nullptr) return;
  Sort();
  Refilter(false);
}

// The rows in the order of their paths below the location's folder, letters A to Z folded, then
// their bytes, then the order of the lists, as a plain stable sort of the paths would give it, but
// without putting a path together: the order is that of a walk through the folder table in which
// each folder's rows and subfolders are sorted by their names. Subfolders whose names are equal
// once folded are walked as one, since the paths below them interleave.
void TLocationDetails::SortByPath() {
  const std::size_t count = sorted_.size();
  const TFolderTable& table = item_->Files().Table();
  const std::size_t folders = table.Count();
  auto folderOf = [&](std::uint32_t index) { return ListOf(index).Folder(EntryOf(index)); };
  // The rows of each folder, and the subfolders of each folder, as ranges of two arrays.
  std::vector<std::uint32_t> rowStart(folders + 1, 0), rowsIn(count), subStart(folders + 1, 0), subsIn(folders);
  for (std::size_t i = 0; i < count; ++i) ++rowStart[folderOf(static_cast<std::uint32_t>(i)) + 1];
  for (std::size_t f = 1; f < folders; ++f) ++subStart[table.Parent(static_cast<TFolderIndex>(f)) + 1];
  for (std::size_t f = 0; f < folders; ++f) {
    rowStart[f + 1] += rowStart[f];
    subStart[f + 1] += subStart[f];
  }
  {
    std::vector<std::uint32_t> rowAt(rowStart.begin(), rowStart.end() - 1), subAt(subStart.begin(), subStart.end() - 1);
    for (std::size_t i = 0; i < count; ++i)
      rowsIn[rowAt[folderOf(static_cast<std::uint32_t>(i))]++] = static_cast<std::uint32_t>(i);
    for (std::size_t f = 1; f < folders; ++f)
      subsIn[subAt[table.Parent(static_cast<TFolderIndex>(f))]++] = static_cast<std::uint32_t>(f);
  }

  struct Child {
    std::string_view name;
    std::uint32_t id;  // a row, or a folder of the table
    bool folder;
  };
  std::string a, b;
  // Rows whose paths are equal once folded: by their bytes, then in the lists' order.
  auto rowBefore = [&](const Child& x, const Child& y) {
    const TFolderIndex fx = folderOf(x.id), fy = folderOf(y.id);
    if (fx != fy) {
      a.clear();
      b.clear();
      table.AppendRelativePrefix(fx, a);
      table.AppendRelativePrefix(fy, b);
      a += x.name;
      b += y.name;
      if (a != b) return a < b;
    } else if (x.name != y.name) {
      return x.name < y.name;
    }
    return x.id < y.id;
  };
  auto before = [&](const Child& x, const Child& y) {
    const int folded = CompareFolded(x.name, x.folder, y.name, y.folder);
    if (folded != 0) return folded < 0;
    return x.folder ? x.id < y.id : rowBefore(x, y);
  };
  struct Frame {
    std::vector<Child> children;
    std::size_t next = 0;
  };
  std::vector<Frame> frames;
  auto open = [&](const Child* group, std::size_t size) {
    frames.emplace_back();
    std::vector<Child>& children = frames.back().children;
    for (std::size_t g = 0; g < size; ++g) {
      const TFolderIndex f = group[g].id;
      for (std::uint32_t r = rowStart[f]; r < rowStart[f + 1]; ++r)
        children.push_back({ListOf(rowsIn[r]).Name(EntryOf(rowsIn[r])), rowsIn[r], false});
      for (std::uint32_t s = subStart[f]; s < subStart[f + 1]; ++s)
        children.push_back({table.CName(subsIn[s]), subsIn[s], true});
    }
    std::sort(children.begin(), children.end(), before);
  };
  const Child top{{}, kTopFolder, true};
  open(&top, 1);
  std::size_t out = 0;
  while (!frames.empty()) {
    Frame& frame = frames.back();
    if (frame.next == frame.children.size()) {
      frames.pop_back();
      continue;
    }
    const Child& child = frame.children[frame.next];
    if (!child.folder) {
      sorted_[out++] = child.id;
      ++frame.next;
      continue;
    }
    std::size_t end = frame.next + 1;
    while (end < frame.children.size() && frame.children[end].folder &&
           CompareFolded(frame.children[end].name, true, child.name, true) == 0)
      ++end;
    const std::size_t begin = std::exchange(frame.next, end);
    // The frame may move as the next one is added: the group is copied first.
    const std::vector<Child> group(frame.children.begin() + static_cast<std::ptrdiff_t>(begin),
                                   frame.children.begin() + static_cast<std::ptrdiff_t>(end));
    open(group.data(), group.size());
  }
  if (descending_) {
    std::reverse(sorted_.begin(), sorted_.end());
    // Paths listed twice stay in the order of the lists.
    auto samePath = [&](std::uint32_t x, std::uint32_t y) {
      if (ListOf(x).Name(EntryOf(x)) != ListOf(y).Name(EntryOf(y))) return false;
      const TFolderIndex fx = folderOf(x), fy = folderOf(y);
      if (fx == fy) return true;
      a.clear();
      b.clear();
      table.AppendRelativePrefix(fx, a);
      table.AppendRelativePrefix(fy, b);
      return a == b;
    };
    for (std::size_t begin = 0; begin < count;) {
      std::size_t end = begin + 1;
      while (end < count && samePath(sorted_[end], sorted_[begin])) ++end;
      std::reverse(sorted_.begin() + static_cast<std::ptrdiff_t>(begin),
                   sorted_.begin() + static_cast<std::ptrdiff_t>(end));
      begin = end;
    }
  }
}

void TLocationDetails::Sort() {
  const std::size_t count = sorted_.size();
  for (std::size_t i = 0; i < count; ++i) sorted_[i] = static_cast<std::uint32_t>(i);
  if (count < 2) return;
  if (sortColumn_ == TDetailsColumn::kPath) {
    SortByPath();
    return;
  }
  if (sortColumn_ == TDetailsColumn::kNotDeleted) {
    SortByNotDeleted();
    return;
  }
  // Folders have no size or time: they go below every file, whichever way the files go.
  const bool bySize = sortColumn_ == TDetailsColumn::kSize;
  auto key = [&](std::size_t i) { return bySize ? item_->FileBytes(i) : item_->FileModified(i); };
  std::int64_t low = std::numeric_limits<std::int64_t>::max(), high = std::numeric_limits<std::int64_t>::min();
  for (std::size_t i = 0; i < files_; ++i) {
    low = std::min(low, key(i));
    high = std::max(high, key(i));
  }
  if (files_ == 0 || static_cast<std::uint64_t>(high) - static_cast<std::uint64_t>(low) < 0xFFFFFFFFu) {
    // Keys that fit 32 bits once shifted (sizes under 4 GiB apart, times within 136 years): each
    // row becomes one 64-bit word, its key above its row number, sorted by the key's bytes alone
    // in stable passes, which keeps equal keys in row order.
    std::vector<std::uint64_t> words(count);
    for (std::size_t i = 0; i < count; ++i) {
      std::uint32_t k = 0xFFFFFFFFu;  // a folder
      if (i < files_) {
        const auto shifted =
            static_cast<std::uint32_t>(static_cast<std::uint64_t>(key(i)) - static_cast<std::uint64_t>(low));
        k = descending_ ? 0xFFFFFFFEu - shifted : shifted;
      }
      words[i] = static_cast<std::uint64_t>(k) << 32 | i;
    }
    RadixSortByHighWord(words);
    for (std::size_t i = 0; i < count; ++i) sorted_[i] = static_cast<std::uint32_t>(words[i]);
    return;
  }
  struct Keyed {
    std::int64_t key;
    std::uint32_t index;
  };
  constexpr std::int64_t kFolder = std::numeric_limits<std::int64_t>::min();
  std::vector<Keyed> keyed(count);
  for (std::size_t i = 0; i < count; ++i) keyed[i] = {i < files_ ? key(i) : kFolder, static_cast<std::uint32_t>(i)};
  const bool descending = descending_;
  std::sort(keyed.begin(), keyed.end(), [descending](const Keyed& a, const Keyed& b) {
    if (a.key == b.key) return a.index < b.index;
    if (a.key == kFolder || b.key == kFolder) return b.key == kFolder;
    return descending ? a.key > b.key : a.key < b.key;
  });
  for (std::size_t i = 0; i < count; ++i) sorted_[i] = keyed[i].index;
}

TLocationDetails::TFolderMatch TLocationDetails::MatchFolders(std::string_view lowered) const {
  const TFolderTable& table = item_->Files().Table();
  TFolderMatch match;
  match.holds.assign(table.Count(), false);
  match.tails.resize(table.Count());
  // A text that began in a folder's path and goes on below it began in its last size - 1 bytes.
  const std::size_t keep = lowered.empty() ? 0 : lowered.size() - 1;
  std::string path;
  // A folder comes after the folder that holds it.
  for (TFolderIndex f = 1; f < table.Count(); ++f) {
    const TFolderIndex parent = table.Parent(f);
    path = match.tails[parent];
    path += table.CName(f);
    path += platform::kPathDelimiter;
    match.holds[f] = match.holds[parent] || ContainsLowered(path, lowered);
    match.tails[f] = path.substr(path.size() > keep ? path.size() - keep : 0);
  }
  return match;
}

bool TLocationDetails::Matches(std::uint32_t index, const TFolderMatch& folders, std::string_view lowered,
                               std::string& scratch) const {
  const TPathList& list = ListOf(index);
  const std::size_t entry = EntryOf(index);
  const TFolderIndex folder = list.Folder(entry);
  if (folders.holds[folder]) return true;
  scratch = folders.tails[folder];
  scratch += list.Name(entry);
  return ContainsLowered(scratch, lowered);
}

void TLocationDetails::SortByNotDeleted() {
  // By the reason's order in TNotDeletedReason, the entries that went nowhere after every reason.
  const std::size_t count = sorted_.size();
  std::vector<std::uint8_t> keys(count, 0);
  if (!cleanedByPath_.empty())
    for (std::size_t i = 0; i < count; ++i) {
      const std::optional<TNotDeletedReason> reason = NotDeletedReason(static_cast<std::uint32_t>(i));
      keys[i] = reason ? static_cast<std::uint8_t>(0xFF - static_cast<std::uint8_t>(*reason)) : 0;
    }
  const bool descending = descending_;
  std::stable_sort(sorted_.begin(), sorted_.end(), [&keys, descending](std::uint32_t a, std::uint32_t b) {
    return descending ? keys[a] > keys[b] : keys[a] < keys[b];
  });
}

void TLocationDetails::SetFilter(std::string_view part) {
  std::string lowered(part);
  for (char& c : lowered) c = AsciiLower(c);
  // A longer filter that holds the old one can only narrow what is shown: only the shown rows need
  // a look.
  const bool narrowing = filtered_ && lowered.find(filterLowered_) != std::string::npos;
  filter_.assign(part);
  filterLowered_ = std::move(lowered);
  if (item_ != nullptr) Refilter(narrowing);
}

void TLocationDetails::Refilter(bool narrowing) {
  filtered_ = !filterLowered_.empty();
  if (!filtered_) {
    std::vector<std::uint32_t>().swap(visible_);
    return;
  }
  const TFolderMatch folders = MatchFolders(filterLowered_);
  std::string scratch;
  if (narrowing) {
    std::erase_if(visible_, [&](std::uint32_t index) { return !Matches(index, folders, filterLowered_, scratch); });
    return;
  }
  visible_.clear();
  for (std::uint32_t index : sorted_)
    if (Matches(index, folders, filterLowered_, scratch)) visible_.push_back(index);
}

TLocationDetails::TTotals TLocationDetails::TotalsOf(const std::vector<std::uint32_t>& rows) const {
  TTotals totals;
  for (std::uint32_t index : rows) {
    if (index >= files_) {
      ++totals.folders;
      continue;
    }
    ++totals.files;
    const std::int64_t bytes = item_->FileBytes(index);
    if (bytes < 0) {
      ++totals.unreadable;
      continue;
    }
    totals.bytes += bytes;
    totals.kb += bytes / 1024;
  }
  return totals;
}

TLocationDetails::TTotals TLocationDetails::ShownTotals() const { return filtered_ ? TotalsOf(visible_) : all_; }

std::string TLocationDetails::Summary() const {
  const TTotals shown = ShownTotals();
  // TRANSLATORS: the line under the details list, put together from the pieces below, such as
  // "3 files, 12 kb (1 cannot be read); 1 subfolder, removed whole", or "2 of 3 files, ..." while
  // a filter narrows the list. "kb" stays as it is in the main window's list.
  const std::string files =
      filtered_ ? TrN("%1 of %2 file", "%1 of %2 files", all_.files, {Counted(shown.files), Counted(all_.files)})
                : TrN("%1 file", "%1 files", all_.files, {Counted(all_.files)});
  std::string text = Tr("%1, %2 kb", {files, GroupedNumber(shown.kb)});
  if (shown.unreadable > 0)
    text = TrN("%1 (%2 cannot be read)", "%1 (%2 cannot be read)", shown.unreadable, {text, Counted(shown.unreadable)});
  std::string folders = filtered_ ? TrN("%1 of %2 subfolder", "%1 of %2 subfolders", all_.folders,
                                        {Counted(shown.folders), Counted(all_.folders)})
                                  : TrN("%1 subfolder", "%1 subfolders", all_.folders, {Counted(all_.folders)});
  // After a Clean the subfolders are what it left: it did not remove them.
  if (all_.folders > 0 && cleaned_ == nullptr)
    folders = TrN("%1, removed whole", "%1, removed whole", all_.folders, {folders});
  text = Tr("%1; %2", {text, folders});
  // TRANSLATORS: the line under the details list after a Clean that could not delete everything:
  // %1 is the line as above, %2 what Clean could not delete.
  if (cleaned_ != nullptr && !cleaned_->Empty()) text = Tr("%1. %2", {text, CleanLeftSentence(*cleaned_)});
  return text;
}

}  // namespace brisko::ui
