// The FileSystem of POSIX systems (Linux first): file descriptors for folders, *at() calls
// relative to them, getdents64 for listings where the kernel has it.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "platform/FileSystem.h"

namespace brisko::platform {

// The process's effective capabilities (Linux's CapEff bits); nullopt where the system has none.
std::optional<std::uint64_t> EffectiveCapabilities();
inline constexpr std::uint64_t kCapDacOverride = 1ull << 1;
inline constexpr std::uint64_t kCapDacReadSearch = 1ull << 2;
inline constexpr std::uint64_t kCapFowner = 1ull << 3;
inline constexpr std::uint64_t kCapSysPtrace = 1ull << 19;

class PosixFileSystem final : public FileSystem {
 public:
  PosixFileSystem();

  FolderHandle OpenFolder(const std::string& path) override;
  FolderHandle OpenTrustedFolder(const std::string& path, std::string& changeable) override;
  FolderHandle OpenSubfolder(FolderHandle parent, const char* name) override;
  FolderHandle OpenParent(FolderHandle folder) override;
  FolderHandle OpenAncestor(FolderHandle folder, std::size_t levels) override;
  void CloseFolder(FolderHandle folder) override;
  bool ListFolder(FolderHandle folder, EntryList& out) override;
  std::optional<MeasuredFile> MeasureReadableFile(FolderHandle parent, const char* name) override;
  std::optional<FileIdentity> Identity(FolderHandle folder) override;
  bool PlacedByTrustedUsers(FolderHandle parent, FolderHandle folder) override;
  bool IsRootFolder(FolderHandle folder) override;
  std::optional<EntryFacts> Facts(FolderHandle parent, const char* name) override;
  bool ReadSmallFile(FolderHandle parent, const char* name, std::string& bytes, std::size_t limit) override;
  FileUse UseOf(FolderHandle parent, const char* name) override;
  UnusedDeletion DeleteFileIfUnused(FolderHandle parent, const char* name, const FileIdentity& identity) override;
  DeleteResult DeleteEntry(FolderHandle parent, const char* name, const FileIdentity* same = nullptr) override;
  DeleteResult RemoveEmptyFolder(FolderHandle parent, const char* name) override;

  bool IsExistingFile(const std::string& path) override;
  bool IsExistingFolder(const std::string& path) override;
  ReadResult ReadWholeFile(const std::string& path, std::string& bytes, std::size_t limit) override;
  bool CreateFolders(const std::string& path) override;
  bool CanWriteFile(const std::string& path) override;
  bool CanWriteFolder(const std::string& path) override;
  FileHandle CreateTempFileBeside(const std::string& target, std::string& tempPath) override;
  bool WriteFile(FileHandle file, std::string_view bytes) override;
  bool SyncFile(FileHandle file) override;
  bool CloseFile(FileHandle file) override;
  bool ReplaceFile(const std::string& from, const std::string& to) override;
  bool RemoveFile(const std::string& path) override;

  bool IsElevated() override;
  bool IsProgramRunning(const std::vector<std::string>& names) override;
  TText InvokingUserError() override;
  std::string GetKnownFolder(KnownFolder which) override;
  std::int64_t CurrentTime() override;
  std::vector<std::string> FixedDriveRoots() override { return {}; }
  std::string UserSid() override { return {}; }
  std::optional<std::vector<std::string>> RunningSandboxedApps() override;
  std::string GetEnv(std::string_view name) override;
  std::string ExecutablePath() override;
  bool ExtractFirstIcon(const std::string& path, Image& out) override;

 private:
  // The user on whose behalf the program runs: the real user, or for root the user that SUDO_UID or
  // PKEXEC_UID names. nullopt when one of them is set but holds no user ID; `error` (when given)
  // then says so.
  std::optional<unsigned> InvokingUser(TText* error = nullptr);
  // Whether `uid` is root or `user`.
  static bool Trusted(unsigned uid, std::optional<unsigned> user) { return uid == 0 || (user && uid == *user); }
  // That user's runtime folder (KnownFolder::kUserRuntime).
  std::string InvokingUserRuntime();
  // Whether no one but root and `user` may create, rename or remove entries of the folder open at
  // `fd` (whose status is `folder`).
  bool OnlyTrustedMayWrite(int fd, const struct stat& folder, std::optional<unsigned> user);
  // Whether every member of the group `gid` is root or `user`; remembered for the run, as a walk
  // meets the same groups again and again (OpenTrustedFolder starts each run afresh).
  bool GroupOnlyOfTrusted(unsigned gid, std::optional<unsigned> user);
  // Whether this process may read a file with these owner, group and mode bits, judged from the
  // metadata alone (root reads everything).
  bool MayRead(unsigned uid, unsigned gid, unsigned mode) const;

  bool haveOpenat2_ = true;
  unsigned euid_;
  unsigned egid_;
  std::vector<unsigned> groups_;
  std::map<unsigned, bool> trustedGroups_;
  std::optional<unsigned> trustedGroupsUser_;
};

}  // namespace brisko::platform
