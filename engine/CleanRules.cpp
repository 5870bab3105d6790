#include "CleanRules.h"

#include <algorithm>

#include "AsciiText.h"
#include "NamePattern.h"

namespace brisko {

using platform::EntryFacts;
using platform::EntryKind;
using platform::FolderGuard;
using platform::FolderHandle;

namespace {

bool MatchesAny(const std::vector<std::string>& patterns, std::string_view name) {
  for (const std::string& pattern : patterns)
    if (MatchesSystemNamePattern(pattern, name)) return true;
  return false;
}

bool StartsWith(std::string_view text, std::string_view start) {
  if (text.size() < start.size()) return false;
  return kNamesIgnoreCase ? EqualsIgnoringAsciiCase(text.substr(0, start.size()), start)
                          : text.substr(0, start.size()) == start;
}

bool EndsWith(std::string_view text, std::string_view end) {
  if (text.size() < end.size()) return false;
  return kNamesIgnoreCase ? EqualsIgnoringAsciiCase(text.substr(text.size() - end.size()), end)
                          : text.substr(text.size() - end.size()) == end;
}

std::vector<std::string> SplitNames(std::string_view path) {
  std::vector<std::string> names;
  std::size_t at = 0;
  while (at <= path.size()) {
    std::size_t end = path.find_first_of("/\\", at);
    if (end == std::string_view::npos) end = path.size();
    if (end > at) names.emplace_back(path.substr(at, end - at));
    at = end + 1;
  }
  return names;
}

bool HasWildcard(std::string_view name) { return name.find_first_of("*?[") != std::string_view::npos; }

// Whether something named by `names[at..]` exists below `folder` and passes `leaf` (called with its
// folder and name; nullopt: it cannot be told, which counts as passing), each name a pattern,
// folders entered only when they are real subfolders, and nothing named as one of `keep` is.
template <class Leaf>
bool AnyEntryMatches(platform::FolderWalk& walk, FolderHandle folder, const std::vector<std::string>& names,
                     std::size_t at, Leaf& leaf, const std::vector<std::string>& keep = {}) {
  const std::string& name = names[at];
  bool last = at + 1 == names.size();
  if (!HasWildcard(name)) {
    if (MatchesAny(keep, name)) return false;
    if (last) return leaf(folder, name.c_str()).value_or(true);
    FolderGuard sub(walk.OpenSubfolder(folder, name.c_str()), walk);
    return sub.IsOpen() && AnyEntryMatches(walk, sub.Get(), names, at + 1, leaf, keep);
  }
  platform::EntryList entries;
  if (!walk.ListFolder(folder, entries)) return false;
  for (std::size_t i = 0; i < entries.Count(); ++i) {
    if (!MatchesSystemNamePattern(name, entries.Name(i)) || MatchesAny(keep, entries.Name(i))) continue;
    if (last) {
      if (leaf(folder, entries.CName(i)).value_or(true)) return true;
      continue;
    }
    if (!entries.Has(i, platform::kEntryFolder)) continue;
    FolderGuard sub(walk.OpenSubfolder(folder, entries.CName(i)), walk);
    if (sub.IsOpen() && AnyEntryMatches(walk, sub.Get(), names, at + 1, leaf, keep)) return true;
  }
  return false;
}

// Whether something named by `names[at..]` exists below `folder` (whose path is `path`) and passes
// `leaf` (called with its folder and name; nullopt: it cannot be told, which counts as passing),
// each name a pattern. A profile reached through a link still holds its lock, so folders on the way
// are opened by their paths, following links: only to look, never to change anything.
template <class Leaf>
bool AnyEntryFound(platform::FolderWalk& walk, FolderHandle folder, const std::string& path,
                   const std::vector<std::string>& names, std::size_t at, Leaf& leaf) {
  const std::string& name = names[at];
  bool last = at + 1 == names.size();
  auto below = [&](std::string_view entry) {
    std::string subPath = platform::ChildPrefix(path) + std::string(entry);
    FolderGuard sub(walk.OpenFolder(subPath), walk);
    return sub.IsOpen() && AnyEntryFound(walk, sub.Get(), subPath, names, at + 1, leaf);
  };
  if (!HasWildcard(name)) {
    if (last) return leaf(folder, name.c_str()).value_or(true);
    return below(name);
  }
  platform::EntryList entries;
  if (!walk.ListFolder(folder, entries)) return false;
  for (std::size_t i = 0; i < entries.Count(); ++i) {
    if (!MatchesSystemNamePattern(name, entries.Name(i))) continue;
    if (last) {
      if (leaf(folder, entries.CName(i)).value_or(true)) return true;
      continue;
    }
    if (entries.Has(i, platform::kEntryFolder) || entries.Has(i, platform::kEntryLink)) {
      if (below(entries.Name(i))) return true;
    }
  }
  return false;
}

// Whether any of `entries` (a folder, and a path of name patterns below it) is found and passes
// `leaf`, as AnyEntryFound.
template <class Leaf>
bool AnyEntryOf(const std::vector<std::pair<std::string, std::string>>& entries, platform::FolderWalk& walk,
                Leaf leaf) {
  for (const auto& [folder, pattern] : entries) {
    std::vector<std::string> names = SplitNames(pattern);
    if (names.empty() || !platform::IsAbsolutePath(folder)) continue;
    FolderGuard top(walk.OpenFolder(folder), walk);
    if (top.IsOpen() && AnyEntryFound(walk, top.Get(), folder, names, 0, leaf)) return true;
  }
  return false;
}

}  // namespace

TText RunningAppsReason(const std::vector<std::string>& apps) {
  // TRANSLATORS: %1 is the name of a program ("Firefox").
  if (apps.size() == 1) return Text("%1 is running", {apps.front()});
  std::string names;
  for (const std::string& app : apps) {
    if (!names.empty()) names += ", ";
    names += app;
  }
  // TRANSLATORS: sandboxed applications that run, whose caches are left alone; %1 is how many, %2
  // their names ("org.gimp.GIMP, org.gnome.Maps").
  return TextN("%1 app is running: %2", "%1 apps are running: %2", apps.size(), {std::to_string(apps.size()), names});
}

TText NeedsElevationReason() {
#ifdef _WIN32
  // TRANSLATORS: why a location that only an administrator may clean is left alone.
  return Text("needs administrator rights");
#else
  // TRANSLATORS: why a location that only root may clean is left alone.
  return Text("needs root");
#endif
}

bool MatchesSystemNamePattern(std::string_view pattern, std::string_view name) {
  return MatchesNamePattern(pattern, name, kNamesIgnoreCase);
}

bool TCleanRules::TDescribedItems::IsItem(std::string_view name) const {
  if (!StartsWith(name, ItemPrefix) || name.size() == ItemPrefix.size()) return false;
  return ItemsFolder != DescriptionsFolder || !IsDescription(name);
}

bool TCleanRules::TDescribedItems::IsDescription(std::string_view name) const {
  return name.size() > DescriptionPrefix.size() + Suffix.size() && StartsWith(name, DescriptionPrefix) &&
         EndsWith(name, Suffix);
}

std::string TCleanRules::TDescribedItems::ItemOf(std::string_view name) const {
  return ItemPrefix +
         std::string(name.substr(DescriptionPrefix.size(), name.size() - DescriptionPrefix.size() - Suffix.size()));
}

bool TCleanRules::Any() const {
  return Subfolders != TSubfolders::kRemove || KeepMatchedFolders || !SubPaths.empty() || MinimumAgeSeconds != 0 ||
         OwnerOnly || RegularFilesOnly || NotInUse || !FilePatterns.empty() || !KeepNames.empty() || ElevatedOnly ||
         SandboxedAppFolders || LeaveAloneWhileRunning || DescribedItems;
}

bool AnySubPathMatches(const TCleanRules& rules, platform::FolderWalk& walk, FolderHandle folder) {
  if (rules.SubPaths.empty()) return true;
  auto exists = [&](FolderHandle parent, const char* name) -> std::optional<bool> {
    std::optional<EntryFacts> facts = walk.Facts(parent, name);
    return facts && facts->kind != EntryKind::kNone;
  };
  for (const std::string& subPath : rules.SubPaths) {
    std::vector<std::string> names = SplitNames(subPath);
    if (!names.empty() && AnyEntryMatches(walk, folder, names, 0, exists, rules.KeepNames)) return true;
  }
  return false;
}

TRuleJudge::TRuleJudge(const TCleanRules& rules, platform::SystemFacts& system)
    : rules_(rules),
      needsFacts_(rules.MinimumAgeSeconds > 0 || rules.OwnerOnly || rules.RegularFilesOnly || rules.NotInUse) {
  if (rules.MinimumAgeSeconds > 0) newestAllowed_ = system.CurrentTime() - rules.MinimumAgeSeconds;
  if (rules.SandboxedAppFolders) {
    std::optional<std::vector<std::string>> apps = system.RunningSandboxedApps();
    appsUnknown_ = !apps.has_value();
    if (apps) runningApps_ = std::move(*apps);
  }
}

bool TRuleJudge::NameMayGo(std::string_view name) const {
  if (MatchesAny(rules_.KeepNames, name)) return false;
  return rules_.FilePatterns.empty() || MatchesAny(rules_.FilePatterns, name);
}

bool TRuleJudge::FactsMayGo(const EntryFacts& facts) const {
  if (facts.kind == EntryKind::kNone || facts.kind == EntryKind::kFolder) return false;
  if (rules_.RegularFilesOnly && facts.kind != EntryKind::kFile) return false;
  if (rules_.OwnerOnly && !facts.ownedByInvokingUser) return false;
  if (rules_.MinimumAgeSeconds > 0 && facts.lastUsed > newestAllowed_) return false;
  return true;
}

bool TRuleJudge::FolderNameAllowed(std::string_view name) const {
  if (appsUnknown_) return false;
  for (const std::string& app : runningApps_)
    if (kNamesIgnoreCase ? EqualsIgnoringAsciiCase(app, name) : app == name) return false;
  return !MatchesAny(rules_.KeepNames, name);
}

bool TRuleJudge::FolderMayBeEntered(const EntryFacts& facts) const {
  return facts.kind == EntryKind::kFolder && (!rules_.OwnerOnly || facts.ownedByInvokingUser);
}

bool TRuleJudge::FolderIsOldEnough(const EntryFacts& facts) const {
  return rules_.MinimumAgeSeconds <= 0 || facts.lastUsed <= newestAllowed_;
}

bool MustLeaveAlone(const TCleanRules& rules, TText& reason, platform::FolderWalk& walk,
                    platform::SystemFacts& system) {
  if (rules.ElevatedOnly && !system.IsElevated()) {
    reason = NeedsElevationReason();
    return true;
  }
  if (rules.OwnerOnly || rules.LeaveAloneWhileRunning) {
    // Whose files these are, or whose programs count, cannot be told: judging as root would clean
    // root's files as if they were the user's.
    TText unknownUser = system.InvokingUserError();
    if (!unknownUser.empty()) {
      reason = std::move(unknownUser);
      return true;
    }
  }
  if (!rules.LeaveAloneWhileRunning) return false;
  const TCleanRules::TProgram& program = *rules.LeaveAloneWhileRunning;
  bool running = !program.Processes.empty() && system.IsProgramRunning(program.Processes);
  // A lock counts by being there; what cannot be told counts as there.
  running = running || AnyEntryOf(program.Locks, walk, [&](FolderHandle parent, const char* name) -> std::optional<bool> {
              std::optional<EntryFacts> facts = walk.Facts(parent, name);
              if (!facts) return std::nullopt;
              return facts->kind != EntryKind::kNone;
            });
  // A held file counts while a process has it open; what cannot be told counts as held.
  running = running || AnyEntryOf(program.HeldFiles, walk, [&](FolderHandle parent, const char* name) -> std::optional<bool> {
              std::optional<EntryFacts> facts = walk.Facts(parent, name);
              if (!facts) return std::nullopt;
              if (facts->kind == EntryKind::kNone) return false;
              return walk.UseOf(parent, name) != platform::FileUse::kUnused;
            });
  // TRANSLATORS: %1 is the name of a program ("Firefox").
  if (running) reason = Text("%1 is running", {program.Name});
  return running;
}

}  // namespace brisko
