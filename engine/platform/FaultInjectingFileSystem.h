// Files by path (PathFiles) as the installed ones, except that chosen calls fail, as a full disk, a
// lost device or a refused rename would make them fail.
//
//   FaultInjectingFileSystem faulty;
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

#include "platform/ForwardingFileSystem.h"

namespace brisko::platform {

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

class FaultInjectingFileSystem : public ForwardingPathFiles {
 public:
  using ForwardingPathFiles::ForwardingPathFiles;

  void FailOn(FsCall call) { failing_.insert(call); }
  void Heal() { failing_.clear(); }
  // Full paths of the temporary files made, in order.
  const std::vector<std::string>& TempFiles() const { return tempFiles_; }

  ReadResult ReadWholeFile(const std::string& path, std::string& bytes, std::size_t limit) override {
    if (Fails(FsCall::kReadWholeFile)) return ReadResult::kFailed;
    return ForwardingPathFiles::ReadWholeFile(path, bytes, limit);
  }
  bool CreateFolders(const std::string& path) override {
    return !Fails(FsCall::kCreateFolders) && ForwardingPathFiles::CreateFolders(path);
  }
  bool CanWriteFile(const std::string& path) override {
    return !Fails(FsCall::kCanWriteFile) && ForwardingPathFiles::CanWriteFile(path);
  }
  FileHandle CreateTempFileBeside(const std::string& target, std::string& tempPath) override {
    if (Fails(FsCall::kCreateTempFileBeside)) return kNoFile;
    FileHandle file = ForwardingPathFiles::CreateTempFileBeside(target, tempPath);
    if (file != kNoFile) tempFiles_.push_back(tempPath);
    return file;
  }
  bool WriteFile(FileHandle file, std::string_view bytes) override {
    if (!Fails(FsCall::kWriteFile)) return ForwardingPathFiles::WriteFile(file, bytes);
    ForwardingPathFiles::WriteFile(file, bytes.substr(0, bytes.size() / 2));
    return false;
  }
  bool SyncFile(FileHandle file) override { return !Fails(FsCall::kSyncFile) && ForwardingPathFiles::SyncFile(file); }
  bool CloseFile(FileHandle file) override {
    bool closed = ForwardingPathFiles::CloseFile(file);
    return !Fails(FsCall::kCloseFile) && closed;
  }
  bool ReplaceFile(const std::string& from, const std::string& to) override {
    return !Fails(FsCall::kReplaceFile) && ForwardingPathFiles::ReplaceFile(from, to);
  }
  bool RemoveFile(const std::string& path) override {
    return !Fails(FsCall::kRemoveFile) && ForwardingPathFiles::RemoveFile(path);
  }

 private:
  bool Fails(FsCall call) const { return failing_.count(call) != 0; }

  std::set<FsCall> failing_;
  std::vector<std::string> tempFiles_;
};

}  // namespace brisko::platform
