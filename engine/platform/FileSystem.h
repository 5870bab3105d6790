// The engine's only door to the operating system, in four parts, each a small interface of its
// own that the engine's classes are handed (or take, by default, as installed):
//   - FolderWalk (FolderWalk.h): folders opened by handle, their entries listed, measured, judged
//     and deleted relative to them: Analyze and Clean;
//   - PathFiles (PathFiles.h): files and folders named by full paths, and the settings file read
//     and replaced whole;
//   - SystemFacts (SystemFacts.h): elevation, files in use, running programs, known folders, the
//     clock, the environment, the executable's path;
//   - IconFiles (IconFiles.h): the first icon of a file.
// The native implementation of each is installed by default; a test installs a fake of one part,
// or of several, for a scope with ScopedFileSystem (ForwardingFileSystem.h).
//
// Names and paths are UTF-8 byte strings. A name that is not valid UTF-8 (possible on POSIX) is
// carried as the bytes the system gave, and every call accepts it back unchanged. The Windows
// layer converts to UTF-16 at its own boundary and nowhere else.
#pragma once

#include "platform/FolderWalk.h"
#include "platform/IconFiles.h"
#include "platform/Image.h"
#include "platform/PathFiles.h"
#include "platform/Paths.h"
#include "platform/SystemFacts.h"

namespace brisko::platform {

// All four parts in one: what the native implementations are.
class FileSystem : public FolderWalk, public PathFiles, public SystemFacts, public IconFiles {};

// The installed parts as one FileSystem: each call goes to the part installed when it is made.
FileSystem& Fs();
// The platform's own implementation.
FileSystem& NativeFileSystem();

// How the native file system on Linux keeps OpenSubfolder inside the folder it walks: with the
// kernel's own checks (openat2 with RESOLVE_NO_SYMLINKS and RESOLVE_NO_XDEV) where the kernel has
// them, or with an ordinary no-follow open whose result is compared with its parent's mount. The
// second is what runs on kernels before 5.6 and under seccomp profiles that refuse openat2, and
// tests choose it to prove that path on any kernel. Elsewhere there is only the second.
enum class SubfolderResolution { kKernelChecks, kMountComparison };
void SetSubfolderResolution(SubfolderResolution resolution);

}  // namespace brisko::platform
