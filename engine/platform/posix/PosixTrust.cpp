// Who may change where a location's path leads.
//
// A cleaner that followed a path through another user's folder would let that user point it
// anywhere: one rename (or an exchange of the folder with a link, repeated until it lands between
// Analyze and Clean) sends the deletions into a folder of root's or of a third user when the run is
// elevated, and into the running user's own files when it is not. So every run resolves a
// location's path here, one name at a time, from "/": every folder and link met must belong to root
// or to the user who started the program, and every folder in which a name is looked up must keep
// everyone else from renaming or replacing its entries. The folder that comes out is opened from
// the very descriptor that was checked, so nothing can be swapped in between the check and the use.
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/statfs.h>
#include <sys/xattr.h>
#endif

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "platform/posix/PosixFileSystem.h"

namespace brisko::platform {
namespace {

#if defined(__linux__)
// A file system whose daemon, an ordinary user's process, makes up owners and links as it likes.
constexpr long kFuseMagic = 0x65735546;
#endif
// The kernel's own limit on links followed while resolving one path.
constexpr int kMaxLinks = 40;

// The folders resolved so far, "/" first, each open without being followed, with its full path.
class ResolvedChain {
 public:
  ~ResolvedChain() {
    for (const Level& level : levels_) close(level.fd);
  }
  struct Level {
    int fd;
    struct stat st;
    std::string path;
  };
  void Push(int fd, const struct stat& st, std::string path) { levels_.push_back({fd, st, std::move(path)}); }
  void PopToRoot() {
    while (levels_.size() > 1) Pop();
  }
  void Pop() {
    if (levels_.size() < 2) return;  // ".." of "/" is "/"
    close(levels_.back().fd);
    levels_.pop_back();
  }
  const Level& Top() const { return levels_.back(); }
  std::string ChildPath(const std::string& name) const {
    const std::string& parent = Top().path;
    return parent == "/" ? "/" + name : parent + "/" + name;
  }

 private:
  std::vector<Level> levels_;
};

// A user ID as SUDO_UID and PKEXEC_UID carry it: decimal digits alone, below the (uid_t)-1 that
// names no user.
std::optional<unsigned> ParseUserId(std::string_view text) {
  if (text.empty() || text.size() > 10) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (value >= 0xFFFFFFFFull) return std::nullopt;
  return static_cast<unsigned>(value);
}

std::deque<std::string> SplitPath(std::string_view path) {
  std::deque<std::string> names;
  std::size_t at = 0;
  while (at <= path.size()) {
    std::size_t slash = path.find('/', at);
    if (slash == std::string_view::npos) slash = path.size();
    if (slash > at) names.emplace_back(path.substr(at, slash - at));
    at = slash + 1;
  }
  return names;
}

// Opens the entry `name` of `folder` as itself: a link is not followed, a mount point gives the
// root of what is mounted there. Without O_PATH a link cannot be opened as itself, and the open
// fails: such systems follow no link on an elevated run's path.
int OpenEntryItself(int folder, const char* name) {
#ifdef O_PATH
  return openat(folder, name, O_PATH | O_NOFOLLOW | O_CLOEXEC);
#else
  return openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
#endif
}

// Whether what is open at `fd` lives on a file system that an ordinary user's daemon serves.
bool OnUserServedFileSystem(int fd) {
#if defined(__linux__)
  struct statfs info;
  return fstatfs(fd, &info) != 0 || info.f_type == kFuseMagic;
#else
  (void)fd;
  return false;
#endif
}

std::optional<std::string> LinkTarget(int link) {
  std::string target(256, '\0');
  for (;;) {
    ssize_t got = readlinkat(link, "", target.data(), target.size());
    if (got < 0) return std::nullopt;
    if (static_cast<std::size_t>(got) < target.size()) {
      target.resize(static_cast<std::size_t>(got));
      return target;
    }
    target.resize(target.size() * 2);
  }
}

// Whether the folder carries an access list, which may give write access to users the mode bits
// do not show. A system that cannot say is taken to have one.
bool HasAccessList(int fd) {
#if defined(__linux__)
  std::string path = "/proc/self/fd/" + std::to_string(fd);
  if (getxattr(path.c_str(), "system.posix_acl_access", nullptr, 0) >= 0) return true;
  return errno != ENODATA && errno != ENOTSUP;
#else
  (void)fd;
  return false;
#endif
}

}  // namespace

bool PosixFileSystem::IsElevated() {
  if (geteuid() == 0) return true;
  std::optional<std::uint64_t> caps = EffectiveCapabilities();
  return caps && (*caps & (kCapDacOverride | kCapFowner)) != 0;
}

// The real user, unless that is root and sudo or pkexec say whose request it carries out. A variable
// that is set but holds no user ID is not passed over: root would then pass for the user, and the
// files of root's own would count as the user's.
std::optional<unsigned> PosixFileSystem::InvokingUser(std::string* error) {
  uid_t real = getuid();
  if (real != 0) return real;
  for (const char* variable : {"SUDO_UID", "PKEXEC_UID"}) {
    const char* text = std::getenv(variable);
    if (text == nullptr) continue;
    std::optional<unsigned> uid = ParseUserId(text);
    if (!uid && error) *error = std::string(variable) + " is set to \"" + text + "\", which is not a user ID";
    return uid;
  }
  return 0u;
}

std::string PosixFileSystem::InvokingUserError() {
  std::string error;
  InvokingUser(&error);
  return error;
}

bool PosixFileSystem::GroupOnlyOfTrusted(unsigned gid, std::optional<unsigned> user) {
  if (trustedGroupsUser_ != user) {
    trustedGroups_.clear();
    trustedGroupsUser_ = user;
  }
  auto known = trustedGroups_.find(gid);
  if (known != trustedGroups_.end()) return known->second;
  bool onlyTrusted = false;
  std::vector<char> buffer(16384);
  struct group entry, *found = nullptr;
  if (getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
    onlyTrusted = true;
    int members = 0;
    for (char** name = found->gr_mem; onlyTrusted && *name != nullptr; ++name) {
      std::vector<char> userBuffer(16384);
      struct passwd account, *who = nullptr;
      onlyTrusted = getpwnam_r(*name, &account, userBuffer.data(), userBuffer.size(), &who) == 0 && who != nullptr &&
                    Trusted(who->pw_uid, user);
      ++members;
    }
    if (onlyTrusted) {
      setpwent();
      while (struct passwd* account = getpwent()) {
        if (account->pw_gid != gid) continue;
        ++members;
        if (!Trusted(account->pw_uid, user)) onlyTrusted = false;
      }
      endpwent();
    }
    // A group without members is one that programs run with; what they write is not known.
    onlyTrusted = onlyTrusted && members > 0;
  }
  trustedGroups_[gid] = onlyTrusted;
  return onlyTrusted;
}

bool PosixFileSystem::OnlyTrustedMayWrite(int fd, const struct stat& folder, std::optional<unsigned> user) {
  if (!Trusted(folder.st_uid, user)) return false;  // its owner may change its mode at any time
  if (folder.st_mode & S_IWOTH) return false;
  if (!(folder.st_mode & S_IWGRP)) return true;
  // A group-writable folder is safe only when the group's members are all trusted (a user's own
  // group, as user-private groups give it), and no access list widens what the bits show.
  return !HasAccessList(fd) && GroupOnlyOfTrusted(folder.st_gid, user);
}

// The rule of PlacedByTrustedUsers (FolderWalk.h). A folder that another user could have put where
// it is lets that user choose what an elevated run deletes: root's own folder of old files sitting
// in a folder that everyone may write (or in a team's folder) moved into /tmp, a folder that Analyze
// listed swapped for it, a kept or hidden folder renamed to a name the rules take. The folders are
// judged as their descriptors hold them, so nothing can be swapped in between; their modes and
// owners can only be changed by their owners, who must be trusted wherever they count.
bool PosixFileSystem::PlacedByTrustedUsers(FolderHandle parent, FolderHandle folder) {
  const std::optional<unsigned> user = InvokingUser();
  struct stat up, self;
  if (fstat(static_cast<int>(parent), &up) != 0 || fstat(static_cast<int>(folder), &self) != 0 ||
      !S_ISDIR(self.st_mode))
    return false;
  if (OnlyTrustedMayWrite(static_cast<int>(parent), up, user)) return true;
  return (up.st_mode & S_ISVTX) && Trusted(up.st_uid, user) && OnlyTrustedMayWrite(static_cast<int>(folder), self, user);
}

FolderHandle PosixFileSystem::OpenTrustedFolder(const std::string& path, std::string& changeable) {
  changeable.clear();
  if (!IsAbsolutePath(path)) return kNoFolder;
  const std::optional<unsigned> user = InvokingUser();
  auto trusted = [user](uid_t uid) { return Trusted(uid, user); };
  trustedGroups_.clear();  // a new run: groups may have changed since the last one

  ResolvedChain chain;
  {
    int root = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat st;
    if (root < 0) return kNoFolder;
    if (fstat(root, &st) != 0) {
      close(root);
      return kNoFolder;
    }
    chain.Push(root, st, "/");
    if (!trusted(st.st_uid)) {
      changeable.assign(1, '/');  // not a literal: GCC 12 -O3 misreads it under -Wrestrict
      return kNoFolder;
    }
  }

  std::deque<std::string> names = SplitPath(path);
  int links = 0;
  while (!names.empty()) {
    std::string name = std::move(names.front());
    names.pop_front();
    if (name == ".") continue;
    if (name == "..") {
      chain.Pop();
      continue;
    }
    const ResolvedChain::Level& folder = chain.Top();
    std::string here = chain.ChildPath(name);
    int fd = OpenEntryItself(folder.fd, name.c_str());
    if (fd < 0) return kNoFolder;  // nothing there (or out of reach): nothing to clean, no one to blame
    struct stat st;
    if (fstat(fd, &st) != 0) {
      close(fd);
      return kNoFolder;
    }
    // Who may replace this entry: anyone who may write the folder that holds it, except where the
    // folder's sticky bit keeps them off entries they do not own (as in /tmp); and its owner.
    bool replaceable = !OnlyTrustedMayWrite(folder.fd, folder.st, user) && !(folder.st.st_mode & S_ISVTX);
    if (replaceable || !trusted(st.st_uid) || OnUserServedFileSystem(fd)) {
      close(fd);
      changeable = here;
      return kNoFolder;
    }
    if (S_ISLNK(st.st_mode)) {
      std::optional<std::string> target = LinkTarget(fd);
      close(fd);
      if (!target || target->empty() || ++links > kMaxLinks) return kNoFolder;
      if ((*target)[0] == '/') chain.PopToRoot();
      std::deque<std::string> rest = SplitPath(*target);
      names.insert(names.begin(), rest.begin(), rest.end());
      continue;
    }
    if (!S_ISDIR(st.st_mode)) {
      close(fd);
      return kNoFolder;
    }
    chain.Push(fd, st, std::move(here));
  }
  int folder = openat(chain.Top().fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  return folder < 0 ? kNoFolder : folder;
}

}  // namespace brisko::platform
