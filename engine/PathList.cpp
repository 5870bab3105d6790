#include "PathList.h"

#include <algorithm>

namespace brisko {

void TFolderTable::Reset(std::string_view topPath) {
  topPath_.assign(topPath);
  topPrefix_ = platform::ChildPrefix(topPath);
  folders_.clear();
  names_.clear();
  volumes_.clear();
  volumeSlots_.clear();
  folders_.push_back({kTopFolder, AddName({})});
}

TFolderIndex TFolderTable::Add(TFolderIndex parent, std::string_view name) {
  const auto index = static_cast<TFolderIndex>(folders_.size());
  folders_.push_back({parent, AddName(name)});
  return index;
}

TNameRef TFolderTable::AddName(std::string_view name) {
  const ChunkedText::Span span = names_.Append(name, std::string_view("\0", 1));
  return {span.block, span.offset};
}

void FoldersDownTo(const TFolderTable& table, TFolderIndex folder, std::vector<TFolderIndex>& out) {
  out.clear();
  for (; folder != kTopFolder; folder = table.Parent(folder)) out.push_back(folder);
  out.push_back(kTopFolder);
  std::reverse(out.begin(), out.end());
}

void TFolderTable::AppendPrefix(TFolderIndex folder, std::string& out) const {
  out += topPrefix_;
  AppendRelativePrefix(folder, out);
}

void TFolderTable::AppendRelativePrefix(TFolderIndex folder, std::string& out) const {
  std::vector<TFolderIndex> chain;
  FoldersDownTo(*this, folder, chain);
  for (std::size_t i = 1; i < chain.size(); ++i) {
    out += CName(chain[i]);
    out += platform::kPathDelimiter;
  }
}

TStoredIdentity TFolderTable::Store(const platform::FileIdentity& identity) {
  const Volume volume{identity.volume, identity.fileHigh};
  auto [at, added] = volumeSlots_.try_emplace(volume, static_cast<std::uint32_t>(volumes_.size()));
  if (added) volumes_.push_back(volume);
  return {static_cast<std::uint32_t>(identity.file), static_cast<std::uint32_t>(identity.file >> 32), at->second};
}

platform::FileIdentity TFolderTable::Restore(const TStoredIdentity& stored) const {
  const Volume& volume = volumes_[stored.slot];
  return {volume.volume, static_cast<std::uint64_t>(stored.fileHigh) << 32 | stored.fileLow, volume.fileHigh};
}

std::size_t TFolderTable::HeldBytes() const {
  return sizeof *this + topPath_.capacity() + topPrefix_.capacity() + folders_.HeldBytes() + names_.HeldBytes() +
         volumes_.capacity() * sizeof(Volume) + volumeSlots_.bucket_count() * sizeof(void*) +
         volumeSlots_.size() * (sizeof(Volume) + 2 * sizeof(void*) + sizeof(std::uint32_t));
}

std::string TPathList::operator[](std::size_t i) const {
  std::string path;
  table_->AppendPrefix(entries_[i].folder, path);
  path += CName(i);
  return path;
}

std::string TPathList::RelativePath(std::size_t i) const {
  std::string path;
  table_->AppendRelativePrefix(entries_[i].folder, path);
  path += CName(i);
  return path;
}

std::optional<platform::FileIdentity> TPathList::Identity(std::size_t i) const {
  const TStoredIdentity& stored = entries_[i].identity;
  if (stored.slot == TStoredIdentity::kNone) return std::nullopt;
  return table_->Restore(stored);
}

void TPathList::Add(TFolderIndex folder, std::string_view name, const std::optional<platform::FileIdentity>& identity) {
  entries_.push_back({folder, table_->AddName(name), identity ? table_->Store(*identity) : TStoredIdentity{}});
}

const std::string& TPathComposer::Compose(TFolderIndex folder, std::string_view name) {
  if (chain_.empty()) {
    table_.AppendPrefix(kTopFolder, text_);
    chain_.push_back(kTopFolder);
    ends_.push_back(text_.size());
  }
  if (chain_.back() != folder) {
    FoldersDownTo(table_, folder, scratch_);
    const std::size_t shared = static_cast<std::size_t>(
        std::mismatch(chain_.begin(), chain_.end(), scratch_.begin(), scratch_.end()).first - chain_.begin());
    chain_.resize(shared);
    ends_.resize(shared);
    text_.resize(ends_.back());
    for (std::size_t i = shared; i < scratch_.size(); ++i) {
      text_ += table_.CName(scratch_[i]);
      text_ += platform::kPathDelimiter;
      chain_.push_back(scratch_[i]);
      ends_.push_back(text_.size());
    }
  }
  text_.resize(ends_.back());
  text_.append(name);
  return text_;
}

}  // namespace brisko
