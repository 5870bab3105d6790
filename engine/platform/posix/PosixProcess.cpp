// The process on POSIX: its environment, its executable, and icons read from files.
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

#include <cstdint>
#include <cstring>
#include <span>

#include "AsciiText.h"
#include "IconReader.h"
#include "platform/posix/PosixFileSystem.h"

extern char** environ;

namespace brisko::platform {
namespace {

// Icons are read from files of at most this size; a larger file is not read at all.
constexpr std::size_t kIconFileLimit = 64u << 20;

}  // namespace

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
