// Where the settings file lives, and the program's settings file (IniFileName).
//
// The settings file is the executable's path with its last extension replaced by ".ini"
// (IniFileNameFor): beside the executable, named after it. That keeps a portable copy, a build
// tree and every Windows program together with its settings.
//
// An installed program on a POSIX system lives in a folder that ordinary users cannot write
// (/usr/bin), where the first Add would fail. There, and only there (the folder is not writable
// and holds no settings file of the program's name), the file of the same name lives in the
// user's configuration folder, in a folder named after the program:
// $XDG_CONFIG_HOME/<name>/<name>.ini, or $HOME/.config/<name>/<name>.ini when XDG_CONFIG_HOME is
// unset, empty or relative. Without a usable home the file stays beside the executable.
#pragma once

#include <string>

#include "platform/PathFiles.h"
#include "platform/SystemFacts.h"

namespace brisko {

// The settings file's full path, fixed by InitializeIniFileName before any window exists.
const std::string& IniFileName();
// Fixes IniFileName for the running program: beside the executable, or in the user's
// configuration folder when the executable's folder cannot take it (SettingsFileOfRunningProgram).
void InitializeIniFileName();
// Fixes IniFileName beside an executable at `executablePath` (IniFileNameFor), whatever that
// folder allows, so that a test can keep its settings file in a folder of its own.
void InitializeIniFileName(const std::string& executablePath);
// Clears IniFileName, as the engine does when the program ends.
void FinalizeIniFileName();

// The settings file that belongs to an executable: its whole path with the last extension
// replaced by ".ini" ("my.tool" gives "my.ini"; a name without extension gets ".ini" appended).
std::string IniFileNameFor(const std::string& executablePath);

// What the rule needs to know about the executable's surroundings.
struct TSettingsPlaceFacts {
  // Whether this process may create files in the executable's folder.
  bool executableFolderWritable = false;
  // Whether a settings file of the executable's name exists beside it.
  bool settingsFileBeside = false;
  // The values of XDG_CONFIG_HOME and HOME; empty when unset.
  std::string xdgConfigHome;
  std::string home;
};

// The settings file of the executable at `executablePath` (a full "/"-delimited path) in the
// surroundings that `facts` describe.
std::string SettingsFileFor(const std::string& executablePath, const TSettingsPlaceFacts& facts);

// The facts about the executable at `executablePath`: its folder and settings file asked of
// `files`, the environment of `system`.
TSettingsPlaceFacts SettingsPlaceFactsFor(const std::string& executablePath,
                                          platform::PathFiles& files = platform::Paths(),
                                          platform::SystemFacts& system = platform::System());

// The settings file of the running program: on Windows always beside the executable; elsewhere
// SettingsFileFor with the facts asked of `files` and `system`. Empty when the system cannot tell
// where the executable is (or names no absolute path): then there is no settings file, which the
// store reads as empty and refuses to write (TIniStore).
std::string SettingsFileOfRunningProgram(platform::PathFiles& files = platform::Paths(),
                                         platform::SystemFacts& system = platform::System());

// The settings file of the program named `programName` (its file name without extension) in the
// running executable's folder, found by the same rule as that program finds it: a console program
// beside the window program reads the window program's file. Empty when the system cannot tell
// where the executable is.
std::string SettingsFileOfProgramBeside(const std::string& programName,
                                        platform::PathFiles& files = platform::Paths(),
                                        platform::SystemFacts& system = platform::System());

}  // namespace brisko
