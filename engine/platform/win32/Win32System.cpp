// What the cleaning rules ask of Windows: the facts of one entry, the programs that run, the
// folders that the system names, and the time.
#include <algorithm>
#include <vector>

#include "platform/win32/Win32FileSystem.h"
#include "platform/win32/Win32Internal.h"
#include "platform/win32/Win32Text.h"

#include <aclapi.h>
#include <knownfolders.h>
#include <sddl.h>
#include <shlobj.h>
#include <tlhelp32.h>

namespace brisko::platform {

using win32::AsHandle;
using win32::Handle;

namespace {

// 100-nanosecond intervals between 1601-01-01 and 1970-01-01.
constexpr std::int64_t kUnixEpochInFileTime = 116444736000000000;

std::int64_t UnixSeconds(std::int64_t fileTime) { return (fileTime - kUnixEpochInFileTime) / 10000000; }

// The user of this process's token, as a SID; empty when it cannot be had.
const std::vector<unsigned char>& TokenUser() {
  static const std::vector<unsigned char> sid = [] {
    std::vector<unsigned char> result;
    HANDLE raw = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &raw)) return result;
    Handle token(raw);
    DWORD size = 0;
    GetTokenInformation(token.Get(), ::TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size);
    if (size == 0 || !GetTokenInformation(token.Get(), ::TokenUser, buffer.data(), size, &size)) return result;
    PSID user = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
    if (!IsValidSid(user)) return result;
    auto* bytes = static_cast<unsigned char*>(user);
    result.assign(bytes, bytes + GetLengthSid(user));
    return result;
  }();
  return sid;
}

bool OwnedByTokenUser(HANDLE handle) {
  const std::vector<unsigned char>& user = TokenUser();
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (user.empty() || GetSecurityInfo(handle, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                                      nullptr, &descriptor) != ERROR_SUCCESS)
    return false;
  bool same = owner != nullptr && IsValidSid(owner) &&
              EqualSid(owner, const_cast<unsigned char*>(user.data())) != FALSE;
  LocalFree(descriptor);
  return same;
}

std::optional<EntryFacts> FactsOf(HANDLE handle, bool readControl) {
  FILE_BASIC_INFO basic{};
  if (!GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic)) return std::nullopt;
  EntryFacts facts;
  if (basic.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
    facts.kind = EntryKind::kLink;
  else if (basic.FileAttributes & FILE_ATTRIBUTE_DIRECTORY)
    facts.kind = EntryKind::kFolder;
  else
    facts.kind = EntryKind::kFile;
  // A file copied or unpacked keeps the modification time of its source; its creation time here
  // and its change time say when it arrived.
  facts.lastUsed = UnixSeconds(std::max({basic.LastWriteTime.QuadPart, basic.ChangeTime.QuadPart,
                                         basic.CreationTime.QuadPart}));
  facts.ownedByInvokingUser = readControl && OwnedByTokenUser(handle);
  return facts;
}

std::string KnownFolderPath(REFKNOWNFOLDERID id) {
  PWSTR path = nullptr;
  std::string result;
  if (SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &path) == S_OK && path != nullptr)
    result = win32::Narrow(path);
  CoTaskMemFree(path);
  return result;
}

std::string TempFolder() {
  // GetTempPath2W (Windows 11, and 10 with its 2022 updates) gives a process running as SYSTEM the
  // system's own temporary folder, not the shared Windows\Temp; where it is missing, GetTempPathW.
  using TempPathCall = DWORD(WINAPI*)(DWORD, LPWSTR);
  static const TempPathCall call = [] {
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    FARPROC found = kernel ? GetProcAddress(kernel, "GetTempPath2W") : nullptr;
    return found ? reinterpret_cast<TempPathCall>(reinterpret_cast<void (*)()>(found)) : &GetTempPathW;
  }();
  std::wstring path(MAX_PATH + 1, L'\0');
  DWORD got = call(static_cast<DWORD>(path.size()), path.data());
  if (got == 0 || got >= path.size()) return {};
  path.resize(got);
  return win32::Narrow(path);
}

}  // namespace

std::optional<EntryFacts> Win32FileSystem::Facts(FolderHandle parent, const char* name) {
  if (name[0] == '\0') {
    // A folder handle of the seam has no right to read its owner: a second handle to the same
    // folder has. Where none can be had, the facts are the held handle's, without an owner.
    Handle self(win32::Reopen(AsHandle(parent), FILE_READ_ATTRIBUTES | READ_CONTROL));
    std::optional<EntryFacts> facts = FactsOf(self.IsOpen() ? self.Get() : AsHandle(parent), self.IsOpen());
    if (facts) facts->identity = Identity(parent).value_or(FileIdentity{});
    return facts;
  }
  Handle entry(win32::OpenRelative(AsHandle(parent), name, {FILE_READ_ATTRIBUTES | READ_CONTROL}));
  bool readControl = entry.IsOpen();
  if (!entry.IsOpen())  // the access list may keep the owner from this process
    entry.Reset(win32::OpenRelative(AsHandle(parent), name, {FILE_READ_ATTRIBUTES}));
  if (!entry.IsOpen()) {
    DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return EntryFacts{};
    return std::nullopt;
  }
  std::optional<EntryFacts> facts = FactsOf(entry.Get(), readControl);
  if (!facts) return facts;
  facts->identity = Identity(win32::FromHandle(entry.Get())).value_or(FileIdentity{});
  // Where the system opened a link's target instead (Wine), the entry is still a link.
  if (!win32::IsEntryItself(entry.Get(), AsHandle(parent), name)) facts->kind = EntryKind::kLink;
  return facts;
}

// Only the processes of the token's user count: another user's program of the same name says
// nothing about this user's files. A process of that name whose user cannot be read counts as
// this user's.
bool Win32FileSystem::IsProgramRunning(const std::vector<std::string>& names) {
  Handle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot.IsOpen()) return true;
  const std::vector<unsigned char>& self = TokenUser();
  if (self.empty()) return true;
  std::vector<std::wstring> wanted;
  for (const std::string& name : names)
    if (std::optional<std::wstring> wide = win32::Widen(name + ".exe")) wanted.push_back(*wide);
  PROCESSENTRY32W process{};
  process.dwSize = sizeof process;
  for (BOOL more = Process32FirstW(snapshot.Get(), &process); more; more = Process32NextW(snapshot.Get(), &process)) {
    bool named = false;
    for (const std::wstring& name : wanted)
      named = named || CompareStringOrdinal(process.szExeFile, -1, name.c_str(), -1, TRUE) == CSTR_EQUAL;
    if (!named) continue;
    Handle running(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process.th32ProcessID));
    HANDLE rawToken = nullptr;
    if (!running.IsOpen() || !OpenProcessToken(running.Get(), TOKEN_QUERY, &rawToken)) {
      if (GetLastError() == ERROR_INVALID_PARAMETER) continue;  // it ended meanwhile
      return true;
    }
    Handle token(rawToken);
    DWORD size = 0;
    GetTokenInformation(token.Get(), ::TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size);
    if (size == 0 || !GetTokenInformation(token.Get(), ::TokenUser, buffer.data(), size, &size)) return true;
    PSID user = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
    if (IsValidSid(user) && EqualSid(user, const_cast<unsigned char*>(self.data()))) return true;
  }
  return false;
}

TText Win32FileSystem::InvokingUserError() { return {}; }

std::string Win32FileSystem::GetKnownFolder(KnownFolder which) {
  switch (which) {
    case KnownFolder::kRecent: return KnownFolderPath(FOLDERID_Recent);
    case KnownFolder::kInternetCache: return KnownFolderPath(FOLDERID_InternetCache);
    case KnownFolder::kUserTemp: return TempFolder();
    case KnownFolder::kHome:
    case KnownFolder::kInvokingUserHome: return KnownFolderPath(FOLDERID_Profile);
    case KnownFolder::kDesktop: return KnownFolderPath(FOLDERID_Desktop);
    case KnownFolder::kDocuments: return KnownFolderPath(FOLDERID_Documents);
    case KnownFolder::kDownloads: return KnownFolderPath(FOLDERID_Downloads);
    case KnownFolder::kMusic: return KnownFolderPath(FOLDERID_Music);
    case KnownFolder::kPictures: return KnownFolderPath(FOLDERID_Pictures);
    case KnownFolder::kVideos: return KnownFolderPath(FOLDERID_Videos);
    case KnownFolder::kPublic: return KnownFolderPath(FOLDERID_Public);
    case KnownFolder::kWindows: return KnownFolderPath(FOLDERID_Windows);
    case KnownFolder::kSystem: return KnownFolderPath(FOLDERID_System);
    case KnownFolder::kSystemX86: return KnownFolderPath(FOLDERID_SystemX86);
    case KnownFolder::kProgramFiles: return KnownFolderPath(FOLDERID_ProgramFiles);
    case KnownFolder::kProgramFilesX86: return KnownFolderPath(FOLDERID_ProgramFilesX86);
    case KnownFolder::kProgramData: return KnownFolderPath(FOLDERID_ProgramData);
    case KnownFolder::kUserProfiles: return KnownFolderPath(FOLDERID_UserProfiles);
    case KnownFolder::kLocalAppData: return KnownFolderPath(FOLDERID_LocalAppData);
    case KnownFolder::kLocalAppDataLow: return KnownFolderPath(FOLDERID_LocalAppDataLow);
    case KnownFolder::kRoamingAppData: return KnownFolderPath(FOLDERID_RoamingAppData);
    default: return {};
  }
}

std::vector<std::string> Win32FileSystem::FixedDriveRoots() {
  std::vector<std::string> roots;
  DWORD drives = GetLogicalDrives();
  for (int letter = 0; letter < 26; ++letter) {
    if (!(drives & (1u << letter))) continue;
    const wchar_t root[] = {static_cast<wchar_t>(L'A' + letter), L':', L'\\', L'\0'};
    if (GetDriveTypeW(root) == DRIVE_FIXED) roots.push_back(win32::Narrow(root));
  }
  return roots;
}

std::string Win32FileSystem::UserSid() {
  const std::vector<unsigned char>& user = TokenUser();
  if (user.empty()) return {};
  LPWSTR text = nullptr;
  if (!ConvertSidToStringSidW(const_cast<unsigned char*>(user.data()), &text) || text == nullptr) return {};
  std::string result = win32::Narrow(text);
  LocalFree(text);
  return result;
}

std::int64_t Win32FileSystem::CurrentTime() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  return UnixSeconds(static_cast<std::int64_t>(now.dwHighDateTime) << 32 | now.dwLowDateTime);
}

}  // namespace brisko::platform
