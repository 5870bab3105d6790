// Full paths as text: the platform's delimiter, a path's folder, and whether a path is absolute.
// Nothing here asks the system anything.
#pragma once

#include <string>
#include <string_view>

namespace brisko::platform {

#ifdef _WIN32
inline constexpr char kPathDelimiter = '\\';
#else
inline constexpr char kPathDelimiter = '/';
#endif

// True for the characters that end a folder name on this platform ("/" on POSIX; "\" and "/" on
// Windows).
bool IsPathDelimiter(char c);
// The folder that holds `path`, as written in it; empty when it names none. A root keeps its
// delimiter ("/" for "/brisko", "C:\" for "C:\brisko.ini").
std::string FolderOfPath(const std::string& path);
// The folder's path followed by exactly one delimiter: what goes before the name of an entry in it.
std::string ChildPrefix(std::string_view folder);
// True when `path` names its place from the top of the name space: "/..." on POSIX; "X:\...",
// "\\server\share\..." or "\\?\..." on Windows. Anything else ("logs", ".", "..", and on Windows
// "D:logs" or "\logs") would be resolved against the working folder or the current drive, which
// depend on how the program was started, so a location never stands for such a path.
bool IsAbsolutePath(std::string_view path);

}  // namespace brisko::platform
