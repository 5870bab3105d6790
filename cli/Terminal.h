// What the console program needs of the system around it: writing UTF-8 text to its standard
// output and standard error, knowing whether standard error is a terminal, and hearing that the
// user wants it to stop.
#pragma once

#include <string_view>

namespace brisko::cli {

// Writes UTF-8 text as it is (to a console on Windows as the characters it stands for). Failures
// are dropped: a reader that went away must not keep the program from finishing its work.
void WriteOut(std::string_view text);
void WriteErr(std::string_view text);

// Whether standard error is a terminal (a console on Windows), where progress may be shown.
bool ErrIsTerminal();

// From here on, Ctrl+C and SIGTERM (and SIGHUP, the terminal closing) only mark the program as
// interrupted, except where the process was started with them ignored; on Windows Ctrl+C,
// Ctrl+Break and closing the console do. SIGPIPE is ignored: output to a reader that went away is
// dropped.
void CatchInterruptions();
// True once one of them came.
bool Interrupted();

// The exit code of an interrupted run: 130 (128 + SIGINT) on POSIX, 1 on Windows.
#ifdef _WIN32
inline constexpr int kInterruptedExitCode = 1;
#else
inline constexpr int kInterruptedExitCode = 130;
#endif

}  // namespace brisko::cli
