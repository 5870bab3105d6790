// The process on POSIX: its environment, its executable, and icons read from files.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <span>

#include "IconReader.h"
#include "platform/posix/PosixFileSystem.h"

extern char** environ;

namespace brisko::platform {
namespace {

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool NamesMatch(std::string_view entry, std::string_view name) {
  if (entry.size() != name.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i)
    if (AsciiLower(entry[i]) != AsciiLower(name[i])) return false;
  return true;
}

// Icons are read from files of at most this size; a larger file is not read at all.
constexpr std::size_t kIconFileLimit = 256u << 20;

}  // namespace

std::string PosixFileSystem::GetEnv(std::string_view name) {
  if (name.empty()) return {};
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    std::string_view text(*entry);
    std::size_t equals = text.find('=');
    if (equals != std::string_view::npos && NamesMatch(text.substr(0, equals), name))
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
#else
  return {};
#endif
}

bool PosixFileSystem::ExtractFirstIcon(const std::string& path, Image& out) {
  // Mapped rather than read: of a large program only the pages of its headers and icon
  // resources are ever touched. Not blocking on open keeps a FIFO or device named as icon source
  // from hanging the program; only regular files are mapped.
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  bool mappable = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
                  static_cast<std::uint64_t>(st.st_size) <= kIconFileLimit;
  void* mapped = MAP_FAILED;
  std::size_t size = mappable ? static_cast<std::size_t>(st.st_size) : 0;
  if (mappable) mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  close(fd);
  if (mapped == MAP_FAILED) return false;
  bool read = ReadFirstIcon(std::span(static_cast<const std::uint8_t*>(mapped), size), out);
  munmap(mapped, size);
  return read;
}

}  // namespace brisko::platform
