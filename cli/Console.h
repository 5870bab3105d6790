// The console program: the window program's locations, engine and rules, driven by a command line
// (CommandLine.h) and reported as a table or one JSON document (Report.h).
#pragma once

#include <string>
#include <vector>

namespace brisko::cli {

inline constexpr int kAllDone = 0;
// Done, but a location was skipped or something could not be deleted.
inline constexpr int kIncomplete = 1;
// The command line is wrong (an unknown option, command or location name): nothing was done.
inline constexpr int kBadCommandLine = 2;
inline constexpr int kSettingsUnreadable = 3;
// Interrupted: Terminal.h's kInterruptedExitCode.

// Runs the command line `args` (the arguments after the program's name) over the locations that
// the window program offers with the settings file at `settingsFile` (empty: none), and returns
// the exit code. Writes only through Terminal.h: the report to standard output; progress to
// standard error when that is a terminal, else only what went wrong. Speaks the system's language
// (SystemLanguages), except in the JSON document, which is the same in every language.
int RunConsole(const std::vector<std::string>& args, const std::string& settingsFile);

}  // namespace brisko::cli
