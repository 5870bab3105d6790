// The junk engine's module: one cleanable location (TJunkItem, JunkItem.h), the scanner that holds
// them all (TBriskoObject, Scanner.h) and the settings file's path (IniFileName,
// SettingsLocation.h). The windows include this header.
//
// Everything here runs on one thread. Handlers are called synchronously and may let the caller's
// window run its pending events, so a handler can call back into the engine in the middle of a
// run; the engine refuses, with EJunkBusy, anything that would free or refill an item being worked
// on.
#pragma once

#include "JunkItem.h"
#include "PathList.h"
#include "Scanner.h"
#include "SettingsLocation.h"
