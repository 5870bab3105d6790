// What a location's Clean could not delete: each entry that Clean came to and that stayed, whether
// it is a file or a folder, and why. An entry that someone else deleted first is not among them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ChunkedStore.h"
#include "platform/FolderWalk.h"

namespace brisko {

// Why Clean left an entry where it was.
enum class TNotDeletedReason : std::uint8_t {
  kDenied,    // the system refused: another user's entry, or one in a folder that may not be changed
  kReadOnly,  // the entry, or its file system, is read-only
  kInUse,     // another program holds it open or locked
  kChanged,   // it changed since Analyze: the location's rules no longer let it go (it became newer,
              // changed hands or was opened), or a folder on its way was replaced
  kNotEmpty,  // a folder that still holds what could not be deleted, or what came into it since
  kFailed,    // the system gave another reason
};

// The short reason shown beside an entry ("read-only", "in use", ...), in English (Translation.h):
// the windows show it translated (Tr).
const char* NotDeletedReasonText(TNotDeletedReason reason);
// The reason for a deletion that the walk refused; a result that is no failure (kDeleted, kGone)
// gives kFailed.
TNotDeletedReason NotDeletedReasonOf(platform::DeleteResult result);

// The entries in the order Clean came to them. Each costs its path's bytes and thirteen more, so a
// location whose million files all stay costs about what its list of files costs.
class TNotDeleted {
 public:
  std::size_t Count() const { return spans_.size(); }
  bool Empty() const { return spans_.empty(); }
  std::size_t FileCount() const { return spans_.size() - folders_; }
  std::size_t FolderCount() const { return folders_; }

  // The full path of entry i (i < Count()).
  std::string_view Path(std::size_t i) const { return text_.View(spans_[i]); }
  bool IsFolder(std::size_t i) const { return (facts_[i] & kFolderBit) != 0; }
  TNotDeletedReason Reason(std::size_t i) const { return static_cast<TNotDeletedReason>(facts_[i] & ~kFolderBit); }

  // Adds the entry whose full path is `prefix` followed by `name`.
  void Add(std::string_view prefix, std::string_view name, bool folder, TNotDeletedReason reason);
  void Clear();

 private:
  static constexpr std::uint8_t kFolderBit = 0x80;
  ChunkedText text_;  // the full paths, packed
  ChunkedVector<ChunkedText::Span> spans_;
  ChunkedVector<std::uint8_t> facts_;
  std::size_t folders_ = 0;
};

}  // namespace brisko
