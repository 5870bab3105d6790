// The bases of test doubles: each part of the file system (FileSystem.h) with every call passed to
// another one of its kind, by default the one installed when the double is made, so that doubles
// installed one over the other each add their own part. A double derives from the part, or the
// parts, whose calls it watches, disturbs or fails, overrides those calls alone, and is installed
// for a scope with ScopedFileSystem, which installs it as every part it is:
//
//   struct Later : platform::ForwardingSystemFacts {
//     std::int64_t CurrentTime() override { return ForwardingSystemFacts::CurrentTime() + 3600; }
//   } clock;
//   platform::ScopedFileSystem use(clock);  // the clock until the end of the scope; the rest native
//
// A double of the icon files, whose one call it changes, implements IconFiles itself. Tests use
// them to put faults and races where a real disk would not.
#pragma once

#include <type_traits>

#include "platform/FileSystem.h"

namespace brisko::platform {

class ForwardingFolderWalk : public FolderWalk {
 public:
  explicit ForwardingFolderWalk(FolderWalk& inner = Walk()) : innerWalk_(inner) {}

  FolderHandle OpenFolder(const std::string& path) override { return innerWalk_.OpenFolder(path); }
  FolderHandle OpenTrustedFolder(const std::string& path, std::string& changeable) override {
    return innerWalk_.OpenTrustedFolder(path, changeable);
  }
  FolderHandle OpenSubfolder(FolderHandle parent, const char* name) override {
    return innerWalk_.OpenSubfolder(parent, name);
  }
  FolderHandle OpenParent(FolderHandle folder) override { return innerWalk_.OpenParent(folder); }
  FolderHandle OpenAncestor(FolderHandle folder, std::size_t levels) override {
    return innerWalk_.OpenAncestor(folder, levels);
  }
  void CloseFolder(FolderHandle folder) override { innerWalk_.CloseFolder(folder); }
  bool ListFolder(FolderHandle folder, EntryList& out) override { return innerWalk_.ListFolder(folder, out); }
  std::optional<MeasuredFile> MeasureReadableFile(FolderHandle parent, const char* name) override {
    return innerWalk_.MeasureReadableFile(parent, name);
  }
  std::optional<FileIdentity> Identity(FolderHandle folder) override { return innerWalk_.Identity(folder); }
  bool PlacedByTrustedUsers(FolderHandle parent, FolderHandle folder) override {
    return innerWalk_.PlacedByTrustedUsers(parent, folder);
  }
  bool IsRootFolder(FolderHandle folder) override { return innerWalk_.IsRootFolder(folder); }
  std::optional<EntryFacts> Facts(FolderHandle parent, const char* name) override {
    return innerWalk_.Facts(parent, name);
  }
  bool ReadSmallFile(FolderHandle parent, const char* name, std::string& bytes, std::size_t limit) override {
    return innerWalk_.ReadSmallFile(parent, name, bytes, limit);
  }
  FileUse UseOf(FolderHandle parent, const char* name) override { return innerWalk_.UseOf(parent, name); }
  UnusedDeletion DeleteFileIfUnused(FolderHandle parent, const char* name, const FileIdentity& identity) override {
    return innerWalk_.DeleteFileIfUnused(parent, name, identity);
  }
  DeleteResult DeleteEntry(FolderHandle parent, const char* name, const FileIdentity* same = nullptr) override {
    return innerWalk_.DeleteEntry(parent, name, same);
  }
  DeleteResult RemoveEmptyFolder(FolderHandle parent, const char* name) override {
    return innerWalk_.RemoveEmptyFolder(parent, name);
  }

 private:
  FolderWalk& innerWalk_;
};

class ForwardingPathFiles : public PathFiles {
 public:
  explicit ForwardingPathFiles(PathFiles& inner = Paths()) : innerFiles_(inner) {}

  bool IsExistingFile(const std::string& path) override { return innerFiles_.IsExistingFile(path); }
  bool IsExistingFolder(const std::string& path) override { return innerFiles_.IsExistingFolder(path); }
  ReadResult ReadWholeFile(const std::string& path, std::string& bytes, std::size_t limit) override {
    return innerFiles_.ReadWholeFile(path, bytes, limit);
  }
  bool CreateFolders(const std::string& path) override { return innerFiles_.CreateFolders(path); }
  bool CanWriteFile(const std::string& path) override { return innerFiles_.CanWriteFile(path); }
  bool CanWriteFolder(const std::string& path) override { return innerFiles_.CanWriteFolder(path); }
  FileHandle CreateTempFileBeside(const std::string& target, std::string& tempPath) override {
    return innerFiles_.CreateTempFileBeside(target, tempPath);
  }
  bool WriteFile(FileHandle file, std::string_view bytes) override { return innerFiles_.WriteFile(file, bytes); }
  bool SyncFile(FileHandle file) override { return innerFiles_.SyncFile(file); }
  bool CloseFile(FileHandle file) override { return innerFiles_.CloseFile(file); }
  bool ReplaceFile(const std::string& from, const std::string& to) override {
    return innerFiles_.ReplaceFile(from, to);
  }
  bool RemoveFile(const std::string& path) override { return innerFiles_.RemoveFile(path); }

 private:
  PathFiles& innerFiles_;
};

class ForwardingSystemFacts : public SystemFacts {
 public:
  explicit ForwardingSystemFacts(SystemFacts& inner = System()) : innerFacts_(inner) {}

  bool IsElevated() override { return innerFacts_.IsElevated(); }
  bool IsProgramRunning(const std::vector<std::string>& names) override { return innerFacts_.IsProgramRunning(names); }
  TText InvokingUserError() override { return innerFacts_.InvokingUserError(); }
  std::string GetKnownFolder(KnownFolder which) override { return innerFacts_.GetKnownFolder(which); }
  std::int64_t CurrentTime() override { return innerFacts_.CurrentTime(); }
  std::vector<std::string> FixedDriveRoots() override { return innerFacts_.FixedDriveRoots(); }
  std::string UserSid() override { return innerFacts_.UserSid(); }
  std::optional<std::vector<std::string>> RunningSandboxedApps() override {
    return innerFacts_.RunningSandboxedApps();
  }
  std::string GetEnv(std::string_view name) override { return innerFacts_.GetEnv(name); }
  std::string ExecutablePath() override { return innerFacts_.ExecutablePath(); }

 private:
  SystemFacts& innerFacts_;
};

// Installs `fake` as every part of the file system that it is (FolderWalk, PathFiles, SystemFacts,
// IconFiles) for the length of a scope; the other parts stay as they were.
class ScopedFileSystem {
 public:
  template <typename Fake>
  explicit ScopedFileSystem(Fake& fake) {
    static_assert(std::is_base_of_v<FolderWalk, Fake> || std::is_base_of_v<PathFiles, Fake> ||
                      std::is_base_of_v<SystemFacts, Fake> || std::is_base_of_v<IconFiles, Fake>,
                  "not a part of the file system");
    if constexpr (std::is_base_of_v<FolderWalk, Fake>) walk_ = {true, Install(static_cast<FolderWalk*>(&fake))};
    if constexpr (std::is_base_of_v<PathFiles, Fake>) files_ = {true, Install(static_cast<PathFiles*>(&fake))};
    if constexpr (std::is_base_of_v<SystemFacts, Fake>) facts_ = {true, Install(static_cast<SystemFacts*>(&fake))};
    if constexpr (std::is_base_of_v<IconFiles, Fake>) icons_ = {true, Install(static_cast<IconFiles*>(&fake))};
  }
  ~ScopedFileSystem() {
    if (icons_.installed) Install(icons_.previous);
    if (facts_.installed) Install(facts_.previous);
    if (files_.installed) Install(files_.previous);
    if (walk_.installed) Install(walk_.previous);
  }
  ScopedFileSystem(const ScopedFileSystem&) = delete;
  ScopedFileSystem& operator=(const ScopedFileSystem&) = delete;

 private:
  template <typename Part>
  struct Replaced {
    bool installed = false;
    Part* previous = nullptr;
  };
  Replaced<FolderWalk> walk_;
  Replaced<PathFiles> files_;
  Replaced<SystemFacts> facts_;
  Replaced<IconFiles> icons_;
};

}  // namespace brisko::platform
