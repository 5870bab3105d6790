// The folders that a location of the settings file may never stand for.
//
// A custom location is cleaned whole: every file in its folder goes, and every subfolder with
// everything in it. One misclick in Add's folder chooser (Choose on the home folder shown, with
// nothing selected) would make Clean empty the home folder. So a location of the settings file
// lists and cleans nothing when its folder is
//   - the root of a file system or drive: a folder on another device than the folder above it (a
//     mount point), or one that FolderWalk::IsRootFolder calls a root;
//   - a folder of the system: on POSIX "/bin", "/boot", "/dev", "/etc", "/home", every "/lib*",
//     "/media", "/mnt", "/opt", "/proc", "/root", "/run", "/sbin", "/snap", "/srv", "/sys", "/usr"
//     and "/var" with the folders of "/usr" and "/var" that hold the installed system, and the
//     shared temporary folders; on Windows the known folders of Windows, its system folders, the
//     program folders, ProgramData and the folder of the users' profiles (with WINDIR, ProgramFiles
//     and ProgramData of the environment);
//   - a home folder: the environment's (HOME; UserProfile on Windows), the one the user database
//     gives the user the program runs as and the one it gives the user it runs for (under sudo or
//     pkexec both, so root's and the invoking user's), and every folder in "/home" (in the folder of
//     the users' profiles on Windows);
//   - a standard folder of those users: on POSIX the XDG user folders that each home's
//     user-dirs.dirs names ($XDG_CONFIG_HOME/user-dirs.dirs for the environment's home when that is
//     set), and the usual ~/Desktop, ~/Documents, ~/Downloads, ~/Music, ~/Pictures, ~/Videos,
//     ~/Public and ~/Templates; on Windows the known folders of the desktop, documents, downloads,
//     music, pictures and videos, and the Public folder;
//   - the folder that holds the running program, or the one that holds the settings file;
// or any folder above one of these. Folders below them may be locations (~/Documents/old-logs).
//
// Folders are compared by identity (FileIdentity), each opened as the system resolves its path:
// a link to the home folder, "/home/ann/../ann", "C:\USERS\ANN\", a trailing delimiter or a bind
// mount of the home folder elsewhere are the home folder. Every folder and every fact is asked of
// the parts of the seam handed in (the installed ones by default), so that tests point the known
// folders, the environment and the program's own path into a fixture.
#pragma once

#include <string>

#include "platform/FolderWalk.h"
#include "platform/PathFiles.h"
#include "platform/SystemFacts.h"

namespace brisko {

// Why a location of the settings file at `settingsFile` (empty: there is none) may not be cleaned
// from the open folder `folder`, whose path is `path`: a sentence that names the path and says
// why ("/home/ann is your home folder"). Empty when it may be.
std::string ProtectedFolderReason(platform::FolderHandle folder, const std::string& path,
                                  const std::string& settingsFile, platform::FolderWalk& walk = platform::Walk(),
                                  platform::SystemFacts& system = platform::System(),
                                  platform::PathFiles& files = platform::Paths());

// What Add says when the folder at `path`, opened as an ordinary run opens it, may not become a
// location of the settings file at `settingsFile`: the reason and what follows from it. Empty when
// it may, and when there is no folder at `path` to open (every run checks again).
std::string RefusedLocationMessage(const std::string& path, const std::string& settingsFile,
                                   platform::FolderWalk& walk = platform::Walk(),
                                   platform::SystemFacts& system = platform::System(),
                                   platform::PathFiles& files = platform::Paths());

}  // namespace brisko
