// A FileSystem for tests that does what the native one does, except that chosen calls fail, as a
// full disk, a lost device or a refused rename would make them fail.
//
//   FaultyFileSystem faulty;
//   faulty.FailOn(FsCall::kReplaceFile);
//   ScopedFileSystem use(faulty);   // installed until the end of the scope
//
// A failing WriteFile writes the first half of the bytes before it reports failure, and a failing
// CloseFile closes the file all the same, so that the code under test meets a half-written file
// and no descriptor leaks. The temporary files that CreateTempFileBeside made are listed.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "platform/FileSystem.h"

namespace brisko::test {

enum class FsCall {
  kReadWholeFile,
  kCreateFolders,
  kCanWriteFile,
  kCreateTempFileBeside,
  kWriteFile,
  kSyncFile,
  kCloseFile,
  kReplaceFile,
  kRemoveFile,
};

class FaultyFileSystem : public platform::FileSystem {
 public:
  void FailOn(FsCall call) { failing_.insert(call); }
  void Heal() { failing_.clear(); }
  // Full paths of the temporary files made, in order.
  const std::vector<std::string>& TempFiles() const { return tempFiles_; }

  platform::FolderHandle OpenFolder(const std::string& path) override { return Native().OpenFolder(path); }
  platform::FolderHandle OpenSubfolder(platform::FolderHandle parent, const char* name) override {
    return Native().OpenSubfolder(parent, name);
  }
  platform::FolderHandle OpenParent(platform::FolderHandle folder) override { return Native().OpenParent(folder); }
  void CloseFolder(platform::FolderHandle folder) override { Native().CloseFolder(folder); }
  bool ListFolder(platform::FolderHandle folder, platform::EntryList& out) override {
    return Native().ListFolder(folder, out);
  }
  std::optional<std::int64_t> ReadableFileSize(platform::FolderHandle parent, const char* name) override {
    return Native().ReadableFileSize(parent, name);
  }
  std::optional<platform::FileIdentity> Identity(platform::FolderHandle folder) override {
    return Native().Identity(folder);
  }
  bool IsRootFolder(platform::FolderHandle folder) override { return Native().IsRootFolder(folder); }
  bool DeleteEntry(platform::FolderHandle parent, const char* name) override { return Native().DeleteEntry(parent, name); }
  bool RemoveEmptyFolder(platform::FolderHandle parent, const char* name) override {
    return Native().RemoveEmptyFolder(parent, name);
  }

  bool IsExistingFile(const std::string& path) override { return Native().IsExistingFile(path); }
  bool IsExistingFolder(const std::string& path) override { return Native().IsExistingFolder(path); }
  platform::ReadResult ReadWholeFile(const std::string& path, std::string& bytes, std::size_t limit) override {
    if (Fails(FsCall::kReadWholeFile)) return platform::ReadResult::kFailed;
    return Native().ReadWholeFile(path, bytes, limit);
  }
  bool CreateFolders(const std::string& path) override {
    return !Fails(FsCall::kCreateFolders) && Native().CreateFolders(path);
  }
  bool CanWriteFile(const std::string& path) override { return !Fails(FsCall::kCanWriteFile) && Native().CanWriteFile(path); }
  platform::FileHandle CreateTempFileBeside(const std::string& target, std::string& tempPath) override {
    if (Fails(FsCall::kCreateTempFileBeside)) return platform::kNoFile;
    platform::FileHandle file = Native().CreateTempFileBeside(target, tempPath);
    if (file != platform::kNoFile) tempFiles_.push_back(tempPath);
    return file;
  }
  bool WriteFile(platform::FileHandle file, std::string_view bytes) override {
    if (!Fails(FsCall::kWriteFile)) return Native().WriteFile(file, bytes);
    Native().WriteFile(file, bytes.substr(0, bytes.size() / 2));
    return false;
  }
  bool SyncFile(platform::FileHandle file) override { return !Fails(FsCall::kSyncFile) && Native().SyncFile(file); }
  bool CloseFile(platform::FileHandle file) override {
    bool closed = Native().CloseFile(file);
    return !Fails(FsCall::kCloseFile) && closed;
  }
  bool ReplaceFile(const std::string& from, const std::string& to) override {
    return !Fails(FsCall::kReplaceFile) && Native().ReplaceFile(from, to);
  }
  bool RemoveFile(const std::string& path) override { return !Fails(FsCall::kRemoveFile) && Native().RemoveFile(path); }

  std::string GetEnv(std::string_view name) override { return Native().GetEnv(name); }
  std::string ExecutablePath() override { return Native().ExecutablePath(); }
  bool ExtractFirstIcon(const std::string& path, platform::Image& out) override {
    return Native().ExtractFirstIcon(path, out);
  }

 private:
  static platform::FileSystem& Native() { return platform::NativeFileSystem(); }
  bool Fails(FsCall call) const { return failing_.count(call) != 0; }

  std::set<FsCall> failing_;
  std::vector<std::string> tempFiles_;
};

// Installs a file system for the length of a scope and puts the previous one back.
class ScopedFileSystem {
 public:
  explicit ScopedFileSystem(platform::FileSystem& fs) : previous_(platform::Install(&fs)) {}
  ~ScopedFileSystem() { platform::Install(previous_); }
  ScopedFileSystem(const ScopedFileSystem&) = delete;
  ScopedFileSystem& operator=(const ScopedFileSystem&) = delete;

 private:
  platform::FileSystem* previous_;
};

}  // namespace brisko::test
