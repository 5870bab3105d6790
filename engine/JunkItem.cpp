/*
 * Keeps one location's settings and findings, and answers questions about them; the searching and
 * deleting is handed to a JunkItemRun made for each call. Analyze fills found_, which
 * DescriptionOf then reads and Clean works from, so an Analyze has to come first for either to
 * have anything to go on. GetSubFolders stands apart: it lists a folder directly through the
 * installed walk and touches no item.
 */
#include "JunkItem.h"

#include <algorithm>

#include "JunkItemRun.h"
#include "platform/IconFiles.h"
#include "platform/PathFiles.h"

namespace brisko {

using platform::EntryList;
using platform::FolderGuard;

namespace {

// The program's own icon, drawn once into a bitmap that every new item copies.
const TIconBitmap& ProgramIconBitmap() {
  static const TIconBitmap bitmap = [] {
    TIconBitmap b;
    b.Draw(ProgramIcon(), {0, 0, TIconBitmap::kSize, TIconBitmap::kSize});
    return b;
  }();
  return bitmap;
}

}  // namespace

void TJunkFindings::Clear() {
  sizeKB = 0;
  analysed = false;
  // The lists go before the table, since their entries refer to folders in it.
  files.Clear();
  folders.Clear();
  folderTable.Reset({});
  fileFacts.clear();
  // Stands until the search sets a real index; a run that finds it unchanged at the end puts the
  // file count here, meaning no descriptions.
  describedFrom = kNotDescribed;
  described.reset();
  descriptions.clear();
  analysedPath.clear();
  analysedIdentity.reset();
  analysedRoot.Reset();
}

TJunkItem::TJunkItem() : icon_(ProgramIconBitmap()) {}

TJunkItem::~TJunkItem() = default;

TNotDeleted TJunkItem::TakeNotDeleted() {
  TNotDeleted taken = std::move(notDeleted_);
  notDeleted_.Clear();
  return taken;
}

// The findings still belong to the earlier path until the next Analyze; Clean goes by
// analysedPath, not by this one.
void TJunkItem::SetPath(const std::string& path) {
  if (path != path_) path_ = path;
}

void TJunkItem::SetIconSource(const std::string& source) {
  iconSource_ = source;
  if (!platform::Paths().IsExistingFile(source)) return;
  platform::Image image;
  if (platform::Icons().ExtractFirstIcon(source, image)) icon_.Draw(image, iconRect_);
}

// The text returned is a view into found_.descriptions, so it lasts only until the next Analyze
// clears them.
TJunkItem::TItemDescription TJunkItem::DescriptionOf(std::string_view path) const {
  const TJunkFindings& found = found_;
  if (!found.described || found.descriptions.empty()) return {};
  const TCleanRules::TDescribedItems& described = *found.described;
  const std::string root = platform::ChildPrefix(found.analysedPath);
  if (path.compare(0, root.size(), root) != 0) return {};
  std::string_view below = path.substr(root.size());
  // The first name below a folder, and whether anything follows it.
  auto firstName = [](std::string_view rest, bool& deeper) {
    std::size_t end = rest.find(platform::kPathDelimiter);
    deeper = end != std::string_view::npos;
    return rest.substr(0, end);
  };
  // With folder "files", "files/a/b" leaves "a/b", while "files2/a" fails the delimiter check and
  // "files" alone the length check.
  auto inFolder = [&](const std::string& folder, std::string_view& rest) {
    if (folder.empty()) return rest = below, true;
    if (below.size() <= folder.size() || below.compare(0, folder.size(), folder) != 0 ||
        below[folder.size()] != platform::kPathDelimiter)
      return false;
    rest = below.substr(folder.size() + 1);
    return true;
  };
  std::string item;
  bool isDescription = false;
  std::string_view rest;
  bool deeper = false;
  // Tried before the items, so that where both lie in one folder a description's name is not taken
  // for an item. A description must lie directly in its folder.
  if (inFolder(described.DescriptionsFolder, rest)) {
    std::string_view name = firstName(rest, deeper);
    if (!deeper && described.IsDescription(name)) {
      item = described.ItemOf(name);
      isDescription = true;
    }
  }
  // Depth does not matter here: a file deep inside a trashed folder gets the description of that
  // folder.
  if (!isDescription && inFolder(described.ItemsFolder, rest)) {
    std::string_view name = firstName(rest, deeper);
    if (described.IsItem(name)) item.assign(name);
  }
  if (item.empty()) return {};
  // The binary search relies on the descriptions being sorted by item name.
  auto at = std::lower_bound(found.descriptions.begin(), found.descriptions.end(), item,
                             [](const auto& entry, const std::string& key) { return entry.first < key; });
  if (at == found.descriptions.end() || at->first != item) return {};
  return {at->second, isDescription};
}

// The temporary run holds the item busy for this statement only; its destructor lifts that even
// when a handler's exception passes through.
void TJunkItem::Analyze() { JunkItemRun(*this, platform::Walk(), platform::System()).Analyze(); }

void TJunkItem::Clean() { JunkItemRun(*this, platform::Walk(), platform::System()).Clean(); }

std::vector<std::string> GetSubFolders(const std::string& folder) {
  std::vector<std::string> result;
  if (!platform::IsAbsolutePath(folder)) return result;
  platform::FolderWalk& walk = platform::Walk();
  FolderGuard handle(walk.OpenFolder(folder), walk);
  EntryList entries;
  if (!handle.IsOpen() || !walk.ListFolder(handle.Get(), entries)) return result;
  std::string prefix = platform::ChildPrefix(folder);
  for (std::size_t i = 0; i < entries.Count(); ++i) {
    std::string path = prefix + std::string(entries.Name(i));
    // The walk never looks where a link points; this listing, which reads only, counts a link to a
    // folder among the folders, as the path names one.
    bool isFolder = entries.Has(i, platform::kEntryFolder) ||
                  (entries.Has(i, platform::kEntryLink) && platform::Paths().IsExistingFolder(path));
    if (isFolder) result.push_back(std::move(path));
  }
  return result;
}

}  // namespace brisko
