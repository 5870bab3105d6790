#include "platform/FileSystem.h"

#ifdef _WIN32
#include "platform/win32/Win32FileSystem.h"
#else
#include "platform/posix/PosixFileSystem.h"
#endif

namespace brisko::platform {
namespace {

FolderWalk* installedWalk = nullptr;
PathFiles* installedFiles = nullptr;
SystemFacts* installedFacts = nullptr;
IconFiles* installedIcons = nullptr;

template <typename Part>
Part* Replace(Part*& installed, Part* part) {
  Part* previous = installed ? installed : static_cast<Part*>(&NativeFileSystem());
  installed = part;
  return previous;
}

// Fs(): every call goes to the part installed at the time of the call.
class InstalledFileSystem final : public FileSystem {
 public:
  FolderHandle OpenFolder(const std::string& path) override { return Walk().OpenFolder(path); }
  FolderHandle OpenTrustedFolder(const std::string& path, std::string& changeable) override {
    return Walk().OpenTrustedFolder(path, changeable);
  }
  FolderHandle OpenSubfolder(FolderHandle parent, const char* name) override {
    return Walk().OpenSubfolder(parent, name);
  }
  FolderHandle OpenParent(FolderHandle folder) override { return Walk().OpenParent(folder); }
  FolderHandle OpenAncestor(FolderHandle folder, std::size_t levels) override {
    return Walk().OpenAncestor(folder, levels);
  }
  void CloseFolder(FolderHandle folder) override { Walk().CloseFolder(folder); }
  bool ListFolder(FolderHandle folder, EntryList& out) override { return Walk().ListFolder(folder, out); }
  std::optional<MeasuredFile> MeasureReadableFile(FolderHandle parent, const char* name) override {
    return Walk().MeasureReadableFile(parent, name);
  }
  std::optional<FileIdentity> Identity(FolderHandle folder) override { return Walk().Identity(folder); }
  bool PlacedByTrustedUsers(FolderHandle parent, FolderHandle folder) override {
    return Walk().PlacedByTrustedUsers(parent, folder);
  }
  bool IsRootFolder(FolderHandle folder) override { return Walk().IsRootFolder(folder); }
  std::optional<EntryFacts> Facts(FolderHandle parent, const char* name) override { return Walk().Facts(parent, name); }
  bool ReadSmallFile(FolderHandle parent, const char* name, std::string& bytes, std::size_t limit) override {
    return Walk().ReadSmallFile(parent, name, bytes, limit);
  }
  FileUse UseOf(FolderHandle parent, const char* name) override { return Walk().UseOf(parent, name); }
  UnusedDeletion DeleteFileIfUnused(FolderHandle parent, const char* name, const FileIdentity& identity) override {
    return Walk().DeleteFileIfUnused(parent, name, identity);
  }
  DeleteResult DeleteEntry(FolderHandle parent, const char* name, const FileIdentity* same = nullptr) override {
    return Walk().DeleteEntry(parent, name, same);
  }
  DeleteResult RemoveEmptyFolder(FolderHandle parent, const char* name) override {
    return Walk().RemoveEmptyFolder(parent, name);
  }

  bool IsExistingFile(const std::string& path) override { return Paths().IsExistingFile(path); }
  bool IsExistingFolder(const std::string& path) override { return Paths().IsExistingFolder(path); }
  ReadResult ReadWholeFile(const std::string& path, std::string& bytes, std::size_t limit) override {
    return Paths().ReadWholeFile(path, bytes, limit);
  }
  bool CreateFolders(const std::string& path) override { return Paths().CreateFolders(path); }
  bool CanWriteFile(const std::string& path) override { return Paths().CanWriteFile(path); }
  bool CanWriteFolder(const std::string& path) override { return Paths().CanWriteFolder(path); }
  FileHandle CreateTempFileBeside(const std::string& target, std::string& tempPath) override {
    return Paths().CreateTempFileBeside(target, tempPath);
  }
  bool WriteFile(FileHandle file, std::string_view bytes) override { return Paths().WriteFile(file, bytes); }
  bool SyncFile(FileHandle file) override { return Paths().SyncFile(file); }
  bool CloseFile(FileHandle file) override { return Paths().CloseFile(file); }
  bool ReplaceFile(const std::string& from, const std::string& to) override { return Paths().ReplaceFile(from, to); }
  bool RemoveFile(const std::string& path) override { return Paths().RemoveFile(path); }

  bool IsElevated() override { return System().IsElevated(); }
  bool IsProgramRunning(const std::vector<std::string>& names) override { return System().IsProgramRunning(names); }
  TText InvokingUserError() override { return System().InvokingUserError(); }
  std::string GetKnownFolder(KnownFolder which) override { return System().GetKnownFolder(which); }
  std::int64_t CurrentTime() override { return System().CurrentTime(); }
  std::vector<std::string> FixedDriveRoots() override { return System().FixedDriveRoots(); }
  std::string UserSid() override { return System().UserSid(); }
  std::optional<std::vector<std::string>> RunningSandboxedApps() override { return System().RunningSandboxedApps(); }
  std::string GetEnv(std::string_view name) override { return System().GetEnv(name); }
  std::string ExecutablePath() override { return System().ExecutablePath(); }

  bool ExtractFirstIcon(const std::string& path, Image& out) override { return Icons().ExtractFirstIcon(path, out); }
};

}  // namespace

FileSystem& NativeFileSystem() {
#ifdef _WIN32
  static Win32FileSystem native;
#else
  static PosixFileSystem native;
#endif
  return native;
}

FileSystem& Fs() {
  static InstalledFileSystem installed;
  return installed;
}

FolderWalk& Walk() { return installedWalk ? *installedWalk : NativeFileSystem(); }
PathFiles& Paths() { return installedFiles ? *installedFiles : NativeFileSystem(); }
SystemFacts& System() { return installedFacts ? *installedFacts : NativeFileSystem(); }
IconFiles& Icons() { return installedIcons ? *installedIcons : NativeFileSystem(); }

FolderWalk* Install(FolderWalk* walk) { return Replace(installedWalk, walk); }
PathFiles* Install(PathFiles* files) { return Replace(installedFiles, files); }
SystemFacts* Install(SystemFacts* facts) { return Replace(installedFacts, facts); }
IconFiles* Install(IconFiles* icons) { return Replace(installedIcons, icons); }

}  // namespace brisko::platform
