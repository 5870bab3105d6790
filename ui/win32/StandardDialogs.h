// The Win32 face's standard dialogs behind the shared dialogs layer (Dialogs.h): the system's
// message boxes, its folder chooser, and a small text-input dialog of the program's own
// (IDD_INPUTTEXT).
#pragma once

#include "Win32Ui.h"

namespace brisko::ui::win32 {

// Makes these dialogs the standard ones; every window of the Win32 face calls it before it asks
// anything. Safe to call more than once.
void UseStandardDialogs();

}  // namespace brisko::ui::win32
