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

// --- The few ntdll declarations needed, written from the native API's documented signatures ----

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
using NtStatusToErrorCall = ULONG(NTAPI*)(NtStatus status);

constexpr ULONG kOpenExisting = 1;                  // FILE_OPEN
constexpr ULONG kDirectoryFile = 0x00000001;        // FILE_DIRECTORY_FILE
constexpr ULONG kSynchronousIo = 0x00000020;        // FILE_SYNCHRONOUS_IO_NONALERT
constexpr ULONG kNonDirectoryFile = 0x00000040;     // FILE_NON_DIRECTORY_FILE
constexpr ULONG kOpenForBackupIntent = 0x00004000;  // FILE_OPEN_FOR_BACKUP_INTENT
constexpr ULONG kOpenReparsePoint = 0x00200000;     // FILE_OPEN_REPARSE_POINT

struct NtCalls {
  NtCreateFileCall createFile = nullptr;
  NtStatusToErrorCall statusToError = nullptr;
};

template <class Call>
Call Load(HMODULE module, const char* name) {
  // Through the plain function pointer type, which converts to any other without a warning.
  return reinterpret_cast<Call>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

const NtCalls& Nt() {
  static const NtCalls calls = [] {
    NtCalls c;
    if (HMODULE ntdll = GetModuleHandleW(L"ntdll.dll")) {
      c.createFile = Load<NtCreateFileCall>(ntdll, "NtCreateFile");
      c.statusToError = Load<NtStatusToErrorCall>(ntdll, "RtlNtStatusToDosError");
    }
    return c;
  }();
  return calls;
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

// Windows opens a reparse point itself when asked to with FILE_OPEN_REPARSE_POINT. Wine (8 at
// least) does not for the Unix symbolic links that it shows as reparse points: it opens their
// target, and deleting through such a handle deletes the target. Under Wine, therefore, every
// entry opened relative to a folder is also checked by its final path (IsEntryItself). Windows
// does not need the check, which would cost two path queries per file.
bool OpensLinkTargets() {
  static const bool wine = [] {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
  }();
  return wine;
}

bool SamePathIgnoringCase(std::wstring_view a, std::wstring_view b) {
  return a.size() < 0x7FFFFFFF && b.size() < 0x7FFFFFFF &&
         CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
             CSTR_EQUAL;
}

}  // namespace

HANDLE OpenRelative(HANDLE parent, const char* name, const RelativeOpen& how) {
  const NtCalls& nt = Nt();
  std::optional<std::wstring> wide = Widen(name);
  if (!nt.createFile || !nt.statusToError) {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return INVALID_HANDLE_VALUE;
  }
  if (!wide || !IsPlainName(*wide) || wide->size() > 0x7FFF) {
    SetLastError(ERROR_INVALID_NAME);
    return INVALID_HANDLE_VALUE;
  }
  auto bytes = static_cast<USHORT>(wide->size() * sizeof(wchar_t));
  NtUnicodeString objectName{bytes, bytes, wide->data()};
  NtObjectAttributes attributes{sizeof(NtObjectAttributes), parent, &objectName, 0, nullptr, nullptr};
  NtIoStatusBlock status{};
  ULONG options = kSynchronousIo | kOpenForBackupIntent;
  if (how.folderOnly) options |= kDirectoryFile;
  if (how.fileOnly) options |= kNonDirectoryFile;
  if (how.reparsePoint) options |= kOpenReparsePoint;
  HANDLE file = INVALID_HANDLE_VALUE;
  NtStatus result = nt.createFile(&file, how.access | SYNCHRONIZE, &attributes, &status, nullptr, 0, kShareAll,
                                  kOpenExisting, options, nullptr, 0);
  if (result < 0) {
    SetLastError(nt.statusToError(result));
    return INVALID_HANDLE_VALUE;
  }
  return file;
}

std::optional<DWORD> AttributesOf(HANDLE handle) {
  FILE_BASIC_INFO info{};
  if (!GetFileInformationByHandleEx(handle, FileBasicInfo, &info, sizeof info)) return std::nullopt;
  return info.FileAttributes;
}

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
  const NtCalls& nt = Nt();
  if (!nt.createFile || !nt.statusToError) {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return INVALID_HANDLE_VALUE;
  }
  wchar_t none[1] = {L'\0'};
  NtUnicodeString objectName{0, 0, none};
  NtObjectAttributes attributes{sizeof(NtObjectAttributes), handle, &objectName, 0, nullptr, nullptr};
  NtIoStatusBlock status{};
  HANDLE file = INVALID_HANDLE_VALUE;
  NtStatus result = nt.createFile(&file, access | SYNCHRONIZE, &attributes, &status, nullptr, 0, kShareAll,
                                  kOpenExisting, kSynchronousIo | kOpenForBackupIntent, nullptr, 0);
  if (result < 0) {
    SetLastError(nt.statusToError(result));
    return INVALID_HANDLE_VALUE;
  }
  return file;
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
  Handle folder(win32::OpenRelative(AsHandle(parent), name,
                                    {win32::kFolderAccess, /*folderOnly=*/true, false, /*reparsePoint=*/true}));
  if (!folder.IsOpen()) return kNoFolder;
  std::optional<DWORD> attributes = win32::AttributesOf(folder.Get());
  if (!attributes || (*attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return kNoFolder;  // a link: never entered
  if (!win32::IsEntryItself(folder.Get(), AsHandle(parent), name)) return kNoFolder;
  return FromHandle(folder.Release());
}

FolderHandle Win32FileSystem::OpenParent(FolderHandle folder) {
  std::optional<std::wstring> parent = win32::ParentPath(win32::FinalPath(AsHandle(folder)));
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
  // Through a link to a file, the target is opened: what would be read is measured.
  Handle file(win32::OpenRelative(AsHandle(parent), name,
                                  {FILE_READ_DATA | FILE_READ_ATTRIBUTES, false, /*fileOnly=*/true, false}));
  LARGE_INTEGER size;
  if (!file.IsOpen() || !GetFileSizeEx(file.Get(), &size)) return std::nullopt;
  FILE_BASIC_INFO info{};
  // 100-nanosecond steps since 1601-01-01 UTC; the Unix epoch is 11,644,473,600 seconds later.
  constexpr std::int64_t kTicksPerSecond = 10000000, kEpochSeconds = 11644473600;
  const std::int64_t modified = GetFileInformationByHandleEx(file.Get(), FileBasicInfo, &info, sizeof info)
                                    ? info.LastWriteTime.QuadPart / kTicksPerSecond - kEpochSeconds
                                    : 0;
  return MeasuredFile{size.QuadPart, modified};
}

bool Win32FileSystem::ReadSmallFile(FolderHandle parent, const char* name, std::string& bytes, std::size_t limit) {
  bytes.clear();
  Handle file(win32::OpenRelative(AsHandle(parent), name,
                                  {FILE_READ_DATA | FILE_READ_ATTRIBUTES, false, /*fileOnly=*/true, /*reparsePoint=*/true}));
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

std::optional<bool> Win32FileSystem::IsHeldOpen(FolderHandle parent, const char* name) {
  // Reading data is refused only where the holder shares less than that; attributes alone never
  // meet the holder's sharing.
  Handle file(win32::OpenRelative(AsHandle(parent), name, {FILE_READ_DATA, false, false, /*reparsePoint=*/true}));
  if (file.IsOpen()) return false;
  DWORD error = GetLastError();
  if (error == ERROR_SHARING_VIOLATION) return true;
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return false;
  return std::nullopt;
}

std::optional<FileIdentity> Win32FileSystem::Identity(FolderHandle folder) {
  // FILE_ID_INFO carries the 128-bit IDs of ReFS and the 64-bit volume serial number; on NTFS the
  // upper half of the ID is zero and the lower one is the classic file index.
  FILE_ID_INFO id;
  if (GetFileInformationByHandleEx(AsHandle(folder), FileIdInfo, &id, sizeof id)) {
    std::uint64_t low, high;
    std::memcpy(&low, id.FileId.Identifier, 8);
    std::memcpy(&high, id.FileId.Identifier + 8, 8);
    return FileIdentity{id.VolumeSerialNumber, low, high};
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(AsHandle(folder), &info)) return std::nullopt;
  return FileIdentity{info.dwVolumeSerialNumber,
                      static_cast<std::uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow};
}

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
  // has answered already, so a path the call cannot take (a long one, say) changes nothing.
  path += L'\\';
  std::wstring volume(path.size() + MAX_PATH, L'\0');
  if (!GetVolumePathNameW(path.c_str(), volume.data(), static_cast<DWORD>(volume.size()))) return false;
  volume.resize(wcslen(volume.c_str()));
  if (volume.empty() || volume.back() != L'\\') volume += L'\\';
  return win32::SamePathIgnoringCase(volume, path);
}

bool Win32FileSystem::DeleteEntry(FolderHandle parent, const char* name) {
  Handle entry(win32::OpenRelative(AsHandle(parent), name,
                                   {DELETE | FILE_READ_ATTRIBUTES, false, false, /*reparsePoint=*/true}));
  if (!entry.IsOpen()) return false;
  std::optional<DWORD> attributes = win32::AttributesOf(entry.Get());
  if (!attributes) return false;
  bool realFolder = (*attributes & FILE_ATTRIBUTE_DIRECTORY) && !(*attributes & FILE_ATTRIBUTE_REPARSE_POINT);
  return !realFolder && win32::IsEntryItself(entry.Get(), AsHandle(parent), name) &&
         win32::MarkForDeletion(entry.Get());
}

// A read-only folder is not removed, as RemoveDirectoryW would not remove it either: Windows
// itself gives the attribute little meaning on folders (the shell uses it to mark customised
// ones), but the system refuses their deletion, and a cleaner that overrode that would remove
// folders that the system's own tools leave alone.
bool Win32FileSystem::RemoveEmptyFolder(FolderHandle parent, const char* name) {
  Handle folder(win32::OpenRelative(AsHandle(parent), name,
                                    {DELETE | FILE_READ_ATTRIBUTES, /*folderOnly=*/true, false, /*reparsePoint=*/true}));
  if (!folder.IsOpen()) return false;
  std::optional<DWORD> attributes = win32::AttributesOf(folder.Get());
  if (!attributes || (*attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return false;
  return win32::IsEntryItself(folder.Get(), AsHandle(parent), name) && win32::MarkForDeletion(folder.Get());
}

}  // namespace brisko::platform
