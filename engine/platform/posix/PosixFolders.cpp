// Folders and their entries on POSIX: one descriptor per open folder, every call on an entry made
// relative to its folder's descriptor, so a walk never looks up a full path in its hot loop.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#if defined(__linux__)
#include <linux/openat2.h>
#include <sys/syscall.h>
#endif

#include <optional>
#include <string>

#include "platform/posix/PosixFileSystem.h"

namespace brisko::platform {
namespace {

int Fd(FolderHandle handle) { return static_cast<int>(handle); }

bool IsDotOrDotDot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// True when the process holds CAP_DAC_OVERRIDE or CAP_DAC_READ_SEARCH, with which file modes do
// not keep it from reading. Outside Linux, being root stands for holding them.
bool ReadsEveryFile() {
  std::optional<std::uint64_t> caps = EffectiveCapabilities();
  if (!caps) return geteuid() == 0;
  return (*caps & (kCapDacOverride | kCapDacReadSearch)) != 0;
}

// The status of an entry as itself: a link is not followed, and a folder where the automounter
// would mount something is not mounted.
bool StatItself(int dirFd, const char* name, struct stat& st) {
#ifdef AT_NO_AUTOMOUNT
  return fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT) == 0;
#else
  return fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0;
#endif
}

void AddEntry(EntryList& out, int dirFd, const char* name, unsigned char type) {
  if (IsDotOrDotDot(name)) return;
  std::uint8_t flags = 0;
  switch (type) {
    case DT_DIR: flags = kEntryFolder; break;
    case DT_LNK: flags = kEntryLink; break;
    case DT_UNKNOWN: {
      // Some file systems do not say in their listings what an entry is.
      struct stat st;
      if (StatItself(dirFd, name, st)) flags = S_ISDIR(st.st_mode) ? kEntryFolder : S_ISLNK(st.st_mode) ? kEntryLink : 0;
      break;
    }
    default: break;
  }
  if (name[0] == '.') flags |= kEntryHidden;
  out.Add(name, flags);
}

SubfolderResolution resolution = SubfolderResolution::kKernelChecks;

#if defined(__linux__)
// The mount that an open folder belongs to. A bind mount of a folder from the same file system
// has the same device number as its parent but a mount of its own, so only this tells a walk that
// it is about to enter one. statx gives it from Linux 5.8; /proc's fdinfo from 3.15;
// name_to_handle_at (on file systems that hand out handles) from 2.6.39.
std::optional<std::uint64_t> MountId(int fd) {
  struct statx info;
  if (statx(fd, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW, STATX_MNT_ID, &info) == 0 && (info.stx_mask & STATX_MNT_ID))
    return info.stx_mnt_id;
  std::ifstream fdinfo("/proc/self/fdinfo/" + std::to_string(fd));
  std::string line;
  while (std::getline(fdinfo, line))
    if (line.rfind("mnt_id:", 0) == 0) return std::strtoull(line.c_str() + 7, nullptr, 10);
  // Room for no handle at all: the call then fails with EOVERFLOW, having filled in the mount.
  alignas(struct file_handle) unsigned char room[sizeof(struct file_handle)] = {};
  auto* handle = reinterpret_cast<struct file_handle*>(room);
  handle->handle_bytes = 0;
  int mount = 0;
  if (name_to_handle_at(fd, "", handle, &mount, AT_EMPTY_PATH) == 0 || errno == EOVERFLOW)
    return static_cast<std::uint64_t>(mount);
  return std::nullopt;
}
#endif

// Whether `child`, just opened below `parent`, lies on the same mount: a mount point (a bind
// mount included) is treated like a link and never entered. What cannot be told is not entered.
bool OnSameMount(int parent, int child) {
  struct stat childStat, parentStat;
  if (fstat(child, &childStat) != 0 || fstat(parent, &parentStat) != 0 || childStat.st_dev != parentStat.st_dev)
    return false;
#if defined(__linux__)
  std::optional<std::uint64_t> childMount = MountId(child), parentMount = MountId(parent);
  return childMount && parentMount && *childMount == *parentMount;
#else
  return true;
#endif
}

#if defined(__linux__)
struct LinuxDirent64 {
  std::uint64_t d_ino;
  std::int64_t d_off;
  unsigned short d_reclen;
  unsigned char d_type;
  char d_name[1];
};
#endif

}  // namespace

std::optional<std::uint64_t> EffectiveCapabilities() {
#if defined(__linux__)
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("CapEff:", 0) == 0) return std::strtoull(line.c_str() + 7, nullptr, 16);
#endif
  return std::nullopt;
}

void SetSubfolderResolution(SubfolderResolution how) { resolution = how; }

PosixFileSystem::PosixFileSystem() : euid_(geteuid()), egid_(getegid()) {
  if (ReadsEveryFile()) {
    euid_ = 0;
    return;
  }
  if (euid_ == 0) euid_ = static_cast<unsigned>(-1);  // root without its capabilities: no shortcut
  int count = getgroups(0, nullptr);
  if (count > 0) {
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    count = getgroups(count, groups.data());
    if (count > 0) groups_.assign(groups.begin(), groups.begin() + count);
  }
}

bool PosixFileSystem::MayRead(unsigned uid, unsigned gid, unsigned mode) const {
  if (euid_ == 0) return true;
  if (uid == euid_) return (mode & S_IRUSR) != 0;
  if (gid == egid_ || std::find(groups_.begin(), groups_.end(), gid) != groups_.end())
    return (mode & S_IRGRP) != 0;
  return (mode & S_IROTH) != 0;
}

FolderHandle PosixFileSystem::OpenFolder(const std::string& path) {
  if (path.empty()) return kNoFolder;
  int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  return fd < 0 ? kNoFolder : fd;
}

FolderHandle PosixFileSystem::OpenSubfolder(FolderHandle parent, const char* name) {
  if (IsDotOrDotDot(name) || std::strchr(name, '/') != nullptr) return kNoFolder;
#if defined(__linux__) && defined(SYS_openat2)
  // openat2 refuses links and mount points in the kernel, without a stat of either folder.
  if (haveOpenat2_ && resolution == SubfolderResolution::kKernelChecks) {
    open_how how{};
    how.flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_XDEV | RESOLVE_NO_MAGICLINKS;
    long fd = syscall(SYS_openat2, Fd(parent), name, &how, sizeof how);
    if (fd >= 0) return fd;
    if (errno != ENOSYS && errno != EPERM) return kNoFolder;
    if (errno == ENOSYS) haveOpenat2_ = false;  // an older kernel: fall back for good
  }
#endif
  // Both descriptors are fixed before they are compared, so a mount made or undone in between
  // cannot slip through: the descriptor holds whatever the open reached.
  int fd = openat(Fd(parent), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return kNoFolder;
  if (!OnSameMount(Fd(parent), fd)) {
    close(fd);
    return kNoFolder;
  }
  return fd;
}

FolderHandle PosixFileSystem::OpenParent(FolderHandle folder) {
  int fd = openat(Fd(folder), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  return fd < 0 ? kNoFolder : fd;
}

FolderHandle PosixFileSystem::OpenAncestor(FolderHandle folder, std::size_t levels) {
  // "../../.." climbs many folders in one call; a path stays well inside the system's limit.
  constexpr std::size_t kLevelsPerCall = 1000;
  std::string climb;
  int at = Fd(folder);
  while (levels > 0 && at >= 0) {
    std::size_t now = std::min(levels, kLevelsPerCall);
    climb.clear();
    for (std::size_t i = 0; i < now; ++i) climb += i == 0 ? ".." : "/..";
    int up = openat(at, climb.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (at != Fd(folder)) close(at);
    at = up;
    levels -= now;
  }
  return at < 0 || at == Fd(folder) ? kNoFolder : at;
}

void PosixFileSystem::CloseFolder(FolderHandle folder) {
  if (folder != kNoFolder) close(Fd(folder));
}

bool PosixFileSystem::ListFolder(FolderHandle folder, EntryList& out) {
  out.Clear();
  int fd = Fd(folder);
  // A folder may be listed more than once through the same handle; each listing starts afresh.
  if (lseek(fd, 0, SEEK_SET) < 0) return false;
#if defined(__linux__)
  // One getdents64 per batch of entries; d_type decides folder and link without a call.
  alignas(8) char buffer[64 * 1024];
  for (;;) {
    long got = syscall(SYS_getdents64, fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (got == 0) return true;
    for (long at = 0; at < got;) {
      auto* entry = reinterpret_cast<LinuxDirent64*>(buffer + at);
      AddEntry(out, fd, entry->d_name, entry->d_type);
      at += entry->d_reclen;
    }
  }
#else
  int copy = dup(fd);
  if (copy < 0) return false;
  DIR* dir = fdopendir(copy);
  if (dir == nullptr) {
    close(copy);
    return false;
  }
  errno = 0;
  while (dirent* entry = readdir(dir)) AddEntry(out, fd, entry->d_name, entry->d_type);
  bool ok = errno == 0;
  closedir(dir);
  return ok;
#endif
}

std::optional<MeasuredFile> PosixFileSystem::MeasureReadableFile(FolderHandle parent, const char* name) {
  struct stat st;
  if (!StatItself(Fd(parent), name, st) || S_ISDIR(st.st_mode)) return std::nullopt;
  const FileIdentity identity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
  if (S_ISLNK(st.st_mode)) return MeasuredFile{0, static_cast<std::int64_t>(st.st_mtime), identity};
  const MeasuredFile measured{static_cast<std::int64_t>(st.st_size), static_cast<std::int64_t>(st.st_mtime), identity};
  if (MayRead(st.st_uid, st.st_gid, st.st_mode)) return measured;
  // The mode bits say no; an access list may still say yes. Only regular files are opened: opening
  // a device or a FIFO can have effects of its own.
  if (!S_ISREG(st.st_mode)) return std::nullopt;
  int fd = openat(Fd(parent), name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  close(fd);
  return measured;
}

std::optional<FileIdentity> PosixFileSystem::Identity(FolderHandle folder) {
  struct stat st;
  if (fstat(Fd(folder), &st) != 0) return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

bool PosixFileSystem::IsRootFolder(FolderHandle folder) {
  // The system's "/" mounted again elsewhere has a parent of its own there, but it is the same
  // folder as "/": same file system, same inode.
  struct stat self, up, systemRoot;
  if (fstat(Fd(folder), &self) != 0 || fstatat(Fd(folder), "..", &up, 0) != 0 || stat("/", &systemRoot) != 0)
    return true;
  if (self.st_dev == systemRoot.st_dev && self.st_ino == systemRoot.st_ino) return true;
  return self.st_dev == up.st_dev && self.st_ino == up.st_ino;
}

std::optional<EntryFacts> PosixFileSystem::Facts(FolderHandle parent, const char* name) {
  if (name[0] != '\0' && (IsDotOrDotDot(name) || std::strchr(name, '/') != nullptr)) return std::nullopt;
  struct stat st;
  int result = name[0] == '\0' ? fstat(Fd(parent), &st) : (StatItself(Fd(parent), name, st) ? 0 : -1);
  if (result != 0) {
    if (errno == ENOENT) return EntryFacts{};
    return std::nullopt;
  }
  EntryFacts facts;
  if (S_ISREG(st.st_mode))
    facts.kind = EntryKind::kFile;
  else if (S_ISDIR(st.st_mode))
    facts.kind = EntryKind::kFolder;
  else if (S_ISLNK(st.st_mode))
    facts.kind = EntryKind::kLink;
  else
    facts.kind = EntryKind::kOther;
  const std::optional<unsigned> user = InvokingUser();
  facts.ownedByInvokingUser = user && st.st_uid == *user;
  facts.lastUsed = std::max({static_cast<std::int64_t>(st.st_mtime), static_cast<std::int64_t>(st.st_ctime),
                             static_cast<std::int64_t>(st.st_atime)});
  facts.identity = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
  return facts;
}

bool PosixFileSystem::ReadSmallFile(FolderHandle parent, const char* name, std::string& bytes, std::size_t limit) {
  bytes.clear();
  if (IsDotOrDotDot(name) || std::strchr(name, '/') != nullptr) return false;
  // O_NONBLOCK: a FIFO put in the file's place cannot keep the open waiting; it is refused below.
  int fd = openat(Fd(parent), name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) <= limit;
  char buffer[16 * 1024];
  while (ok) {
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      ok = got == 0;
      break;
    }
    if (bytes.size() + static_cast<std::size_t>(got) > limit) ok = false;  // it grew while being read
    else bytes.append(buffer, static_cast<std::size_t>(got));
  }
  close(fd);
  if (!ok) bytes.clear();
  return ok;
}

namespace {

// What a failed unlinkat's error says of the entry.
DeleteResult DeleteFailure(int error) {
  switch (error) {
    case ENOENT: return DeleteResult::kGone;
    case EACCES:
    case EPERM: return DeleteResult::kDenied;  // also another user's entry in a sticky folder
    case EROFS: return DeleteResult::kReadOnly;
    case EBUSY: return DeleteResult::kInUse;
    case ENOTEMPTY:
    case EEXIST: return DeleteResult::kNotEmpty;
    case EISDIR:
    case ENOTDIR: return DeleteResult::kWrongKind;
    default: return DeleteResult::kFailed;
  }
}

}  // namespace

DeleteResult PosixFileSystem::DeleteEntry(FolderHandle parent, const char* name, const FileIdentity* same) {
  if (IsDotOrDotDot(name)) return DeleteResult::kWrongKind;
  if (same != nullptr) {
    // unlinkat takes no identity: the entry is looked at, without following it, in the folder that
    // is held open, right before it goes. Whoever could put another entry under the name between
    // the two calls may rename in that folder, and so could have deleted the first one themselves.
    struct stat st;
    if (!StatItself(Fd(parent), name, st)) return DeleteFailure(errno);
    if (FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)} != *same)
      return DeleteResult::kChanged;
  }
  return unlinkat(Fd(parent), name, 0) == 0 ? DeleteResult::kDeleted : DeleteFailure(errno);
}

DeleteResult PosixFileSystem::RemoveEmptyFolder(FolderHandle parent, const char* name) {
  if (IsDotOrDotDot(name)) return DeleteResult::kWrongKind;
  return unlinkat(Fd(parent), name, AT_REMOVEDIR) == 0 ? DeleteResult::kDeleted : DeleteFailure(errno);
}

bool PosixFileSystem::IsExistingFile(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool PosixFileSystem::IsExistingFolder(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace brisko::platform
