#include "NotDeleted.h"

#include "Translation.h"

namespace brisko {

using platform::DeleteResult;

const char* NotDeletedReasonText(TNotDeletedReason reason) {
  switch (reason) {
    // TRANSLATORS: why Clean could not delete a file or folder, in the details window's "Not
    // deleted" column and in the main window's tooltips ("cache.db (in use)").
    case TNotDeletedReason::kDenied: return Msg("no permission");
    case TNotDeletedReason::kReadOnly: return Msg("read-only");
    case TNotDeletedReason::kInUse: return Msg("in use");
    case TNotDeletedReason::kChanged: return Msg("changed since Analyze");
    case TNotDeletedReason::kNotEmpty: return Msg("not empty");
    case TNotDeletedReason::kFailed: break;
  }
  return Msg("could not be deleted");
}

TNotDeletedReason NotDeletedReasonOf(DeleteResult result) {
  switch (result) {
    case DeleteResult::kDenied: return TNotDeletedReason::kDenied;
    case DeleteResult::kReadOnly: return TNotDeletedReason::kReadOnly;
    case DeleteResult::kInUse: return TNotDeletedReason::kInUse;
    case DeleteResult::kNotEmpty: return TNotDeletedReason::kNotEmpty;
    case DeleteResult::kChanged: return TNotDeletedReason::kChanged;
    default: return TNotDeletedReason::kFailed;
  }
}

void TNotDeleted::Add(std::string_view prefix, std::string_view name, bool folder, TNotDeletedReason reason) {
  spans_.push_back(text_.Append(prefix, name));
  facts_.push_back(static_cast<std::uint8_t>(static_cast<std::uint8_t>(reason) | (folder ? kFolderBit : 0)));
  if (folder) ++folders_;
}

void TNotDeleted::Clear() {
  text_.clear();
  spans_.clear();
  facts_.clear();
  folders_ = 0;
}

}  // namespace brisko
