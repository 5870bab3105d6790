// The facts of the running system that the engine asks for: whether it runs elevated, which files
// are in use and which programs run, the folders the platform names, the clock, the environment and
// the executable's own path. Texts are UTF-8 as FileSystem.h describes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FolderWalk.h"

namespace brisko::platform {

// The folders that a platform names for itself.
enum class KnownFolder {
  kRecent,           // Windows: the user's recent documents (FOLDERID_Recent)
  kInternetCache,    // Windows: the browser cache of the system (FOLDERID_InternetCache)
  kUserTemp,         // Windows: the user's own temporary folder
  kLocalAppData,     // Windows: the user's local application data (FOLDERID_LocalAppData)
  kLocalAppDataLow,  // Windows: the one of low-integrity programs (FOLDERID_LocalAppDataLow)
  kRoamingAppData,   // Windows: the user's roaming application data (FOLDERID_RoamingAppData)
  kProgramData,      // Windows: the application data of every user (FOLDERID_ProgramData)
  kWindows,          // Windows: the system's own folder (FOLDERID_Windows)
  kSystemRoot,       // POSIX: the root of the system's folders, "/"
  kSharedTemp,       // POSIX: the temporary folder that every user shares, "/tmp"
  kSharedVarTemp,    // POSIX: the one kept across restarts, "/var/tmp"
  // POSIX: the home of the user on whose behalf the program runs. For root started through sudo
  // or pkexec, the home that the user database gives the user they name (SUDO_UID, PKEXEC_UID),
  // whatever HOME says; otherwise HOME when it holds an absolute path; otherwise the user
  // database's home of the real user.
  kHome,
  // POSIX: that user's runtime folder: XDG_RUNTIME_DIR when it holds an absolute path and the
  // program runs as that user, else "/run/user/<user ID>".
  kUserRuntime,
};

class SystemFacts {
 public:
  virtual ~SystemFacts() = default;

  // True when the process may act on other users' files whatever their permissions say: an
  // effective user ID of 0 or the capability CAP_DAC_OVERRIDE or CAP_FOWNER on POSIX, an elevated
  // token on Windows. Such a run opens its locations with FolderWalk::OpenTrustedFolder.
  virtual bool IsElevated() = 0;

  // The identities of the files that any process holds open or has mapped, as far as this process
  // may see them; nullopt when the system does not tell (Windows, where an open file refuses its
  // own deletion unless its opener allowed it).
  virtual std::optional<std::vector<FileIdentity>> FilesInUse() = 0;
  // True when a process runs whose program is named one of `names` (without a ".exe"), by its
  // executable's file name or the name it gives itself; also when that cannot be told.
  virtual bool IsProgramRunning(const std::vector<std::string>& names) = 0;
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

  // The value of an environment variable, its name matched ignoring case (the first match wins);
  // empty when unset.
  virtual std::string GetEnv(std::string_view name) = 0;
  // The running executable's full path, however long; empty when the system cannot tell.
  virtual std::string ExecutablePath() = 0;
};

// The installed facts: the native ones unless a test installed others (ScopedFileSystem).
SystemFacts& System();
// Installs `facts` (not owned; nullptr puts the native ones back) and returns those it replaces.
SystemFacts* Install(SystemFacts* facts);

}  // namespace brisko::platform
