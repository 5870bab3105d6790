#include "platform/Paths.h"

namespace brisko::platform {

bool IsPathDelimiter(char c) {
#ifdef _WIN32
  return c == '\\' || c == '/';
#else
  return c == '/';
#endif
}

std::string FolderOfPath(const std::string& path) {
  std::size_t end = path.size();
  while (end > 0 && !IsPathDelimiter(path[end - 1])) --end;
  if (end == 0) return {};
  std::size_t delimiter = end - 1;
  bool root = delimiter == 0 || path[delimiter - 1] == ':';
  return path.substr(0, root ? delimiter + 1 : delimiter);
}

std::string ChildPrefix(std::string_view folder) {
  std::string prefix(folder);
  if (prefix.empty() || !IsPathDelimiter(prefix.back())) prefix += kPathDelimiter;
  return prefix;
}

bool IsAbsolutePath(std::string_view path) {
#ifdef _WIN32
  auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  if (path.size() >= 3 && letter(path[0]) && path[1] == ':' && IsPathDelimiter(path[2])) return true;
  // "\\server\share", "\\?\..." and "\\.\...": two delimiters and then a name.
  return path.size() >= 3 && IsPathDelimiter(path[0]) && IsPathDelimiter(path[1]) && !IsPathDelimiter(path[2]);
#else
  return !path.empty() && path[0] == '/';
#endif
}

}  // namespace brisko::platform
