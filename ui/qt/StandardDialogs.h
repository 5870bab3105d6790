// The Qt face's standard dialogs: Qt's input dialog, folder chooser and message boxes behind the
// shared dialogs layer (Dialogs.h).
#pragma once

#include "QtText.h"

namespace brisko::ui::qt {

// Makes Qt's dialogs the standard ones; every window of the Qt face calls it before it asks
// anything. Safe to call more than once.
void UseStandardDialogs();

}  // namespace brisko::ui::qt
