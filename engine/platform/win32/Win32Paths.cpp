// Paths on Windows: the "\\?\" long form, roots and parents of such paths, and the path of an open
// handle.
#include <cwctype>

#include "platform/win32/Win32Internal.h"
#include "platform/win32/Win32Text.h"

namespace brisko::platform::win32 {
namespace {

// Makes UTF-8 paths absolute and prefixed, so that they may exceed MAX_PATH, and takes such paths
// apart. LongPath and FinalPath produce the wide form, one from text and one from an open handle.
// RootLength measures the part that names the volume or share, and ParentPath never cuts into that
// part.
constexpr std::wstring_view kLongPrefix = L"\\\\?\\";
constexpr std::wstring_view kDevicePrefix = L"\\\\.\\";
constexpr std::wstring_view kUncPrefix = L"\\\\?\\UNC\\";

bool StartsWith(std::wstring_view text, std::wstring_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool StartsWithIgnoringCase(std::wstring_view text, std::wstring_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::towupper(text[i]) != std::towupper(prefix[i])) return false;
  return true;
}

// The position just after the delimiter that ends the `count`th component from `from`, or the
// end of the text.
std::size_t AfterComponents(std::wstring_view text, std::size_t from, int count) {
  std::size_t at = from;
  for (int i = 0; i < count; ++i) {
    std::size_t next = text.find(L'\\', at);
    if (next == std::wstring_view::npos) return text.size();
    at = next + 1;
  }
  return at;
}

}  // namespace

std::optional<std::wstring> LongPath(std::string_view path) {
  if (path.empty()) return std::nullopt;
  std::optional<std::wstring> wide = Widen(path);
  // The system call reads up to the first NUL, so a path with one inside would silently name
  // something else.
  if (!wide || wide->find(L'\0') != std::wstring::npos) return std::nullopt;
  if (StartsWith(*wide, kLongPrefix)) return wide;  // exact already: taken as it is
  DWORD need = GetFullPathNameW(wide->c_str(), 0, nullptr, nullptr);
  if (need == 0) return std::nullopt;
  std::wstring full(need, L'\0');
  DWORD got = GetFullPathNameW(wide->c_str(), need, full.data(), nullptr);
  // The first call counts the closing NUL and the second does not, so a result that fits is below
  // `need`. The current directory may change between the two calls and make a relative path
  // longer.
  if (got == 0 || got >= need) return std::nullopt;
  full.resize(got);
  if (StartsWith(full, kDevicePrefix)) return full;
  // \\server\share\a becomes \\?\UNC\server\share\a.
  if (StartsWith(full, L"\\\\")) return std::wstring(kUncPrefix) + full.substr(2);
  return std::wstring(kLongPrefix) + full;
}

std::size_t RootLength(std::wstring_view path) {
  if (!StartsWith(path, kLongPrefix)) return 0;
  std::wstring_view rest = path.substr(kLongPrefix.size());
  if (rest.size() >= 2 && std::iswalpha(rest[0]) && rest[1] == L':')
    return kLongPrefix.size() + (rest.size() > 2 && rest[2] == L'\\' ? 3 : 2);
  // Must come before the general case, which would end the root after "UNC\". For
  // \\?\UNC\server\share\a the root is 21 long, through the backslash after the share.
  if (StartsWithIgnoringCase(path, kUncPrefix)) return AfterComponents(path, kUncPrefix.size(), 2);
  return AfterComponents(path, kLongPrefix.size(), 1);  // \\?\Volume{...}\ and the like
}

std::optional<std::wstring> ParentPath(std::wstring_view path) {
  std::size_t root = RootLength(path);
  if (root == 0) return std::nullopt;
  std::size_t end = path.size();
  while (end > root && path[end - 1] == L'\\') --end;
  if (end <= root) return std::nullopt;
  std::size_t cut = path.rfind(L'\\', end - 1);
  // The root keeps its backslash: \\?\C:\a\b gives \\?\C:\a, but \\?\C:\a gives \\?\C:\, as the
  // backslash found at 6 lies inside the root of 7.
  if (cut == std::wstring_view::npos || cut < root) cut = root;
  return std::wstring(path.substr(0, cut));
}

std::wstring FinalPath(HANDLE handle, DWORD firstForm) {
  const DWORD otherForm = firstForm == VOLUME_NAME_DOS ? VOLUME_NAME_GUID : VOLUME_NAME_DOS;
  // A volume without a drive letter has no DOS name, so the other form is tried before giving up.
  for (DWORD volumeForm : {firstForm, otherForm}) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
      DWORD got = GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()),
                                            FILE_NAME_NORMALIZED | volumeForm);
      if (got == 0) break;
      if (got < path.size()) {
        path.resize(got);
        if (!StartsWith(path, kLongPrefix)) path.insert(0, kLongPrefix);
        return path;
      }
      // When the buffer is too small, `got` is the size needed with the NUL, and the call is
      // repeated.
      path.resize(got);
    }
  }
  return {};
}

}  // namespace brisko::platform::win32
