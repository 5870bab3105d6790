// The process on POSIX: its environment, its executable, icons read from files, and the programs
// that the invoking user runs.
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__APPLE__)
#include <mach-o/dyld.h>

#include <climits>
#include <cstdlib>
#elif defined(__FreeBSD__) || defined(__DragonFly__)
#include <sys/types.h>
#include <sys/sysctl.h>

#include <algorithm>
#endif

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <span>
#include <sstream>
#include <string_view>
#include <vector>

#include "IconReader.h"
#include "platform/posix/PosixFileSystem.h"

extern char** environ;

namespace brisko::platform {
namespace {

// Icons are read from files of at most this size; a larger file is not read at all.
constexpr std::size_t kIconFileLimit = 64u << 20;

#if defined(__linux__)
// The kernel keeps this many bytes of a process's own name, the rest cut off.
constexpr std::size_t kProcessNameLength = 15;

// The start of a process's status (its name and its user's ids come first, well inside one read),
// read relative to /proc; false when it cannot be read (errno says why).
bool ReadStatus(int proc, const std::string& pid, std::string& text) {
  text.clear();
  int fd = openat(proc, (pid + "/status").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buffer[4096];
  ssize_t got;
  do got = read(fd, buffer, sizeof buffer);
  while (got < 0 && errno == EINTR);
  int error = errno;
  close(fd);
  errno = error;
  if (got < 0) return false;
  text.assign(buffer, static_cast<std::size_t>(got));
  return true;
}

// The value of the line "<key>:\t<value>" of a process's status.
std::string_view StatusField(std::string_view status, std::string_view key) {
  for (std::size_t at = 0; at < status.size();) {
    std::size_t end = status.find('\n', at);
    if (end == std::string_view::npos) end = status.size();
    std::string_view line = status.substr(at, end - at);
    if (line.size() > key.size() && line.compare(0, key.size(), key) == 0 && line[key.size()] == ':') {
      line.remove_prefix(key.size() + 1);
      while (!line.empty() && (line.front() == '\t' || line.front() == ' ')) line.remove_prefix(1);
      return line;
    }
    at = end + 1;
  }
  return {};
}

// The file name of a process's executable, without the mark that a replaced one carries; empty
// when it cannot be read (another user's process, or one that may not be looked into).
std::string ExecutableName(int proc, const std::string& pid) {
  char target[4096];
  ssize_t got = readlinkat(proc, (pid + "/exe").c_str(), target, sizeof target - 1);
  if (got <= 0) return {};
  std::string path(target, static_cast<std::size_t>(got));
  constexpr std::string_view kDeleted = " (deleted)";
  if (path.size() > kDeleted.size() && path.compare(path.size() - kDeleted.size(), kDeleted.size(), kDeleted) == 0)
    path.resize(path.size() - kDeleted.size());
  return path.substr(path.rfind('/') + 1);
}

// Whether /proc hides other processes' folders from this one (mounted with hidepid, and this
// process lacks CAP_SYS_PTRACE): then a process of the invoking user may be missing from it.
bool ProcessesHidden() {
  std::optional<std::uint64_t> caps = EffectiveCapabilities();
  if (caps && (*caps & kCapSysPtrace)) return false;
  std::ifstream mounts("/proc/self/mountinfo");
  std::string line;
  while (std::getline(mounts, line)) {
    // "<id> <parent> <dev> <root> <mount point> <options> ... - <type> <source> <super options>"
    std::istringstream fields(line);
    std::string id, parent, device, root, mountPoint;
    fields >> id >> parent >> device >> root >> mountPoint;
    if (mountPoint != "/proc") continue;
    std::size_t dash = line.find(" - ");
    if (dash == std::string::npos) return true;
    std::istringstream tail(line.substr(dash + 3));
    std::string type, source, options;
    tail >> type >> source >> options;
    if (type != "proc") continue;
    std::size_t at = options.find("hidepid=");
    if (at == std::string::npos) continue;
    std::string value = options.substr(at + 8, options.find(',', at) - at - 8);
    return value != "0" && value != "off";
  }
  return false;
}
#endif

// The value of `key` in the group `group` of a key file ("[group]" lines, then "key=value" lines);
// empty when it is not there.
std::string KeyFileValue(std::string_view text, std::string_view group, std::string_view key) {
  bool inGroup = false;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty() && line.front() == '[') {
      inGroup = line.size() == group.size() + 2 && line.substr(1, group.size()) == group && line.back() == ']';
      continue;
    }
    if (!inGroup) continue;
    std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    std::string_view name = line.substr(0, equals);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    if (name != key) continue;
    std::string_view value = line.substr(equals + 1);
    while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    return std::string(value);
  }
  return {};
}

// The home folder that the user database gives `uid`; empty when it has none.
std::string HomeOf(unsigned uid) {
  std::vector<char> buffer(16384);
  struct passwd account, *found = nullptr;
  if (getpwuid_r(uid, &account, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
      found->pw_dir == nullptr)
    return {};
  return found->pw_dir;
}

}  // namespace

bool PosixFileSystem::IsProgramRunning(const std::vector<std::string>& names) {
#if defined(__linux__)
  // Only the invoking user's processes count: another user's process named like a browser says
  // nothing about this user's cache. What cannot be told counts as running, so that a cache is never
  // cleaned under a browser that is at work on it.
  const std::optional<unsigned> user = InvokingUser();
  if (!user || ProcessesHidden()) return true;
  int proc = open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (proc < 0) return true;
  DIR* listing = fdopendir(proc);
  if (listing == nullptr) {
    close(proc);
    return true;
  }
  bool running = false;
  bool complete = true;
  std::string status;
  for (;;) {
    errno = 0;  // readdir says an error only through errno
    dirent* entry = readdir(listing);
    if (entry == nullptr) {
      complete = errno == 0;
      break;
    }
    const char* pid = entry->d_name;
    if (pid[0] < '0' || pid[0] > '9') continue;
    // The folder belongs to the process's user, or to root when the process may not be looked into
    // (then its status still names its user).
    struct stat folder;
    if (fstatat(proc, pid, &folder, AT_SYMLINK_NOFOLLOW) != 0) continue;  // ended meanwhile
    if (folder.st_uid != *user && folder.st_uid != 0) continue;
    // The status alone, by one open and one read: another user can fill the table with processes
    // that make this loop read each one's status, and the loop's time is the window's stall.
    const std::string where(pid);
    bool read = ReadStatus(proc, where, status);
    int error = errno;
    std::string_view uids = read ? StatusField(status, "Uid") : std::string_view();
    if (!read || uids.empty()) {
      if (!read && (error == ENOENT || error == ESRCH)) continue;  // ended meanwhile
      running = true;  // a process that may be the user's, whose name cannot be read
      break;
    }
    unsigned realUid = 0;
    std::from_chars(uids.data(), uids.data() + uids.size(), realUid);
    if (realUid == *user) {
      std::string_view own = StatusField(status, "Name");
      std::string executable;
      bool executableRead = false;
      for (const std::string& name : names) {
        if (!own.empty() && own == std::string_view(name).substr(0, kProcessNameLength)) running = true;
        if (!running && name.size() > kProcessNameLength && !executableRead) {
          executable = ExecutableName(proc, where);
          executableRead = true;
        }
        if (!running && executableRead && executable == name) running = true;
        if (running) break;
      }
    }
    if (running) break;
  }
  closedir(listing);
  return running || !complete;
#else
  (void)names;
  return true;
#endif
}

std::string PosixFileSystem::GetKnownFolder(KnownFolder which) {
  switch (which) {
    case KnownFolder::kSystemRoot: return "/";
    case KnownFolder::kSharedTemp: return "/tmp";
    case KnownFolder::kSharedVarTemp: return "/var/tmp";
    case KnownFolder::kHome: return HomeOf(geteuid());
    case KnownFolder::kInvokingUserHome: {
      // A SUDO_UID that names no user leaves no home to name: every home in /home is refused anyway.
      const std::optional<unsigned> user = InvokingUser();
      return user ? HomeOf(*user) : std::string();
    }
    case KnownFolder::kUserRuntime: return InvokingUserRuntime();
    default: return {};
  }
}

std::string PosixFileSystem::InvokingUserRuntime() {
  const std::optional<unsigned> user = InvokingUser();
  if (!user) return {};
  // The environment is the invoking user's own only when the program runs as that user; sudo and
  // pkexec hand root an environment of its own.
  if (*user == getuid()) {
    std::string runtime = GetEnv("XDG_RUNTIME_DIR");
    if (IsAbsolutePath(runtime)) return runtime;
  }
  return "/run/user/" + std::to_string(*user);
}

std::optional<std::vector<std::string>> PosixFileSystem::RunningSandboxedApps() {
  std::vector<std::string> apps;
  const std::string runtime = InvokingUserRuntime();
  if (runtime.empty()) return std::nullopt;
  // Flatpak records each instance in a folder of its own: "info" (a key file whose [Application]
  // group names the application) and "pid" (the sandbox's process in this system's numbering).
  FolderGuard instances(OpenFolder(runtime + "/.flatpak"), *this);
  if (!instances.IsOpen()) return apps;
  EntryList entries;
  if (!ListFolder(instances.Get(), entries)) return std::nullopt;
  for (std::size_t i = 0; i < entries.Count(); ++i) {
    if (!entries.Has(i, kEntryFolder) || entries.Has(i, kEntryLink)) continue;
    FolderGuard instance(OpenSubfolder(instances.Get(), entries.CName(i)), *this);
    std::string pidText, info;
    if (!instance.IsOpen() || !ReadSmallFile(instance.Get(), "pid", pidText, 64) ||
        !ReadSmallFile(instance.Get(), "info", info, 64 * 1024))
      continue;
    while (!pidText.empty() && (pidText.back() == '\n' || pidText.back() == ' ')) pidText.pop_back();
    int pid = 0;
    auto [end, error] = std::from_chars(pidText.data(), pidText.data() + pidText.size(), pid);
    if (error != std::errc() || end != pidText.data() + pidText.size() || pid <= 0) continue;
    // A process that this one may not signal still lives.
    if (kill(pid, 0) != 0 && errno != EPERM) continue;
    std::string app = KeyFileValue(info, "Application", "name");
    if (!app.empty()) apps.push_back(app);
  }
  return apps;
}

std::int64_t PosixFileSystem::CurrentTime() { return static_cast<std::int64_t>(std::time(nullptr)); }

std::string PosixFileSystem::GetEnv(std::string_view name) {
  if (name.empty()) return {};
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    std::string_view text(*entry);
    std::size_t equals = text.find('=');
    if (equals != std::string_view::npos && text.substr(0, equals) == name)
      return std::string(text.substr(equals + 1));
  }
  return {};
}

std::string PosixFileSystem::ExecutablePath() {
#if defined(__linux__)
  // readlink truncates silently, so grow the buffer until the whole path fits.
  std::string path(256, '\0');
  for (;;) {
    ssize_t got = readlink("/proc/self/exe", path.data(), path.size());
    if (got < 0) return {};
    if (static_cast<std::size_t>(got) < path.size()) {
      path.resize(static_cast<std::size_t>(got));
      return path;
    }
    path.resize(path.size() * 2);
  }
#elif defined(__APPLE__)
  // The path the program was started by, which may be relative or pass through links: resolved
  // to the file itself, as Linux reports it.
  std::uint32_t size = 0;
  _NSGetExecutablePath(nullptr, &size);
  std::string started(size, '\0');
  if (size == 0 || _NSGetExecutablePath(started.data(), &size) != 0) return {};
  char* resolved = realpath(started.c_str(), nullptr);
  if (resolved == nullptr) return {};
  std::string path(resolved);
  std::free(resolved);
  return path;
#elif defined(__FreeBSD__) || defined(__DragonFly__)
  int query[] = {CTL_KERN, KERN_PROC, KERN_PROC_PATHNAME, -1};  // -1: this process
  std::size_t size = 0;
  if (sysctl(query, 4, nullptr, &size, nullptr, 0) != 0 || size == 0) return {};
  std::string path(size, '\0');
  if (sysctl(query, 4, path.data(), &size, nullptr, 0) != 0) return {};
  path.resize(strnlen(path.data(), std::min(size, path.size())));
  return path;
#else
  // No way to ask this system: the caller treats the path as unknown.
  return {};
#endif
}

bool PosixFileSystem::ExtractFirstIcon(const std::string& path, Image& out) {
  // Read, not mapped: a mapped file that another process shortens while we look at it would kill
  // the program with SIGBUS. ReadWholeFile opens no FIFO or device.
  std::string bytes;
  if (ReadWholeFile(path, bytes, kIconFileLimit) != ReadResult::kRead) return false;
  return ReadFirstIcon(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), out);
}

}  // namespace brisko::platform
