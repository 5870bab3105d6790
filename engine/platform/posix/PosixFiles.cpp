// Whole files on POSIX: the settings file and icon files.
//
// A file is replaced by writing a temporary file beside it and renaming that over it, so readers
// see the old text or the new one, never a mix, and a failure leaves the old file as it was.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <random>

#include "platform/posix/PosixFileSystem.h"

namespace brisko::platform {
namespace {

int Fd(FileHandle handle) { return static_cast<int>(handle); }

// Longest file name that the usual file systems take (NAME_MAX).
constexpr std::size_t kNameMax = 255;

// The part of `path` up to and including its last "/"; empty for a bare name.
std::string FolderPrefix(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A hidden name beside `target`'s own, ending in `count` random letters and digits.
std::string TempName(const std::string& target, std::size_t count) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::mt19937_64 random{std::random_device{}()};
  constexpr std::string_view kTag = ".tmp";
  std::string base = target.substr(FolderPrefix(target).size());
  base.resize(std::min(base.size(), kNameMax - 1 - kTag.size() - count));
  std::string name = "." + base + std::string(kTag);
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kAlphabet - 2);
  for (std::size_t i = 0; i < count; ++i) name += kAlphabet[pick(random)];
  return name;
}

// Gives a new file the owner (root only), group and permission bits of the file it will replace.
bool TakeOwnerAndMode(int fd, const struct stat& target) {
  if (geteuid() == 0) {
    if (fchown(fd, target.st_uid, target.st_gid) != 0) {
      // Kept by root's own account; the permission bits below still apply.
    }
  } else if (fchown(fd, static_cast<uid_t>(-1), target.st_gid) != 0) {
    // Not a member of the file's group: the new file keeps this process's group.
  }
  // After the change of owner, which clears set-user-ID and set-group-ID bits.
  return fchmod(fd, target.st_mode & 07777) == 0;
}

// The file that writing `path` should replace: the target of a symbolic link (a settings file
// linked from elsewhere stays a link, and its target gets the new text), otherwise `path`.
std::string ReplacedFile(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char* resolved = realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return path;
  std::string target(resolved);
  free(resolved);
  return target;
}

}  // namespace

ReadResult PosixFileSystem::ReadWholeFile(const std::string& path, std::string& bytes, std::size_t limit) {
  bytes.clear();
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return errno == ENOENT || errno == ENOTDIR ? ReadResult::kMissing : ReadResult::kFailed;
  if (S_ISDIR(st.st_mode)) return ReadResult::kIsFolder;
  // Devices, FIFOs and sockets are never opened: opening one can block or have effects of its own.
  if (!S_ISREG(st.st_mode)) return ReadResult::kFailed;

  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? ReadResult::kMissing : ReadResult::kFailed;
  ReadResult result = ReadResult::kRead;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    result = S_ISDIR(st.st_mode) ? ReadResult::kIsFolder : ReadResult::kFailed;  // replaced meanwhile
  } else if (static_cast<std::uint64_t>(st.st_size) > limit) {
    result = ReadResult::kTooLarge;
  } else {
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[64 * 1024];
    for (;;) {
      ssize_t got = read(fd, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        if (got < 0) result = ReadResult::kFailed;
        break;
      }
      if (bytes.size() + static_cast<std::size_t>(got) > limit) {  // it grew while being read
        result = ReadResult::kTooLarge;
        break;
      }
      bytes.append(buffer, static_cast<std::size_t>(got));
    }
  }
  close(fd);
  if (result != ReadResult::kRead) bytes.clear();
  return result;
}

bool PosixFileSystem::CreateFolders(const std::string& path) {
  if (path.empty()) return false;
  if (IsExistingFolder(path)) return true;
  // Every prefix that ends before a "/", then the whole path. A failure on the way is not final:
  // the folder may exist already where this process may not create it, and the last test decides.
  for (std::size_t end = 1; end <= path.size(); ++end) {
    if (end < path.size() && path[end] != '/') continue;
    if (path[end - 1] == '/') continue;
    mkdir(path.substr(0, end).c_str(), 0777);
  }
  return IsExistingFolder(path);
}

bool PosixFileSystem::CanWriteFile(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  close(fd);
  return true;
}

bool PosixFileSystem::CanWriteFolder(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  // The effective user decides, as it does for every file the program creates; a read-only mount
  // answers EROFS even to root.
  return faccessat(AT_FDCWD, path.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

FileHandle PosixFileSystem::CreateTempFileBeside(const std::string& path, std::string& tempPath) {
  const std::string target = ReplacedFile(path);
  struct stat st;
  bool replacing = stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  std::string folder = FolderPrefix(target);
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempPath = folder + TempName(target, 8);
    // A new file with the usual permissions for new files (0666 less the umask), never an entry
    // that exists already, a link included.
    int fd = open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      break;
    }
    if (!replacing || TakeOwnerAndMode(fd, st)) return fd;
    close(fd);
    unlink(tempPath.c_str());
    break;
  }
  tempPath.clear();
  return kNoFile;
}

bool PosixFileSystem::WriteFile(FileHandle file, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t wrote = write(Fd(file), bytes.data(), bytes.size());
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
  }
  return true;
}

bool PosixFileSystem::SyncFile(FileHandle file) {
  int result;
  do result = fsync(Fd(file));
  while (result != 0 && errno == EINTR);
  return result == 0;
}

bool PosixFileSystem::CloseFile(FileHandle file) { return close(Fd(file)) == 0; }

// True once the rename is done. The folder is then flushed so that the new name survives a crash;
// some file systems refuse to flush a folder, and the replacement stands all the same.
bool PosixFileSystem::ReplaceFile(const std::string& from, const std::string& path) {
  const std::string to = ReplacedFile(path);
  if (rename(from.c_str(), to.c_str()) != 0) return false;
  std::string folder = FolderPrefix(to);
  int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    if (fsync(fd) != 0) {
      // See above: the rename itself has been made.
    }
    close(fd);
  }
  return true;
}

bool PosixFileSystem::RemoveFile(const std::string& path) { return unlink(path.c_str()) == 0; }

}  // namespace brisko::platform
