// What a location's Analyze found, stored the way the file system holds it: every folder it went
// through as its parent and its own name (TFolderTable), every entry it listed as its folder and
// its own name (TPathList). A path costs its last name however deep it lies, so a chain of
// thousands of folders with long names costs its names once, not the square of its depth; a full
// path is put together only when someone asks for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ChunkedStore.h"
#include "platform/FolderWalk.h"

namespace brisko {

// A folder of a TFolderTable, by its place in the table.
using TFolderIndex = std::uint32_t;
// The location's own folder: the first of every table.
inline constexpr TFolderIndex kTopFolder = 0;

// Where a name lies in a table's store.
struct TNameRef {
  std::uint32_t block;
  std::uint32_t offset;
};

// An entry's identity (platform::FileIdentity) in 12 bytes: the lower 64 bits of its file number,
// and the slot of its volume and upper file bits in its table, which nearly every entry of a
// location shares.
struct TStoredIdentity {
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
  std::uint32_t fileLow = 0;
  std::uint32_t fileHigh = 0;
  std::uint32_t slot = kNone;
};

// The folders that one Analyze went through, the location's own folder first. Each is stored as
// the folder that holds it and its own name; a folder always comes after the one that holds it.
// The table also keeps the names of the entries listed in its folders (NUL-terminated, packed in
// blocks that are never copied while they grow) and the volumes of their identities.
class TFolderTable {
 public:
  TFolderTable() { Reset({}); }
  TFolderTable(const TFolderTable&) = delete;
  TFolderTable& operator=(const TFolderTable&) = delete;

  // Forgets everything: the table holds only the top folder, whose path is `topPath`.
  void Reset(std::string_view topPath);
  // The top folder's path, as the location named it when it was searched.
  const std::string& TopPath() const { return topPath_; }

  // Adds the folder `name` (one name, no delimiter) of the folder `parent`.
  TFolderIndex Add(TFolderIndex parent, std::string_view name);
  std::size_t Count() const { return folders_.size(); }
  // The folder that holds `folder`; the top folder is its own parent.
  TFolderIndex Parent(TFolderIndex folder) const { return folders_[folder].parent; }
  // A folder's own name (empty for the top folder) as a NUL-terminated string.
  const char* CName(TFolderIndex folder) const { return NameAt(folders_[folder].name); }

  // Appends the full path of `folder` and one delimiter: what goes before the name of an entry in
  // it.
  void AppendPrefix(TFolderIndex folder, std::string& out) const;
  // Appends the path of `folder` below the top folder and one delimiter; nothing for the top.
  void AppendRelativePrefix(TFolderIndex folder, std::string& out) const;

  // The names of the table's entries.
  TNameRef AddName(std::string_view name);
  const char* NameAt(TNameRef ref) const { return names_.At(ref.block, ref.offset); }

  TStoredIdentity Store(const platform::FileIdentity& identity);
  platform::FileIdentity Restore(const TStoredIdentity& stored) const;

  // The bytes that the table holds, its blocks counted whole.
  std::size_t HeldBytes() const;

 private:
  struct Folder {
    TFolderIndex parent;
    TNameRef name;
  };
  struct Volume {
    std::uint64_t volume;
    std::uint64_t fileHigh;
    friend bool operator==(const Volume&, const Volume&) = default;
  };
  struct VolumeHash {
    std::size_t operator()(const Volume& v) const { return std::hash<std::uint64_t>{}(v.volume * 31 + v.fileHigh); }
  };
  std::string topPath_;
  std::string topPrefix_;  // topPath_ and one delimiter
  ChunkedVector<Folder, 1024> folders_;
  ChunkedText names_;
  std::vector<Volume> volumes_;
  std::unordered_map<Volume, std::uint32_t, VolumeHash> volumeSlots_;
};

// The folders from the top folder down to `folder`, top first, into `out`.
void FoldersDownTo(const TFolderTable& table, TFolderIndex folder, std::vector<TFolderIndex>& out);

// An ordered list of entries that Analyze found (TJunkItem::Files and Folders): each is a folder
// of the table and a name in it, with its identity when Analyze could take it.
class TPathList {
 public:
  explicit TPathList(TFolderTable& table) : table_(&table) {}
  TPathList(const TPathList&) = delete;
  TPathList& operator=(const TPathList&) = delete;

  std::size_t Count() const { return entries_.size(); }
  bool Empty() const { return entries_.empty(); }
  // The full path of entry i, put together.
  std::string operator[](std::size_t i) const;
  // The path of entry i below the table's top folder.
  std::string RelativePath(std::size_t i) const;
  // The folder that holds entry i, and its name there: what a walk works with, nothing put together.
  TFolderIndex Folder(std::size_t i) const { return entries_[i].folder; }
  std::string_view Name(std::size_t i) const { return CName(i); }
  const char* CName(std::size_t i) const { return table_->NameAt(entries_[i].name); }
  // What told entry i from every other entry when Analyze listed it (platform::FileIdentity);
  // nullopt when Analyze could not tell.
  std::optional<platform::FileIdentity> Identity(std::size_t i) const;
  const TFolderTable& Table() const { return *table_; }

  void Add(TFolderIndex folder, std::string_view name, const std::optional<platform::FileIdentity>& identity);
  // Empties the list; the table stays as it is.
  void Clear() { entries_.clear(); }
  // The bytes that the list holds beside its table.
  std::size_t HeldBytes() const { return entries_.HeldBytes(); }

 private:
  struct Entry {
    TFolderIndex folder;
    TNameRef name;
    TStoredIdentity identity;
  };
  TFolderTable* table_;
  ChunkedVector<Entry> entries_;
};

// Full paths of entries one after the other, each put together from the one before: entries of
// the same folder cost their names, and a move to a neighbouring folder costs the names that
// differ. For the handler's report, which sees every entry in order.
class TPathComposer {
 public:
  explicit TPathComposer(const TFolderTable& table) : table_(table) {}
  // The full path of `name` in `folder`, valid until the next call.
  const std::string& Compose(TFolderIndex folder, std::string_view name);

 private:
  const TFolderTable& table_;
  std::vector<TFolderIndex> chain_;  // the folders whose prefix text_ holds, top first
  std::vector<std::size_t> ends_;    // the length of that prefix after each of them
  std::vector<TFolderIndex> scratch_;
  std::string text_;
};

}  // namespace brisko
