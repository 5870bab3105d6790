#include "CleanRules.h"

#include <algorithm>

#include "NamePattern.h"

namespace brisko {

using platform::EntryFacts;
using platform::EntryKind;
using platform::FolderGuard;
using platform::FolderHandle;

namespace {

#ifdef _WIN32
constexpr bool kNamesIgnoreCase = true;
#else
constexpr bool kNamesIgnoreCase = false;
#endif

bool MatchesAny(const std::vector<std::string>& patterns, std::string_view name) {
  for (const std::string& pattern : patterns)
    if (MatchesNamePattern(pattern, name, kNamesIgnoreCase)) return true;
  return false;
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

// Whether something named by `names[at..]` exists below `folder` (whose path is `path`), each name a
// pattern. A profile reached through a link still holds its lock, so folders on the way are opened
// by their paths, following links: only to look, never to change anything.
bool AnyEntryMatches(platform::FolderWalk& walk, FolderHandle folder, const std::string& path,
                     const std::vector<std::string>& names, std::size_t at) {
  const std::string& name = names[at];
  bool last = at + 1 == names.size();
  auto below = [&](std::string_view entry) {
    std::string subPath = platform::ChildPrefix(path) + std::string(entry);
    FolderGuard sub(walk.OpenFolder(subPath), walk);
    return sub.IsOpen() && AnyEntryMatches(walk, sub.Get(), subPath, names, at + 1);
  };
  if (!HasWildcard(name)) {
    if (last) {
      std::optional<EntryFacts> facts = walk.Facts(folder, name.c_str());
      return !facts || facts->kind != EntryKind::kNone;  // what cannot be told counts as there
    }
    return below(name);
  }
  platform::EntryList entries;
  if (!walk.ListFolder(folder, entries)) return false;
  for (std::size_t i = 0; i < entries.Count(); ++i) {
    if (!MatchesNamePattern(name, entries.Name(i), kNamesIgnoreCase)) continue;
    if (last) return true;
    if (entries.Has(i, platform::kEntryFolder) || entries.Has(i, platform::kEntryLink)) {
      if (below(entries.Name(i))) return true;
    }
  }
  return false;
}

}  // namespace

bool TCleanRules::Any() const {
  return Subfolders != TSubfolders::kRemove || KeepMatchedFolders || MinimumAgeSeconds != 0 || OwnerOnly ||
         RegularFilesOnly || NotInUse || !FilePattern.empty() || !KeepNames.empty() || LeaveAloneWhileRunning ||
         DescribedItems;
}

TRuleJudge::TRuleJudge(const TCleanRules& rules, platform::SystemFacts& system)
    : rules_(rules),
      needsFacts_(rules.MinimumAgeSeconds > 0 || rules.OwnerOnly || rules.RegularFilesOnly || rules.NotInUse) {
  if (rules.MinimumAgeSeconds > 0) newestAllowed_ = system.CurrentTime() - rules.MinimumAgeSeconds;
}

bool TRuleJudge::NameMayGo(std::string_view name) const {
  if (MatchesAny(rules_.KeepNames, name)) return false;
  return rules_.FilePattern.empty() || MatchesNamePattern(rules_.FilePattern, name, kNamesIgnoreCase);
}

bool TRuleJudge::FactsMayGo(const EntryFacts& facts) const {
  if (facts.kind == EntryKind::kNone || facts.kind == EntryKind::kFolder) return false;
  if (rules_.RegularFilesOnly && facts.kind != EntryKind::kFile) return false;
  if (rules_.OwnerOnly && !facts.ownedByInvokingUser) return false;
  if (rules_.MinimumAgeSeconds > 0 && facts.lastUsed > newestAllowed_) return false;
  return true;
}

bool TRuleJudge::FolderNameAllowed(std::string_view name) const { return !MatchesAny(rules_.KeepNames, name); }

bool TRuleJudge::FolderMayBeEntered(const EntryFacts& facts) const {
  return facts.kind == EntryKind::kFolder && (!rules_.OwnerOnly || facts.ownedByInvokingUser);
}

bool TRuleJudge::FolderIsOldEnough(const EntryFacts& facts) const {
  return rules_.MinimumAgeSeconds <= 0 || facts.lastUsed <= newestAllowed_;
}

bool MustLeaveAlone(const TCleanRules& rules, TText& reason, platform::FolderWalk& walk,
                    platform::SystemFacts& system) {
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
  for (std::size_t i = 0; !running && i < program.Locks.size(); ++i) {
    const auto& [folder, pattern] = program.Locks[i];
    std::vector<std::string> names = SplitNames(pattern);
    if (names.empty() || !platform::IsAbsolutePath(folder)) continue;
    FolderGuard top(walk.OpenFolder(folder), walk);
    running = top.IsOpen() && AnyEntryMatches(walk, top.Get(), folder, names, 0);
  }
  // TRANSLATORS: %1 is the name of a program ("Firefox").
  if (running) reason = Text("%1 is running", {program.Name});
  return running;
}

}  // namespace brisko
