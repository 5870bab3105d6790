// Folders and their entries on Windows: one handle per open folder, and every call on an entry
// made relative to its folder's handle with the native NtCreateFile, which Win32 has no
// counterpart for. A walk therefore never looks up a full path in its hot loop, and a folder that
// was swapped for a junction after it was listed cannot send a call elsewhere: entries are opened
// as reparse points themselves and refused where a real folder is wanted.
#include <cstring>

#include "platform/win32/Win32FileSystem.h"
#include "platform/win32/Win32Internal.h"
#include "platform/win32/Win32Text.h"

namespace brisko::platform {

using win32::AsHandle;
using win32::FromHandle;
using win32::Handle;

namespace win32 {
namespace {

template <class Call>
Call Load(HMODULE module, const char* name) {
  // Through the plain function pointer type, which converts to any other without a warning.
  return reinterpret_cast<Call>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// One name of an entry: not empty, not "." or "..", no delimiter, no stream separator.
bool IsPlainName(std::wstring_view name) {
  if (name.empty() || name == L"." || name == L"..") return false;
  return name.find_first_of(L"\\/:") == std::wstring_view::npos;
}

// What the listing says about an entry. A reparse point of any kind is a link; a directory one
// (a junction, a directory symbolic link) is a folder as well.
std::uint8_t FlagsOf(DWORD attributes) {
  std::uint8_t flags = 0;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) flags |= kEntryFolder;
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) flags |= kEntryLink;
  if (attributes & FILE_ATTRIBUTE_HIDDEN) flags |= kEntryHidden;
  if (attributes & FILE_ATTRIBUTE_SYSTEM) flags |= kEntrySystem;
  return flags;
}

// FILE_INFO_BY_HANDLE_CLASS values and the structure of the extended disposition, which older
// headers lack.
constexpr auto kFileDispositionInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);
constexpr DWORD kDispositionDelete = 0x1;
constexpr DWORD kDispositionPosixSemantics = 0x2;
struct DispositionEx {
  DWORD flags;
};

// Marks an open entry for deletion; it goes when the handle is closed. POSIX semantics take the
// name away at once, even while others still hold the entry open (they shared deletion), so that
// the folder holding it can be removed right after. Windows before 10, file systems other than
// NTFS and Wine (8) refuse the extended call: then the classic disposition, with which the name
// lingers until the last handle closes. Neither is asked to ignore the read-only attribute: a read-only entry,
// file or folder, is not deleted (see RemoveEmptyFolder).
bool MarkForDeletion(HANDLE handle) {
  DispositionEx ex{kDispositionDelete | kDispositionPosixSemantics};
  if (SetFileInformationByHandle(handle, kFileDispositionInfoEx, &ex, sizeof ex)) return true;
  DWORD error = GetLastError();
  if (error != ERROR_INVALID_PARAMETER && error != ERROR_NOT_SUPPORTED && error != ERROR_INVALID_FUNCTION &&
      error != ERROR_CALL_NOT_IMPLEMENTED)
    return false;
  FILE_DISPOSITION_INFO plain{TRUE};
  return SetFileInformationByHandle(handle, FileDispositionInfo, &plain, sizeof plain) != FALSE;
}

// Opens a folder by its full path, following links on the way.
HANDLE OpenFolderByPath(const std::wstring& longPath, DWORD access) {
  Handle folder(CreateFileW(longPath.c_str(), access | SYNCHRONIZE, kShareAll, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!folder.IsOpen()) return INVALID_HANDLE_VALUE;
  std::optional<DWORD> attributes = AttributesOf(folder.Get());
  if (!attributes || !(*attributes & FILE_ATTRIBUTE_DIRECTORY)) return INVALID_HANDLE_VALUE;
  return folder.Release();
}

bool SamePathIgnoringCase(std::wstring_view a, std::wstring_view b) {
  return a.size() < 0x7FFFFFFF && b.size() < 0x7FFFFFFF &&
         CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
             CSTR_EQUAL;
}

}  // namespace

NativeCalls& Native() {
  static NativeCalls calls = [] {
    NativeCalls c;
    if (HMODULE ntdll = GetModuleHandleW(L"ntdll.dll")) {
      c.createFile = Load<NtCreateFileCall>(ntdll, "NtCreateFile");
      c.queryInformation = Load<NtQueryInformationCall>(ntdll, "NtQueryInformationFile");
      c.queryVolumeInformation = Load<NtQueryInformationCall>(ntdll, "NtQueryVolumeInformationFile");
      c.statusToError = Load<NtStatusToErrorCall>(ntdll, "RtlNtStatusToDosError");
    }
    return c;
  }();
  return calls;
}

bool OpensLinkTargets() {
  static const bool wine = [] {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
  }();
  return wine;
}

std::optional<FileIdentity> IdentityOf(HANDLE handle) {
  // FILE_ID_INFO carries the 128-bit IDs of ReFS and the 64-bit volume serial number; on NTFS the
  // upper half of the ID is zero and the lower one is the classic file index.
  FILE_ID_INFO id;
  if (GetFileInformationByHandleEx(handle, FileIdInfo, &id, sizeof id)) {
    std::uint64_t low, high;
    std::memcpy(&low, id.FileId.Identifier, 8);
    std::memcpy(&high, id.FileId.Identifier + 8, 8);
    return FileIdentity{id.VolumeSerialNumber, low, high};
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info)) return std::nullopt;
  return FileIdentity{info.dwVolumeSerialNumber,
                      static_cast<std::uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow};
}

HANDLE OpenParentById(HANDLE folder) {
  // The folder's names, each with the file ID of the folder that holds it (FileHardLinkInformation,
  // a FILE_LINKS_INFORMATION: BytesNeeded and EntriesReturned, then entries of NextEntryOffset,
  // ParentFileId, FileNameLength and the name). A folder has one name; a file system without
  // 64-bit file IDs gives 0.
  constexpr ULONG kFileHardLinkInformation = 46;
  const NativeCalls& nt = Native();
  alignas(8) unsigned char buffer[1024];
  NtIoStatusBlock status{};
  constexpr std::size_t kParentAt = 8 + 8;
  if (!nt.queryInformation || nt.queryInformation(folder, &status, buffer, sizeof buffer, kFileHardLinkInformation) < 0 ||
      status.information < kParentAt + 8)
    return INVALID_HANDLE_VALUE;
  ULONG entries = 0;
  std::int64_t parentId = 0;
  std::memcpy(&entries, buffer + 4, sizeof entries);
  std::memcpy(&parentId, buffer + kParentAt, sizeof parentId);
  if (entries != 1 || parentId == 0) return INVALID_HANDLE_VALUE;
  FILE_ID_DESCRIPTOR id{};
  id.dwSize = sizeof id;
  id.Type = FileIdType;
  id.FileId.QuadPart = parentId;
  Handle parent(OpenFileById(folder, &id, kFolderAccess | SYNCHRONIZE, kShareAll, nullptr,
                             FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT));
  std::optional<DWORD> attributes = parent.IsOpen() ? AttributesOf(parent.Get()) : std::nullopt;
  if (!attributes || !(*attributes & FILE_ATTRIBUTE_DIRECTORY)) return INVALID_HANDLE_VALUE;
  return parent.Release();
}

namespace {

// ERROR_OPLOCK_BREAK_IN_PROGRESS, which mingw-w64's headers lack.
constexpr DWORD kOplockBreakError = 742;

// NtCreateFile of an existing entry, `name` relative to `root`, with the sharing `share`, as
// itself and without waiting on an oplock (see OpenRelative).
HANDLE OpenItself(HANDLE root, NtUnicodeString& name, ACCESS_MASK access, ULONG options, DWORD share = kShareAll) {
  const NativeCalls& nt = Native();
  if (!nt.createFile || !nt.statusToError) {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return INVALID_HANDLE_VALUE;
  }
  NtObjectAttributes attributes{sizeof(NtObjectAttributes), root, &name, 0, nullptr, nullptr};
  NtIoStatusBlock status{};
  HANDLE file = INVALID_HANDLE_VALUE;
  // Any open but one for attributes alone breaks a batch or exclusive oplock of another handle,
  // and a read-write-handle one loses its write caching; Windows then holds the open until the
  // holder acknowledges the break, for ever if it never does. FILE_COMPLETE_IF_OPLOCKED returns at
  // once instead, and such an entry is left alone: another user's oplock cannot stop the run.
  NtStatus result = nt.createFile(&file, access | SYNCHRONIZE, &attributes, &status, nullptr, 0, share,
                                  kOpenExisting,
                                  options | kSynchronousIo | kOpenForBackupIntent | kOpenReparsePoint |
                                      kCompleteIfOplocked,
                                  nullptr, 0);
  if (result == kOplockBreakInProgress) {
    CloseHandle(file);
    SetLastError(kOplockBreakError);
    return INVALID_HANDLE_VALUE;
  }
  if (result < 0) {
    SetLastError(nt.statusToError(result));
    return INVALID_HANDLE_VALUE;
  }
  return file;
}

}  // namespace

HANDLE OpenRelative(HANDLE parent, const char* name, const RelativeOpen& how) {
  std::optional<std::wstring> wide = Widen(name);
  if (!wide || !IsPlainName(*wide) || wide->size() > 0x7FFF) {
    SetLastError(ERROR_INVALID_NAME);
    return INVALID_HANDLE_VALUE;
  }
  auto bytes = static_cast<USHORT>(wide->size() * sizeof(wchar_t));
  NtUnicodeString objectName{bytes, bytes, wide->data()};
  ULONG options = 0;
  if (how.folderOnly) options |= kDirectoryFile;
  if (how.fileOnly) options |= kNonDirectoryFile;
  return OpenItself(parent, objectName, how.access, options, how.share);
}

std::optional<DWORD> AttributesOf(HANDLE handle) {
  FILE_BASIC_INFO info{};
  if (!GetFileInformationByHandleEx(handle, FileBasicInfo, &info, sizeof info)) return std::nullopt;
  return info.FileAttributes;
}

// Windows opens a reparse point itself when asked to with FILE_OPEN_REPARSE_POINT. Wine (8 at
// least) does not for the Unix symbolic links that it shows as reparse points: it opens their
// target, and deleting through such a handle deletes the target. Under Wine, therefore, every
// entry opened relative to a folder is also checked by its final path. Windows does not need the
// check, which would cost two path queries per file.
bool IsEntryItself(HANDLE entry, HANDLE parent, const char* name) {
  if (!OpensLinkTargets()) return true;
  std::wstring folder = FinalPath(parent), self = FinalPath(entry);
  std::optional<std::wstring> wide = Widen(name);
  if (folder.empty() || self.empty() || !wide) return false;
  if (folder.back() != L'\\') folder += L'\\';
  return SamePathIgnoringCase(self, folder + *wide);
}

HANDLE Reopen(HANDLE handle, ACCESS_MASK access) {
  // An empty name relative to a handle names the very file that the handle has open.
  wchar_t none[1] = {L'\0'};
  NtUnicodeString objectName{0, 0, none};
  Handle again(OpenItself(handle, objectName, access, 0));
  if (!again.IsOpen()) return INVALID_HANDLE_VALUE;
  std::optional<FileIdentity> before = IdentityOf(handle), after = IdentityOf(again.Get());
  if (!before || !after || *before != *after) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  return again.Release();
}

bool OnForeignVolume(HANDLE handle) {
  constexpr ULONG kFileFsDeviceInformation = 4;
  constexpr ULONG kRemovableMedia = 0x00000001, kRemoteDevice = 0x00000010;  // FILE_REMOVABLE_MEDIA, FILE_REMOTE_DEVICE
  constexpr ULONG kNetworkFileSystem = 0x00000014;                          // FILE_DEVICE_NETWORK_FILE_SYSTEM
  struct {
    ULONG deviceType;
    ULONG characteristics;
  } device{};
  const NativeCalls& nt = Native();
  NtIoStatusBlock status{};
  if (!nt.queryVolumeInformation ||
      nt.queryVolumeInformation(handle, &status, &device, sizeof device, kFileFsDeviceInformation) < 0)
    return true;
  return device.deviceType == kNetworkFileSystem || (device.characteristics & (kRemoteDevice | kRemovableMedia)) != 0;
}

}  // namespace win32

FolderHandle Win32FileSystem::OpenFolder(const std::string& path) {
  std::optional<std::wstring> longPath = win32::LongPath(path);
  if (!longPath) return kNoFolder;
  return FromHandle(win32::OpenFolderByPath(*longPath, win32::kFolderAccess));
}

// Entries are always opened relative to their folder through NtCreateFile: there is no other way.
void SetSubfolderResolution(SubfolderResolution) {}

FolderHandle Win32FileSystem::OpenSubfolder(FolderHandle parent, const char* name) {
  Handle folder(win32::OpenRelative(AsHandle(parent), name, {win32::kFolderAccess, /*folderOnly=*/true}));
  if (!folder.IsOpen()) return kNoFolder;
  std::optional<DWORD> attributes = win32::AttributesOf(folder.Get());
  if (!attributes || (*attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return kNoFolder;  // a link: never entered
  if (!win32::IsEntryItself(folder.Get(), AsHandle(parent), name)) return kNoFolder;
  return FromHandle(folder.Release());
}

FolderHandle Win32FileSystem::OpenParent(FolderHandle folder) {
  // By the parent's file ID where the file system gives it (NTFS): no name is looked up, so no
  // link that another user put on the way in the meantime can lead the open to another folder or
  // to another machine. Else by path, but only on a volume that can hold no link (FAT, exFAT),
  // named by its GUID so that no folder it is mounted in is passed either; and under Wine, which
  // neither gives the ID nor keeps links on its volumes but the Unix ones that the caller's
  // identity check catches. Elsewhere the parent is not opened.
  HANDLE handle = AsHandle(folder);
  if (HANDLE parent = win32::OpenParentById(handle); parent != INVALID_HANDLE_VALUE) return FromHandle(parent);
  DWORD flags = 0;
  if (!win32::OpensLinkTargets() &&
      (!GetVolumeInformationByHandleW(handle, nullptr, 0, nullptr, nullptr, &flags, nullptr, 0) ||
       (flags & FILE_SUPPORTS_REPARSE_POINTS)))
    return kNoFolder;
  // Wine opens no volume by its GUID name.
  std::optional<std::wstring> parent =
      win32::ParentPath(win32::FinalPath(handle, win32::OpensLinkTargets() ? VOLUME_NAME_DOS : VOLUME_NAME_GUID));
  if (!parent) return kNoFolder;
  return FromHandle(win32::OpenFolderByPath(*parent, win32::kFolderAccess));
}

void Win32FileSystem::CloseFolder(FolderHandle folder) {
  if (folder != kNoFolder) CloseHandle(AsHandle(folder));
}

bool Win32FileSystem::ListFolder(FolderHandle folder, EntryList& out) {
  out.Clear();
  // The listing is read through the folder's own handle, from its beginning (the restart class),
  // with every entry's attributes: no entry is opened to learn what it is.
  alignas(8) unsigned char buffer[64 * 1024];
  for (bool first = true;; first = false) {
    FILE_INFO_BY_HANDLE_CLASS kind = first ? FileFullDirectoryRestartInfo : FileFullDirectoryInfo;
    if (!GetFileInformationByHandleEx(AsHandle(folder), kind, buffer, sizeof buffer)) {
      // The end of the listing; an empty root (which has no "." and "..") may say "no file".
      DWORD error = GetLastError();
      return error == ERROR_NO_MORE_FILES || (first && error == ERROR_FILE_NOT_FOUND);
    }
    for (std::size_t at = 0;;) {
      FILE_FULL_DIR_INFO info;
      std::memcpy(&info, buffer + at, offsetof(FILE_FULL_DIR_INFO, FileName));
      const auto* name = reinterpret_cast<const wchar_t*>(buffer + at + offsetof(FILE_FULL_DIR_INFO, FileName));
      std::wstring_view wide(name, info.FileNameLength / sizeof(wchar_t));
      if (wide != L"." && wide != L"..") out.Add(win32::Narrow(wide), win32::FlagsOf(info.FileAttributes));
      if (info.NextEntryOffset == 0) break;
      at += info.NextEntryOffset;
    }
  }
}

std::optional<MeasuredFile> Win32FileSystem::MeasureReadableFile(FolderHandle parent, const char* name) {
  // A link is measured as itself (a symbolic link's own size is 0): opening its target would let
  // whoever made the link send the program to any file, on this machine or on another one, whose
  // server then learns the program's credentials or keeps it waiting.
  Handle file(win32::OpenRelative(AsHandle(parent), name, {FILE_READ_DATA | FILE_READ_ATTRIBUTES, false, /*fileOnly=*/true}));
  LARGE_INTEGER size;
  if (!file.IsOpen() || !win32::IsEntryItself(file.Get(), AsHandle(parent), name) || !GetFileSizeEx(file.Get(), &size))
    return std::nullopt;
  FILE_BASIC_INFO info{};
  // 100-nanosecond steps since 1601-01-01 UTC; the Unix epoch is 11,644,473,600 seconds later.
  constexpr std::int64_t kTicksPerSecond = 10000000, kEpochSeconds = 11644473600;
  const std::int64_t modified = GetFileInformationByHandleEx(file.Get(), FileBasicInfo, &info, sizeof info)
                                    ? info.LastWriteTime.QuadPart / kTicksPerSecond - kEpochSeconds
                                    : 0;
  return MeasuredFile{size.QuadPart, modified, win32::IdentityOf(file.Get())};
}

bool Win32FileSystem::ReadSmallFile(FolderHandle parent, const char* name, std::string& bytes, std::size_t limit) {
  bytes.clear();
  Handle file(win32::OpenRelative(AsHandle(parent), name,
                                  {FILE_READ_DATA | FILE_READ_ATTRIBUTES, false, /*fileOnly=*/true}));
  LARGE_INTEGER size;
  std::optional<DWORD> attributes = file.IsOpen() ? win32::AttributesOf(file.Get()) : std::nullopt;
  if (!attributes || (*attributes & FILE_ATTRIBUTE_REPARSE_POINT) || GetFileType(file.Get()) != FILE_TYPE_DISK ||
      !win32::IsEntryItself(file.Get(), AsHandle(parent), name) || !GetFileSizeEx(file.Get(), &size) ||
      size.QuadPart < 0 || static_cast<std::uint64_t>(size.QuadPart) > limit)
    return false;
  bytes.resize(static_cast<std::size_t>(size.QuadPart));
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD got = 0;
    if (!::ReadFile(file.Get(), bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &got, nullptr) ||
        got == 0)
      break;
    done += got;
  }
  bytes.resize(done);
  return true;
}

std::optional<FileIdentity> Win32FileSystem::Identity(FolderHandle folder) { return win32::IdentityOf(AsHandle(folder)); }

bool Win32FileSystem::IsRootFolder(FolderHandle folder) {
  // Asked of the folder itself, so that the answer holds however the folder was reached (a drive
  // letter, a substituted one, a folder that the volume is mounted in, a "\\?\Volume{...}" path)
  // and whatever serial number its volume shares with another: within its volume, a volume's root
  // is named "\". A share's root has no parent in its final path. Whatever cannot be told is taken
  // as a root: nothing is removed there.
  HANDLE handle = AsHandle(folder);
  alignas(FILE_NAME_INFO) unsigned char buffer[sizeof(FILE_NAME_INFO) + 4 * sizeof(wchar_t)];
  if (GetFileInformationByHandleEx(handle, FileNameInfo, buffer, sizeof buffer)) {
    if (reinterpret_cast<const FILE_NAME_INFO*>(buffer)->FileNameLength <= sizeof(wchar_t)) return true;
  } else if (GetLastError() != ERROR_MORE_DATA) {
    return true;
  }
  std::wstring path = win32::FinalPath(handle);
  if (!win32::ParentPath(path)) return true;
  // Wine names a folder by its path within the drive even where a Unix file system is mounted on
  // it; the volume path that the system gives for it shows the mount. On Windows the name above
  // has answered already, and the path is not looked up again: a link put on it since would lead
  // the lookup elsewhere.
  if (!win32::OpensLinkTargets()) return false;
  path += L'\\';
  std::wstring volume(path.size() + MAX_PATH, L'\0');
  if (!GetVolumePathNameW(path.c_str(), volume.data(), static_cast<DWORD>(volume.size()))) return false;
  volume.resize(wcslen(volume.c_str()));
  if (volume.empty() || volume.back() != L'\\') volume += L'\\';
  return win32::SamePathIgnoringCase(volume, path);
}

namespace {

// What the last error of a failed open or deletion says of the entry; `attributes` are the entry's
// when it was opened.
DeleteResult DeleteFailure(DWORD error, std::optional<DWORD> attributes) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return DeleteResult::kGone;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE: return DeleteResult::kInUse;
    case ERROR_WRITE_PROTECT: return DeleteResult::kReadOnly;
    case ERROR_DIR_NOT_EMPTY: return DeleteResult::kNotEmpty;
    case ERROR_ACCESS_DENIED:
      // The system refuses a read-only entry's deletion with the same error as a denied one.
      return attributes && (*attributes & FILE_ATTRIBUTE_READONLY) ? DeleteResult::kReadOnly : DeleteResult::kDenied;
    default: return DeleteResult::kFailed;
  }
}

}  // namespace

DeleteResult Win32FileSystem::DeleteEntry(FolderHandle parent, const char* name, const FileIdentity* same) {
  Handle entry(win32::OpenRelative(AsHandle(parent), name, {DELETE | FILE_READ_ATTRIBUTES}));
  if (!entry.IsOpen()) return DeleteFailure(GetLastError(), std::nullopt);
  std::optional<DWORD> attributes = win32::AttributesOf(entry.Get());
  if (!attributes) return DeleteResult::kFailed;
  bool realFolder = (*attributes & FILE_ATTRIBUTE_DIRECTORY) && !(*attributes & FILE_ATTRIBUTE_REPARSE_POINT);
  if (realFolder) return DeleteResult::kWrongKind;
  // The name may have reached another file than the one listed: one that took it since, or one
  // whose short (8.3) name it is. The handle that deletes is the one compared.
  if (same != nullptr && win32::IdentityOf(entry.Get()) != *same) return DeleteResult::kChanged;
  if (!win32::IsEntryItself(entry.Get(), AsHandle(parent), name)) return DeleteResult::kFailed;
  return win32::MarkForDeletion(entry.Get()) ? DeleteResult::kDeleted : DeleteFailure(GetLastError(), attributes);
}

namespace {

// Opens the entry `name` of `parent` as itself to delete it, with no sharing at all: refused with
// ERROR_SHARING_VIOLATION while any other handle has it open, and no one else may open it while
// this handle is held. Only a file (not a folder, not a link) is taken.
HANDLE OpenUnshared(FolderHandle parent, const char* name, FileUse& use) {
  use = FileUse::kUnknown;
  Handle file(win32::OpenRelative(AsHandle(parent), name,
                                  {DELETE | FILE_READ_ATTRIBUTES, false, /*fileOnly=*/true, /*share=*/0}));
  if (!file.IsOpen()) {
    if (GetLastError() == ERROR_SHARING_VIOLATION) use = FileUse::kInUse;
    return INVALID_HANDLE_VALUE;
  }
  std::optional<DWORD> attributes = win32::AttributesOf(file.Get());
  if (!attributes || (*attributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) ||
      !win32::IsEntryItself(file.Get(), AsHandle(parent), name))
    return INVALID_HANDLE_VALUE;
  use = FileUse::kUnused;
  return file.Release();
}

}  // namespace

FileUse Win32FileSystem::UseOf(FolderHandle parent, const char* name) {
  FileUse use;
  Handle file(OpenUnshared(parent, name, use));
  return use;
}

UnusedDeletion Win32FileSystem::DeleteFileIfUnused(FolderHandle parent, const char* name, const FileIdentity& identity) {
  FileUse use;
  Handle file(OpenUnshared(parent, name, use));
  if (use == FileUse::kInUse) return UnusedDeletion::kInUse;
  if (!file.IsOpen()) {
    std::optional<EntryFacts> now = Facts(parent, name);
    return now && now->kind != EntryKind::kFile ? UnusedDeletion::kChanged : UnusedDeletion::kUnknownUse;
  }
  if (Identity(FromHandle(file.Get())) != identity) return UnusedDeletion::kChanged;
  // Deleted through the very handle that keeps everyone else out; a file that a process has only
  // mapped refuses here too (the system will not delete a file with a mapped view).
  return win32::MarkForDeletion(file.Get()) ? UnusedDeletion::kDeleted : UnusedDeletion::kFailed;
}

// A read-only folder is not removed, as RemoveDirectoryW would not remove it either: Windows
// itself gives the attribute little meaning on folders (the shell uses it to mark customised
// ones), but the system refuses their deletion, and a cleaner that overrode that would remove
// folders that the system's own tools leave alone.
DeleteResult Win32FileSystem::RemoveEmptyFolder(FolderHandle parent, const char* name) {
  Handle folder(win32::OpenRelative(AsHandle(parent), name, {DELETE | FILE_READ_ATTRIBUTES, /*folderOnly=*/true}));
  if (!folder.IsOpen()) {
    const DWORD error = GetLastError();
    return error == ERROR_DIRECTORY ? DeleteResult::kWrongKind : DeleteFailure(error, std::nullopt);
  }
  std::optional<DWORD> attributes = win32::AttributesOf(folder.Get());
  if (!attributes) return DeleteResult::kFailed;
  if (*attributes & FILE_ATTRIBUTE_REPARSE_POINT) return DeleteResult::kWrongKind;
  if (!win32::IsEntryItself(folder.Get(), AsHandle(parent), name)) return DeleteResult::kFailed;
  return win32::MarkForDeletion(folder.Get()) ? DeleteResult::kDeleted : DeleteFailure(GetLastError(), attributes);
}

}  // namespace brisko::platform
