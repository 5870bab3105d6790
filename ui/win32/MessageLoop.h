// The program's message loops: the main one, and the run of pending messages that Analyze and
// Clean make now and then so that the window stays alive. Both give a dialog's keyboard messages
// to the dialog manager first (Tab, the arrow keys, Space and Enter on buttons, Escape), for the
// main window and for any modal window that a command opened.
#pragma once

#include "Win32Ui.h"

namespace brisko::ui::win32 {

// Runs until WM_QUIT and returns its exit code.
int RunMessageLoop();
// Dispatches every message that is pending now, then returns. A WM_QUIT met on the way is posted
// again for the loop that waits for it.
void ProcessPendingMessages();

}  // namespace brisko::ui::win32
