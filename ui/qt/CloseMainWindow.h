// Closing the program from outside the main window's own close box: a termination signal, or the
// error box's "Exit Brisko".
#pragma once

class QWidget;

namespace brisko::ui::qt {

// Closes the modal windows open above `mainWindow`, innermost first, as their own close boxes
// would (each one cancels), so that the commands that opened them can return; then closes
// `mainWindow` as its close box does, so a running Analyze or Clean stops first. A modal window
// that refuses to close is left open, and the main window's close still follows.
void CloseMainWindow(QWidget& mainWindow);

}  // namespace brisko::ui::qt
