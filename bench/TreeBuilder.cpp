#include "TreeBuilder.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <stdexcept>
#include <vector>

extern char** environ;

namespace brisko::bench {
namespace {

// xorshift64*: small, fast and the same on every machine.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed ? seed : 1) {}
  std::uint64_t Next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return state_ * 2685821657736338717ull;
  }
  std::uint64_t Below(std::uint64_t n) { return n ? Next() % n : 0; }

 private:
  std::uint64_t state_;
};

void Check(bool ok, const std::string& what) {
  if (!ok) throw std::runtime_error("tree builder: " + what);
}

std::string Name(const char* prefix, std::size_t n) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%s%05zu", prefix, n);
  return buffer;
}

}  // namespace

TreeStats BuildTree(const std::string& root, const TreeShape& shape) {
  Check(mkdir(root.c_str(), 0755) == 0, "cannot create " + root);
  Random random(shape.seed);
  TreeStats stats;
  std::deque<std::string> pending{root};  // breadth first, so the tree stays shallow and wide
  std::size_t folderNumber = 0;
  while (stats.files < shape.files && !pending.empty()) {
    std::string folder = pending.front();
    pending.pop_front();
    int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    Check(dir >= 0, "cannot open " + folder);

    std::size_t count = 1 + random.Below(2 * shape.filesPerFolder);
    for (std::size_t i = 0; i < count && stats.files < shape.files; ++i) {
      std::string name = Name("junk", i) + (i % 7 == 0 ? "" : ".tmp");
      int file = openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
      Check(file >= 0, "cannot create a file in " + folder);
      Check(ftruncate(file, static_cast<off_t>(random.Below(shape.maxFileSize + 1))) == 0, "ftruncate");
      close(file);
      ++stats.files;
      stats.pathBytes += folder.size() + 1 + name.size();
    }
    // Only as many folders as the files need: no crowd of empty leaves at the bottom.
    std::size_t wantedFolders = shape.files / std::max<std::size_t>(1, shape.filesPerFolder);
    for (std::size_t i = 0; i < shape.subfoldersPerFolder && (stats.folders < wantedFolders || pending.empty()); ++i) {
      ++folderNumber;
      // Now and then a hidden folder (searched by du, skipped by Analyze, removed by Clean).
      std::string name = folderNumber % 50 == 0 ? Name(".cache", i) : Name("dir", i);
      Check(mkdirat(dir, name.c_str(), 0755) == 0, "mkdirat");
      ++stats.folders;
      pending.push_back(folder + "/" + name);
    }
    if (folderNumber % 40 == 0) {
      // A link to a folder (never entered) and one to a file (measured through).
      Check(symlinkat(root.c_str(), dir, "link-to-root") == 0, "symlinkat");
      Check(symlinkat("junk00000", dir, "link-to-file") == 0, "symlinkat");
      stats.links += 2;
    }
    close(dir);
  }
  return stats;
}

void RemoveTree(const std::string& root) {
  const char* argv[] = {"rm", "-rf", "--", root.c_str(), nullptr};
  pid_t pid;
  if (posix_spawnp(&pid, "rm", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) return;
  int status;
  waitpid(pid, &status, 0);
}

}  // namespace brisko::bench
