// Closing the program from outside: a desktop session ending (SIGTERM) or Ctrl+C in the terminal
// that started it (SIGINT). POSIX only.
#pragma once

class QWidget;

namespace brisko::app {

// From now on SIGTERM and SIGINT close `mainWindow` the way its close box does, so a running
// Analyze or Clean stops first and the program ends with exit code 0. Modal windows open above it
// are closed before it, innermost first, as their own close boxes would (each one cancels), so
// that the commands that opened them can return. Every signal is one such close request.
//
// A signal that the process was started with ignored (SIGINT in a background job of a script)
// stays ignored. Call after the application object exists. The handlers stay installed until the
// process ends; the watch on them belongs to `mainWindow` and ends with it. May be called again
// for a new main window. False when no pipe could be made: the signals then end the process as
// they would without this.
bool CloseOnTerminationSignals(QWidget& mainWindow);

}  // namespace brisko::app
