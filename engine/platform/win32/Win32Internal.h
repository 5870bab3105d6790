// Helpers shared by the Windows FileSystem's parts: paths in their long form, handles that close
// themselves, and entries opened relative to an open folder.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// The seam's FileSystem::ReplaceFile, not the ANSI or wide call that <windows.h> names so.
#undef ReplaceFile

#include <optional>
#include <string>
#include <string_view>

#include "platform/FileSystem.h"

namespace brisko::platform::win32 {

// The "\\?\" form of a full or relative path (made full first, "/" read as "\"), which the wide
// calls take at any length. Device paths ("\\.\...", and the DOS device names that a full path
// turns into one) are left as they are; callers that read files refuse anything but a disk file.
// nullopt for an empty path or text that names nothing (Win32Text.h).
std::optional<std::wstring> LongPath(std::string_view path);

// How many leading characters of a "\\?\" path name its root, with the "\" that ends it:
// "\\?\C:\", "\\?\UNC\server\share\", "\\?\Volume{...}\". 0 for any other form.
std::size_t RootLength(std::wstring_view longPath);

// The folder path of a full path from GetFinalPathNameByHandleW or LongPath; nullopt for a root.
std::optional<std::wstring> ParentPath(std::wstring_view longPath);

// The full path of an open file or folder in its "\\?\" form; empty on failure.
std::wstring FinalPath(HANDLE handle);

// A handle closed when it goes out of scope.
class Handle {
 public:
  explicit Handle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
  ~Handle() { Reset(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE Get() const { return handle_; }
  bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  HANDLE Release() {
    HANDLE h = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return h;
  }
  void Reset(HANDLE handle = INVALID_HANDLE_VALUE) {
    if (IsOpen()) CloseHandle(handle_);
    handle_ = handle;
  }

 private:
  HANDLE handle_;
};

inline HANDLE AsHandle(std::intptr_t value) { return reinterpret_cast<HANDLE>(value); }
inline std::intptr_t FromHandle(HANDLE handle) { return reinterpret_cast<std::intptr_t>(handle); }

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// What a folder handle of the seam is opened with: enough to list it and to read its attributes.
constexpr DWORD kFolderAccess = FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES;

// How an entry is opened relative to its folder.
struct RelativeOpen {
  ACCESS_MASK access;
  bool folderOnly = false;     // refuse anything but a folder
  bool fileOnly = false;       // refuse a folder
  bool reparsePoint = false;   // open a reparse point itself, never what it points to
  // What others may do with the entry while this handle is open: every kind of sharing, or none
  // (an open that fails with ERROR_SHARING_VIOLATION while anyone else has it open).
  DWORD share = kShareAll;
};

// Opens the entry `name` (one name, no delimiter, not "." or "..") of the open folder `parent`,
// through NtCreateFile with the folder as its root. INVALID_HANDLE_VALUE on failure, with the last
// error set.
HANDLE OpenRelative(HANDLE parent, const char* name, const RelativeOpen& how);

// The attributes of an open file or folder (FILE_ATTRIBUTE_*); nullopt on failure.
std::optional<DWORD> AttributesOf(HANDLE handle);

// Whether `entry`, opened as `name` relative to `parent` with OpenRelative, is that entry itself
// and not what a link of that name points to. Windows opens a reparse point itself when asked to;
// Wine (8 at least) opens the target of the Unix symbolic links that it shows as reparse points, so
// there the entry's final path is compared with its folder's.
bool IsEntryItself(HANDLE entry, HANDLE parent, const char* name);

// A second handle, with `access` and every kind of sharing, to the very file or folder that
// `handle` has open: no name is looked up. INVALID_HANDLE_VALUE on failure, with the last error set.
HANDLE Reopen(HANDLE handle, ACCESS_MASK access);

// Whether no one but the system's own accounts (SYSTEM, TrustedInstaller, Administrators) and the
// token's user may change the open entry `handle` with `rights`: its owner is one of them, and its
// access list grants none of `rights` to anyone else. False when that cannot be read.
bool OnlyTrustedMay(HANDLE handle, ACCESS_MASK rights);

}  // namespace brisko::platform::win32
