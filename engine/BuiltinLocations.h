// The junk locations that the program knows of its own, with the rules that keep their cleaning
// safe (CleanRules.h).
#pragma once

#include "Scanner.h"
#include "platform/PathFiles.h"
#include "platform/SystemFacts.h"

namespace brisko {

// The icon source of the Windows locations: a fixed Windows path, drive C.
inline constexpr const char* kBuiltinIconSource = "C:\\WINDOWS\\Explorer.exe";

// Appends the locations of the system the program runs on: those of AppendWindowsJunkItems on
// Windows, those of AppendLinuxJunkItems elsewhere. EJunkBusy during a run.
void AppendBuiltinJunkItems(TBriskoObject& scanner, platform::SystemFacts& system = platform::System(),
                            platform::PathFiles& files = platform::Paths());

// Appends, in this order:
//   "Recent": the known folder of recent documents, or "UserProfile" + "\Recent\"; only its own
//     files go (its subfolders hold the jump lists and pinned places), never its "desktop.ini".
//   "Temporary Internet Files": the known folder of the Internet cache, or "UserProfile" +
//     "\Local Settings\Temporary Internet Files\".
//   "Windows Temp Folders": the subfolders of "WINDIR" whose names begin with "Temp"; they stay,
//     and what is in them is cleaned.
//   "Temporary files": the user's own temporary folder, keeping its "Low" folder.
// The last three delete only what has not been used for 24 hours and no program has open, and
// remove a subfolder only when nothing newer is left in it. Where a known folder cannot be had, the path is composed from the
// environment; where a variable is unset or empty too, the location stays in the list with an
// empty Path, so that it lists, measures and cleans nothing.
void AppendWindowsJunkItems(TBriskoObject& scanner, platform::SystemFacts& system = platform::System());

// Appends each of these whose folder exists, in this order (XDG_CACHE_HOME, XDG_DATA_HOME and
// XDG_CONFIG_HOME default to ~/.cache, ~/.local/share and ~/.config):
//   "Thumbnails", "Thumbnails (~/.thumbnails)": the thumbnail files (32 hexadecimal digits and
//     ".png") in the thumbnail folders; the folders stay.
//   "Firefox cache", "Firefox cache (Snap)", "Firefox cache (Flatpak)", "Chromium cache",
//     "Google Chrome cache", "Microsoft Edge cache": a browser's cache folder, whole, left alone
//     while the browser runs (a process of it, or a profile lock).
//   "Temporary files (/tmp)", "Temporary files (/var/tmp)": the user's own regular files that no
//     process holds and that have not been used for 10 or 30 days; no folder is removed, folders of
//     other users are not entered, and the desktop session's files always stay.
//   "Trash": the items of the user's trash, each with its description, which goes after it.
void AppendLinuxJunkItems(TBriskoObject& scanner, platform::SystemFacts& system = platform::System(),
                          platform::PathFiles& files = platform::Paths());

}  // namespace brisko
