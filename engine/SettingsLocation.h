// Where the settings file lives, whether the program may change it, and the program's settings
// file (IniFileName).
//
// The settings file is the executable's path with its last extension replaced by ".ini"
// (IniFileNameFor): beside the executable, named after it. That keeps a portable copy, a build
// tree and every Windows program together with its settings.
//
// On a POSIX system two kinds of executable are told apart by where they are:
//
//  - An installed program, one that the package manager put under /usr (IsInstalledProgram), never
//    makes a settings file beside itself, whoever runs it: nothing may write under /usr at run time,
//    and a file there would be read by every user. An elevated run (root, also under sudo or
//    pkexec, or with the capabilities that override file permissions) keeps the system's
//    settings in /etc/<name>/<name>.ini; an ordinary user keeps theirs in the configuration folder:
//    $XDG_CONFIG_HOME/<name>/<name>.ini, or $HOME/.config/<name>/<name>.ini when XDG_CONFIG_HOME is
//    unset, empty or relative. A settings file that an administrator put beside the installed
//    program by hand wins for every user, and is read but never changed: every change is refused
//    with a message that names it, so that nothing lands elsewhere that the file beside would hide.
//    An ordinary user without a usable configuration folder has no settings file: nothing is read,
//    and every change is refused with a message.
//
//  - Any other executable (a portable copy, a build tree, a program copied by hand to /opt) keeps
//    the file beside itself when it may create files in its folder or the file is already there.
//    Otherwise an elevated run uses /etc/<name>/<name>.ini, never a home folder that may be another
//    user's (sudo may keep the invoking user's HOME), and an ordinary user the configuration
//    folder as above; without one the file stays beside the executable.
//
// Windows keeps the file beside the executable in every case.
#pragma once

#include <string>

#include "platform/PathFiles.h"
#include "platform/SystemFacts.h"

namespace brisko {

// Why a program whose own path is unknown has no settings file; the store refuses every write to a
// file without a name with these words.
inline constexpr const char* kUnknownProgramFileMessage =
    "Settings cannot be saved: Brisko could not find its own program file, which tells where the settings file "
    "belongs.";

// Where a program's settings file is and whether the program may change it.
struct TSettingsPlace {
  // The settings file's full path; empty when the program has none, which the store reads as
  // empty and refuses to write (TIniStore).
  std::string file;
  // Empty when the program may change the file; otherwise the message that every change is refused
  // with, for the user to read.
  std::string readOnlyReason;

  bool operator==(const TSettingsPlace&) const = default;
};

// The settings file's full path, fixed by InitializeIniFileName before any window exists.
const std::string& IniFileName();
// Empty when the program may change IniFileName; otherwise why not, in the words that refuse every
// change (the store refuses to write the file then, and the settings window's Add and Remove).
const std::string& IniFileReadOnlyReason();
// Fixes IniFileName and IniFileReadOnlyReason for the running program
// (SettingsPlaceOfRunningProgram).
void InitializeIniFileName();
// Fixes IniFileName beside an executable at `executablePath` (IniFileNameFor), whatever that
// folder allows, and lets it be changed, so that a test can keep its settings file in a folder of
// its own.
void InitializeIniFileName(const std::string& executablePath);
// Fixes IniFileName and IniFileReadOnlyReason as `place` says.
void InitializeIniFileName(const TSettingsPlace& place);
// Clears IniFileName and IniFileReadOnlyReason, as the engine does when the program ends.
void FinalizeIniFileName();

// The settings file that belongs to an executable: its whole path with the last extension
// replaced by ".ini" ("my.tool" gives "my.ini"; a name without extension gets ".ini" appended).
std::string IniFileNameFor(const std::string& executablePath);

// True when the executable at `executablePath` (a full "/"-delimited path, as the system reports
// the running program's: links resolved) was installed by the package manager: it lies under /usr.
bool IsInstalledProgram(const std::string& executablePath);

// What the rule needs to know about the executable's surroundings.
struct TSettingsPlaceFacts {
  // Whether this process may create files in the executable's folder.
  bool executableFolderWritable = false;
  // Whether a settings file of the executable's name exists beside it.
  bool settingsFileBeside = false;
  // Whether the process runs elevated (platform::SystemFacts::IsElevated).
  bool elevated = false;
  // The values of XDG_CONFIG_HOME and HOME; empty when unset.
  std::string xdgConfigHome;
  std::string home;
};

// The settings place of the POSIX executable at `executablePath` (a full "/"-delimited path) in
// the surroundings that `facts` describe, by the rule above.
TSettingsPlace SettingsPlaceFor(const std::string& executablePath, const TSettingsPlaceFacts& facts);

// The facts about the executable at `executablePath`: its folder and settings file asked of
// `files`, the elevation and the environment of `system`.
TSettingsPlaceFacts SettingsPlaceFactsFor(const std::string& executablePath,
                                          platform::PathFiles& files = platform::Paths(),
                                          platform::SystemFacts& system = platform::System());

// The settings place of the running program: on Windows always beside the executable; elsewhere
// SettingsPlaceFor with the facts asked of `files` and `system`. Without a file when the system
// cannot tell where the executable is (or names no absolute path).
TSettingsPlace SettingsPlaceOfRunningProgram(platform::PathFiles& files = platform::Paths(),
                                             platform::SystemFacts& system = platform::System());

// The settings file of the program named `programName` (its file name without extension) in the
// running executable's folder, found by the same rule as that program finds it: a console program
// beside the window program reads the window program's file. Empty when that program has none.
std::string SettingsFileOfProgramBeside(const std::string& programName,
                                        platform::PathFiles& files = platform::Paths(),
                                        platform::SystemFacts& system = platform::System());

}  // namespace brisko
