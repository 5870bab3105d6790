/*
 * Builds, reads back and deletes small file trees for the engine tests, using the standard file
 * system library plus lstat, mkdtemp and chmod. The builders create missing parent folders first
 * and throw when they fail, so a test stops in its setup instead of going on with half a tree. A
 * TempDir owns its folder from mkdtemp until its destructor hands the path to RemoveTree, which
 * opens up folder permissions before it deletes.
 */
#include "TestSupport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace brisko::test {

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset. mkdtemp writes the unique name over the six X's in place,
  // which is why it gets the string's own buffer.
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/brisko-test-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() { RemoveTree(path_); }

void WriteFile(const std::string& path, std::size_t size) { WriteText(path, std::string(size, 'x')); }

void WriteText(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void MakeFolder(const std::string& path) { fs::create_directories(path); }

void MakeLink(const std::string& target, const std::string& link) {
  fs::create_directories(fs::path(link).parent_path());
  fs::create_symlink(target, link);
}

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

std::map<std::string, std::string> Snapshot(const std::string& root) {
  std::map<std::string, std::string> result;
  for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied);
       it != fs::recursive_directory_iterator(); ++it) {
    std::string relative = fs::relative(it->path(), root).string();
    if (it->is_symlink())
      result[relative] = "link:" + fs::read_symlink(it->path()).string();
    else if (it->is_directory())
      result[relative] = "dir";
    else
      result[relative] = "file:" + std::to_string(it->file_size());
  }
  return result;
}

void RemoveTree(const std::string& path) {
  std::error_code ignored;
  if (!fs::exists(fs::symlink_status(path))) return;
  // The iterator enters a folder only on the next increment, so the chmod in the body comes in
  // time even for a folder of mode 0000. Links are skipped because chmod would change their
  // target.
  for (auto it = fs::recursive_directory_iterator(path, fs::directory_options::skip_permission_denied, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored))
    if (!it->is_symlink() && it->is_directory()) chmod(it->path().c_str(), 0700);
  chmod(path.c_str(), 0700);
  fs::remove_all(path, ignored);
}

void RequireOrdinaryUser() {
  ASSERT_NE(geteuid(), 0u) << "this test needs an ordinary user: run it through tests/run-unprivileged.sh";
}

}  // namespace brisko::test
