#include "Locations.h"

#include "BuiltinLocations.h"
#include "CleanRules.h"
#include "JunkItemRun.h"
#include "platform/FileSystem.h"

namespace brisko {

int LoadJunkLocations(TBriskoObject& scanner, const std::string& settingsFile) {
  scanner.LoadCustomPaths(settingsFile);
  const int custom = scanner.Items().Count();
  AppendBuiltinJunkItems(scanner);
  return custom;
}

std::string ForeseenSkipReason(const TJunkItem& item, platform::FolderWalk& walk, platform::SystemFacts& system) {
  // The same checks, in the same order, as a run of Analyze makes before its search.
  std::string reason;
  if (MustLeaveAlone(item.Rules, reason, walk, system)) return reason;
  platform::FolderGuard folder(OpenLocationFolder(item.Path(), item.SettingsFile, walk, system, reason), walk);
  return reason;
}

}  // namespace brisko
