// Whole files on POSIX: the settings file and icon files.
#include "platform/posix/PosixFileSystem.h"

namespace brisko::platform {

ReadResult PosixFileSystem::ReadWholeFile(const std::string&, std::string&, std::size_t) { return ReadResult::kFailed; }
bool PosixFileSystem::CreateFolders(const std::string&) { return false; }
bool PosixFileSystem::CanWriteFile(const std::string&) { return false; }
FileHandle PosixFileSystem::CreateTempFileBeside(const std::string&, std::string&) { return kNoFile; }
bool PosixFileSystem::WriteFile(FileHandle, std::string_view) { return false; }
bool PosixFileSystem::SyncFile(FileHandle) { return false; }
bool PosixFileSystem::CloseFile(FileHandle) { return false; }
bool PosixFileSystem::ReplaceFile(const std::string&, const std::string&) { return false; }
bool PosixFileSystem::RemoveFile(const std::string&) { return false; }

}  // namespace brisko::platform
