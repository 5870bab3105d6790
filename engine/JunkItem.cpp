#include "JunkItem.h"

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
  files.Clear();
  folders.Clear();
  folderTable.Reset({});
  fileFacts.clear();
  describedFrom = kNotDescribed;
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

void TJunkItem::SetPath(const std::string& path) {
  if (path != path_) path_ = path;
}

void TJunkItem::SetIconSource(const std::string& source) {
  iconSource_ = source;
  if (!platform::Paths().IsExistingFile(source)) return;
  platform::Image image;
  if (platform::Icons().ExtractFirstIcon(source, image)) icon_.Draw(image, iconRect_);
}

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
