// The FileSystem of Windows: folder handles, entries opened relative to them through the native
// API, and the wide (UTF-16) calls throughout. Engine text is converted at this boundary only
// (Win32Text.h), and full paths are opened in their "\\?\" form so that no length limit applies.
//
// Words of the seam as they read here:
//   - a link is any reparse point: a junction, a symbolic link, or any other kind; it is never
//     entered, and it is deleted as itself, its target left alone;
//   - hidden and system are the entries' attributes;
//   - a folder's identity is its volume serial number and file ID;
//   - the root folder is a drive's or a volume's root: a folder without a parent, or whose parent
//     is on another volume (a volume mounted in a folder).
#pragma once

#include "platform/FileSystem.h"

namespace brisko::platform {

class Win32FileSystem final : public FileSystem {
 public:
  FolderHandle OpenFolder(const std::string& path) override;
  FolderHandle OpenTrustedFolder(const std::string& path, std::string& changeable) override;
  FolderHandle OpenSubfolder(FolderHandle parent, const char* name) override;
  FolderHandle OpenParent(FolderHandle folder) override;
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
  std::vector<std::string> FixedDriveRoots() override;
  std::string UserSid() override;
  std::optional<std::vector<std::string>> RunningSandboxedApps() override { return std::vector<std::string>{}; }
  std::string GetEnv(std::string_view name) override;
  std::string ExecutablePath() override;
  bool ExtractFirstIcon(const std::string& path, Image& out) override;
};

}  // namespace brisko::platform
