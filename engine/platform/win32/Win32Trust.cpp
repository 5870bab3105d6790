// Who may change where a location's path leads.
//
// A cleaner that followed a path through a folder that another user may change would let that user
// point it anywhere: one rename, or a junction put in the place of a folder between Analyze and
// Clean, sends the deletions into a folder of the system's or of a third user when the run is
// elevated, and into the running user's own files when it is not. So every run resolves a
// location's path here, one name at a time from the volume's root, with each entry opened relative
// to the folder before it and never through a link. Every folder and link met must belong to
// SYSTEM, TrustedInstaller, Administrators or the token's own user; no one else may remove, rename
// or re-permission any of them (DELETE, WRITE_DAC, WRITE_OWNER), nor rewrite a link's target; and
// no one else may remove or rename the entries of a folder in which a name is looked up
// (FILE_DELETE_CHILD). Creating entries is no danger: a new entry cannot take the name of one that
// exists, and one that does not exist yet would belong to whoever made it. Each rule is read from
// the access list of the very handle that the walk then goes on from, so nothing can be swapped in
// between the check and the use; a link is followed only after it passed, by reading its target
// with FSCTL_GET_REPARSE_POINT and resolving that in turn, unless it names a volume of this machine
// and was read from another machine's (a share, a removable medium).
#include <aclapi.h>
#include <sddl.h>
#include <winioctl.h>

#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#include "platform/win32/Win32FileSystem.h"
#include "platform/win32/Win32Internal.h"
#include "platform/win32/Win32Text.h"

namespace brisko::platform {
namespace {

using win32::Handle;

// The system's own limit on reparse points met while opening one path.
constexpr int kMaxLinks = 63;

// What an entry on the way is opened with: enough to read its attributes, its owner and access list
// and, for a link, its target. Listing needs more, and a junction may deny listing to everyone.
constexpr ACCESS_MASK kInspect = FILE_READ_ATTRIBUTES | READ_CONTROL;

// Rights over an entry that let their holder remove it, rename it or give themselves that right.
constexpr ACCESS_MASK kChangesEntry = DELETE | WRITE_DAC | WRITE_OWNER;
// Rights over a link that also let their holder rewrite where it leads.
constexpr ACCESS_MASK kChangesLink = kChangesEntry | FILE_WRITE_DATA | FILE_WRITE_ATTRIBUTES;
// Rights over a folder that let their holder remove or rename any of its entries.
constexpr ACCESS_MASK kChangesEntries = FILE_DELETE_CHILD | WRITE_DAC | WRITE_OWNER;
// Rights over a folder that let their holder put a folder into it (by moving one there, too).
constexpr ACCESS_MASK kAddsFolders = FILE_ADD_SUBDIRECTORY | WRITE_DAC | WRITE_OWNER;

constexpr wchar_t kTrustedInstaller[] = L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";

// The owners that an elevated run trusts: the system's own accounts and the token's user.
class TrustedOwners {
 public:
  TrustedOwners() {
    for (WELL_KNOWN_SID_TYPE type : {WinLocalSystemSid, WinBuiltinAdministratorsSid}) {
      std::vector<BYTE> sid(SECURITY_MAX_SID_SIZE);
      DWORD size = static_cast<DWORD>(sid.size());
      if (CreateWellKnownSid(type, nullptr, sid.data(), &size)) Add(sid.data());
    }
    PSID installer = nullptr;
    if (ConvertStringSidToSidW(kTrustedInstaller, &installer)) {
      Add(installer);
      LocalFree(installer);
    }
    HANDLE raw = nullptr;
    if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &raw)) {
      Handle token(raw);
      DWORD size = 0;
      GetTokenInformation(token.Get(), TokenUser, nullptr, 0, &size);
      std::vector<BYTE> user(size);
      if (size != 0 && GetTokenInformation(token.Get(), TokenUser, user.data(), size, &size))
        Add(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid);
    }
  }
  bool Contains(PSID sid) const {
    for (const std::vector<BYTE>& known : sids_)
      if (IsValidSid(sid) && EqualSid(sid, const_cast<BYTE*>(known.data()))) return true;
    return false;
  }

 private:
  void Add(PSID sid) {
    const auto* bytes = static_cast<const BYTE*>(sid);
    sids_.emplace_back(bytes, bytes + GetLengthSid(sid));
  }
  std::vector<std::vector<BYTE>> sids_;
};

// The owners of this process's token: they do not change while it runs.
const TrustedOwners& Trusted() {
  static const TrustedOwners owners;
  return owners;
}

// What an entry's security descriptor says: whether its owner is trusted, and every right that its
// access list grants to anyone else. Grants add up and denials are not subtracted, which can only
// make the answer stricter. nullopt when the descriptor cannot be read.
struct Permissions {
  bool ownerTrusted = false;
  ACCESS_MASK othersMay = 0;
  bool Allow(ACCESS_MASK dangerous) const { return ownerTrusted && (othersMay & dangerous) == 0; }
};

std::optional<Permissions> PermissionsOf(HANDLE handle, const TrustedOwners& trusted) {
  PSID owner = nullptr;
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR raw = nullptr;
  if (GetSecurityInfo(handle, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
                      nullptr, &dacl, nullptr, &raw) != ERROR_SUCCESS)
    return std::nullopt;
  std::unique_ptr<void, decltype(&LocalFree)> descriptor(raw, &LocalFree);
  Permissions result;
  result.ownerTrusted = owner != nullptr && trusted.Contains(owner);
  if (dacl == nullptr) {  // no access list: everyone may do everything
    result.othersMay = ~ACCESS_MASK{0};
    return result;
  }
  GENERIC_MAPPING mapping{FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE, FILE_ALL_ACCESS};
  for (DWORD i = 0; i < dacl->AceCount; ++i) {
    void* ace = nullptr;
    if (!GetAce(dacl, i, &ace)) return std::nullopt;
    const auto* header = static_cast<const ACE_HEADER*>(ace);
    if (header->AceFlags & INHERIT_ONLY_ACE) continue;  // for what is created inside, not for this
    ACCESS_MASK mask = 0;
    std::memcpy(&mask, static_cast<const BYTE*>(ace) + sizeof(ACE_HEADER), sizeof mask);
    MapGenericMask(&mask, &mapping);
    switch (header->AceType) {
      case ACCESS_ALLOWED_ACE_TYPE:
      case ACCESS_ALLOWED_CALLBACK_ACE_TYPE: {
        PSID sid = &static_cast<ACCESS_ALLOWED_ACE*>(ace)->SidStart;
        if (!trusted.Contains(sid)) result.othersMay |= mask;
        break;
      }
      case ACCESS_ALLOWED_COMPOUND_ACE_TYPE:
      case ACCESS_ALLOWED_OBJECT_ACE_TYPE:
      case ACCESS_ALLOWED_CALLBACK_OBJECT_ACE_TYPE:
        result.othersMay |= mask;  // grants of kinds that files do not use: counted as anyone's
        break;
      default:
        break;  // denials, audits, labels: they grant nothing
    }
  }
  return result;
}

// The path of a reparse point's target in the "\\?\" form, and whether it is relative to the
// folder that holds the link. nullopt for a reparse point that is neither a junction nor a
// symbolic link, or whose target cannot be read or is not a path of a file system.
struct LinkTarget {
  std::wstring path;
  bool relative = false;
};

std::optional<LinkTarget> ReadLinkTarget(HANDLE link) {
  // The reparse data buffer: tag (4 bytes), data length (2), reserved (2); then the substitute
  // name's offset and length and the print name's (2 bytes each, offsets counted from the names),
  // a symbolic link's flags (4), and the names.
  std::vector<BYTE> buffer(MAXIMUM_REPARSE_DATA_BUFFER_SIZE);
  DWORD got = 0;
  if (!DeviceIoControl(link, FSCTL_GET_REPARSE_POINT, nullptr, 0, buffer.data(), static_cast<DWORD>(buffer.size()),
                       &got, nullptr) ||
      got < 16)
    return std::nullopt;
  auto read16 = [&](std::size_t at) { return static_cast<std::size_t>(buffer[at] | buffer[at + 1] << 8); };
  DWORD tag = 0;
  std::memcpy(&tag, buffer.data(), sizeof tag);
  std::size_t names = 0;
  bool relative = false;
  if (tag == IO_REPARSE_TAG_MOUNT_POINT) {
    names = 16;
  } else if (tag == IO_REPARSE_TAG_SYMLINK && got >= 20) {
    names = 20;
    DWORD flags = 0;
    std::memcpy(&flags, buffer.data() + 16, sizeof flags);
    relative = (flags & 1) != 0;  // SYMLINK_FLAG_RELATIVE
  } else {
    return std::nullopt;
  }
  std::size_t offset = read16(8), length = read16(10);
  if (length == 0 || length % 2 != 0 || names + offset + length > got) return std::nullopt;
  std::wstring target(length / 2, L'\0');
  std::memcpy(target.data(), buffer.data() + names + offset, length);
  if (relative) return LinkTarget{target, true};
  // An absolute target is a name of the object manager: "\??\C:\...", "\??\UNC\server\share\..."
  // or "\??\Volume{...}\...", which the "\\?\" form names as well. Other names are not followed.
  if (target.compare(0, 4, L"\\??\\") != 0) return std::nullopt;
  target[1] = L'\\';
  target[2] = L'?';
  return LinkTarget{target, false};
}

std::deque<std::wstring> SplitNames(std::wstring_view path) {
  std::deque<std::wstring> names;
  std::size_t at = 0;
  while (at <= path.size()) {
    std::size_t delimiter = path.find(L'\\', at);
    if (delimiter == std::wstring_view::npos) delimiter = path.size();
    if (delimiter > at) names.emplace_back(path.substr(at, delimiter - at));
    at = delimiter + 1;
  }
  return names;
}

// A path resolved one name at a time: the folders opened so far, the volume's root first.
class TrustedWalk {
 public:
  explicit TrustedWalk(std::string& changeable) : changeable_(changeable) {}

  // Opens the folder at `longPath` (a "\\?\" path) or refuses it; see OpenTrustedFolder.
  HANDLE Open(const std::wstring& longPath) {
    std::size_t root = win32::RootLength(longPath);
    if (!Enter(longPath.substr(0, root))) return INVALID_HANDLE_VALUE;
    names_ = SplitNames(std::wstring_view(longPath).substr(root));
    int links = 0;
    while (!names_.empty()) {
      std::wstring name = std::move(names_.front());
      names_.pop_front();
      if (name == L".") continue;
      if (name == L"..") {
        if (chain_.size() > 1) chain_.pop_back();  // ".." of a root is the root
        continue;
      }
      Level& folder = chain_.back();
      std::string narrow = win32::Narrow(name);
      std::string here = folder.path + (folder.path.back() == '\\' ? "" : "\\") + narrow;
      // Opened with the right to list it as well where that is granted, so that the folder that
      // comes out last is the very handle that was checked (a junction may deny listing to all).
      bool listable = true;
      Handle entry(win32::OpenRelative(folder.handle.Get(), narrow.c_str(), {kInspect | FILE_LIST_DIRECTORY}));
      if (!entry.IsOpen() && GetLastError() == ERROR_ACCESS_DENIED) {
        listable = false;
        entry.Reset(win32::OpenRelative(folder.handle.Get(), narrow.c_str(), {kInspect}));
      }
      if (!entry.IsOpen()) return INVALID_HANDLE_VALUE;  // nothing there, or out of reach: nothing to clean
      std::optional<DWORD> attributes = win32::AttributesOf(entry.Get());
      if (!attributes) return INVALID_HANDLE_VALUE;
      // Under Wine a link is opened as its target (IsEntryItself): who may change the link itself
      // cannot be told, and neither can where it leads.
      if (!win32::IsEntryItself(entry.Get(), folder.handle.Get(), narrow.c_str())) return Refuse(here);
      bool link = (*attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
      std::optional<Permissions> permissions = PermissionsOf(entry.Get(), trusted_);
      if (!folder.entriesSafe || !permissions || !permissions->Allow(link ? kChangesLink : kChangesEntry))
        return Refuse(here);
      if (link) {
        std::optional<LinkTarget> target = ReadLinkTarget(entry.Get());
        if (!target || ++links > kMaxLinks) return INVALID_HANDLE_VALUE;
        std::deque<std::wstring> rest = SplitNames(target->path);
        if (!target->relative) {
          // An absolute target names a volume of this machine ("\\??\\D:\\..."). Read from another
          // machine's share, or from a medium that was written elsewhere, it was meant for that
          // machine's volumes, and whoever wrote it chose the owners and access lists on the way.
          if (win32::OnForeignVolume(entry.Get())) return Refuse(here);
          std::size_t targetRoot = win32::RootLength(target->path);
          if (targetRoot == 0 || !Enter(target->path.substr(0, targetRoot))) return INVALID_HANDLE_VALUE;
          rest = SplitNames(std::wstring_view(target->path).substr(targetRoot));
        } else if (target->path.front() == L'\\') {
          while (chain_.size() > 1) chain_.pop_back();  // relative to the root of the link's volume
        }
        names_.insert(names_.begin(), rest.begin(), rest.end());
        continue;
      }
      if (!(*attributes & FILE_ATTRIBUTE_DIRECTORY)) return INVALID_HANDLE_VALUE;
      chain_.emplace_back(entry.Release(), std::move(here), permissions->Allow(kChangesEntries), listable);
    }
    // The folder that was checked, itself: its own handle where that may list it, else a second
    // handle to the same file (Reopen), which must still be a plain folder, since one that its owner
    // turned into a junction in the meantime holds nothing of its own to clean.
    if (chain_.back().listable) return chain_.back().handle.Release();
    Handle folder(win32::Reopen(chain_.back().handle.Get(), win32::kFolderAccess));
    std::optional<DWORD> attributes = folder.IsOpen() ? win32::AttributesOf(folder.Get()) : std::nullopt;
    if (!attributes || (*attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return INVALID_HANDLE_VALUE;
    return folder.Release();
  }

 private:
  struct Level {
    Level(HANDLE folder, std::string shown, bool safe, bool mayList)
        : handle(folder), path(std::move(shown)), entriesSafe(safe), listable(mayList) {}
    Handle handle;
    std::string path;  // as the user would write it
    bool entriesSafe;  // no one else may remove or rename what it holds
    bool listable;     // the handle may list the folder (FILE_LIST_DIRECTORY)
  };

  // Starts again from the root folder `rootPath` ("\\?\C:\", "\\?\UNC\server\share\",
  // "\\?\Volume{...}\"): opened by its path, which only the system names, and checked as its owner
  // and its access list allow.
  bool Enter(std::wstring rootPath) {
    chain_.clear();
    if (rootPath.empty()) return false;
    if (rootPath.back() != L'\\') rootPath += L'\\';
    bool listable = true;
    auto open = [&](ACCESS_MASK access) {
      return CreateFileW(rootPath.c_str(), access | SYNCHRONIZE, win32::kShareAll, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    };
    Handle root(open(kInspect | FILE_LIST_DIRECTORY));
    if (!root.IsOpen() && GetLastError() == ERROR_ACCESS_DENIED) {
      listable = false;
      root.Reset(open(kInspect));
    }
    std::optional<DWORD> attributes = root.IsOpen() ? win32::AttributesOf(root.Get()) : std::nullopt;
    if (!attributes || !(*attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    std::string shown = win32::Narrow(rootPath);
    if (shown.compare(0, 8, "\\\\?\\UNC\\") == 0)
      shown = "\\\\" + shown.substr(8);
    else if (shown.size() == 7 && shown[5] == ':')
      shown = shown.substr(4);  // "C:\"
    std::optional<Permissions> permissions = PermissionsOf(root.Get(), trusted_);
    if (!permissions || !permissions->ownerTrusted) {
      Refuse(shown);
      return false;
    }
    chain_.emplace_back(root.Release(), std::move(shown), permissions->Allow(kChangesEntries), listable);
    return true;
  }

  HANDLE Refuse(const std::string& path) {
    changeable_ = path;
    return INVALID_HANDLE_VALUE;
  }

  std::string& changeable_;
  const TrustedOwners& trusted_ = Trusted();
  std::deque<Level> chain_;
  std::deque<std::wstring> names_;
};

}  // namespace

namespace win32 {

bool OnlyTrustedMay(HANDLE handle, ACCESS_MASK rights) {
  // The walk's handles may not read an access list: a second handle to the same entry may.
  Handle readable(Reopen(handle, READ_CONTROL | FILE_READ_ATTRIBUTES));
  std::optional<Permissions> permissions = PermissionsOf(readable.IsOpen() ? readable.Get() : handle, Trusted());
  return permissions && permissions->Allow(rights);
}

}  // namespace win32

// The rule of PlacedByTrustedUsers (FolderWalk.h), read from the access lists of the very handles
// that the walk holds. Windows lets whoever holds DELETE on a folder, or FILE_DELETE_CHILD on the
// folder that holds it, move it anywhere they may add a folder, without any right over what is in
// it: a victim's folder that the attacker may move but not empty, moved into a temporary folder,
// must not be emptied there by an elevated run.
bool Win32FileSystem::PlacedByTrustedUsers(FolderHandle parent, FolderHandle folder) {
  HANDLE up = win32::AsHandle(parent), self = win32::AsHandle(folder);
  if (!win32::OnlyTrustedMay(up, kChangesEntries)) return false;
  return win32::OnlyTrustedMay(up, kAddsFolders) || win32::OnlyTrustedMay(self, kChangesEntry);
}

FolderHandle Win32FileSystem::OpenTrustedFolder(const std::string& path, std::string& changeable) {
  changeable.clear();
  if (!IsAbsolutePath(path)) return kNoFolder;
  std::optional<std::wstring> longPath = win32::LongPath(path);
  if (!longPath) return kNoFolder;
  if (longPath->compare(0, 4, L"\\\\.\\") == 0) (*longPath)[2] = L'?';  // the same names, unparsed
  TrustedWalk walk(changeable);
  HANDLE folder = walk.Open(*longPath);
  return folder == INVALID_HANDLE_VALUE ? kNoFolder : win32::FromHandle(folder);
}

}  // namespace brisko::platform
