// Text comparisons that fold the case of the letters A to Z only. Every other byte must be equal,
// so names compare the same way whatever their encoding: the settings file, environment variable
// names and subfolder filters all use these. Beside them, the one replacement the engine makes in
// paths, byte for byte.
#pragma once

#include <string>
#include <string_view>

namespace brisko {

constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

constexpr bool StartsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (AsciiLower(text[i]) != AsciiLower(prefix[i])) return false;
  return true;
}

constexpr bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && StartsWithIgnoringAsciiCase(a, b);
}

// `text` with every occurrence of `what` replaced by `with`, bytes compared as they are; `text` as
// it is when `what` is empty.
inline std::string ReplaceAll(std::string_view text, std::string_view what, std::string_view with) {
  if (what.empty()) return std::string(text);
  std::string result;
  std::size_t at = 0;
  for (std::size_t found; (found = text.find(what, at)) != std::string_view::npos; at = found + what.size()) {
    result.append(text, at, found - at);
    result.append(with);
  }
  result.append(text.substr(at));
  return result;
}

}  // namespace brisko
