#include "BuiltinLocations.h"

#include <optional>

#include "Translation.h"

namespace brisko {
namespace {

using platform::KnownFolder;
using TSubfolders = TCleanRules::TSubfolders;
using TFormat = TCleanRules::TDescribedItems::TFormat;

constexpr char kD = platform::kPathDelimiter;
constexpr std::int64_t kDay = 24 * 60 * 60;

// `base` followed by `rest`; empty when `base` is empty, so that a location whose variable is not
// set never stands for a folder at the root of the drive.
std::string Under(const std::string& base, const std::string& rest) { return base.empty() ? base : base + rest; }

std::unique_ptr<TJunkItem> Make(const std::string& name, const std::string& path) {
  auto item = std::make_unique<TJunkItem>();
  item->Name = name;
  item->SetPath(path);
  return item;
}

// ---------------------------------------------------------------------------------------------
// The catalogue: each location a row of data. A row names its folder by a base that the system
// gives (a known folder, the home, an XDG folder) and a path below it, "/"-separated; its rules
// are those of TCleanRules.

enum class TBase : std::uint8_t {
  // Linux
  kSystemRoot,  // "/"
  kHome,
  kCache,   // $XDG_CACHE_HOME
  kConfig,  // $XDG_CONFIG_HOME
  kData,    // $XDG_DATA_HOME
  kSharedTemp,
  kSharedVarTemp,
  // Windows
  kLocalAppData,
  kLocalAppDataLow,
  kRoamingAppData,
  kProgramData,
  kWindows,
  // The folder that holds both the local application data and that of low-integrity programs
  // ("AppData"); a SubPath's "<Local>" and "<LocalLow>" stand for their names in it.
  kAppData,
  // The root of each fixed drive, one location for each: "Recycle Bin (C:)". "<SID>" in the path
  // stands for the user's security identifier.
  kEachFixedDrive,
};

struct TFolderRef {
  TFolderRef(TBase b = TBase::kSystemRoot, std::string p = {}) : base(b), path(std::move(p)) {}
  TBase base;
  std::string path;
};

struct TProgramRow {
  std::string name{};
  std::vector<std::string> processes{};
  std::vector<std::pair<TFolderRef, std::string>> locks{};
  std::vector<std::pair<TFolderRef, std::string>> heldFiles{};
};

struct TRow {
  std::string name{};
  TFolderRef folder{};
  std::vector<std::string> subPaths{};
  std::vector<std::string> filePatterns{};
  TSubfolders subfolders = TSubfolders::kRemove;
  bool keepMatchedFolders = false;
  std::int64_t minimumAge = 0;
  bool ownerOnly = false;
  bool regularFilesOnly = false;
  bool notInUse = false;
  bool elevatedOnly = false;
  bool sandboxedAppFolders = false;
  std::vector<std::string> keepNames{};
  std::optional<TProgramRow> program{};
  std::optional<TCleanRules::TDescribedItems> described{};
  std::vector<std::string> icons{};
};

// What the bases stand for on this run; empty where the system has no such folder.
struct TBases {
  std::string systemRoot, home, cache, config, data, sharedTemp, sharedVarTemp;
  std::string localAppData, localAppDataLow, roamingAppData, programData, windows;
  std::string appData, localName, localLowName;  // kAppData, and the two folders' names in it
  std::string sid;
};

std::string Native(std::string path) {
  for (char& c : path)
    if (c == '/') c = kD;
  return path;
}

std::string BaseFolder(const TBases& bases, TBase base) {
  switch (base) {
    case TBase::kSystemRoot: return bases.systemRoot;
    case TBase::kHome: return bases.home;
    case TBase::kCache: return bases.cache;
    case TBase::kConfig: return bases.config;
    case TBase::kData: return bases.data;
    case TBase::kSharedTemp: return bases.sharedTemp;
    case TBase::kSharedVarTemp: return bases.sharedVarTemp;
    case TBase::kLocalAppData: return bases.localAppData;
    case TBase::kLocalAppDataLow: return bases.localAppDataLow;
    case TBase::kRoamingAppData: return bases.roamingAppData;
    case TBase::kProgramData: return bases.programData;
    case TBase::kWindows: return bases.windows;
    case TBase::kAppData: return bases.appData;
    case TBase::kEachFixedDrive: return {};
  }
  return {};
}

// The folder's full path; empty when its base is unknown here.
std::string Resolve(const TBases& bases, const TFolderRef& ref) {
  std::string base = BaseFolder(bases, ref.base);
  if (base.empty()) return {};
  return ref.path.empty() ? base : platform::ChildPrefix(base) + Native(ref.path);
}

std::vector<std::pair<std::string, std::string>> ResolveAll(const TBases& bases,
                                                            const std::vector<std::pair<TFolderRef, std::string>>& refs) {
  std::vector<std::pair<std::string, std::string>> resolved;
  for (const auto& [ref, pattern] : refs) {
    std::string folder = Resolve(bases, ref);
    if (!folder.empty()) resolved.emplace_back(folder, pattern);
  }
  return resolved;
}

// The row's SubPaths with "<Local>" and "<LocalLow>" put in; one whose folder is not in the
// "AppData" folder is left out.
std::vector<std::string> SubPathsOf(const TBases& bases, const TRow& row) {
  std::vector<std::string> paths;
  for (const std::string& path : row.subPaths) {
    std::string resolved = path;
    for (const auto& [token, name] : {std::pair<std::string, std::string>{"<LocalLow>", bases.localLowName},
                                      std::pair<std::string, std::string>{"<Local>", bases.localName}}) {
      if (resolved.rfind(token, 0) != 0) continue;
      resolved = name.empty() ? std::string() : name + resolved.substr(token.size());
      break;
    }
    if (!resolved.empty()) paths.push_back(resolved);
  }
  return paths;
}

std::unique_ptr<TJunkItem> ItemOfRow(const TRow& row, const std::string& name, const std::string& path,
                                     const TBases& bases) {
  auto item = Make(name, path);
  TCleanRules& rules = item->Rules;
  rules.Subfolders = row.subfolders;
  rules.KeepMatchedFolders = row.keepMatchedFolders;
  rules.SubPaths = SubPathsOf(bases, row);
  rules.MinimumAgeSeconds = row.minimumAge;
  rules.OwnerOnly = row.ownerOnly;
  rules.RegularFilesOnly = row.regularFilesOnly;
  rules.NotInUse = row.notInUse;
  rules.FilePatterns = row.filePatterns;
  rules.KeepNames = row.keepNames;
  rules.ElevatedOnly = row.elevatedOnly;
  rules.SandboxedAppFolders = row.sandboxedAppFolders;
  rules.DescribedItems = row.described;
  if (row.program)
    rules.LeaveAloneWhileRunning = TCleanRules::TProgram{row.program->name, row.program->processes,
                                                         ResolveAll(bases, row.program->locks),
                                                         ResolveAll(bases, row.program->heldFiles)};
  item->IconNames = row.icons;
  return item;
}

// Whether a row's folder is there to be listed: the folder exists, and when the row cleans only
// what its SubPaths reach, one of them reaches something.
bool FolderIsThere(const TJunkItem& item, platform::FolderWalk& walk, platform::PathFiles& files) {
  if (item.Path().empty() || !files.IsExistingFolder(item.Path())) return false;
  if (item.Rules.SubPaths.empty()) return true;
  platform::FolderGuard folder(walk.OpenFolder(item.Path()), walk);
  return folder.IsOpen() && AnySubPathMatches(item.Rules, walk, folder.Get());
}

// What a drive's line calls it: its root without the delimiter ("C:"), or the root folder's name.
std::string DriveName(std::string root) {
  while (!root.empty() && platform::IsPathDelimiter(root.back())) root.pop_back();
  std::size_t at = root.size();
  while (at > 0 && !platform::IsPathDelimiter(root[at - 1])) --at;
  return root.substr(at);
}

// Appends an item for each row whose folder is there.
void AppendRows(TBriskoObject& scanner, const std::vector<TRow>& rows, const TBases& bases,
                std::vector<std::string> fixedDrives, platform::FolderWalk& walk, platform::PathFiles& files,
                const char* iconSource) {
  for (const TRow& row : rows) {
    std::vector<std::pair<std::string, std::string>> places;  // name, folder
    if (row.folder.base == TBase::kEachFixedDrive) {
      std::string path = row.folder.path;
      std::size_t sid = path.find("<SID>");
      if (sid != std::string::npos) {
        if (bases.sid.empty()) continue;
        path.replace(sid, 5, bases.sid);
      }
      for (const std::string& drive : fixedDrives)
        places.emplace_back(row.name + " (" + DriveName(drive) + ")", platform::ChildPrefix(drive) + Native(path));
    } else {
      places.emplace_back(row.name, Resolve(bases, row.folder));
    }
    for (const auto& [name, path] : places) {
      auto item = ItemOfRow(row, name, path, bases);
      if (!FolderIsThere(*item, walk, files)) continue;
      if (iconSource) item->SetIconSource(iconSource);
      scanner.Items().Add(std::move(item));
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Windows

// What a Chromium browser keeps in each profile of its "User Data" folder and beside them that is
// cache: the HTTP cache, the compiled scripts and the GPU's shaders. Never the profile's other
// folders (cookies, history, logins, storage, Service Worker, extensions).
std::vector<std::string> ChromiumCaches() {
  std::vector<std::string> paths;
  for (const char* profile : {"Default", "Profile *", "Guest Profile", "System Profile"})
    for (const char* cache : {"Cache", "Code Cache", "GPUCache"}) paths.push_back(std::string(profile) + "/" + cache);
  for (const char* cache : {"ShaderCache", "GrShaderCache", "GraphiteDawnCache"}) paths.emplace_back(cache);
  return paths;
}

TRow ChromiumOnWindows(const char* name, const char* userData, const char* program, const char* process) {
  return TRow{.name = name,
              .folder = {TBase::kLocalAppData, userData},
              .subPaths = ChromiumCaches(),
              .keepMatchedFolders = true,
              // A file that the browser deletes when it closes.
              .program = TProgramRow{program, {process}, {{{TBase::kLocalAppData, userData}, "lockfile"}}, {}}};
}

const std::vector<TRow>& WindowsRows() {
  static const std::vector<TRow> rows = [] {
    std::vector<TRow> r;
    r.push_back(ChromiumOnWindows(Msg("Google Chrome cache"), "Google/Chrome/User Data", "Google Chrome", "chrome"));
    r.push_back(ChromiumOnWindows(Msg("Microsoft Edge cache"), "Microsoft/Edge/User Data", "Microsoft Edge", "msedge"));
    r.push_back(ChromiumOnWindows(Msg("Brave cache"), "BraveSoftware/Brave-Browser/User Data", "Brave", "brave"));
    // The profiles' local halves hold the cache; their roaming halves, never touched, hold the
    // lock that Firefox keeps open without sharing while it runs.
    r.push_back({.name = Msg("Firefox cache"),
                 .folder = {TBase::kLocalAppData, "Mozilla/Firefox/Profiles"},
                 .subPaths = {"*/cache2"},
                 .keepMatchedFolders = true,
                 .program = TProgramRow{"Firefox",
                                        {"firefox"},
                                        {},
                                        {{{TBase::kRoamingAppData, "Mozilla/Firefox/Profiles"}, "*/parent.lock"}}}});
    r.push_back({.name = Msg("Thumbnail and icon caches"),
                 .folder = {TBase::kLocalAppData, "Microsoft/Windows/Explorer"},
                 .filePatterns = {"thumbcache_*.db", "iconcache_*.db"},
                 .subfolders = TSubfolders::kIgnore});
    r.push_back({.name = Msg("Crash dumps"), .folder = {TBase::kLocalAppData, "CrashDumps"}});
    r.push_back({.name = Msg("Windows error reports"),
                 .folder = {TBase::kLocalAppData, "Microsoft/Windows/WER"},
                 .subPaths = {"ReportArchive", "ReportQueue"},
                 .keepMatchedFolders = true});
    r.push_back({.name = Msg("Windows error reports (all users)"),
                 .folder = {TBase::kProgramData, "Microsoft/Windows/WER"},
                 .subPaths = {"ReportArchive", "ReportQueue"},
                 .keepMatchedFolders = true,
                 .elevatedOnly = true});
    r.push_back({.name = Msg("DirectX shader cache"), .folder = {TBase::kLocalAppData, "D3DSCache"}});
    r.push_back({.name = Msg("NVIDIA shader cache"),
                 .folder = {TBase::kAppData, ""},
                 .subPaths = {"<Local>/NVIDIA/DXCache", "<Local>/NVIDIA/GLCache",
                              "<LocalLow>/NVIDIA/PerDriverVersion/DXCache", "<LocalLow>/NVIDIA/PerDriverVersion/GLCache"},
                 .keepMatchedFolders = true});
    r.push_back({.name = Msg("AMD shader cache"),
                 .folder = {TBase::kLocalAppData, "AMD"},
                 .subPaths = {"DxCache", "DxcCache", "VkCache", "GLCache", "Dx9Cache", "OglCache"},
                 .keepMatchedFolders = true});
    r.push_back({.name = Msg("Intel shader cache"),
                 .folder = {TBase::kAppData, ""},
                 .subPaths = {"<LocalLow>/Intel/ShaderCache", "<Local>/Intel/ShaderCache"},
                 .keepMatchedFolders = true});
    // Each deleted file or folder is "$R" and six characters, its description "$I" and the same.
    r.push_back({.name = Msg("Recycle Bin"),
                 .folder = {TBase::kEachFixedDrive, "$Recycle.Bin/<SID>"},
                 .described = TCleanRules::TDescribedItems{"", "", "", "$R", "$I", TFormat::kRecycleBinI}});
    // What Windows Update has downloaded; a day's age keeps a download that is going on.
    r.push_back({.name = Msg("Windows Update downloads"),
                 .folder = {TBase::kWindows, "SoftwareDistribution/Download"},
                 .minimumAge = kDay,
                 .elevatedOnly = true,
                 .program = TProgramRow{"Windows Update", {"wuauclt", "MoUsoCoreWorker", "TiWorker"}, {}, {}}});
    r.push_back({.name = Msg("Delivery Optimization files"),
                 .folder = {TBase::kWindows,
                            "ServiceProfiles/NetworkService/AppData/Local/Microsoft/Windows/DeliveryOptimization/Cache"},
                 .minimumAge = kDay,
                 .elevatedOnly = true});
    r.push_back({.name = Msg("Memory dumps"),
                 .folder = {TBase::kWindows, ""},
                 .subPaths = {"MEMORY.DMP", "Minidump/*.dmp"},
                 .subfolders = TSubfolders::kIgnore,
                 .elevatedOnly = true});
    for (TRow& row : r) row.keepNames.push_back("desktop.ini");  // the shell's own name and icon of a folder
    return r;
  }();
  return rows;
}

std::unique_ptr<TJunkItem> WindowsItem(const char* name, const std::string& path, std::int64_t minimumAge) {
  auto item = Make(name, path);
  item->SetIconSource(kBuiltinIconSource);
  item->Rules.MinimumAgeSeconds = minimumAge;
  // A temporary file that a program has open is one it still works with, however old it is.
  item->Rules.NotInUse = minimumAge > 0;
  // The shell keeps a folder's own name and icon in it.
  item->Rules.KeepNames = {"desktop.ini"};
  return item;
}

std::string KnownOr(platform::SystemFacts& system, KnownFolder which, const std::string& fallback) {
  std::string path = system.GetKnownFolder(which);
  return path.empty() ? fallback : path;
}

// The last name of `path` when it lies right in `parent`; empty otherwise.
std::string NameIn(const std::string& parent, const std::string& path) {
  if (parent.empty() || path.empty() || platform::FolderOfPath(path) != parent) return {};
  return path.substr(platform::ChildPrefix(parent).size());
}

// ---------------------------------------------------------------------------------------------
// Linux

// A folder named by an XDG variable, which counts only when it holds an absolute path and the
// environment is the invoking user's own, else `home` followed by the default.
std::string XdgFolder(platform::SystemFacts& system, const char* variable, const std::string& home,
                      const std::string& fallback, bool ownEnvironment) {
  std::string value = ownEnvironment ? system.GetEnv(variable) : std::string();
  if (platform::IsAbsolutePath(value)) return value;
  return platform::IsAbsolutePath(home) ? home + "/" + fallback : std::string();
}

std::string ThumbnailPattern() {
  // The names that thumbnailers give: the MD5 of the image's URI in hexadecimal.
  std::string pattern;
  for (int i = 0; i < 32; ++i) pattern += "[0-9a-f]";
  return pattern + ".png";
}

TRow Thumbnails(const char* name, TFolderRef folder) {
  return {.name = name,
          .folder = std::move(folder),
          .filePatterns = {ThumbnailPattern()},
          .subfolders = TSubfolders::kKeep,  // normal, large, x-large, xx-large, fail
          .icons = {"image-x-generic"}};
}

TProgramRow Firefox(TFolderRef profiles) {
  // A profile's "lock" is a link that exists while Firefox has the profile open.
  return {"Firefox", {"firefox", "firefox-esr", "firefox-bin"}, {{std::move(profiles), "*/lock"}}, {}};
}

// A browser built on Chromium, or an application built on Electron: its user-data folder holds a
// link named SingletonLock while it runs.
TProgramRow Chromium(const char* name, std::vector<std::string> processes, TFolderRef userData,
                     std::vector<std::string> moreLocks = {}) {
  TProgramRow program{name, std::move(processes), {{userData, "SingletonLock"}}, {}};
  for (std::string& lock : moreLocks) program.locks.emplace_back(userData, std::move(lock));
  return program;
}

TRow BrowserCache(const char* name, TFolderRef cache, TProgramRow program, std::vector<std::string> icons) {
  return {.name = name, .folder = std::move(cache), .program = std::move(program), .icons = std::move(icons)};
}

// What an application built on Electron keeps in its user-data folder that is cache (Chromium's
// HTTP cache, compiled scripts and shaders, also those of its sessions' partitions); never its
// settings, its storage or its Service Worker.
TRow ElectronCache(const char* name, TFolderRef userData, const char* program, std::vector<std::string> processes,
                   std::vector<std::string> icons, std::vector<std::string> moreCaches = {},
                   std::vector<std::string> moreLocks = {}) {
  std::vector<std::string> caches{"Cache",     "Code Cache",        "GPUCache",
                                  "DawnCache", "DawnWebGPUCache",   "DawnGraphiteCache",
                                  "Partitions/*/Cache", "Partitions/*/Code Cache", "Partitions/*/GPUCache"};
  caches.insert(caches.end(), moreCaches.begin(), moreCaches.end());
  icons.push_back("applications-internet");
  return {.name = name,
          .folder = userData,
          .subPaths = std::move(caches),
          .keepMatchedFolders = true,
          .program = Chromium(program, std::move(processes), userData, std::move(moreLocks)),
          .icons = std::move(icons)};
}

TRow VisualStudioCode(const char* name, TFolderRef userData, const char* program, const char* process,
                      std::vector<std::string> icons) {
  // Compiled extension code (CachedData) too; the running editor also keeps "code.lock".
  return ElectronCache(name, std::move(userData), program, {process}, std::move(icons), {"CachedData"}, {"code.lock"});
}

TRow SharedTemp(const char* name, TBase base, std::int64_t days) {
  return {.name = name,
          .folder = {base, ""},
          .subfolders = TSubfolders::kKeep,
          .minimumAge = days * kDay,
          .ownerOnly = true,
          .regularFilesOnly = true,
          .notInUse = true,
          // What a running desktop session keeps here: X servers' locks and sockets, the session's
          // authority files, services' private folders, sound, SSH agents, terminal multiplexers
          // and Kerberos tickets.
          .keepNames = {".X*-lock", ".*-unix", "xauth*", "systemd-private-*", "kde-*", "ksocket-*", "pulse-*", "ssh-*",
                        "tmux-*", "krb5cc*", "snap-private-tmp"},
          .icons = {"folder-temp", "folder"}};
}

const std::vector<TRow>& LinuxRows() {
  static const std::vector<TRow> rows = [] {
    std::vector<TRow> r;
    r.push_back(Thumbnails(Msg("Thumbnails"), {TBase::kCache, "thumbnails"}));
    r.push_back(Thumbnails(Msg("Thumbnails (~/.thumbnails)"), {TBase::kHome, ".thumbnails"}));
    const std::vector<std::string> firefoxIcons{"firefox", "firefox-esr"};
    r.push_back(BrowserCache(Msg("Firefox cache"), {TBase::kCache, "mozilla/firefox"},
                             [] {
                               TProgramRow p = Firefox({TBase::kHome, ".mozilla/firefox"});
                               p.locks.emplace_back(TFolderRef{TBase::kConfig, "mozilla/firefox"}, "*/lock");
                               return p;
                             }(),
                             firefoxIcons));
    r.push_back(BrowserCache(Msg("Firefox cache (Snap)"), {TBase::kHome, "snap/firefox/common/.cache/mozilla/firefox"},
                             Firefox({TBase::kHome, "snap/firefox/common/.mozilla/firefox"}), firefoxIcons));
    r.push_back(BrowserCache(Msg("Firefox cache (Flatpak)"),
                             {TBase::kHome, ".var/app/org.mozilla.firefox/cache/mozilla/firefox"},
                             Firefox({TBase::kHome, ".var/app/org.mozilla.firefox/.mozilla/firefox"}), firefoxIcons));
    const std::vector<std::string> chromiumProcesses{"chromium", "chromium-browser"};
    r.push_back(BrowserCache(Msg("Chromium cache"), {TBase::kCache, "chromium"},
                             Chromium("Chromium", chromiumProcesses, {TBase::kConfig, "chromium"}),
                             {"chromium", "chromium-browser"}));
    r.push_back(BrowserCache(Msg("Google Chrome cache"), {TBase::kCache, "google-chrome"},
                             Chromium("Google Chrome", {"chrome", "google-chrome"}, {TBase::kConfig, "google-chrome"}),
                             {"google-chrome"}));
    r.push_back(BrowserCache(Msg("Microsoft Edge cache"), {TBase::kCache, "microsoft-edge"},
                             Chromium("Microsoft Edge", {"msedge", "microsoft-edge"}, {TBase::kConfig, "microsoft-edge"}),
                             {"microsoft-edge"}));
    r.push_back(SharedTemp(Msg("Temporary files (/tmp)"), TBase::kSharedTemp, 10));
    r.push_back(SharedTemp(Msg("Temporary files (/var/tmp)"), TBase::kSharedVarTemp, 30));
    r.push_back({.name = Msg("Trash"),
                 .folder = {TBase::kData, "Trash"},
                 .described = TCleanRules::TDescribedItems{"files", "info", ".trashinfo", "", "", TFormat::kTrashInfo},
                 .icons = {"user-trash-full", "user-trash"}});

    // Browsers and mail. Chromium's browsers keep their cache apart from the profile, in the cache
    // folder, on Linux; Snap and Flatpak give them cache and configuration folders of their own.
    r.push_back(BrowserCache(Msg("Chromium cache (Snap)"), {TBase::kHome, "snap/chromium/common/.cache/chromium"},
                             Chromium("Chromium", chromiumProcesses, {TBase::kHome, "snap/chromium/common/chromium"}),
                             {"chromium", "chromium-browser"}));
    const std::vector<std::string> braveIcons{"brave-browser", "brave", "web-browser"};
    r.push_back(BrowserCache(Msg("Brave cache"), {TBase::kCache, "BraveSoftware/Brave-Browser"},
                             Chromium("Brave", {"brave"}, {TBase::kConfig, "BraveSoftware/Brave-Browser"}), braveIcons));
    r.push_back(BrowserCache(
        Msg("Brave cache (Flatpak)"), {TBase::kHome, ".var/app/com.brave.Browser/cache/BraveSoftware/Brave-Browser"},
        Chromium("Brave", {"brave"}, {TBase::kHome, ".var/app/com.brave.Browser/config/BraveSoftware/Brave-Browser"}),
        braveIcons));
    const std::vector<std::string> vivaldiProcesses{"vivaldi-bin", "vivaldi"};
    const std::vector<std::string> vivaldiIcons{"vivaldi", "web-browser"};
    r.push_back(BrowserCache(Msg("Vivaldi cache"), {TBase::kCache, "vivaldi"},
                             Chromium("Vivaldi", vivaldiProcesses, {TBase::kConfig, "vivaldi"}), vivaldiIcons));
    r.push_back(BrowserCache(Msg("Vivaldi cache (Snap)"), {TBase::kHome, "snap/vivaldi/common/.cache/vivaldi"},
                             Chromium("Vivaldi", vivaldiProcesses, {TBase::kHome, "snap/vivaldi/current/.config/vivaldi"}),
                             vivaldiIcons));
    r.push_back(BrowserCache(
        Msg("Vivaldi cache (Flatpak)"), {TBase::kHome, ".var/app/com.vivaldi.Vivaldi/cache/vivaldi"},
        Chromium("Vivaldi", vivaldiProcesses, {TBase::kHome, ".var/app/com.vivaldi.Vivaldi/config/vivaldi"}),
        vivaldiIcons));
    r.push_back(BrowserCache(Msg("Opera cache"), {TBase::kCache, "opera"},
                             Chromium("Opera", {"opera"}, {TBase::kConfig, "opera"}), {"opera", "web-browser"}));
    const std::vector<std::string> thunderbirdProcesses{"thunderbird", "thunderbird-bin"};
    const std::vector<std::string> thunderbirdIcons{"thunderbird", "internet-mail"};
    r.push_back(BrowserCache(Msg("Thunderbird cache"), {TBase::kCache, "thunderbird"},
                             TProgramRow{"Thunderbird", thunderbirdProcesses, {{{TBase::kHome, ".thunderbird"}, "*/lock"}}, {}},
                             thunderbirdIcons));
    r.push_back(BrowserCache(
        Msg("Thunderbird cache (Flatpak)"), {TBase::kHome, ".var/app/org.mozilla.Thunderbird/cache/thunderbird"},
        TProgramRow{"Thunderbird", thunderbirdProcesses,
                    {{{TBase::kHome, ".var/app/org.mozilla.Thunderbird/.thunderbird"}, "*/lock"}}, {}},
        thunderbirdIcons));

    // Applications built on Electron keep their caches in their configuration folder.
    const std::vector<std::string> codeIcons{"visual-studio-code", "vscode", "code"};
    r.push_back(VisualStudioCode(Msg("Visual Studio Code cache"), {TBase::kConfig, "Code"}, "Visual Studio Code", "code",
                                 codeIcons));
    r.push_back(VisualStudioCode(Msg("Visual Studio Code cache (Flatpak)"),
                                 {TBase::kHome, ".var/app/com.visualstudio.code/config/Code"}, "Visual Studio Code", "code",
                                 codeIcons));
    r.push_back(VisualStudioCode(Msg("Visual Studio Code Insiders cache"), {TBase::kConfig, "Code - Insiders"},
                                 "Visual Studio Code Insiders", "code-insiders", {"code-insiders", "visual-studio-code"}));
    r.push_back(VisualStudioCode(Msg("VSCodium cache"), {TBase::kConfig, "VSCodium"}, "VSCodium", "codium",
                                 {"vscodium", "codium"}));
    const std::vector<std::string> discordProcesses{"Discord", "discord"};
    r.push_back(ElectronCache(Msg("Discord cache"), {TBase::kConfig, "discord"}, "Discord", discordProcesses, {"discord"}));
    r.push_back(ElectronCache(Msg("Discord cache (Flatpak)"), {TBase::kHome, ".var/app/com.discordapp.Discord/config/discord"},
                              "Discord", discordProcesses, {"discord"}));
    r.push_back(ElectronCache(Msg("Discord cache (Snap)"), {TBase::kHome, "snap/discord/current/.config/discord"}, "Discord",
                              discordProcesses, {"discord"}));
    r.push_back(ElectronCache(Msg("Slack cache"), {TBase::kConfig, "Slack"}, "Slack", {"slack"}, {"slack"}));
    r.push_back(ElectronCache(Msg("Slack cache (Flatpak)"), {TBase::kHome, ".var/app/com.slack.Slack/config/Slack"}, "Slack",
                              {"slack"}, {"slack"}));
    r.push_back(ElectronCache(Msg("Signal cache"), {TBase::kConfig, "Signal"}, "Signal", {"signal-desktop"},
                              {"signal-desktop"}));
    r.push_back(ElectronCache(Msg("Signal cache (Flatpak)"), {TBase::kHome, ".var/app/org.signal.Signal/config/Signal"},
                              "Signal", {"signal-desktop"}, {"signal-desktop"}));
    r.push_back(ElectronCache(Msg("Teams for Linux cache"), {TBase::kConfig, "teams-for-linux"}, "Teams for Linux",
                              {"teams-for-linux"}, {"teams-for-linux"}));
    r.push_back(ElectronCache(
        Msg("Teams for Linux cache (Flatpak)"),
        {TBase::kHome, ".var/app/com.github.IsmaelMartinez.teams_for_linux/config/teams-for-linux"}, "Teams for Linux",
        {"teams-for-linux"}, {"teams-for-linux"}));
    r.push_back(ElectronCache(Msg("Teams for Linux cache (Snap)"),
                              {TBase::kHome, "snap/teams-for-linux/current/.config/teams-for-linux"}, "Teams for Linux",
                              {"teams-for-linux"}, {"teams-for-linux"}));
    r.push_back(ElectronCache(Msg("Element cache"), {TBase::kConfig, "Element"}, "Element", {"element-desktop"},
                              {"element-desktop", "im.riot.Riot"}));
    r.push_back(ElectronCache(Msg("Obsidian cache"), {TBase::kConfig, "obsidian"}, "Obsidian", {"obsidian"},
                              {"obsidian", "md.obsidian.Obsidian"}));

    // Developer tools' downloads and builds, which they fetch or make again when they need them.
    const std::vector<std::string> toolIcons{"applications-development"};
    r.push_back({.name = Msg("pip cache"),
                 .folder = {TBase::kCache, "pip"},
                 .program = TProgramRow{"pip", {"pip", "pip3"}, {}, {}},
                 .icons = toolIcons});
    // npm and Yarn run as "node": their files in use tell instead.
    r.push_back({.name = Msg("npm cache"), .folder = {TBase::kHome, ".npm/_cacache"}, .notInUse = true, .icons = toolIcons});
    r.push_back({.name = Msg("Yarn cache"), .folder = {TBase::kCache, "yarn"}, .notInUse = true, .icons = toolIcons});
    r.push_back(
        {.name = Msg("Yarn cache (Berry)"), .folder = {TBase::kHome, ".yarn/berry/cache"}, .notInUse = true, .icons = toolIcons});
    r.push_back({.name = Msg("Go build cache"),
                 .folder = {TBase::kCache, "go-build"},
                 .keepNames = {"README"},
                 .program = TProgramRow{"Go", {"go"}, {}, {}},
                 .icons = toolIcons});
    // The crates that Cargo downloaded, packed and unpacked; never its index, its programs or its
    // settings. Cargo holds ".package-cache" locked while it downloads.
    r.push_back({.name = Msg("Cargo downloads"),
                 .folder = {TBase::kHome, ".cargo"},
                 .subPaths = {"registry/cache", "registry/src"},
                 .keepMatchedFolders = true,
                 .program = TProgramRow{"Cargo", {"cargo"}, {}, {{{TBase::kHome, ".cargo"}, ".package-cache"}}},
                 .icons = toolIcons});

    // Shaders compiled by the graphics drivers.
    const std::vector<std::string> displayIcons{"video-display", "applications-graphics"};
    r.push_back({.name = Msg("Mesa shader cache"),
                 .folder = {TBase::kCache, ""},
                 .subPaths = {"mesa_shader_cache", "mesa_shader_cache_db"},
                 .keepMatchedFolders = true,
                 .notInUse = true,
                 .icons = displayIcons});
    r.push_back({.name = Msg("NVIDIA shader cache"),
                 .folder = {TBase::kHome, ""},
                 .subPaths = {".cache/nvidia/GLCache", ".nv/GLCache", ".nv/ComputeCache"},
                 .keepMatchedFolders = true,
                 .notInUse = true,
                 .icons = displayIcons});

    // Each Flatpak application's own cache folder, left alone while the application runs; those
    // with a line of their own above are left to it, and Spotify keeps the songs downloaded for
    // listening offline in its cache.
    r.push_back({.name = Msg("Flatpak application caches"),
                 .folder = {TBase::kHome, ".var/app"},
                 .subPaths = {"*/cache"},
                 .keepMatchedFolders = true,
                 .ownerOnly = true,
                 .notInUse = true,
                 .sandboxedAppFolders = true,
                 .keepNames = {"org.mozilla.firefox", "com.brave.Browser", "com.vivaldi.Vivaldi", "org.mozilla.Thunderbird",
                               "com.spotify.Client"},
                 .icons = {"flatpak", "package-x-generic"}});
    // The previous desktop session's messages; the current session writes the file without ".old".
    r.push_back({.name = Msg("Previous session's error log"),
                 .folder = {TBase::kHome, ""},
                 .subPaths = {".xsession-errors.old"},
                 .subfolders = TSubfolders::kIgnore,
                 .ownerOnly = true,
                 .regularFilesOnly = true,
                 .notInUse = true,
                 .icons = {"text-x-generic"}});

    // The system's own, for root only.
    r.push_back({.name = Msg("APT downloaded packages"),
                 .folder = {TBase::kSystemRoot, "var/cache/apt/archives"},
                 .filePatterns = {"*.deb"},
                 .subfolders = TSubfolders::kIgnore,  // partial: downloads that go on
                 .elevatedOnly = true,
                 .keepNames = {"lock"},
                 // APT and dpkg hold their locks open while they work; the files stay when they end.
                 .program = TProgramRow{"APT",
                                        {"apt", "apt-get", "aptitude", "dpkg", "unattended-upgrade"},
                                        {},
                                        {{{TBase::kSystemRoot, "var/lib/dpkg"}, "lock-frontend"},
                                         {{TBase::kSystemRoot, "var/lib/dpkg"}, "lock"},
                                         {{TBase::kSystemRoot, "var/cache/apt/archives"}, "lock"}}},
                 .icons = {"package-x-generic"}});
    // Dumps being written are named ".#core..." until they are whole.
    r.push_back({.name = Msg("systemd core dumps"),
                 .folder = {TBase::kSystemRoot, "var/lib/systemd/coredump"},
                 .filePatterns = {"core.*"},
                 .subfolders = TSubfolders::kIgnore,
                 .notInUse = true,
                 .elevatedOnly = true,
                 .icons = {"dialog-error"}});
    // Apport's reports, and kdump's folders named by the minute of the crash (YYYYMMDDHHMM); never
    // kdump's own files beside them.
    r.push_back({.name = Msg("Crash reports"),
                 .folder = {TBase::kSystemRoot, "var/crash"},
                 .subPaths = {"*.crash", "*.upload", "*.uploaded",
                              "[0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]"},
                 .notInUse = true,
                 .elevatedOnly = true,
                 .icons = {"dialog-error"}});
    // Logs that logrotate has set aside: numbered, compressed or dated. The journal and the
    // installer's record are no rotated logs; Slackware keeps its package database here.
    r.push_back({.name = Msg("Rotated logs"),
                 .folder = {TBase::kSystemRoot, "var/log"},
                 .filePatterns = {"*.[0-9]", "*.[0-9][0-9]", "*.gz", "*.xz", "*.bz2", "*.zst", "*.old",
                                  "*-[0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]"},
                 .subfolders = TSubfolders::kKeep,
                 .regularFilesOnly = true,
                 .notInUse = true,
                 .elevatedOnly = true,
                 .keepNames = {"journal", "installer", "packages", "scripts", "removed_*", "setup"},
                 .icons = {"text-x-generic"}});
    return r;
  }();
  return rows;
}

}  // namespace

void AppendWindowsJunkItems(TBriskoObject& scanner, platform::SystemFacts& system, platform::FolderWalk& walk,
                            platform::PathFiles& files) {
  const std::string profile = system.GetEnv("UserProfile");
  auto recent =
      WindowsItem(Msg("Recent"), KnownOr(system, KnownFolder::kRecent, Under(profile, std::string{kD} + "Recent" + kD)), 0);
  recent->Rules.Subfolders = TSubfolders::kIgnore;  // AutomaticDestinations, CustomDestinations
  scanner.Items().Add(std::move(recent));
  scanner.Items().Add(
      WindowsItem(Msg("Temporary Internet Files"),
                  KnownOr(system, KnownFolder::kInternetCache,
                          Under(profile, std::string{kD} + "Local Settings" + kD + "Temporary Internet Files" + kD)),
                  kDay));
  auto windowsTemp = WindowsItem(Msg("Windows Temp Folders"), Under(system.GetEnv("WINDIR"), std::string{kD}), kDay);
  windowsTemp->Filter = "Temp";
  windowsTemp->Rules.KeepMatchedFolders = true;  // the system's own temporary folder stays
  scanner.Items().Add(std::move(windowsTemp));
  auto userTemp = WindowsItem(Msg("Temporary files"), system.GetKnownFolder(KnownFolder::kUserTemp), kDay);
  userTemp->Rules.KeepNames.push_back("Low");  // the temporary folder of low-integrity programs
  scanner.Items().Add(std::move(userTemp));

  TBases bases;
  bases.localAppData = system.GetKnownFolder(KnownFolder::kLocalAppData);
  bases.localAppDataLow = system.GetKnownFolder(KnownFolder::kLocalAppDataLow);
  bases.roamingAppData = system.GetKnownFolder(KnownFolder::kRoamingAppData);
  bases.programData = system.GetKnownFolder(KnownFolder::kProgramData);
  bases.windows = system.GetKnownFolder(KnownFolder::kWindows);
  bases.appData = platform::FolderOfPath(bases.localAppData);
  bases.localName = NameIn(bases.appData, bases.localAppData);
  bases.localLowName = NameIn(bases.appData, bases.localAppDataLow);
  if (bases.localName.empty()) bases.appData.clear();
  bases.sid = system.UserSid();
  AppendRows(scanner, WindowsRows(), bases, system.FixedDriveRoots(), walk, files, kBuiltinIconSource);
}

void AppendLinuxJunkItems(TBriskoObject& scanner, platform::SystemFacts& system, platform::FolderWalk& walk,
                          platform::PathFiles& files) {
  TBases bases;
  std::string home = system.GetKnownFolder(KnownFolder::kInvokingUserHome);
  if (!platform::IsAbsolutePath(home)) home.clear();
  // A program that runs as the invoking user has that user's environment, and takes their HOME as
  // every other program of theirs does; under sudo or pkexec it is root's, and the user database
  // tells the home.
  const std::string environmentHome = system.GetEnv("HOME");
  if (!home.empty() && platform::IsAbsolutePath(environmentHome) && system.GetKnownFolder(KnownFolder::kHome) == home)
    home = environmentHome;
  // Under sudo or pkexec the environment is not the invoking user's, and neither are its XDG
  // folders: theirs are the defaults below their home.
  const bool ownEnvironment = !home.empty() && system.GetEnv("HOME") == home;
  bases.home = home;
  bases.cache = XdgFolder(system, "XDG_CACHE_HOME", home, ".cache", ownEnvironment);
  bases.config = XdgFolder(system, "XDG_CONFIG_HOME", home, ".config", ownEnvironment);
  bases.data = XdgFolder(system, "XDG_DATA_HOME", home, ".local/share", ownEnvironment);
  bases.systemRoot = system.GetKnownFolder(KnownFolder::kSystemRoot);
  bases.sharedTemp = system.GetKnownFolder(KnownFolder::kSharedTemp);
  bases.sharedVarTemp = system.GetKnownFolder(KnownFolder::kSharedVarTemp);
  AppendRows(scanner, LinuxRows(), bases, {}, walk, files, nullptr);
}

void AppendBuiltinJunkItems(TBriskoObject& scanner, platform::SystemFacts& system, platform::FolderWalk& walk,
                            platform::PathFiles& files) {
#ifdef _WIN32
  AppendWindowsJunkItems(scanner, system, walk, files);
#else
  AppendLinuxJunkItems(scanner, system, walk, files);
#endif
}

}  // namespace brisko
