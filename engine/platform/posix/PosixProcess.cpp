// The process on POSIX: its environment, its executable, icons read from files, and what the other
// processes of the system hold open or run.
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__linux__)
#include <sys/sysmacros.h>
#endif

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

#include "AsciiText.h"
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

// Calls `visit` with the folder of every process in /proc ("/proc/1234"). False when /proc cannot
// be listed.
template <class Visit>
bool ForEachProcess(Visit visit) {
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return false;
  while (dirent* entry = readdir(proc)) {
    const char* name = entry->d_name;
    if (name[0] < '0' || name[0] > '9') continue;
    visit(std::string("/proc/") + name);
  }
  closedir(proc);
  return true;
}

void AddIdentityOf(const std::string& path, std::vector<FileIdentity>& out) {
  struct stat st;
  // stat() through /proc's links reaches the file itself without opening it.
  if (stat(path.c_str(), &st) == 0)
    out.push_back({static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)});
}

// The files mapped into a process: each line of its maps names the device (major:minor, in hex)
// and the inode of what is mapped there, 0 for anonymous memory.
void AddMappedFiles(const std::string& process, std::vector<FileIdentity>& out) {
  std::ifstream maps(process + "/maps");
  std::string line;
  while (std::getline(maps, line)) {
    unsigned major = 0, minor = 0;
    unsigned long long inode = 0;
    if (std::sscanf(line.c_str(), "%*s %*s %*s %x:%x %llu", &major, &minor, &inode) != 3 || inode == 0) continue;
    out.push_back({static_cast<std::uint64_t>(makedev(major, minor)), inode});
  }
}

// The file name of a process's executable, without the mark that a replaced one carries.
std::string ExecutableName(const std::string& process) {
  char target[4096];
  ssize_t got = readlink((process + "/exe").c_str(), target, sizeof target - 1);
  if (got <= 0) return {};
  std::string path(target, static_cast<std::size_t>(got));
  constexpr std::string_view kDeleted = " (deleted)";
  if (path.size() > kDeleted.size() && path.compare(path.size() - kDeleted.size(), kDeleted.size(), kDeleted) == 0)
    path.resize(path.size() - kDeleted.size());
  return path.substr(path.rfind('/') + 1);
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

}  // namespace

std::optional<std::vector<FileIdentity>> PosixFileSystem::FilesInUse() {
#if defined(__linux__)
  // A process of another user that this process may not look into keeps its files to itself; the
  // rules that ask for this judge only the invoking user's own files, which its own processes hold.
  std::vector<FileIdentity> identities;
  bool listed = ForEachProcess([&](const std::string& process) {
    AddIdentityOf(process + "/exe", identities);
    AddMappedFiles(process, identities);
    std::string folder = process + "/fd";
    DIR* fds = opendir(folder.c_str());
    if (fds == nullptr) return;
    while (dirent* entry = readdir(fds))
      if (entry->d_name[0] != '.') AddIdentityOf(folder + "/" + entry->d_name, identities);
    closedir(fds);
  });
  if (!listed) return std::nullopt;
  return identities;
#else
  return std::nullopt;
#endif
}

bool PosixFileSystem::IsProgramRunning(const std::vector<std::string>& names) {
#if defined(__linux__)
  bool running = false;
  bool listed = ForEachProcess([&](const std::string& process) {
    if (running) return;
    std::string own;
    std::getline(std::ifstream(process + "/comm"), own);
    std::string executable = ExecutableName(process);
    for (const std::string& name : names)
      if ((!own.empty() && own == name.substr(0, kProcessNameLength)) || executable == name) running = true;
  });
  return running || !listed;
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
    case KnownFolder::kHome: return InvokingUserHome();
    case KnownFolder::kUserRuntime: return InvokingUserRuntime();
    default: return {};
  }
}

std::string PosixFileSystem::InvokingUserHome() {
  const unsigned user = InvokingUser();
  // The environment is the invoking user's own only when the program runs as that user; sudo and
  // pkexec hand root an environment of its own.
  if (user == getuid()) {
    std::string home = GetEnv("HOME");
    if (IsAbsolutePath(home)) return home;
  }
  std::vector<char> buffer(16384);
  struct passwd account, *found = nullptr;
  if (getpwuid_r(user, &account, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
      found->pw_dir == nullptr || !IsAbsolutePath(found->pw_dir))
    return {};
  return found->pw_dir;
}

std::string PosixFileSystem::InvokingUserRuntime() {
  const unsigned user = InvokingUser();
  if (user == getuid()) {
    std::string runtime = GetEnv("XDG_RUNTIME_DIR");
    if (IsAbsolutePath(runtime)) return runtime;
  }
  return "/run/user/" + std::to_string(user);
}

std::optional<std::vector<std::string>> PosixFileSystem::RunningSandboxedApps() {
  std::vector<std::string> apps;
  // Flatpak records each instance in a folder of its own: "info" (a key file whose [Application]
  // group names the application) and "pid" (the sandbox's process in this system's numbering).
  FolderGuard instances(OpenFolder(InvokingUserRuntime() + "/.flatpak"), *this);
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
    if (equals != std::string_view::npos && EqualsIgnoringAsciiCase(text.substr(0, equals), name))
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
