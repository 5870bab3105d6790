#include "platform/FolderWalk.h"

namespace brisko::platform {

void EntryList::Add(std::string_view name, std::uint8_t flags) {
  slots_.push_back({names_.size(), static_cast<std::uint32_t>(name.size()), flags});
  names_.append(name);
  names_.push_back('\0');
}

FolderHandle FolderWalk::OpenAncestor(FolderHandle folder, std::size_t levels) {
  if (levels == 0) return kNoFolder;
  FolderHandle at = OpenParent(folder);
  for (std::size_t i = 1; i < levels && at != kNoFolder; ++i) {
    FolderHandle up = OpenParent(at);
    CloseFolder(at);
    at = up;
  }
  return at;
}

}  // namespace brisko::platform
