// Helpers shared by the engine tests: a temporary folder per test and small tree builders.
//
// Paths are the engine's: UTF-8, with the platform's delimiter. Relative paths given to the
// helpers may use "/" on every platform.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "BriskoUtils.h"
#include "platform/FileSystem.h"
#include "platform/ForwardingFileSystem.h"

namespace brisko::test {

// The platform's path delimiter as text, for tests that build paths by hand.
inline const std::string kSep(1, platform::kPathDelimiter);

// `relative` with every "/" turned into the platform's delimiter.
std::string Native(std::string relative);

// A fresh folder in the system's temporary folder, removed with everything in it when the test
// ends. Its path never ends with a delimiter.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return path_; }
  // Path(), the delimiter, then `relative` with its "/" turned into the platform's delimiter.
  std::string operator/(const std::string& relative) const { return path_ + kSep + Native(relative); }

 private:
  std::string path_;
};

// Writes a file of `size` bytes (creating missing folders) at `path`.
void WriteFile(const std::string& path, std::size_t size);
void WriteText(const std::string& path, const std::string& text);
// Writes a file of `size` bytes (creating missing folders) that takes next to no room on the disk
// where the file system keeps holes.
void WriteSparseFile(const std::string& path, std::int64_t size);
std::string ReadText(const std::string& path);
void MakeFolder(const std::string& path);
// Sets the last change of a file's content to `seconds` after 1970-01-01 UTC.
void SetModified(const std::string& path, std::int64_t seconds);
bool Exists(const std::string& path);  // links not followed

// Every entry under `root` (links not followed), relative paths written with "/" mapped to a short
// description: "file:<size>", "dir", "link:<target>" ("link" alone on Windows) or "other".
std::map<std::string, std::string> Snapshot(const std::string& root);

// Removes a tree whatever the permissions or attributes inside it; links inside it are removed as
// links, never followed.
void RemoveTree(const std::string& path);

// Sets environment variables for one scope: every variable whose name matches one of the given
// names ignoring case is removed first (nullopt leaves it removed), and everything is put back
// afterwards.
class ScopedEnv {
 public:
  ScopedEnv(std::initializer_list<std::pair<const char*, std::optional<std::string>>> values);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::map<std::string, std::string> saved_;  // the whole environment as it was
};

// The paths of a list, in order.
inline std::vector<std::string> ToVector(const TPathList& list) {
  std::vector<std::string> result;
  result.reserve(list.Count());
  for (std::size_t i = 0; i < list.Count(); ++i) result.emplace_back(list[i]);
  return result;
}

inline std::vector<std::string> Sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// A walk that runs `action` once, just before the walk opens the subfolder `name`: where a
// test changes the tree under the walk's feet.
struct BeforeOpening : platform::ForwardingFolderWalk {
  BeforeOpening(std::string watchedName, std::function<void()> act)
      : name(std::move(watchedName)), action(std::move(act)) {}
  platform::FolderHandle OpenSubfolder(platform::FolderHandle parent, const char* entry) override {
    if (!done && name == entry) {
      done = true;
      action();
    }
    return ForwardingFolderWalk::OpenSubfolder(parent, entry);
  }
  std::string name;
  std::function<void()> action;
  bool done = false;
};

// An item on `path` whose handler records every report.
struct Recorded {
  explicit Recorded(const std::string& path, const std::string& filter = "") {
    item.SetPath(path);
    item.Filter = filter;
    item.SetOnJunkFound([this](const std::string& p) { reports.push_back(p); });
  }
  TJunkItem item;
  std::vector<std::string> reports;
};

#ifndef _WIN32
void MakeLink(const std::string& target, const std::string& link);

// Builds a chain of `depth` nested folders named `folderName` under `root`, each holding one file
// `fileName` of `fileSize` bytes, without ever naming a full path (the chain may be longer than
// any path the system accepts). Returns the deepest folder's path relative to `root`.
std::string MakeDeepTree(const std::string& root, int depth, const std::string& folderName,
                         const std::string& fileName, std::size_t fileSize);
// Whether `relative` (a "/"-separated path that may be longer than the system accepts) exists
// under `root`, walking it one folder at a time.
bool DeepEntryExists(const std::string& root, const std::string& relative);

// The ordinary user that stands for "another user" in tests run as root: BRISKO_TEST_USER, by
// default "brisko-test" (scripts/ensure-test-user.sh makes it). Throws when it does not exist.
struct OtherUser {
  unsigned uid;
  unsigned gid;
};
OtherUser TestUser();

// A process that runs a copy of `sleep` named `name` in `folder`, as a program of that name would
// run, until the scope ends; as the user `as` when given (which takes root).
class NamedProcess {
 public:
  NamedProcess(const std::string& folder, const std::string& name, std::optional<OtherUser> as = std::nullopt);
  ~NamedProcess();
  NamedProcess(const NamedProcess&) = delete;
  NamedProcess& operator=(const NamedProcess&) = delete;
  bool Started() const { return pid_ > 0; }

 private:
  int pid_ = -1;
};

// Fails the current test when the process may bypass file permissions (root with its
// capabilities): such a test would otherwise pass without proving anything.
void RequireOrdinaryUser();

// A name for a program that no other process on the machine runs, the test suite run beside this
// one included: `stem` followed by this process's ID, `length` bytes in all (at least 16).
std::string UniqueProgramName(const std::string& stem, std::size_t length = 24);

// Runs `body` in a child process that sees only the processes it starts itself: a process ID
// namespace of its own, with /proc mounted for it in a mount namespace of its own (with a user
// namespace where the test does not run as root). The test then finds the programs it starts, and
// no other, whatever else runs on the machine. nullopt when no such namespace can be made here.
std::optional<std::string> InPrivateProcessView(const std::function<std::string()>& body);

// A child process that holds the file at `path` open for reading, or only mapped into its memory
// (the descriptor closed once mapped), until the scope ends; as the user `as` when given.
class FileHolder {
 public:
  enum class How { kOpen, kMapped };
  FileHolder(const std::string& path, How how, std::optional<OtherUser> as = std::nullopt);
  ~FileHolder();
  FileHolder(const FileHolder&) = delete;
  FileHolder& operator=(const FileHolder&) = delete;
  // Whether the child holds the file now.
  bool Holding() const { return holding_; }

 private:
  int pid_ = -1;
  bool holding_ = false;
};

// Runs `action` once in a child process as the test user (TestUser), as another local user would
// do it, and waits for it to end. False when the child could not become that user or `action`
// returned false.
bool AsOtherUser(const std::function<bool()>& action);

// Runs `body` in a child process with a mount namespace of its own, so that the mounts it makes
// (and a chroot) vanish with it and never touch the machine's. The body returns "" when all is
// well, or what went wrong. nullopt when no such namespace can be made here (it needs root).
std::optional<std::string> InPrivateMountNamespace(const std::function<std::string()>& body);

// A child process that runs `loop` over and over as the test user, as another local user working
// beside the program would, until this object ends it.
class LoopAsOtherUser {
 public:
  explicit LoopAsOtherUser(const std::function<void()>& loop);
  ~LoopAsOtherUser();
  LoopAsOtherUser(const LoopAsOtherUser&) = delete;
  LoopAsOtherUser& operator=(const LoopAsOtherUser&) = delete;
  // How many times the loop ran, as the child counted; known once the child has ended (Stop).
  long Stop();

 private:
  int pid_ = -1;
  int pipe_ = -1;
  long rounds_ = -1;
};
#endif

}  // namespace brisko::test
