// Files in use on POSIX, told by the kernel itself at the moment it matters rather than read from
// /proc: Linux grants a write lease on a file only while no other open file and no mapping refers to
// it, counting every process, whatever its owner and whether or not this one may look into it. A
// list of open files read from /proc would be stale by the time it is used, would miss the
// processes that this one may not read, and would cost a scan of every descriptor on the system,
// which another user can make as long as they like.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/posix/PosixFileSystem.h"

namespace brisko::platform {
namespace {

int Fd(FolderHandle handle) { return static_cast<int>(handle); }

bool IsDotOrDotDot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

FileIdentity IdentityOf(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

#if defined(__linux__)
// The signal that the kernel sends to a lease's holder when another process opens the file: one
// whose default is to be ignored, unless the program handles it. Without one, that would be SIGIO,
// which ends a process that does not handle it. 0 when both candidates are handled by the program.
int QuietSignal() {
  for (int candidate : {SIGURG, SIGWINCH}) {
    struct sigaction current;
    if (sigaction(candidate, nullptr, &current) == 0 && !(current.sa_flags & SA_SIGINFO) &&
        (current.sa_handler == SIG_DFL || current.sa_handler == SIG_IGN))
      return candidate;
  }
  return 0;
}

// A write lease on the file open at `fd`, released when it goes out of scope.
class WriteLease {
 public:
  explicit WriteLease(int fd) : fd_(fd) {}
  ~WriteLease() {
    if (held_) fcntl(fd_, F_SETLEASE, F_UNLCK);
  }
  WriteLease(const WriteLease&) = delete;
  WriteLease& operator=(const WriteLease&) = delete;

  FileUse Take() {
    const int quiet = QuietSignal();
    if (quiet == 0 || fcntl(fd_, F_SETSIG, quiet) != 0) return FileUse::kUnknown;
    if (fcntl(fd_, F_SETLEASE, F_WRLCK) == 0) {
      held_ = true;
      return FileUse::kUnused;
    }
    // EAGAIN: another open file or a mapping refers to it. Anything else (EACCES: another owner's
    // file without CAP_LEASE; EINVAL: a file system without leases) says nothing about its use.
    return errno == EAGAIN ? FileUse::kInUse : FileUse::kUnknown;
  }
  // Whether the lease is still whole: a process that began to open the file since is waiting for
  // it to be given up.
  bool Unbroken() const { return held_ && fcntl(fd_, F_GETLEASE) == F_WRLCK; }

 private:
  int fd_;
  bool held_ = false;
};
#endif

// Opens the regular file `name` of `folder` for reading, as itself: no link is followed, a FIFO or
// a device put in its place is neither waited for nor made to act (and is refused once open), and
// a lease that another process holds on it answers at once instead of making this one wait.
// -1 with `use` set when it cannot be opened so.
int OpenToLease(int folder, const char* name, struct stat& st, FileUse& use) {
  use = FileUse::kUnknown;
  if (IsDotOrDotDot(name) || std::strchr(name, '/') != nullptr) return -1;
  int fd = openat(folder, name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == EWOULDBLOCK) use = FileUse::kInUse;  // another process holds a lease on it
    return -1;
  }
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

FileUse PosixFileSystem::UseOf(FolderHandle parent, const char* name) {
#if defined(__linux__)
  struct stat st;
  FileUse use;
  int fd = OpenToLease(Fd(parent), name, st, use);
  if (fd < 0) return use;
  {
    WriteLease lease(fd);
    use = lease.Take();
  }
  close(fd);
  return use;
#else
  (void)parent;
  (void)name;
  return FileUse::kUnknown;
#endif
}

UnusedDeletion PosixFileSystem::DeleteFileIfUnused(FolderHandle parent, const char* name, const FileIdentity& identity) {
#if defined(__linux__)
  struct stat st;
  FileUse use;
  int fd = OpenToLease(Fd(parent), name, st, use);
  if (fd < 0) {
    if (use == FileUse::kInUse) return UnusedDeletion::kInUse;
    // Gone, or no longer a regular file; else one that this process may not open to lease.
    struct stat now;
    if (fstatat(Fd(parent), name, &now, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT) != 0)
      return errno == ENOENT ? UnusedDeletion::kChanged : UnusedDeletion::kUnknownUse;
    return S_ISREG(now.st_mode) ? UnusedDeletion::kUnknownUse : UnusedDeletion::kChanged;
  }
  UnusedDeletion outcome = UnusedDeletion::kChanged;
  if (IdentityOf(st) == identity) {
    WriteLease lease(fd);
    use = lease.Take();
    struct stat named;
    if (use == FileUse::kInUse) {
      outcome = UnusedDeletion::kInUse;
    } else if (use != FileUse::kUnused) {
      outcome = UnusedDeletion::kUnknownUse;
    } else if (fstatat(Fd(parent), name, &named, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT) != 0 ||
               IdentityOf(named) != identity) {
      outcome = UnusedDeletion::kChanged;  // the name was given to another entry since it was opened
    } else if (!lease.Unbroken()) {
      outcome = UnusedDeletion::kInUse;  // a process is opening it right now
    } else {
      outcome = unlinkat(Fd(parent), name, 0) == 0 ? UnusedDeletion::kDeleted : UnusedDeletion::kFailed;
    }
  }
  close(fd);
  return outcome;
#else
  (void)parent;
  (void)name;
  (void)identity;
  return UnusedDeletion::kUnknownUse;
#endif
}

}  // namespace brisko::platform
