// The list of locations that both programs offer, the window and the console one, and what can be
// told about a location before it is searched.
#pragma once

#include <string>

#include "BriskoUtils.h"

namespace brisko {

// Replaces the scanner's Items with the locations the programs offer, in the order they offer
// them: one per section of the settings file at `settingsFile` (TBriskoObject::LoadCustomPaths),
// then the built-in ones of the system it runs on (AppendBuiltinJunkItems). Returns how many came
// from the settings file; they stand first. An error of the settings file passes on, leaving in
// Items the locations read before it and no built-in one. EJunkBusy during a run.
int LoadJunkLocations(TBriskoObject& scanner, const std::string& settingsFile);

// Why the next Analyze of `item` would leave its folder alone, in Analyze's own words (its
// SkipReason), found without searching anything: its Path is not absolute, its Rules say so now (a
// browser runs), another user can change where the Path leads, or the Path of a
// location of the settings file leads to a protected folder (ProtectedFolders.h). Empty when
// Analyze would search the folder, and when there is nothing to search (an empty Path, or no
// folder there). Opens the folder to check it, and closes it again.
std::string ForeseenSkipReason(const TJunkItem& item, platform::FolderWalk& walk = platform::Walk(),
                               platform::SystemFacts& system = platform::System());

}  // namespace brisko
