// The test helpers on Windows, written with the wide calls and "\\?\" paths: the C++ library's
// file system there reads narrow names in the ANSI code page, stops at MAX_PATH and follows
// junctions where it should not.
#include "TestSupport.h"

#include <random>
#include <stdexcept>

#include "platform/win32/Win32Internal.h"
#include "platform/win32/Win32Text.h"

#include <winioctl.h>

namespace brisko::test {
namespace {

using platform::win32::Handle;

// A conversion that fails throws, so a badly encoded name in a test shows up here and not as a
// missing file later.
std::wstring Wide(const std::string& text) {
  std::optional<std::wstring> wide = platform::win32::Widen(text);
  if (!wide) throw std::runtime_error("not UTF-8: " + text);
  return *wide;
}

std::wstring LongPath(const std::string& path) {
  std::optional<std::wstring> wide = platform::win32::LongPath(path);
  if (!wide) throw std::runtime_error("no such path: " + path);
  return *wide;
}

void CreateParents(const std::string& path) {
  // Both delimiters count, since tests may write either. For "a\b\c.txt" the folder "a\b" is made;
  // a bare name has no parent to make.
  std::size_t delimiter = path.find_last_of("\\/");
  if (delimiter != std::string::npos) MakeFolder(path.substr(0, delimiter));
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  CreateParents(path);
  Handle file(CreateFileW(LongPath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                          nullptr));
  if (!file.IsOpen()) throw std::runtime_error("cannot create " + path);
  DWORD wrote = 0;
  // The leading "::" picks the system call over this namespace's own WriteFile. The size is cut to
  // 32 bits for the call, and comparing the written count with the full size turns a longer text
  // into an exception.
  if (!bytes.empty() &&
      (!::WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr) ||
       wrote != bytes.size()))
    throw std::runtime_error("cannot write " + path);
}

// Calls `visit(name, data)` for every entry of the folder at `longPath`, "." and ".." left out.
template <class Visit>
void ForEachEntry(const std::wstring& longPath, Visit visit) {
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileExW((longPath + L"\\*").c_str(), FindExInfoBasic, &data, FindExSearchNameMatch,
                                 nullptr, 0);
  // A folder that cannot be listed looks the same as an empty one to the caller.
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    std::wstring_view name(data.cFileName);
    // The visitor gets its own copy of the name, as the next FindNextFileW overwrites the buffer.
    // It may recurse, with one search handle open for each level.
    if (name != L"." && name != L"..") visit(std::wstring(name), data);
  } while (FindNextFileW(find, &data));
  FindClose(find);
}

void SnapshotInto(const std::wstring& folder, const std::string& prefix, std::map<std::string, std::string>& out) {
  ForEachEntry(folder, [&](const std::wstring& name, const WIN32_FIND_DATAW& data) {
    std::string relative = prefix + platform::win32::Narrow(name);
    // Tested before the directory bit because a junction carries both; the other order would list
    // it as "dir" and walk into its target.
    if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
      out[relative] = "link";
    } else if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      out[relative] = "dir";
      SnapshotInto(folder + L"\\" + name, relative + "/", out);
    } else {
      // The size comes in two 32-bit halves: high 1 and low 5 give 4294967296 + 5 = 4294967301.
      std::uint64_t size = static_cast<std::uint64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
      out[relative] = "file:" + std::to_string(size);
    }
  });
}

// Works from the bottom up, because RemoveDirectoryW takes only an empty folder or a link to one.
// The read-only bit is cleared first, as the system refuses to delete an entry that has it.
// Failures are ignored, so cleaning up never throws from here.
void RemoveLongPath(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  if (attributes & FILE_ATTRIBUTE_READONLY) SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    DeleteFileW(path.c_str());
    return;
  }
  if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT))  // a junction goes as itself, never entered
    ForEachEntry(path, [&](const std::wstring& name, const WIN32_FIND_DATAW&) { RemoveLongPath(path + L"\\" + name); });
  RemoveDirectoryW(path.c_str());
}

std::map<std::wstring, std::wstring> Environment() {
  std::map<std::wstring, std::wstring> result;
  wchar_t* block = GetEnvironmentStringsW();
  // The block is a row of zero-terminated strings closed by an empty one, so each step skips the
  // text and its terminator.
  for (const wchar_t* entry = block; entry != nullptr && *entry != L'\0'; entry += wcslen(entry) + 1) {
    std::wstring_view text(entry);
    std::size_t equals = text.find(L'=', 1);  // names such as "=C:" begin with "="
    if (equals != std::wstring_view::npos) result[std::wstring(text.substr(0, equals))] = text.substr(equals + 1);
  }
  FreeEnvironmentStringsW(block);
  return result;
}

}  // namespace

std::string Native(std::string relative) {
  std::replace(relative.begin(), relative.end(), '/', '\\');
  return relative;
}

TempDir::TempDir() {
  wchar_t base[MAX_PATH + 1];
  DWORD length = GetTempPathW(MAX_PATH + 1, base);
  // GetTempPathW returns 0 on failure and the size it would need when the buffer is too small, so
  // a length above MAX_PATH means that base holds no path.
  if (length == 0 || length > MAX_PATH) throw std::runtime_error("no temporary folder");
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    // The system's path already ends with a backslash, so the name is appended directly.
    std::wstring path = std::wstring(base, length) + L"brisko-test-" + std::to_wstring(random());
    // Creation fails when the name is taken, so success proves that the folder is new and belongs
    // to this object alone. Otherwise another random number is tried, up to 100 times.
    if (CreateDirectoryW(path.c_str(), nullptr)) {
      path_ = platform::win32::Narrow(path);
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() { RemoveTree(path_); }

void WriteFile(const std::string& path, std::size_t size) { WriteBytes(path, std::string(size, 'x')); }

void WriteText(const std::string& path, const std::string& text) { WriteBytes(path, text); }

void WriteSparseFile(const std::string& path, std::int64_t size) {
  CreateParents(path);
  Handle file(CreateFileW(LongPath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                          nullptr));
  if (!file.IsOpen()) throw std::runtime_error("cannot create " + path);
  DWORD returned = 0;
  // Where the volume keeps no holes the file takes its whole size; Wine's ftruncate makes one.
  DeviceIoControl(file.Get(), FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
  LARGE_INTEGER end;
  // Moving the pointer past the end writes nothing; SetEndOfFile then makes that position the
  // file's size.
  end.QuadPart = size;
  if (!SetFilePointerEx(file.Get(), end, nullptr, FILE_BEGIN) || !SetEndOfFile(file.Get()))
    throw std::runtime_error("cannot size " + path);
}

std::string ReadText(const std::string& path) {
  std::string bytes;
  platform::NativeFileSystem().ReadWholeFile(path, bytes, std::size_t{1} << 30);
  return bytes;
}

void MakeFolder(const std::string& path) {
  if (!platform::NativeFileSystem().CreateFolders(path)) throw std::runtime_error("cannot create " + path);
}

void SetModified(const std::string& path, std::int64_t seconds) {
  // The right to write attributes is all that SetFileTime needs, and the share flags let the call
  // work while the test has the file open for reading or writing.
  Handle file(CreateFileW(LongPath(path).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  // FILETIME counts steps of 100 ns from 1601, which is 11644473600 seconds before 1970. For 0
  // seconds that gives 116444736000000000 ticks, then split into a low and a high half.
  const std::uint64_t ticks = static_cast<std::uint64_t>(seconds + 11644473600LL) * 10000000ULL;
  FILETIME time{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  if (!file.IsOpen() || !SetFileTime(file.Get(), nullptr, nullptr, &time))
    throw std::runtime_error("cannot set the time of " + path);
}

// The attributes are those of the entry itself, so a junction whose target is gone still exists.
bool Exists(const std::string& path) { return GetFileAttributesW(LongPath(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

std::map<std::string, std::string> Snapshot(const std::string& root) {
  std::map<std::string, std::string> result;
  SnapshotInto(LongPath(root), "", result);
  return result;
}

void RemoveTree(const std::string& path) { RemoveLongPath(LongPath(path)); }

ScopedEnv::ScopedEnv(std::initializer_list<std::pair<const char*, std::optional<std::string>>> values) {
  // The whole environment is saved before the first change, since the destructor has nothing else
  // to restore from.
  for (const auto& [name, value] : Environment()) saved_[platform::win32::Narrow(name)] = platform::win32::Narrow(value);
  // The system matches names ignoring case: one call removes the variable however it is spelt.
  for (const auto& [name, value] : values)
    SetEnvironmentVariableW(Wide(name).c_str(), value ? Wide(*value).c_str() : nullptr);
}

ScopedEnv::~ScopedEnv() {
  // Environment() returns a copy, so removing variables cannot disturb the loop. Emptying
  // everything first also removes what was added during the scope.
  for (const auto& [name, value] : Environment()) SetEnvironmentVariableW(name.c_str(), nullptr);
  for (const auto& [name, value] : saved_) SetEnvironmentVariableW(Wide(name).c_str(), Wide(value).c_str());
}

}  // namespace brisko::test
