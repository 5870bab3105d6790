// The junk locations that the program knows of its own, with the rules that keep their cleaning
// safe (CleanRules.h).
#pragma once

#include "Scanner.h"
#include "platform/FolderWalk.h"
#include "platform/PathFiles.h"
#include "platform/SystemFacts.h"

namespace brisko {

// The icon source of the Windows locations: a fixed Windows path, drive C.
inline constexpr const char* kBuiltinIconSource = "C:\\WINDOWS\\Explorer.exe";

// Appends the locations of the system the program runs on: those of AppendWindowsJunkItems on
// Windows, those of AppendLinuxJunkItems elsewhere. EJunkBusy during a run.
void AppendBuiltinJunkItems(TBriskoObject& scanner, platform::SystemFacts& system = platform::System(),
                            platform::FolderWalk& walk = platform::Walk(),
                            platform::PathFiles& files = platform::Paths());

// Every location below is a row of one table, with its folder named by a known folder (`system`)
// and a path below it, and its rules (CleanRules.h). Apart from the first four of Windows, each is
// appended only where its folder exists and, when it cleans only what its SubPaths reach, one of
// them reaches something there (asked through `walk` and `files`).
//
// Windows, in this order:
//   "Recent": the known folder of recent documents, or "UserProfile" + "\Recent\"; only its own
//     files go (its subfolders hold the jump lists and pinned places), never its "desktop.ini".
//   "Temporary Internet Files": the known folder of the Internet cache, or "UserProfile" +
//     "\Local Settings\Temporary Internet Files\".
//   "Windows Temp Folders": the subfolders of "WINDIR" whose names begin with "Temp"; they stay,
//     and what is in them is cleaned.
//   "Temporary files": the user's own temporary folder, keeping its "Low" folder.
//   The last three delete only what has not been used for 24 hours and no program has open, and
//   remove a subfolder only when nothing newer is left in it. Where a known folder cannot be had,
//   the path is composed from the environment; where a variable is unset or empty too, the
//   location stays in the list with an empty Path, so that it lists, measures and cleans nothing.
//   "Google Chrome cache", "Microsoft Edge cache", "Brave cache": in each profile of the browser's
//     "User Data", its "Cache", "Code Cache" and "GPUCache", and the shader caches beside the
//     profiles; left alone while the browser runs (its process, or its "lockfile").
//   "Firefox cache": each local profile's "cache2", left alone while Firefox runs (its process, or a
//     roaming profile's "parent.lock" held open).
//   "Thumbnail and icon caches": Explorer's "thumbcache_*.db" and "iconcache_*.db".
//   "Crash dumps": the programs' dumps in the local application data's "CrashDumps".
//   "Windows error reports", "Windows error reports (all users)": the reports in the user's and the
//     machine's "ReportArchive" and "ReportQueue" of Windows Error Reporting; the folders stay.
//   "DirectX shader cache", "NVIDIA shader cache", "AMD shader cache", "Intel shader cache": the
//     shaders that DirectX and the graphics drivers compiled.
//   "Recycle Bin (C:)", one for each fixed drive: the user's own items in the drive's
//     "$Recycle.Bin\<the user's SID>", each with its description, which goes after it.
//   "Windows Update downloads", "Delivery Optimization files": what they downloaded, a day old.
//   "Memory dumps": the system's "MEMORY.DMP" and the minidumps of its "Minidump" folder.
//   The last four of these, and the errors of all users, need administrator rights: in an ordinary
//   run they are listed and left alone, and say so. `desktop.ini` always stays.
void AppendWindowsJunkItems(TBriskoObject& scanner, platform::SystemFacts& system = platform::System(),
                            platform::FolderWalk& walk = platform::Walk(),
                            platform::PathFiles& files = platform::Paths());

// Linux, in this order. The home is the invoking user's (KnownFolder::kInvokingUserHome), or HOME
// when it holds an absolute path and the program runs as that user (their home is also
// KnownFolder::kHome); XDG_CACHE_HOME, XDG_DATA_HOME and XDG_CONFIG_HOME count when the environment
// is that user's own (its HOME is that home) and hold absolute paths, else they are ~/.cache,
// ~/.local/share and ~/.config:
//   "Thumbnails", "Thumbnails (~/.thumbnails)": the thumbnail files (32 hexadecimal digits and
//     ".png") in the thumbnail folders; the folders stay.
//   "Firefox cache", "Firefox cache (Snap)", "Firefox cache (Flatpak)", "Chromium cache",
//     "Google Chrome cache", "Microsoft Edge cache": a browser's cache folder, whole, left alone
//     while the browser runs (a process of it, or a profile lock).
//   "Temporary files (/tmp)", "Temporary files (/var/tmp)": the user's own regular files that no
//     process holds and that have not been used for 10 or 30 days; no folder is removed, folders of
//     other users are not entered, and the desktop session's files always stay.
//   "Trash": the items of the user's trash, each with its description, which goes after it.
//   More browsers and mail (Chromium's Snap, Brave, Vivaldi, Opera, Thunderbird), as the browsers
//     above; applications built on Electron (Visual Studio Code, VSCodium, Discord, Slack, Signal,
//     Teams for Linux, Element, Obsidian): the caches in their configuration folder, never their
//     settings or storage, left alone while they run; developer tools' caches (pip, npm, Yarn, Go,
//     Cargo); the Mesa and NVIDIA shader caches; the Flatpak applications' caches, each left alone
//     while its application runs; the previous session's error log.
//   Needing root, listed and left alone in an ordinary run: "APT downloaded packages" (never while
//     APT or dpkg holds its lock), "systemd core dumps", "Crash reports" in /var/crash, "Rotated
//     logs" in /var/log (never a log that a process holds open).
void AppendLinuxJunkItems(TBriskoObject& scanner, platform::SystemFacts& system = platform::System(),
                          platform::FolderWalk& walk = platform::Walk(),
                          platform::PathFiles& files = platform::Paths());

}  // namespace brisko
