// Text for the console program's readers: sizes in human units, names and paths made safe to
// print on a terminal, the width they take there, and location names compared without case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace brisko::cli {

// `bytes` in binary units: "0 B", "1023 B", "1.0 KiB", "12.5 MiB", "3.2 GiB", up to "TiB"; one
// decimal, rounded half up. Negative counts as 0.
std::string HumanSize(std::int64_t bytes);

// `text` with everything that could take over a terminal written out as "\xHH": control
// characters (C0, DEL and the C1 controls U+0080 to U+009F) and bytes that are not UTF-8, so that
// every name prints as one line; on POSIX the backslash too, so that a name reads back
// unambiguously (on Windows it is the path delimiter). A name is chosen by whoever made the file,
// who may be another user.
std::string Printable(std::string_view text);

// The number of characters (UTF-8 code points) in `text`: its width in a table's column.
std::size_t DisplayWidth(std::string_view text);

// Whether two names are the same, letters compared without regard to case: the Latin letters
// (ASCII, Latin-1 and Latin Extended-A), Greek and Cyrillic. Every other character must be equal.
bool SameNameIgnoringCase(std::string_view a, std::string_view b);

}  // namespace brisko::cli
