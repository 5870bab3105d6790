/*
 * Prepares files and directories on a real Windows or Wine system, with links, attributes, access
 * lists and foreign owners, and reads back what came of it. Most helpers widen a path with
 * LongPath, call the system and then judge by the state of the entry rather than by the call's
 * result. Where the Win32 call does not do the job, the symbolic links and the change of owner
 * fall back on Wine's host programs, which run on their own and have to be waited for. A link that
 * does not pass its check is removed again.
 */
#include "Win32Fixtures.h"

#include <algorithm>

#include <aclapi.h>
#include <sddl.h>
#include <winioctl.h>

#include "platform/win32/Win32Text.h"

namespace brisko::test::win32 {

using platform::win32::Narrow;
using platform::win32::Widen;

namespace {

// A mount point reparse buffer as FSCTL_SET_REPARSE_POINT takes it: the tag (4 bytes), the length
// of what follows the 8-byte header (2 bytes), 2 reserved bytes; then the byte offsets and lengths
// of the substitute and the print name (2 bytes each), and the two names, each ended by a NUL.
std::vector<unsigned char> JunctionBuffer(const std::wstring& substitute, const std::wstring& print) {
  // Both names lie in one string with their NULs, so a single size covers them. With a substitute
  // of 6 units and a print name of 2 that is 10 units or 20 bytes; the length field is then 28 and
  // the print name's offset 14.
  std::wstring names = substitute + L'\0' + print + L'\0';
  std::vector<unsigned char> buffer;
  // Writes the lowest byte first, the order in which Windows lays out these fields.
  auto put = [&](std::size_t value, std::size_t bytes) {
    for (std::size_t i = 0; i < bytes; ++i) buffer.push_back(static_cast<unsigned char>(value >> (8 * i)));
  };
  put(IO_REPARSE_TAG_MOUNT_POINT, 4);
  put(8 + names.size() * sizeof(wchar_t), 2);
  put(0, 2);
  put(0, 2);
  put(substitute.size() * sizeof(wchar_t), 2);
  // The print name starts behind the substitute and its NUL, although the lengths themselves leave
  // the NULs out.
  put((substitute.size() + 1) * sizeof(wchar_t), 2);
  put(print.size() * sizeof(wchar_t), 2);
  for (wchar_t unit : names) put(static_cast<std::size_t>(unit), 2);
  return buffer;
}

bool MakeJunctionPoint(const std::wstring& target, const std::wstring& link) {
  // A junction is an empty directory with a reparse point set on it, so the directory comes first.
  // If a later step fails it stays behind as a plain directory, which MakeDirectoryLink removes.
  if (!CreateDirectoryW(link.c_str(), nullptr)) return false;
  Handle handle(CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  std::wstring plain = target.substr(4);  // C:\...
  std::vector<unsigned char> buffer = JunctionBuffer(L"\\??\\" + plain, plain);
  DWORD returned = 0;
  return handle.IsOpen() && DeviceIoControl(handle.Get(), FSCTL_SET_REPARSE_POINT, buffer.data(),
                                            static_cast<DWORD>(buffer.size()), nullptr, 0, &returned, nullptr);
}

bool MakeWineUnixLink(const std::wstring& target, const std::wstring& link) {
  std::string unixTarget = WineUnixPath(target), unixLink = WineUnixPath(link);
  if (unixTarget.empty() || unixLink.empty() || !StartWineUnixProgram("/bin/ln", {"-s", unixTarget, unixLink}))
    return false;
  // ln runs on its own, so its success shows only when the link appears to Windows calls.
  return WaitFor([&] { return GetFileAttributesW(link.c_str()) != INVALID_FILE_ATTRIBUTES; });
}

// Returns an empty string on failure. The text is copied because the system's buffer has to go
// back through LocalFree.
std::wstring SidText(PSID sid) {
  LPWSTR text = nullptr;
  if (!ConvertSidToStringSidW(sid, &text)) return {};
  std::wstring result(text);
  LocalFree(text);
  return result;
}

// The SID of the token's user, as text.
std::wstring TokenUserSid() {
  HANDLE raw = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &raw)) return {};
  Handle token(raw);
  // Needs more room than TOKEN_USER itself, because the SID that the structure points to is
  // written behind it in the same buffer. The text must therefore be made before the buffer goes
  // out of scope.
  alignas(TOKEN_USER) unsigned char buffer[512];
  DWORD size = 0;
  if (!GetTokenInformation(token.Get(), TokenUser, buffer, sizeof buffer, &size)) return {};
  return SidText(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid);
}

// Turns a privilege of the token on or off; false when the token does not hold it.
bool EnablePrivilege(const wchar_t* name, bool enable) {
  HANDLE raw = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &raw)) return false;
  Handle token(raw);
  TOKEN_PRIVILEGES privileges{};
  privileges.PrivilegeCount = 1;
  privileges.Privileges[0].Attributes = enable ? SE_PRIVILEGE_ENABLED : 0;
  // AdjustTokenPrivileges also reports success when the token lacks the privilege and tells the
  // difference only through GetLastError, which must be read before any other call can change it.
  return LookupPrivilegeValueW(nullptr, name, &privileges.Privileges[0].Luid) &&
         AdjustTokenPrivileges(token.Get(), FALSE, &privileges, 0, nullptr, nullptr) &&
         GetLastError() == ERROR_SUCCESS;
}

}  // namespace

std::wstring LongPath(const std::string& path) { return platform::win32::LongPath(path).value(); }

DWORD AttributesOf(const std::string& path) { return GetFileAttributesW(LongPath(path).c_str()); }

bool AddAttributes(const std::string& path, DWORD attributes) {
  // The new bits are added to those already set, since SetFileAttributesW replaces the whole set:
  // hidden (2) on a read-only entry (1) writes 3.
  DWORD now = AttributesOf(path);
  return now != INVALID_FILE_ATTRIBUTES && SetFileAttributesW(LongPath(path).c_str(), now | attributes) &&
         (AttributesOf(path) & attributes) == attributes;
}

std::set<std::string> Left(const std::string& root) {
  std::set<std::string> left;
  for (const auto& [path, kind] : Snapshot(root)) left.insert(path);
  return left;
}

bool RunningUnderWine() {
  // Wine's ntdll exports this function and that of Windows does not.
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

std::string WineUnixPath(const std::wstring& path) {
  using ToUnix = char*(CDECL*)(const wchar_t*);
  // The detour through void (*)() avoids the compiler's warning about casting between unlike
  // function types. The function exists only under Wine; elsewhere the pointer is null and the
  // result empty, which callers take as "not Wine".
  auto toUnix = reinterpret_cast<ToUnix>(reinterpret_cast<void (*)()>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (toUnix == nullptr) return {};
  char* unix = toUnix(path.c_str());
  if (unix == nullptr) return {};
  std::string result(unix);
  // Wine allocates the name on the process heap, so it is freed there once it has been copied.
  HeapFree(GetProcessHeap(), 0, unix);
  return result;
}

bool StartWineUnixProgram(const std::string& program, const std::vector<std::string>& arguments) {
  // Wine by default shows the host's root directory as drive Z:, so /bin/ln becomes Z:\bin\ln.
  std::wstring executable = L"Z:" + Widen(program).value();
  std::replace(executable.begin(), executable.end(), L'/', L'\\');
  if (WineUnixPath(L"C:\\").empty() || GetFileAttributesW(executable.c_str()) == INVALID_FILE_ATTRIBUTES) return false;
  std::wstring command = Widen(program).value();
  // Arguments are put between quotes unescaped, so they may hold spaces but no quotation marks.
  for (const std::string& argument : arguments) command += L" \"" + Widen(argument).value() + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // CreateProcessW may write into the command line, hence the modifiable buffer from data().
  if (!CreateProcessW(executable.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process))
    return false;
  // Closing the handles does not end the program. True means only that it started; its exit code
  // is lost, so callers wait for its effect.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

const char* Describe(LinkKind kind) {
  return kind == LinkKind::kJunction ? "directory junctions (FSCTL_SET_REPARSE_POINT with a mount point)"
                                     : "directory symbolic links (CreateSymbolicLinkW, or ln under Wine)";
}

bool MakeDirectoryLink(LinkKind kind, const std::string& target, const std::string& link) {
  std::wstring linkPath = LongPath(link), targetPath = LongPath(target);
  bool made = false;
  if (kind == LinkKind::kJunction) {
    made = MakeJunctionPoint(targetPath, linkPath);
  } else {
    made = CreateSymbolicLinkW(linkPath.c_str(), targetPath.c_str(),
                               SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
    // Also tries ln when the call reported success but no entry can be found at the link's path.
    if (!made || AttributesOf(link) == INVALID_FILE_ATTRIBUTES) made = MakeWineUnixLink(targetPath, linkPath);
  }
  DWORD attributes = AttributesOf(link);
  // The link must be a directory and a reparse point, and listing it must show the same as listing
  // the target, which proves that it leads there.
  bool works = made && attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
               (attributes & FILE_ATTRIBUTE_DIRECTORY) && Snapshot(link) == Snapshot(target);
  // RemoveDirectoryW takes away the link itself and leaves the target's contents alone; it also
  // clears the plain directory of a junction that failed.
  if (!works) RemoveDirectoryW(linkPath.c_str());
  return works;
}

bool MakeFileLink(const std::string& target, const std::string& link) {
  std::wstring linkPath = LongPath(link), targetPath = LongPath(target);
  bool made = CreateSymbolicLinkW(linkPath.c_str(), targetPath.c_str(), SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
  if (!made || AttributesOf(link) == INVALID_FILE_ATTRIBUTES) made = MakeWineUnixLink(targetPath, linkPath);
  DWORD attributes = AttributesOf(link);
  // Under Wine a file link passes even without the reparse attribute.
  bool works = made && attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY) &&
               ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) || RunningUnderWine());
  if (!works) DeleteFileW(linkPath.c_str());
  return works;
}

// If the open followed the link, the handle would show the target's attributes, without the
// reparse bit. A failed open counts as false.
bool OpensLinksThemselves(const std::string& link) {
  Handle handle(CreateFileW(LongPath(link).c_str(), FILE_READ_ATTRIBUTES, platform::win32::kShareAll, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  std::optional<DWORD> attributes = handle.IsOpen() ? platform::win32::AttributesOf(handle.Get()) : std::nullopt;
  return attributes && (*attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Opens a link rather than its target, and directories too, which need the backup flag. The handle
// may be closed, so callers check IsOpen.
Handle OpenItself(const std::string& path, ACCESS_MASK access) {
  return Handle(CreateFileW(LongPath(path).c_str(), access, platform::win32::kShareAll, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

Security SecurityOf(const std::string& path) {
  Handle entry = OpenItself(path, READ_CONTROL);
  PSID owner = nullptr;
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  Security result;
  if (!entry.IsOpen() || GetSecurityInfo(entry.Get(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                         &owner, nullptr, &dacl, nullptr, &descriptor) != ERROR_SUCCESS)
    return result;
  // The owner and the access list point into the descriptor, so both are read before it is freed
  // below.
  result.owner = SidText(owner);
  GENERIC_MAPPING mapping{FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE, FILE_ALL_ACCESS};
  for (DWORD i = 0; dacl != nullptr && i < dacl->AceCount; ++i) {
    void* ace = nullptr;
    if (!GetAce(dacl, i, &ace)) continue;
    auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
    // Only allow entries that apply to the entry itself count: deny entries are not subtracted,
    // and those marked inherit-only concern children alone.
    if (allowed->Header.AceType != ACCESS_ALLOWED_ACE_TYPE || (allowed->Header.AceFlags & INHERIT_ONLY_ACE)) continue;
    // S-1-1-0 is the group Everyone.
    if (SidText(&allowed->SidStart) != L"S-1-1-0") continue;
    ACCESS_MASK mask = allowed->Mask;
    // Turns generic rights into the file rights they stand for, so the mask can be compared bit by
    // bit.
    MapGenericMask(&mask, &mapping);
    result.everyone |= mask;
  }
  LocalFree(descriptor);
  return result;
}

ACCESS_MASK LetEveryone(const std::string& path, ACCESS_MASK everyone) {
  // The P cuts off inheritance from the parent. SYSTEM, the administrators and the current user
  // keep full access, also to what is created below, so the test can still work on the entry.
  std::wstring sddl = L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FA;;;" + TokenUserSid() + L")";
  wchar_t mask[16];
  swprintf(mask, 16, L"0x%lx", static_cast<unsigned long>(everyone));
  // The entry for Everyone has no inheritance flags; a mask of 0 leaves it out altogether.
  if (everyone != 0) sddl += L"(A;;" + std::wstring(mask) + L";;;WD)";
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr))
    return 0;
  BOOL present = FALSE, defaulted = FALSE;
  PACL dacl = nullptr;
  GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted);
  {
    // The access list lies inside the descriptor, so the descriptor is freed only after it has
    // been applied.
    Handle entry = OpenItself(path, READ_CONTROL | WRITE_DAC);
    if (entry.IsOpen())
      SetSecurityInfo(entry.Get(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                      nullptr, nullptr, dacl, nullptr);
  }
  LocalFree(descriptor);
  // Returns the rights found afterwards, not those asked for, so the caller has to compare the
  // two.
  return SecurityOf(path).everyone;
}

bool GiveToAnotherOwner(const std::string& path) {
  const std::wstring user = TokenUserSid();
  // Administrators (S-1-5-32-544) and SYSTEM (S-1-5-18) do not count as another owner, and an
  // owner that cannot be read counts as failure.
  auto given = [&] {
    std::wstring owner = SecurityOf(path).owner;
    return !owner.empty() && owner != user && owner != L"S-1-5-32-544" && owner != L"S-1-5-18";
  };
  // The privilege must be on before the entry is opened, as it allows both the opening for
  // WRITE_OWNER and an owner that the token could not otherwise assign. The new owner is the group
  // Users.
  if (EnablePrivilege(L"SeRestorePrivilege", true)) {
    PSID users = nullptr;
    Handle entry = OpenItself(path, READ_CONTROL | WRITE_OWNER);
    if (entry.IsOpen() && ConvertStringSidToSidW(L"S-1-5-32-545", &users)) {
      SetSecurityInfo(entry.Get(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, users, nullptr, nullptr, nullptr);
      LocalFree(users);
    }
    EnablePrivilege(L"SeRestorePrivilege", false);
  }
  if (given()) return true;
  std::string unixPath = WineUnixPath(LongPath(path));
  // With -h chown changes a link itself and not its target. It runs on its own, so the check is
  // repeated until the new owner shows.
  return !unixPath.empty() && StartWineUnixProgram("/bin/chown", {"-h", "65534", unixPath}) && WaitFor(given);
}

}  // namespace brisko::test::win32
