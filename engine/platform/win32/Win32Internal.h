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

// The full path of an open file or folder in its "\\?\" form, its volume named as `volumeForm`
// asks (VOLUME_NAME_DOS: a drive letter; VOLUME_NAME_GUID: "Volume{...}") or else the other way;
// empty on failure.
std::wstring FinalPath(HANDLE handle, DWORD volumeForm = VOLUME_NAME_DOS);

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

// --- The native API: the few ntdll declarations needed, written from its documented signatures ---

using NtStatus = LONG;

struct NtUnicodeString {
  USHORT length;  // in bytes, without a terminating NUL
  USHORT maximumLength;
  PWSTR buffer;
};

struct NtObjectAttributes {
  ULONG length;
  HANDLE rootDirectory;
  NtUnicodeString* objectName;
  ULONG attributes;
  PVOID securityDescriptor;
  PVOID securityQualityOfService;
};

struct NtIoStatusBlock {
  union {
    NtStatus status;
    PVOID pointer;
  };
  ULONG_PTR information;
};

using NtCreateFileCall = NtStatus(NTAPI*)(PHANDLE file, ACCESS_MASK access, NtObjectAttributes* attributes,
                                           NtIoStatusBlock* status, PLARGE_INTEGER allocationSize,
                                           ULONG fileAttributes, ULONG shareAccess, ULONG createDisposition,
                                           ULONG createOptions, PVOID eaBuffer, ULONG eaLength);
using NtQueryInformationCall = NtStatus(NTAPI*)(HANDLE file, NtIoStatusBlock* status, PVOID information,
                                                 ULONG length, ULONG informationClass);
using NtStatusToErrorCall = ULONG(NTAPI*)(NtStatus status);

// NtCreateFile's create options that the walk uses.
constexpr ULONG kOpenExisting = 1;                  // FILE_OPEN (a disposition)
constexpr ULONG kDirectoryFile = 0x00000001;        // FILE_DIRECTORY_FILE
constexpr ULONG kSynchronousIo = 0x00000020;        // FILE_SYNCHRONOUS_IO_NONALERT
constexpr ULONG kNonDirectoryFile = 0x00000040;     // FILE_NON_DIRECTORY_FILE
constexpr ULONG kCompleteIfOplocked = 0x00000100;   // FILE_COMPLETE_IF_OPLOCKED
constexpr ULONG kOpenForBackupIntent = 0x00004000;  // FILE_OPEN_FOR_BACKUP_INTENT
constexpr ULONG kOpenReparsePoint = 0x00200000;     // FILE_OPEN_REPARSE_POINT
// The success status of an open that FILE_COMPLETE_IF_OPLOCKED kept from waiting on the break of
// another handle's oplock: the handle is valid, the oplock's holder has not acknowledged the break.
constexpr NtStatus kOplockBreakInProgress = 0x00000108;  // STATUS_OPLOCK_BREAK_IN_PROGRESS

// The native calls that the walk makes, ntdll's own. A test may replace one for its duration (and
// must put it back) to stand for what the system it runs on does not do: an oplock that another
// user never lets go of, a volume of another machine. Null where ntdll lacks the call.
struct NativeCalls {
  NtCreateFileCall createFile = nullptr;
  NtQueryInformationCall queryInformation = nullptr;        // NtQueryInformationFile
  NtQueryInformationCall queryVolumeInformation = nullptr;  // NtQueryVolumeInformationFile
  NtStatusToErrorCall statusToError = nullptr;
};
NativeCalls& Native();

// How an entry is opened relative to its folder. Every such open is of the entry itself: a reparse
// point of any kind is opened as the reparse point, and its target (another folder, a file on
// another machine) is never opened.
struct RelativeOpen {
  ACCESS_MASK access;
  bool folderOnly = false;     // refuse anything but a folder
  bool fileOnly = false;       // refuse a folder
  // What others may do with the entry while this handle is open: every kind of sharing, or none
  // (an open that fails with ERROR_SHARING_VIOLATION while anyone else has it open).
  DWORD share = kShareAll;
};

// Opens the entry `name` (one name, no delimiter, not "." or "..") of the open folder `parent`
// with the sharing `how.share`, through NtCreateFile with the folder as its root, as itself
// (FILE_OPEN_REPARSE_POINT). The open never waits on another handle's oplock: where it would have
// to (another process holds an oplock that the open breaks, and has not acknowledged the break),
// the entry is left as though it could not be opened, with ERROR_OPLOCK_BREAK_IN_PROGRESS.
// INVALID_HANDLE_VALUE on failure, with the last error set.
HANDLE OpenRelative(HANDLE parent, const char* name, const RelativeOpen& how);

// The attributes of an open file or folder (FILE_ATTRIBUTE_*); nullopt on failure.
std::optional<DWORD> AttributesOf(HANDLE handle);

// Whether `entry`, opened as `name` relative to `parent` with OpenRelative, is that entry itself
// and not what a link of that name points to. Windows opens a reparse point itself when asked to;
// Wine (8 at least) opens the target of the Unix symbolic links that it shows as reparse points, so
// there the entry's final path is compared with its folder's.
bool IsEntryItself(HANDLE entry, HANDLE parent, const char* name);

// A second handle, with `access` and every kind of sharing, to the very file or folder that
// `handle` has open, or INVALID_HANDLE_VALUE (the last error set). No name is looked up, no
// reparse point followed and no oplock waited on, and the new handle is checked to have the file
// ID of the first, so that no reparse point set on the file since, and no other way that a system
// may have of reopening it, can hand over another file.
HANDLE Reopen(HANDLE handle, ACCESS_MASK access);

// Whether the system is Wine, which opens the target of the Unix symbolic links that it shows as
// reparse points even when asked to open the reparse point itself.
bool OpensLinkTargets();

// The identity of an open file or folder (FolderWalk::Identity); nullopt when it cannot be read.
std::optional<FileIdentity> IdentityOf(HANDLE handle);

// The folder that holds `folder`, opened by its file ID with kFolderAccess: no name is looked up.
// INVALID_HANDLE_VALUE where the file system does not give the ID (FAT, exFAT; Wine).
HANDLE OpenParentById(HANDLE folder);

// Whether `handle`'s volume belongs to another machine or to a medium that may have been written
// on one (FILE_REMOTE_DEVICE, FILE_REMOVABLE_MEDIA); true when that cannot be told.
bool OnForeignVolume(HANDLE handle);

// Whether no one but the system's own accounts (SYSTEM, TrustedInstaller, Administrators) and the
// token's user may change the open entry `handle` with `rights`: its owner is one of them, and its
// access list grants none of `rights` to anyone else. False when that cannot be read.
bool OnlyTrustedMay(HANDLE handle, ACCESS_MASK rights);

}  // namespace brisko::platform::win32
