// What the description of a trashed item says about it: where the item was before it was thrown
// away. The descriptions come from folders that the user fills, and are read as hostile bytes.
#pragma once

#include <string>
#include <string_view>

#include "CleanRules.h"

namespace brisko {

// The original full path of an item that `bytes`, its description's content, gives in `format`, as
// UTF-8 (an invalid sequence becomes U+FFFD); empty when they hold none in that format:
//   kTrashInfo: the "Path" key of the "[Trash Info]" group, its %XX escapes decoded.
//   kRecycleBinI: version 1 (a path of at most 260 UTF-16 units from offset 24) or version 2 (a
//     32-bit count of UTF-16 units, at most 32767, at offset 24, the path from offset 28), little
//     endian, up to the first NUL.
std::string DescriptionText(TCleanRules::TDescribedItems::TFormat format, std::string_view bytes);

// Descriptions are read from files of at most this size; a larger one describes nothing.
inline constexpr std::size_t kDescriptionFileLimit = 64 * 1024;

}  // namespace brisko
