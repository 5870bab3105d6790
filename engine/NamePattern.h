// Name patterns of the shell's kind, for the names that a location keeps or cleans.
#pragma once

#include <string_view>

namespace brisko {

// Whether names compare ignoring the case of A to Z on this system, as they do on Windows.
#ifdef _WIN32
inline constexpr bool kNamesIgnoreCase = true;
#else
inline constexpr bool kNamesIgnoreCase = false;
#endif

// Whether `name` (one file or folder name, no delimiter) matches `pattern`: "*" stands for any
// run of characters, "?" for exactly one, "[abc]" or "[a-f]" for one of a set, "[!abc]" (or
// "[^abc]") for one not in it; every other character stands for itself, and a "[" without its
// "]" too. A leading dot is matched like any other character (".*-unix" matches ".X11-unix", "*"
// matches ".hidden"). Characters are bytes; with `ignoreAsciiCase`, the letters A to Z match their
// lower-case forms, as names compare on Windows.
bool MatchesNamePattern(std::string_view pattern, std::string_view name, bool ignoreAsciiCase);

}  // namespace brisko
