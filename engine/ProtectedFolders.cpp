/*
 * Decides whether a folder must be refused as a custom location, and says why in a sentence for
 * the user. ProtectedFolders collects the paths to guard, from fixed lists, known folders, the
 * environment and the user's own configuration. ProtectedFolderReason then opens each of them and
 * compares file identities instead of path text, so another path to the same folder is still
 * recognised. It also climbs from the protected folders towards the root to see whether the
 * location lies above one. RefusedLocationMessage opens the path and wraps the reason; an empty
 * string means that there is nothing to report.
 */
#include "ProtectedFolders.h"

#include <optional>
#include <string_view>
#include <vector>

#include "platform/Paths.h"

namespace brisko {
namespace {

using platform::FileIdentity;
using platform::FolderGuard;
using platform::FolderHandle;
using platform::KnownFolder;

// How far up from a protected folder the folders above it are looked at: further than any real
// path goes.
constexpr int kMostLevels = 512;
// user-dirs.dirs is a few lines; a larger file is not read.
constexpr std::size_t kUserDirsLimit = 64 * 1024;

// Selects the wording in Sentence. kHome is used for folders found by listing a parent of homes,
// kOwnHome for the homes that the system or the environment names as the user's.
enum class TKind { kSystem, kOwnHome, kHome, kUserFolder, kProgram, kSettingsFile };

struct TProtected {
  std::string path;
  TKind kind;
  std::string name;  // of a standard folder: "Documents"
};

// The sentences that say why. `above` when the location's folder holds the protected one.
std::string Sentence(const std::string& path, const TProtected& what, bool above) {
  // The last two kinds ignore `above`: what is guarded there is the folder around a file, so
  // "holds" is right for that folder and for those above it.
  switch (what.kind) {
    case TKind::kSystem: return path + (above ? " holds folders of the system" : " is a folder of the system");
    case TKind::kOwnHome: return path + (above ? " holds your home folder" : " is your home folder");
    case TKind::kHome: return path + (above ? " holds the home folders of users" : " is the home folder of a user");
    case TKind::kUserFolder:
      return path + (above ? " holds your " : " is your ") + what.name + " folder";
    case TKind::kProgram: return path + " holds Brisko itself";
    case TKind::kSettingsFile: return path + " holds the settings file of Brisko";
  }
  return {};
}

std::string RootSentence(const std::string& path) { return path + " is the root of a file system"; }

// Completes a reason into the message, such as "/usr is a folder of the system: a custom location
// is cleaned whole, so this folder cannot be one."
std::string RefusalSentence(const std::string& reason) {
  return reason + ": a custom location is cleaned whole, so this folder cannot be one.";
}

// Gathers paths without opening the folders they name. Order matters, because the first entry that
// matches supplies the sentence; duplicates cost a little time but change nothing.
class TProtectedList {
 public:
  TProtectedList(platform::SystemFacts& system, platform::PathFiles& files) : system_(system), files_(files) {}

  void Add(const std::string& path, TKind kind, std::string name = {}) {
    // Paths that are not absolute are dropped here, so callers can pass on what a variable or a
    // configuration line gave without checking it first.
    if (platform::IsAbsolutePath(path)) list_.push_back({path, kind, std::move(name)});
  }
  void AddKnown(KnownFolder which, TKind kind, std::string name = {}) {
    Add(system_.GetKnownFolder(which), kind, std::move(name));
  }
  void AddEnv(const char* variable, TKind kind) { Add(system_.GetEnv(variable), kind); }

  // Every folder in `parent`, each as a home folder of a user.
  void AddFoldersIn(const std::string& parent) {
    // Just the parent is noted; ProtectedFolderReason lists it later, when the single folders have
    // been compared.
    if (platform::IsAbsolutePath(parent)) homesIn_.push_back(parent);
  }

#ifndef _WIN32
  // The standard folders of the home `home`, from the user-dirs.dirs in `config`.
  void AddUserFolders(const std::string& home, const std::string& config);
#endif

  const std::vector<TProtected>& Folders() const { return list_; }
  const std::vector<std::string>& HomesIn() const { return homesIn_; }

 private:
  platform::SystemFacts& system_;
  [[maybe_unused]] platform::PathFiles& files_;  // user-dirs.dirs, on POSIX
  std::vector<TProtected> list_;
  std::vector<std::string> homesIn_;
};

#ifndef _WIN32
// The standard folders as user-dirs.dirs names them, and the names the usual ones have.
constexpr struct {
  const char* key;
  const char* name;
  const char* folder;
} kUserFolders[] = {
    {"XDG_DESKTOP_DIR", "Desktop", "Desktop"},     {"XDG_DOCUMENTS_DIR", "Documents", "Documents"},
    {"XDG_DOWNLOAD_DIR", "Downloads", "Downloads"}, {"XDG_MUSIC_DIR", "Music", "Music"},
    {"XDG_PICTURES_DIR", "Pictures", "Pictures"},   {"XDG_VIDEOS_DIR", "Videos", "Videos"},
    {"XDG_PUBLICSHARE_DIR", "Public", "Public"},    {"XDG_TEMPLATES_DIR", "Templates", "Templates"},
};

// The value of a line of user-dirs.dirs (`XDG_DOCUMENTS_DIR="$HOME/Documents"`) as a path: "$HOME"
// at its start stands for `home`; a value that is neither below it nor absolute names nothing.
std::string UserDirsValue(std::string_view quoted, const std::string& home) {
  // The length test keeps a lone quote from counting as both the opening and the closing one.
  if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') return {};
  std::string value;
  for (std::size_t i = 1; i + 1 < quoted.size(); ++i) {
    if (quoted[i] == '\\' && i + 2 < quoted.size()) ++i;
    value += quoted[i];
  }
  constexpr std::string_view kHome = "$HOME";
  // The name has to end there or be followed by "/": "$HOME/Music" with the home /home/user
  // becomes /home/user/Music, while "$HOMEWORK" is left as it is and later dropped by Add as not
  // absolute.
  if (value.compare(0, kHome.size(), kHome) == 0 && (value.size() == kHome.size() || value[kHome.size()] == '/'))
    return home + value.substr(kHome.size());
  return value;
}

void TProtectedList::AddUserFolders(const std::string& home, const std::string& config) {
  // The usual names are added even when the file names other folders, so both are protected, and
  // these remain when the file cannot be read.
  for (const auto& folder : kUserFolders) Add(home + "/" + folder.folder, TKind::kUserFolder, folder.name);
  std::string text;
  if (!platform::IsAbsolutePath(config) ||
      files_.ReadWholeFile(config + "/user-dirs.dirs", text, kUserDirsLimit) != platform::ReadResult::kRead)
    return;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    // A view into `text`, which therefore must not change while the lines are being read.
    std::string_view line(text.data() + at, end - at);
    // Steps over the line break; after a last line without one, this goes past the end and stops
    // the loop.
    at = end + 1;
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) line.remove_suffix(1);
    const std::size_t equals = line.find('=');
    if (line.empty() || line.front() == '#' || equals == std::string_view::npos) continue;
    const std::string_view key = line.substr(0, equals);
    const std::string path = UserDirsValue(line.substr(equals + 1), home);
    if (path == home) continue;  // a folder that the desktop does not use is set to the home folder
    // Used for an XDG_ key that is not in the table, whose folder is protected all the same and
    // reads as "your standard folder".
    std::string name = "standard";
    for (const auto& folder : kUserFolders)
      if (key == folder.key) name = folder.name;
    if (key.substr(0, 4) == "XDG_") Add(path, TKind::kUserFolder, name);
  }
}
#endif

// The folders that a custom location may not be, nor hold, in the order their sentences are
// preferred.
TProtectedList ProtectedFolders(const std::string& settingsFile, [[maybe_unused]] platform::FolderWalk& walk,
                                platform::SystemFacts& system, platform::PathFiles& files) {
  // The list is built from the general to the particular: system, homes, standard folders, then
  // the program and its settings. On POSIX a user whose home is /root therefore gets the sentence
  // about a system folder, since /root is in that list first.
  TProtectedList list(system, files);
#ifdef _WIN32
  for (KnownFolder which : {KnownFolder::kWindows, KnownFolder::kSystem, KnownFolder::kSystemX86,
                            KnownFolder::kProgramFiles, KnownFolder::kProgramFilesX86, KnownFolder::kProgramData,
                            KnownFolder::kUserProfiles})
    list.AddKnown(which, TKind::kSystem);
  // These variables may repeat the known folders above or name different ones; both are guarded,
  // and a repeated path does no harm.
  for (const char* variable : {"WINDIR", "SystemRoot", "ProgramFiles", "ProgramFiles(x86)", "ProgramData"})
    list.AddEnv(variable, TKind::kSystem);
  list.AddEnv("UserProfile", TKind::kOwnHome);
  list.AddKnown(KnownFolder::kHome, TKind::kOwnHome);
  list.AddKnown(KnownFolder::kInvokingUserHome, TKind::kOwnHome);
  static constexpr struct {
    KnownFolder which;
    const char* name;
  } kStandard[] = {{KnownFolder::kDesktop, "Desktop"},     {KnownFolder::kDocuments, "Documents"},
                   {KnownFolder::kDownloads, "Downloads"}, {KnownFolder::kMusic, "Music"},
                   {KnownFolder::kPictures, "Pictures"},   {KnownFolder::kVideos, "Videos"},
                   {KnownFolder::kPublic, "Public"}};
  for (const auto& folder : kStandard) list.AddKnown(folder.which, TKind::kUserFolder, folder.name);
  // The profiles folder itself is already in the list as a system folder; this adds the homes
  // inside it.
  list.AddFoldersIn(system.GetKnownFolder(KnownFolder::kUserProfiles));
#else
  static constexpr const char* kSystemFolders[] = {
      "/bin",       "/boot",          "/dev",           "/etc",           "/home",          "/media",
      "/mnt",       "/opt",           "/proc",          "/root",          "/run",           "/sbin",
      "/snap",      "/srv",           "/sys",           "/usr",           "/var",           "/lib",
      "/lib32",     "/lib64",         "/libx32",        "/usr/bin",       "/usr/sbin",      "/usr/lib",
      "/usr/lib32", "/usr/lib64",     "/usr/libx32",    "/usr/libexec",   "/usr/include",   "/usr/share",
      "/usr/src",   "/usr/local",     "/usr/local/bin", "/usr/local/sbin", "/usr/local/lib", "/usr/local/share",
      "/usr/local/etc", "/var/lib",   "/var/spool",     "/var/mail",      "/var/opt"};
  // Not every system has all of these. One that does not exist fails to open in
  // ProtectedFolderReason and is passed over there.
  for (const char* folder : kSystemFolders) list.Add(folder, TKind::kSystem);
  // Whatever else the system keeps its libraries in.
  {
    // Lists the root for folders whose names begin with "lib". Those in the fixed list turn up
    // again, which is harmless.
    FolderGuard root(walk.OpenFolder("/"), walk);
    platform::EntryList entries;
    if (root.IsOpen() && walk.ListFolder(root.Get(), entries))
      for (std::size_t i = 0; i < entries.Count(); ++i)
        if (entries.Has(i, platform::kEntryFolder) && entries.Name(i).substr(0, 3) == "lib") {
          // Appended rather than "/" + name, which GCC 12 at -O3 mistakes for an overlapping copy.
          std::string folder(1, '/');
          folder += entries.Name(i);
          list.Add(folder, TKind::kSystem);
        }
  }
  list.AddKnown(KnownFolder::kSharedTemp, TKind::kSystem);
  list.AddKnown(KnownFolder::kSharedVarTemp, TKind::kSystem);

  const std::string envHome = system.GetEnv("HOME");
  // HOME has to stay first, because the loop below ties XDG_CONFIG_HOME to index 0.
  const std::string homes[] = {envHome, system.GetKnownFolder(KnownFolder::kHome),
                               system.GetKnownFolder(KnownFolder::kInvokingUserHome)};
  // All homes go in before any standard folder, so that the sentences about homes are preferred.
  for (const std::string& home : homes) list.Add(home, TKind::kOwnHome);
  for (std::size_t i = 0; i < std::size(homes); ++i) {
    const std::string& home = homes[i];
    if (!platform::IsAbsolutePath(home)) continue;
    bool seen = false;
    // The three sources often name the same home; comparing with the earlier ones avoids reading
    // its user-dirs.dirs again.
    for (std::size_t j = 0; j < i; ++j) seen = seen || homes[j] == home;
    if (seen) continue;
    std::string config = home + "/.config";
    const std::string xdgConfig = system.GetEnv("XDG_CONFIG_HOME");
    // XDG_CONFIG_HOME comes from the same environment as HOME, so it is applied to that home
    // alone; the others use their own .config.
    if (i == 0 && platform::IsAbsolutePath(xdgConfig)) config = xdgConfig;
    list.AddUserFolders(home, config);
  }
  list.AddFoldersIn("/home");
#endif
  // The folder around the executable is guarded, as cleaning it would delete the program.
  list.Add(platform::FolderOfPath(system.ExecutablePath()), TKind::kProgram);
  list.Add(platform::FolderOfPath(settingsFile), TKind::kSettingsFile);
  return list;
}

// The identity of the open folder, and of every folder above it up to the root.
template <class Visit>
void ForEachUpwards(platform::FolderWalk& walk, FolderHandle start, Visit visit) {
  // Calls `visit` with each identity until it returns true, beginning with `start` itself. The
  // caller keeps ownership of `start`; `climbed` owns the handle of the folder reached so far.
  std::optional<FileIdentity> identity = walk.Identity(start);
  FolderGuard climbed;
  FolderHandle at = start;
  // A folder whose identity cannot be read ends the climb, as does reaching the level limit.
  for (int level = 0; identity && level < kMostLevels; ++level) {
    if (visit(*identity)) return;
    if (walk.IsRootFolder(at)) return;
    FolderGuard parent(walk.OpenParent(at), walk);
    if (!parent.IsOpen()) return;
    std::optional<FileIdentity> above = walk.Identity(parent.Get());
    // A folder that is its own parent is the top, so going on would visit it again and again.
    if (above == identity) return;
    identity = above;
    // The parent's handle has to outlive this pass, since the next one opens the folder above
    // through it. `at` is taken from `climbed` after the move, when `parent` no longer holds the
    // handle.
    climbed = std::move(parent);
    at = climbed.Get();
  }
}

// Whether the open folder is the root of a file system or drive.
bool IsFileSystemRoot(platform::FolderWalk& walk, FolderHandle folder, const FileIdentity& identity) {
  if (walk.IsRootFolder(folder)) return true;
  FolderGuard parent(walk.OpenParent(folder), walk);
  if (!parent.IsOpen()) return false;
  std::optional<FileIdentity> above = walk.Identity(parent.Get());
  // Catches mount points: when /mnt/disk lies on another volume than /mnt, it is the root of its
  // own file system although folders exist above it.
  return above && above->volume != identity.volume;
}

}  // namespace

std::string ProtectedFolderReason(FolderHandle folder, const std::string& path, const std::string& settingsFile,
                                  platform::FolderWalk& walk, platform::SystemFacts& system,
                                  platform::PathFiles& files) {
  // Without an identity there is nothing to compare, and no reason is given.
  const std::optional<FileIdentity> location = walk.Identity(folder);
  if (!location) return {};
  // Comes before the list, or "/" would be described as holding folders of the system instead of
  // as a root.
  if (IsFileSystemRoot(walk, folder, *location)) return RootSentence(path);
  const TProtectedList list = ProtectedFolders(settingsFile, walk, system, files);
  // A folder that is a protected one says so, before one that holds another.
  std::string holds;
  for (const TProtected& guarded : list.Folders()) {
    FolderGuard open(walk.OpenFolder(guarded.path), walk);
    if (!open.IsOpen()) continue;
    // An exact match returns at once, even when an earlier entry has already filled `holds`.
    if (walk.Identity(open.Get()) == location) return Sentence(path, guarded, false);
    // The first protected folder found below the location supplies the sentence, so later entries
    // need the exact comparison but no climb.
    if (!holds.empty()) continue;
    // With the settings file in /srv/data/conf and the location /srv/data, the climb starts at
    // conf, meets the location one level up and stores "/srv/data holds the settings file of
    // Brisko".
    ForEachUpwards(walk, open.Get(), [&](const FileIdentity& above) {
      if (above != *location) return false;
      holds = Sentence(path, guarded, true);
      return true;
    });
  }
  // Looks for other users' homes. The user's own have had their sentence above, and a location
  // above the parent was noticed there too, as the parent itself is in the list of system folders;
  // so equality is enough here.
  for (const std::string& parent : list.HomesIn()) {
    FolderGuard open(walk.OpenFolder(parent), walk);
    platform::EntryList entries;
    if (!open.IsOpen() || !walk.ListFolder(open.Get(), entries)) continue;
    for (std::size_t i = 0; i < entries.Count(); ++i) {
      // The listing's own type information sorts out other entries before Facts is asked about
      // each remaining one.
      if (!entries.Has(i, platform::kEntryFolder)) continue;
      std::optional<platform::EntryFacts> facts = walk.Facts(open.Get(), entries.CName(i));
      if (facts && facts->kind == platform::EntryKind::kFolder && facts->identity == *location)
        return Sentence(path, {std::string(), TKind::kHome, std::string()}, false);
    }
  }
  // Empty when the location neither is nor holds a protected folder.
  return holds;
}

std::string RefusedLocationMessage(const std::string& path, const std::string& settingsFile,
                                   platform::FolderWalk& walk, platform::SystemFacts& system,
                                   platform::PathFiles& files) {
  // A path that is not absolute, or a folder that does not open, gives no message; an empty result
  // therefore does not prove that the folder exists.
  if (!platform::IsAbsolutePath(path)) return {};
  FolderGuard folder(walk.OpenFolder(path), walk);
  if (!folder.IsOpen()) return {};
  // `folder` stays open during the whole check, so the reason is about the folder that was opened,
  // while `path` serves for the wording.
  const std::string reason = ProtectedFolderReason(folder.Get(), path, settingsFile, walk, system, files);
  return reason.empty() ? reason : RefusalSentence(reason);
}

}  // namespace brisko
