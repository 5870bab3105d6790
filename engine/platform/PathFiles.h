// Files and folders named by full paths: whether they exist, and reading and rewriting a whole
// file, as the settings file is read and replaced (IniStore.h). Paths are UTF-8 byte strings as
// FileSystem.h describes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace brisko::platform {

// An open file being written (the settings file's temporary copy).
using FileHandle = std::intptr_t;
inline constexpr FileHandle kNoFile = -1;

enum class ReadResult {
  kRead,      // the whole file is in the buffer
  kMissing,   // nothing exists at the path
  kIsFolder,  // the path names a folder
  kFailed,    // it exists but could not be opened or read
  kTooLarge,  // it is larger than the limit given
};

class PathFiles {
 public:
  virtual ~PathFiles() = default;

  // Existence tests on a full path, links followed.
  virtual bool IsExistingFile(const std::string& path) = 0;
  virtual bool IsExistingFolder(const std::string& path) = 0;

  // Reads a whole file into `bytes` (replacing its content) while others are kept from writing it
  // where the system allows. Files larger than `limit` bytes give kTooLarge.
  virtual ReadResult ReadWholeFile(const std::string& path, std::string& bytes, std::size_t limit) = 0;

  // Creates a folder and every missing parent. True when the folder exists afterwards.
  virtual bool CreateFolders(const std::string& path) = 0;
  // True when `path` names an existing file that this process may open for writing. Opens it
  // without truncating; writes nothing.
  virtual bool CanWriteFile(const std::string& path) = 0;
  // True when `path` names an existing folder in which this process may create files: the
  // folder's permissions and a read-only file system both count. Creates nothing.
  virtual bool CanWriteFolder(const std::string& path) = 0;
  // Creates a new, empty, uniquely named file in the folder of `target`, with the permissions of
  // `target` when it exists. Sets `tempPath` to its full path. kNoFile on failure. Where `target`
  // is a symbolic link, the file it points to stands for it here and in ReplaceFile, so that the
  // link survives the replacement.
  virtual FileHandle CreateTempFileBeside(const std::string& target, std::string& tempPath) = 0;
  // Writes all bytes; false on any failure (a full disk included).
  virtual bool WriteFile(FileHandle file, std::string_view bytes) = 0;
  // Flushes the file's data to the disk.
  virtual bool SyncFile(FileHandle file) = 0;
  virtual bool CloseFile(FileHandle file) = 0;
  // Renames `from` over `to` in one step, replacing `to`, and makes the rename durable.
  virtual bool ReplaceFile(const std::string& from, const std::string& to) = 0;
  // Deletes a file by path; used to clean up a temporary file. False when nothing was deleted.
  virtual bool RemoveFile(const std::string& path) = 0;
};

// The installed files: the native ones unless a test installed others (ScopedFileSystem).
PathFiles& Paths();
// Installs `files` (not owned; nullptr puts the native ones back) and returns those it replaces.
PathFiles* Install(PathFiles* files);

}  // namespace brisko::platform
