// Helpers shared by the engine tests: a temporary folder per test and small tree builders.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace brisko::test {

// A fresh folder under $TMPDIR (or /tmp), removed with everything in it when the test ends. Its
// path never ends with a delimiter.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return path_; }
  // Path() + "/" + relative.
  std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }

 private:
  std::string path_;
};

// Writes a file of `size` bytes (creating missing folders) at `path`.
void WriteFile(const std::string& path, std::size_t size);
void WriteText(const std::string& path, const std::string& text);
std::string ReadText(const std::string& path);
void MakeFolder(const std::string& path);
void MakeLink(const std::string& target, const std::string& link);
bool Exists(const std::string& path);  // links not followed

// Every entry under `root` (links not followed), relative paths mapped to a short description:
// "file:<size>", "dir" or "link:<target>".
std::map<std::string, std::string> Snapshot(const std::string& root);

// Removes a tree whatever the permissions inside it (they are made writable first).
void RemoveTree(const std::string& path);

// Builds a chain of `depth` nested folders named `folderName` under `root`, each holding one file
// `fileName` of `fileSize` bytes, without ever naming a full path (the chain may be longer than
// any path the system accepts). Returns the deepest folder's path relative to `root`.
std::string MakeDeepTree(const std::string& root, int depth, const std::string& folderName,
                         const std::string& fileName, std::size_t fileSize);
// Whether `relative` (a "/"-separated path that may be longer than the system accepts) exists
// under `root`, walking it one folder at a time.
bool DeepEntryExists(const std::string& root, const std::string& relative);

// Fails the current test when the process may bypass file permissions (root with its
// capabilities): such a test would otherwise pass without proving anything.
void RequireOrdinaryUser();

}  // namespace brisko::test
