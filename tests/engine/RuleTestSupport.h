// A file system for the tests of cleaning rules: the native one, with the facts that rules judge by
// (time, owners, files in use, running programs, known folders) chosen by the test.
#pragma once

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/ForwardingFileSystem.h"
#include "TestSupport.h"

namespace brisko::test {

constexpr std::int64_t kDay = 24 * 60 * 60;

// The identity of the entry at `path`, a link taken as itself.
inline platform::FileIdentity IdentityOf(const std::string& path) {
  platform::FileSystem& fs = platform::NativeFileSystem();
  platform::FolderGuard folder(fs.OpenFolder(platform::FolderOfPath(path)), fs);
  std::string name = path.substr(path.find_last_of("/\\") + 1);
  std::optional<platform::EntryFacts> facts = folder.IsOpen() ? fs.Facts(folder.Get(), name.c_str()) : std::nullopt;
  if (!facts || facts->kind == platform::EntryKind::kNone) throw std::runtime_error("no entry at " + path);
  return facts->identity;
}

// Gives the entry at `path` a modification time `seconds` from now (negative: in the past).
inline void Touch(const std::string& path, std::int64_t seconds) {
  namespace fs = std::filesystem;
  fs::last_write_time(fs::u8path(path), fs::file_time_type::clock::now() + std::chrono::seconds(seconds));
}

class TRuleSystem final : public platform::ForwardingFolderWalk, public platform::ForwardingSystemFacts {
 public:
  // Seconds added to the real time: files made by the test are this old to the rules.
  std::int64_t clockShift = 0;
  // Entries that belong to another user.
  std::vector<platform::FileIdentity> othersOwn;
  // Files that some process holds open, and no other (the system's own answer when unset);
  // `inUseKnown` false: the system cannot tell of any file.
  std::optional<std::vector<platform::FileIdentity>> inUse;
  bool inUseKnown = true;
  // Names of the programs that run, and no other (the system's own answer when unset).
  std::optional<std::set<std::string>> running;
  // Where the known folders are; the others are unknown.
  std::map<platform::KnownFolder, std::string> known;
  // The roots of the fixed drives and the user's security identifier (Windows).
  std::vector<std::string> fixedDrives;
  std::string sid;
  // The sandboxed applications that run (none when unset); `appsKnown` false: the system cannot
  // tell.
  std::vector<std::string> runningApps;
  bool appsKnown = true;
  // Whether the run is elevated (the system's own answer when unset).
  std::optional<bool> elevated;

  std::optional<platform::EntryFacts> Facts(platform::FolderHandle parent, const char* name) override {
    std::optional<platform::EntryFacts> facts = ForwardingFolderWalk::Facts(parent, name);
    if (facts && facts->kind != platform::EntryKind::kNone) facts->ownedByInvokingUser = !Holds(othersOwn, facts->identity);
    return facts;
  }
  platform::FileUse UseOf(platform::FolderHandle parent, const char* name) override {
    if (!inUseKnown) return platform::FileUse::kUnknown;
    if (!inUse) return ForwardingFolderWalk::UseOf(parent, name);
    std::optional<platform::EntryFacts> facts = ForwardingFolderWalk::Facts(parent, name);
    if (!facts || facts->kind != platform::EntryKind::kFile) return platform::FileUse::kUnknown;
    return Holds(*inUse, facts->identity) ? platform::FileUse::kInUse : platform::FileUse::kUnused;
  }
  platform::UnusedDeletion DeleteFileIfUnused(platform::FolderHandle parent, const char* name,
                                              const platform::FileIdentity& identity) override {
    if (!inUseKnown) return platform::UnusedDeletion::kUnknownUse;
    if (inUse && Holds(*inUse, identity)) return platform::UnusedDeletion::kInUse;
    return ForwardingFolderWalk::DeleteFileIfUnused(parent, name, identity);
  }
  bool IsElevated() override { return elevated ? *elevated : ForwardingSystemFacts::IsElevated(); }
  std::vector<std::string> FixedDriveRoots() override { return fixedDrives; }
  std::string UserSid() override { return sid; }
  std::optional<std::vector<std::string>> RunningSandboxedApps() override {
    if (!appsKnown) return std::nullopt;
    return runningApps;
  }
  bool IsProgramRunning(const std::vector<std::string>& names) override {
    if (!running) return ForwardingSystemFacts::IsProgramRunning(names);
    return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return running->count(n) != 0; });
  }
  std::string GetKnownFolder(platform::KnownFolder which) override {
    auto found = known.find(which);
    return found == known.end() ? std::string() : found->second;
  }
  std::int64_t CurrentTime() override { return ForwardingSystemFacts::CurrentTime() + clockShift; }

 private:
  static bool Holds(const std::vector<platform::FileIdentity>& list, const platform::FileIdentity& id) {
    return std::find(list.begin(), list.end(), id) != list.end();
  }
};

}  // namespace brisko::test
