// A FileSystem that passes every call to another one (by default the one installed when it is made,
// so that file systems installed one over the other each add their own part): the base of file
// systems that watch, disturb or fail chosen calls, installed for a scope with ScopedFileSystem.
// Tests use them to put faults and races where a real disk would not.
#pragma once

#include "platform/FileSystem.h"

namespace brisko::platform {

class ForwardingFileSystem : public FileSystem {
 public:
  explicit ForwardingFileSystem(FileSystem& inner = Fs()) : inner_(inner) {}

  FolderHandle OpenFolder(const std::string& path) override { return inner_.OpenFolder(path); }
  FolderHandle OpenTrustedFolder(const std::string& path, std::string& changeable) override {
    return inner_.OpenTrustedFolder(path, changeable);
  }
  FolderHandle OpenSubfolder(FolderHandle parent, const char* name) override { return inner_.OpenSubfolder(parent, name); }
  FolderHandle OpenParent(FolderHandle folder) override { return inner_.OpenParent(folder); }
  FolderHandle OpenAncestor(FolderHandle folder, std::size_t levels) override {
    return inner_.OpenAncestor(folder, levels);
  }
  void CloseFolder(FolderHandle folder) override { inner_.CloseFolder(folder); }
  bool ListFolder(FolderHandle folder, EntryList& out) override { return inner_.ListFolder(folder, out); }
  std::optional<MeasuredFile> MeasureReadableFile(FolderHandle parent, const char* name) override {
    return inner_.MeasureReadableFile(parent, name);
  }
  std::optional<FileIdentity> Identity(FolderHandle folder) override { return inner_.Identity(folder); }
  bool IsRootFolder(FolderHandle folder) override { return inner_.IsRootFolder(folder); }
  std::optional<EntryFacts> Facts(FolderHandle parent, const char* name) override { return inner_.Facts(parent, name); }
  bool DeleteEntry(FolderHandle parent, const char* name) override { return inner_.DeleteEntry(parent, name); }
  bool RemoveEmptyFolder(FolderHandle parent, const char* name) override { return inner_.RemoveEmptyFolder(parent, name); }

  bool IsExistingFile(const std::string& path) override { return inner_.IsExistingFile(path); }
  bool IsExistingFolder(const std::string& path) override { return inner_.IsExistingFolder(path); }
  ReadResult ReadWholeFile(const std::string& path, std::string& bytes, std::size_t limit) override {
    return inner_.ReadWholeFile(path, bytes, limit);
  }
  bool CreateFolders(const std::string& path) override { return inner_.CreateFolders(path); }
  bool CanWriteFile(const std::string& path) override { return inner_.CanWriteFile(path); }
  bool CanWriteFolder(const std::string& path) override { return inner_.CanWriteFolder(path); }
  FileHandle CreateTempFileBeside(const std::string& target, std::string& tempPath) override {
    return inner_.CreateTempFileBeside(target, tempPath);
  }
  bool WriteFile(FileHandle file, std::string_view bytes) override { return inner_.WriteFile(file, bytes); }
  bool SyncFile(FileHandle file) override { return inner_.SyncFile(file); }
  bool CloseFile(FileHandle file) override { return inner_.CloseFile(file); }
  bool ReplaceFile(const std::string& from, const std::string& to) override { return inner_.ReplaceFile(from, to); }
  bool RemoveFile(const std::string& path) override { return inner_.RemoveFile(path); }

  bool IsElevated() override { return inner_.IsElevated(); }
  std::optional<std::vector<FileIdentity>> FilesInUse() override { return inner_.FilesInUse(); }
  bool IsProgramRunning(const std::vector<std::string>& names) override { return inner_.IsProgramRunning(names); }
  std::string GetKnownFolder(KnownFolder which) override { return inner_.GetKnownFolder(which); }
  std::int64_t CurrentTime() override { return inner_.CurrentTime(); }
  std::string GetEnv(std::string_view name) override { return inner_.GetEnv(name); }
  std::string ExecutablePath() override { return inner_.ExecutablePath(); }
  bool ExtractFirstIcon(const std::string& path, Image& out) override {
    return inner_.ExtractFirstIcon(path, out);
  }

 protected:
  FileSystem& inner_;
};

// Installs a file system for the length of a scope.
class ScopedFileSystem {
 public:
  explicit ScopedFileSystem(FileSystem& fs) : previous_(Install(&fs)) {}
  ~ScopedFileSystem() { Install(previous_); }
  ScopedFileSystem(const ScopedFileSystem&) = delete;
  ScopedFileSystem& operator=(const ScopedFileSystem&) = delete;

 private:
  FileSystem* previous_;
};

}  // namespace brisko::platform
