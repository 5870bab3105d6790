#include "BuiltinLocations.h"

namespace brisko {
namespace {

using platform::KnownFolder;
using TSubfolders = TCleanRules::TSubfolders;

constexpr char kD = platform::kPathDelimiter;
constexpr std::int64_t kDay = 24 * 60 * 60;

// `base` followed by `rest`; empty when `base` is empty, so that a location whose variable is not
// set never stands for a folder at the root of the drive.
std::string Under(const std::string& base, const std::string& rest) { return base.empty() ? base : base + rest; }

std::unique_ptr<TJunkItem> Make(const char* name, const std::string& path) {
  auto item = std::make_unique<TJunkItem>();
  item->Name = name;
  item->SetPath(path);
  return item;
}

// ---------------------------------------------------------------------------------------------
// Windows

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

// ---------------------------------------------------------------------------------------------
// Linux

// A folder named by an XDG variable, which counts only when it holds an absolute path, else
// `home` followed by the default.
std::string XdgFolder(platform::SystemFacts& system, const char* variable, const std::string& home,
                      const std::string& fallback) {
  std::string value = system.GetEnv(variable);
  if (platform::IsAbsolutePath(value)) return value;
  return platform::IsAbsolutePath(home) ? home + "/" + fallback : std::string();
}

std::unique_ptr<TJunkItem> Thumbnails(const char* name, const std::string& path) {
  auto item = Make(name, path);
  // The names that thumbnailers give: the MD5 of the image's URI in hexadecimal.
  std::string hexDigit = "[0-9a-f]";
  std::string pattern;
  for (int i = 0; i < 32; ++i) pattern += hexDigit;
  item->Rules.FilePattern = pattern + ".png";
  item->Rules.Subfolders = TSubfolders::kKeep;  // normal, large, x-large, xx-large, fail
  item->IconNames = {"image-x-generic"};
  return item;
}

struct TBrowser {
  const char* name;
  std::vector<std::string> processes;
  std::vector<std::string> icons;
};

std::unique_ptr<TJunkItem> BrowserCache(const char* name, const std::string& path, const TBrowser& browser,
                                        std::vector<std::pair<std::string, std::string>> locks) {
  auto item = Make(name, path);
  item->Rules.LeaveAloneWhileRunning = TCleanRules::TProgram{browser.name, browser.processes, std::move(locks)};
  item->IconNames = browser.icons;
  return item;
}

std::unique_ptr<TJunkItem> SharedTemp(const char* name, const std::string& path, std::int64_t days) {
  auto item = Make(name, path);
  TCleanRules& rules = item->Rules;
  rules.MinimumAgeSeconds = days * kDay;
  rules.OwnerOnly = true;
  rules.RegularFilesOnly = true;
  rules.NotInUse = true;
  rules.Subfolders = TSubfolders::kKeep;
  // What a running desktop session keeps here: X servers' locks and sockets, the session's
  // authority files, services' private folders, sound, SSH agents, terminal multiplexers and
  // Kerberos tickets.
  rules.KeepNames = {".X*-lock", ".*-unix",  "xauth*", "systemd-private-*", "kde-*",           "ksocket-*",
                     "pulse-*",  "ssh-*",    "tmux-*", "krb5cc*",           "snap-private-tmp"};
  item->IconNames = {"folder-temp", "folder"};
  return item;
}

}  // namespace

void AppendWindowsJunkItems(TBriskoObject& scanner, platform::SystemFacts& system) {
  const std::string profile = system.GetEnv("UserProfile");
  auto recent =
      WindowsItem("Recent", KnownOr(system, KnownFolder::kRecent, Under(profile, std::string{kD} + "Recent" + kD)), 0);
  recent->Rules.Subfolders = TSubfolders::kIgnore;  // AutomaticDestinations, CustomDestinations
  scanner.Items().Add(std::move(recent));
  scanner.Items().Add(
      WindowsItem("Temporary Internet Files",
                  KnownOr(system, KnownFolder::kInternetCache,
                          Under(profile, std::string{kD} + "Local Settings" + kD + "Temporary Internet Files" + kD)),
                  kDay));
  auto windowsTemp = WindowsItem("Windows Temp Folders", Under(system.GetEnv("WINDIR"), std::string{kD}), kDay);
  windowsTemp->Filter = "Temp";
  windowsTemp->Rules.KeepMatchedFolders = true;  // the system's own temporary folder stays
  scanner.Items().Add(std::move(windowsTemp));
  auto userTemp = WindowsItem("Temporary files", system.GetKnownFolder(KnownFolder::kUserTemp), kDay);
  userTemp->Rules.KeepNames.push_back("Low");  // the temporary folder of low-integrity programs
  scanner.Items().Add(std::move(userTemp));
}

void AppendLinuxJunkItems(TBriskoObject& scanner, platform::SystemFacts& system, platform::PathFiles& files) {
  // Each location is listed only where its folder exists.
  auto appendIfFolder = [&](std::unique_ptr<TJunkItem> item) {
    if (!item->Path().empty() && files.IsExistingFolder(item->Path())) scanner.Items().Add(std::move(item));
  };
  const std::string home = system.GetEnv("HOME");
  const std::string cache = XdgFolder(system, "XDG_CACHE_HOME", home, ".cache");
  const std::string data = XdgFolder(system, "XDG_DATA_HOME", home, ".local/share");
  const std::string config = XdgFolder(system, "XDG_CONFIG_HOME", home, ".config");
  const std::string homeDir = platform::IsAbsolutePath(home) ? home : std::string();

  appendIfFolder(Thumbnails("Thumbnails", Under(cache, "/thumbnails")));
  appendIfFolder(Thumbnails("Thumbnails (~/.thumbnails)", Under(homeDir, "/.thumbnails")));

  const TBrowser firefox{"Firefox", {"firefox", "firefox-esr", "firefox-bin"}, {"firefox", "firefox-esr"}};
  appendIfFolder(
      BrowserCache("Firefox cache", Under(cache, "/mozilla/firefox"), firefox,
                   {{Under(homeDir, "/.mozilla/firefox"), "*/lock"}, {Under(config, "/mozilla/firefox"), "*/lock"}}));
  appendIfFolder(BrowserCache("Firefox cache (Snap)", Under(homeDir, "/snap/firefox/common/.cache/mozilla/firefox"),
                              firefox, {{Under(homeDir, "/snap/firefox/common/.mozilla/firefox"), "*/lock"}}));
  appendIfFolder(BrowserCache("Firefox cache (Flatpak)",
                              Under(homeDir, "/.var/app/org.mozilla.firefox/cache/mozilla/firefox"), firefox,
                              {{Under(homeDir, "/.var/app/org.mozilla.firefox/.mozilla/firefox"), "*/lock"}}));
  // Chromium and the browsers built on it keep a link named SingletonLock in their profile folder
  // while they run.
  const TBrowser chromium{"Chromium", {"chromium", "chromium-browser"}, {"chromium", "chromium-browser"}};
  appendIfFolder(BrowserCache("Chromium cache", Under(cache, "/chromium"), chromium,
                              {{Under(config, "/chromium"), "SingletonLock"}}));
  const TBrowser chrome{"Google Chrome", {"chrome", "google-chrome"}, {"google-chrome"}};
  appendIfFolder(BrowserCache("Google Chrome cache", Under(cache, "/google-chrome"), chrome,
                              {{Under(config, "/google-chrome"), "SingletonLock"}}));
  const TBrowser edge{"Microsoft Edge", {"msedge", "microsoft-edge"}, {"microsoft-edge"}};
  appendIfFolder(BrowserCache("Microsoft Edge cache", Under(cache, "/microsoft-edge"), edge,
                              {{Under(config, "/microsoft-edge"), "SingletonLock"}}));

  appendIfFolder(SharedTemp("Temporary files (/tmp)", system.GetKnownFolder(KnownFolder::kSharedTemp), 10));
  appendIfFolder(SharedTemp("Temporary files (/var/tmp)", system.GetKnownFolder(KnownFolder::kSharedVarTemp), 30));

  auto trash = Make("Trash", Under(data, "/Trash"));
  trash->Rules.DescribedItems = TCleanRules::TDescribedItems{"files", "info", ".trashinfo"};
  trash->IconNames = {"user-trash-full", "user-trash"};
  appendIfFolder(std::move(trash));
}

void AppendBuiltinJunkItems(TBriskoObject& scanner, platform::SystemFacts& system, platform::PathFiles& files) {
#ifdef _WIN32
  (void)files;
  AppendWindowsJunkItems(scanner, system);
#else
  AppendLinuxJunkItems(scanner, system, files);
#endif
}

}  // namespace brisko
