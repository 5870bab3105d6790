// The facts of the running system that the engine asks for: whether it runs elevated, which programs
// run and on whose behalf it runs, the folders the platform names, the clock, the environment and
// the executable's own path. Texts are UTF-8 as FileSystem.h describes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Translation.h"
#include "platform/FolderWalk.h"

namespace brisko::platform {

// The folders that a platform names for itself.
enum class KnownFolder {
  kRecent,         // Windows: the user's recent documents (FOLDERID_Recent)
  kInternetCache,  // Windows: the browser cache of the system (FOLDERID_InternetCache)
  kUserTemp,       // Windows: the user's own temporary folder
  kSharedTemp,     // POSIX: the temporary folder that every user shares, "/tmp"
  kSharedVarTemp,  // POSIX: the one kept across restarts, "/var/tmp"
  // The home folder of the user the program runs as (the effective user): the user database's
  // entry on POSIX, FOLDERID_Profile on Windows.
  kHome,
  // The home folder of the user on whose behalf the program runs: on POSIX the real user, or for
  // root the one that SUDO_UID or PKEXEC_UID names, from the user database; on Windows the
  // process token's user, as kHome.
  kInvokingUserHome,
  // Windows: the user's own folders (FOLDERID_Desktop, _Documents, _Downloads, _Music, _Pictures,
  // _Videos) and the one every user shares (FOLDERID_Public).
  kDesktop,
  kDocuments,
  kDownloads,
  kMusic,
  kPictures,
  kVideos,
  kPublic,
  // Windows: the system's folders (FOLDERID_Windows, _System, _SystemX86, _ProgramFiles,
  // _ProgramFilesX86, _ProgramData) and the folder of every user's profile (FOLDERID_UserProfiles).
  kWindows,
  kSystem,
  kSystemX86,
  kProgramFiles,
  kProgramFilesX86,
  kProgramData,
  kUserProfiles,
  // Windows: the user's local and roaming application data (FOLDERID_LocalAppData,
  // _LocalAppDataLow for low-integrity programs, _RoamingAppData).
  kLocalAppData,
  kLocalAppDataLow,
  kRoamingAppData,
  kSystemRoot,  // POSIX: the root of the system's folders, "/"
  // POSIX: the invoking user's runtime folder: XDG_RUNTIME_DIR when it holds an absolute path and
  // the program runs as that user, else "/run/user/<user ID>".
  kUserRuntime,
};

class SystemFacts {
 public:
  virtual ~SystemFacts() = default;

  // True when the process may act on other users' files whatever their permissions say: an
  // effective user ID of 0 or the capability CAP_DAC_OVERRIDE or CAP_FOWNER on POSIX, an elevated
  // token on Windows.
  virtual bool IsElevated() = 0;

  // True when a process of the user on whose behalf the program runs (the real user, or for root
  // the user that SUDO_UID or PKEXEC_UID names; on Windows the token's user) runs a program named
  // one of `names` (without a ".exe"), by its executable's file name or the name it gives itself.
  // Other users' processes do not count. True as well when it cannot be told: a process of that
  // user whose name cannot be read, processes that the system hides from this one, no list of
  // processes at all.
  virtual bool IsProgramRunning(const std::vector<std::string>& names) = 0;
  // Why it cannot be told on whose behalf the program runs, as a sentence for the user ("SUDO_UID is
  // set to \"abc\", which is not a user ID"); empty when it can. The locations that judge by that
  // user (their files, their running programs) are then left alone.
  virtual TText InvokingUserError() = 0;
  // The full path of a folder that the platform names; empty where it has no such folder or cannot
  // say where it is.
  virtual std::string GetKnownFolder(KnownFolder which) = 0;
  // The current time in seconds since 1970-01-01 UTC.
  virtual std::int64_t CurrentTime() = 0;
  // Windows: the roots of the fixed drives ("C:\\", "D:\\"), in the order of their letters; empty
  // elsewhere.
  virtual std::vector<std::string> FixedDriveRoots() = 0;
  // Windows: the security identifier of the process token's user as text ("S-1-5-21-..."); empty
  // elsewhere, and when it cannot be had.
  virtual std::string UserSid() = 0;
  // The identifiers of the sandboxed applications (Flatpak: "org.gimp.GIMP") that run for the user
  // on whose behalf the program runs: each instance recorded in the runtime folder's ".flatpak"
  // folder whose process still lives. nullopt when that cannot be told; empty elsewhere.
  virtual std::optional<std::vector<std::string>> RunningSandboxedApps() = 0;

  // The value of an environment variable; empty when unset. On Windows its name is matched ignoring
  // case, as the system does (the first match wins); on POSIX exactly, as the system does there
  // ("sudo_uid" is not "SUDO_UID").
  virtual std::string GetEnv(std::string_view name) = 0;
  // The running executable's full path, however long; empty when the system cannot tell.
  virtual std::string ExecutablePath() = 0;
};

// The installed facts: the native ones unless a test installed others (ScopedFileSystem).
SystemFacts& System();
// Installs `facts` (not owned; nullptr puts the native ones back) and returns those it replaces.
SystemFacts* Install(SystemFacts* facts);

}  // namespace brisko::platform
