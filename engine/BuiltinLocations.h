// The three junk locations that the program knows of its own.
#pragma once

#include "BriskoUtils.h"

namespace brisko {

// The icon source of every built-in location: a fixed Windows path, drive C.
inline constexpr const char* kBuiltinIconSource = "C:\\WINDOWS\\Explorer.exe";

// Appends to `scanner.Items()`, in this order: "Recent" (the user profile's Recent folder),
// "Temporary Internet Files" (under the profile's Local Settings) and "Windows Temp Folders" (the
// subfolders of the Windows folder whose names begin with "Temp"). The folders are the values of
// the environment variables "UserProfile" and "WINDIR" joined with the rest by the platform's
// delimiter. Where a variable is unset or empty, its locations stay in the list under their names
// with an empty Path, so that they list, measure and clean nothing. EJunkBusy during a run.
void AppendBuiltinJunkItems(TBriskoObject& scanner);

}  // namespace brisko
