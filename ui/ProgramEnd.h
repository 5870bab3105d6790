// Ending the program at the user's word from inside a command: the error box's "Exit Brisko".
//
// The face that owns the main window says how (SetProgramEnd): it closes the main window as its
// close box does, so that modal windows open above it are cancelled first, a running Analyze or
// Clean stops first, nothing is saved, and the process ends with exit code 0. The closing may
// happen before EndProgram returns; the command that called it then finishes as it would after
// any error box, and its window is already gone.
#pragma once

#include <functional>

namespace brisko::ui {

// Installs how the program ends (an empty function: no way) and returns the one it replaces.
std::function<void()> SetProgramEnd(std::function<void()> end);

// Ends the program the way the face said. Does nothing when no face has said how.
void EndProgram();

}  // namespace brisko::ui
