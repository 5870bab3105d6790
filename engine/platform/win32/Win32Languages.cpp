// The interface languages of Windows: the user's preferred ones, best first.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "Translation.h"
#include "platform/win32/Win32Text.h"

namespace brisko {

std::vector<std::string> SystemLanguages() {
  ULONG count = 0;
  ULONG size = 0;
  if (!GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, nullptr, &size) || size == 0) return {};
  std::wstring names(size, L'\0');
  if (!GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, names.data(), &size)) return {};
  // One name after another, each ended by a NUL, the list by a second one.
  std::vector<std::string> list;
  for (std::size_t at = 0; at < names.size() && names[at] != L'\0';) {
    const std::size_t end = names.find(L'\0', at);
    list.push_back(platform::win32::Narrow(std::wstring_view(names).substr(at, end - at)));
    if (end == std::wstring::npos) break;
    at = end + 1;
  }
  return LanguagesFromUiLanguages(list);
}

}  // namespace brisko
