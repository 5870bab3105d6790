// The process on POSIX: its environment, its executable, and icons read from files.
#include <unistd.h>

#include <cstdint>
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
#else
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
