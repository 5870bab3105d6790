#include "LocationDetails.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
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

// Paths in the order a person reads a list of them: letters A to Z ignoring case, and where two
// paths differ only in case, by their bytes.
bool PathBefore(std::string_view a, std::string_view b) {
  const std::size_t common = std::min(a.size(), b.size());
  int byCase = 0;
  for (std::size_t i = 0; i < common; ++i) {
    if (a[i] == b[i]) continue;
    const char la = AsciiLower(a[i]), lb = AsciiLower(b[i]);
    if (la != lb) return static_cast<unsigned char>(la) < static_cast<unsigned char>(lb);
    if (byCase == 0) byCase = static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]) ? -1 : 1;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return byCase < 0;
}

bool ContainsLowered(std::string_view text, std::string_view lowered) {
  if (lowered.empty()) return true;
  if (text.size() < lowered.size()) return false;
  const char first = lowered.front();
  const std::size_t last = text.size() - lowered.size();
  for (std::size_t at = 0; at <= last; ++at) {
    if (AsciiLower(text[at]) != first) continue;
    std::size_t i = 1;
    while (i < lowered.size() && AsciiLower(text[at + i]) == lowered[i]) ++i;
    if (i == lowered.size()) return true;
  }
  return false;
}

std::string Counted(std::size_t shown, std::size_t all, bool filtered, const char* noun) {
  std::string text = filtered ? GroupedNumber(static_cast<std::int64_t>(shown)) + " of " : std::string();
  text += GroupedNumber(static_cast<std::int64_t>(all)) + " " + noun;
  if (all != 1) text += "s";
  return text;
}

}  // namespace

bool DescendingByDefault(TDetailsColumn column) { return column != TDetailsColumn::kPath; }

std::string GroupedNumber(std::int64_t value) {
  const bool negative = value < 0;
  // Through the unsigned type, so that the smallest value has a magnitude too.
  std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  std::string digits = std::to_string(magnitude);
  std::string text;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return negative ? "-" + text : text;
}

std::string SizeText(std::int64_t bytes) {
  if (bytes < 1024) return GroupedNumber(bytes) + (bytes == 1 ? " byte" : " bytes");
  static const char* const kUnits[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
  double value = static_cast<double>(bytes) / 1024;
  std::size_t unit = 0;
  while (value >= 1024 && unit + 1 < std::size(kUnits)) {
    value /= 1024;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %s", value, kUnits[unit]);
  return text;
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

void TLocationDetails::Load(const TJunkItem& item) {
  item_ = &item;
  files_ = item.Files().Count();
  const std::size_t count = files_ + item.Folders().Count();
  // Row numbers are 32-bit; a location beyond four billion entries shows its first ones.
  const std::size_t rows = std::min<std::size_t>(count, std::numeric_limits<std::uint32_t>::max());
  prefix_ = item.Path();
  if (!prefix_.empty() && !platform::IsPathDelimiter(prefix_.back())) prefix_ += platform::kPathDelimiter;
  sorted_.resize(rows);
  for (std::size_t i = 0; i < rows; ++i) sorted_[i] = static_cast<std::uint32_t>(i);
  all_ = TotalsOf(sorted_);
  Sort();
  Refilter(false);
}

void TLocationDetails::Clear() {
  item_ = nullptr;
  files_ = 0;
  prefix_.clear();
  // Handing the memory back matters: a million rows hold eight megabytes.
  std::vector<std::uint32_t>().swap(sorted_);
  std::vector<std::uint32_t>().swap(visible_);
  all_ = {};
}

std::string_view TLocationDetails::PathOf(std::uint32_t index) const {
  return index < files_ ? item_->Files()[index] : item_->Folders()[index - files_];
}

std::string_view TLocationDetails::BelowFolder(std::string_view path) const {
  if (!prefix_.empty() && path.size() > prefix_.size() && path.compare(0, prefix_.size(), prefix_) == 0)
    return path.substr(prefix_.size());
  return path;
}

std::string TLocationDetails::CellText(std::size_t row, TDetailsColumn column) const {
  const std::uint32_t index = RowAt(row);
  const bool folder = index >= files_;
  switch (column) {
    case TDetailsColumn::kPath: {
      std::string text(BelowFolder(PathOf(index)));
      if (folder) text += platform::kPathDelimiter;
      return text;
    }
    case TDetailsColumn::kSize:
      if (folder) return "folder";
      return item_->FileBytes(index) < 0 ? "cannot be read" : SizeText(item_->FileBytes(index));
    case TDetailsColumn::kModified:
      return folder ? std::string() : LocalTimeText(item_->FileModified(index));
  }
  return {};
}

std::string_view TLocationDetails::FullPath(std::size_t row) const { return PathOf(RowAt(row)); }

bool TLocationDetails::IsFolder(std::size_t row) const { return RowAt(row) >= files_; }

std::int64_t TLocationDetails::Bytes(std::size_t row) const {
  const std::uint32_t index = RowAt(row);
  return index < files_ ? item_->FileBytes(index) : -1;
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

void TLocationDetails::Sort() {
  const std::size_t count = sorted_.size();
  if (sortColumn_ == TDetailsColumn::kPath) {
    for (std::size_t i = 0; i < count; ++i) sorted_[i] = static_cast<std::uint32_t>(i);
    const bool descending = descending_;
    std::sort(sorted_.begin(), sorted_.end(), [&](std::uint32_t a, std::uint32_t b) {
      const std::string_view pa = PathOf(a), pb = PathOf(b);
      if (descending ? PathBefore(pb, pa) : PathBefore(pa, pb)) return true;
      if (descending ? PathBefore(pa, pb) : PathBefore(pb, pa)) return false;
      return a < b;
    });
    return;
  }
  // Keys beside their row numbers: the sort then reads memory in order instead of jumping into the
  // item's blocks for every comparison. Folders have no size or time and go below every file.
  struct Keyed {
    std::int64_t key;
    std::uint32_t index;
  };
  constexpr std::int64_t kFolder = std::numeric_limits<std::int64_t>::min();
  std::vector<Keyed> keyed(count);
  const bool bySize = sortColumn_ == TDetailsColumn::kSize;
  for (std::size_t i = 0; i < count; ++i) {
    const auto index = static_cast<std::uint32_t>(i);
    const std::int64_t key = index >= files_ ? kFolder : bySize ? item_->FileBytes(i) : item_->FileModified(i);
    keyed[i] = {key, index};
  }
  if (descending_)
    std::sort(keyed.begin(), keyed.end(),
              [](const Keyed& a, const Keyed& b) { return a.key != b.key ? a.key > b.key : a.index < b.index; });
  else
    std::sort(keyed.begin(), keyed.end(),
              [](const Keyed& a, const Keyed& b) { return a.key != b.key ? a.key < b.key : a.index < b.index; });
  for (std::size_t i = 0; i < count; ++i) sorted_[i] = keyed[i].index;
}

bool TLocationDetails::Matches(std::uint32_t index, std::string_view lowered) const {
  return ContainsLowered(BelowFolder(PathOf(index)), lowered);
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
  if (narrowing) {
    std::erase_if(visible_, [&](std::uint32_t index) { return !Matches(index, filterLowered_); });
    return;
  }
  visible_.clear();
  for (std::uint32_t index : sorted_)
    if (Matches(index, filterLowered_)) visible_.push_back(index);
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
  std::string text = Counted(shown.files, all_.files, filtered_, "file") + ", " + GroupedNumber(shown.kb) + " kb";
  if (shown.unreadable > 0) text += " (" + GroupedNumber(static_cast<std::int64_t>(shown.unreadable)) + " cannot be read)";
  text += "; " + Counted(shown.folders, all_.folders, filtered_, "subfolder");
  if (all_.folders > 0) text += ", removed whole";
  return text;
}

}  // namespace brisko::ui
