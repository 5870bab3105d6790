// Whole files on Windows: the settings file and existence tests.
//
// A file is replaced by writing a temporary file beside it and renaming that over it with
// MoveFileExW(MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH): one rename on the volume, so
// readers see the old text or the new one, and a failure leaves the old file as it was; the
// write-through flag returns only once the rename is on the disk. ReplaceFileW would carry over
// more of the old file (its ACL, creation time, short name, streams), but it fails when there is
// no old file yet and is documented to fail half-way, leaving neither name in place. What the
// engine keeps instead is the old file's hidden, system, archive and not-indexed attributes, which
// the temporary file is created with; its ACL is the one a new file in that folder gets.
#include <algorithm>
#include <random>

#include "platform/win32/Win32FileSystem.h"
#include "platform/win32/Win32Internal.h"
#include "platform/win32/Win32Text.h"

namespace brisko::platform {

using win32::AsHandle;
using win32::FromHandle;
using win32::Handle;

namespace {

constexpr std::wstring_view kDevicePrefix = L"\\\\.\\";

// The long form of a path that may name a file or folder: not a device.
std::optional<std::wstring> FilePath(const std::string& path) {
  std::optional<std::wstring> longPath = win32::LongPath(path);
  if (!longPath || longPath->compare(0, kDevicePrefix.size(), kDevicePrefix) == 0) return std::nullopt;
  return longPath;
}

// The attributes of what a path names, links followed; nullopt when nothing is there.
std::optional<DWORD> AttributesFollowed(const std::wstring& longPath) {
  DWORD attributes = GetFileAttributesW(longPath.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return std::nullopt;
  if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return attributes;
  Handle target(CreateFileW(longPath.c_str(), FILE_READ_ATTRIBUTES, win32::kShareAll, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  return target.IsOpen() ? win32::AttributesOf(target.Get()) : std::nullopt;
}

bool IsMissingError(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME ||
         error == ERROR_BAD_NETPATH || error == ERROR_BAD_NET_NAME;
}

// Longest name that Windows file systems take, in UTF-16 units; names here are cut in bytes, which
// is never more units.
constexpr std::size_t kNameMax = 255;

// The length of `text`'s first `limit` bytes at most, not cutting a character in two.
std::size_t CharacterBoundary(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return text.size();
  while (limit > 0 && (static_cast<unsigned char>(text[limit]) & 0xC0) == 0x80) --limit;
  return limit;
}

// The part of `path` up to and including its last delimiter; empty for a bare name.
std::string FolderPrefix(const std::string& path) {
  std::size_t delimiter = path.find_last_of("\\/");
  return delimiter == std::string::npos ? std::string() : path.substr(0, delimiter + 1);
}

// A name beside `target`'s own, ending in `count` random letters and digits.
std::string TempName(const std::string& target, std::size_t count) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::mt19937_64 random{std::random_device{}()};
  constexpr std::string_view kTag = ".tmp";
  std::string base = target.substr(FolderPrefix(target).size());
  base.resize(CharacterBoundary(base, kNameMax - 1 - kTag.size() - count));
  std::string name = "~" + base + std::string(kTag);
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kAlphabet - 2);
  for (std::size_t i = 0; i < count; ++i) name += kAlphabet[pick(random)];
  return name;
}

}  // namespace

bool Win32FileSystem::IsExistingFile(const std::string& path) {
  std::optional<std::wstring> longPath = FilePath(path);
  std::optional<DWORD> attributes = longPath ? AttributesFollowed(*longPath) : std::nullopt;
  return attributes && !(*attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool Win32FileSystem::IsExistingFolder(const std::string& path) {
  std::optional<std::wstring> longPath = FilePath(path);
  std::optional<DWORD> attributes = longPath ? AttributesFollowed(*longPath) : std::nullopt;
  return attributes && (*attributes & FILE_ATTRIBUTE_DIRECTORY);
}

ReadResult Win32FileSystem::ReadWholeFile(const std::string& path, std::string& bytes, std::size_t limit) {
  bytes.clear();
  std::optional<std::wstring> longPath = win32::LongPath(path);
  if (!longPath) return ReadResult::kMissing;
  DWORD attributes = GetFileAttributesW(longPath->c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES)
    return IsMissingError(GetLastError()) ? ReadResult::kMissing : ReadResult::kFailed;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return ReadResult::kIsFolder;
  // Others may read the file meanwhile, but not write it, rename it or delete it.
  Handle file(CreateFileW(longPath->c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                          FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file.IsOpen()) return IsMissingError(GetLastError()) ? ReadResult::kMissing : ReadResult::kFailed;
  // Devices, pipes and consoles are never read: reading one can block or have effects of its own.
  LARGE_INTEGER size;
  if (GetFileType(file.Get()) != FILE_TYPE_DISK || !GetFileSizeEx(file.Get(), &size)) return ReadResult::kFailed;
  if (static_cast<std::uint64_t>(size.QuadPart) > limit) return ReadResult::kTooLarge;
  bytes.reserve(static_cast<std::size_t>(size.QuadPart));
  char buffer[64 * 1024];
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(file.Get(), buffer, sizeof buffer, &got, nullptr)) {
      bytes.clear();
      return ReadResult::kFailed;
    }
    if (got == 0) return ReadResult::kRead;
    if (bytes.size() + got > limit) {  // it grew while being read
      bytes.clear();
      return ReadResult::kTooLarge;
    }
    bytes.append(buffer, got);
  }
}

bool Win32FileSystem::CreateFolders(const std::string& path) {
  std::optional<std::wstring> longPath = FilePath(path);
  if (!longPath) return false;
  if (IsExistingFolder(path)) return true;
  // Every prefix that ends before a "\" past the root, then the whole path. A failure on the way
  // is not final: the folder may exist already where this process may not create it, and the last
  // test decides.
  std::size_t root = win32::RootLength(*longPath);
  for (std::size_t end = root + 1; end <= longPath->size(); ++end) {
    if (end < longPath->size() && (*longPath)[end] != L'\\') continue;
    if ((*longPath)[end - 1] == L'\\') continue;
    CreateDirectoryW(longPath->substr(0, end).c_str(), nullptr);
  }
  return IsExistingFolder(path);
}

bool Win32FileSystem::CanWriteFile(const std::string& path) {
  std::optional<std::wstring> longPath = FilePath(path);
  if (!longPath) return false;
  DWORD attributes = GetFileAttributesW(longPath->c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
  // A read-only file, one this user may not write, and one that another process holds open
  // against writers all fail here.
  Handle file(CreateFileW(longPath->c_str(), GENERIC_WRITE, win32::kShareAll, nullptr, OPEN_EXISTING, 0, nullptr));
  return file.IsOpen() && GetFileType(file.Get()) == FILE_TYPE_DISK;
}

bool Win32FileSystem::CanWriteFolder(const std::string& path) {
  std::optional<std::wstring> longPath = FilePath(path);
  if (!longPath) return false;
  // Opening the folder for adding files asks its access list, and a write-protected volume
  // refuses it, without creating anything. The read-only attribute of a folder does not keep
  // files out of it, and is not asked.
  Handle folder(CreateFileW(longPath->c_str(), FILE_ADD_FILE | FILE_READ_ATTRIBUTES, win32::kShareAll, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  std::optional<DWORD> attributes = folder.IsOpen() ? win32::AttributesOf(folder.Get()) : std::nullopt;
  return attributes && (*attributes & FILE_ATTRIBUTE_DIRECTORY);
}

FileHandle Win32FileSystem::CreateTempFileBeside(const std::string& target, std::string& tempPath) {
  DWORD kept = FILE_ATTRIBUTE_NORMAL;
  if (std::optional<std::wstring> targetPath = FilePath(target)) {
    DWORD attributes = GetFileAttributesW(targetPath->c_str());
    constexpr DWORD kCarried =
        FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY) && (attributes & kCarried))
      kept = attributes & kCarried;
  }
  std::string folder = FolderPrefix(target);
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempPath = folder + TempName(target, 8);
    std::optional<std::wstring> longPath = FilePath(tempPath);
    if (!longPath) break;
    // A new file, never an entry that exists already.
    HANDLE file = CreateFileW(longPath->c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, kept, nullptr);
    if (file != INVALID_HANDLE_VALUE) return FromHandle(file);
    DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
  }
  tempPath.clear();
  return kNoFile;
}

bool Win32FileSystem::WriteFile(FileHandle file, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD wrote = 0;
    if (!::WriteFile(AsHandle(file), bytes.data(), chunk, &wrote, nullptr) || wrote == 0) return false;
    bytes.remove_prefix(wrote);
  }
  return true;
}

bool Win32FileSystem::SyncFile(FileHandle file) { return FlushFileBuffers(AsHandle(file)) != FALSE; }

bool Win32FileSystem::CloseFile(FileHandle file) { return CloseHandle(AsHandle(file)) != FALSE; }

bool Win32FileSystem::ReplaceFile(const std::string& from, const std::string& to) {
  std::optional<std::wstring> source = FilePath(from), target = FilePath(to);
  return source && target &&
         MoveFileExW(source->c_str(), target->c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

bool Win32FileSystem::RemoveFile(const std::string& path) {
  std::optional<std::wstring> longPath = FilePath(path);
  return longPath && DeleteFileW(longPath->c_str());
}

}  // namespace brisko::platform
