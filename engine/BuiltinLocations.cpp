#include "BuiltinLocations.h"

namespace brisko {
namespace {

using platform::Fs;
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
  // The shell keeps a folder's own name and icon in it.
  item->Rules.KeepNames = {"desktop.ini"};
  return item;
}

std::string KnownOr(KnownFolder which, const std::string& fallback) {
  std::string path = Fs().GetKnownFolder(which);
  return path.empty() ? fallback : path;
}

// ---------------------------------------------------------------------------------------------
// Linux

// A folder named by an XDG variable, which counts only when it holds an absolute path, else
// `home` followed by the default.
std::string XdgFolder(const char* variable, const std::string& home, const std::string& fallback) {
  std::string value = Fs().GetEnv(variable);
  if (platform::IsAbsolutePath(value)) return value;
  return platform::IsAbsolutePath(home) ? home + "/" + fallback : std::string();
}

void AppendIfFolder(TBriskoObject& scanner, std::unique_ptr<TJunkItem> item) {
  if (!item->Path().empty() && Fs().IsExistingFolder(item->Path())) scanner.Items().Add(std::move(item));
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

void AppendWindowsJunkItems(TBriskoObject& scanner) {
  const std::string profile = Fs().GetEnv("UserProfile");
  auto recent = WindowsItem("Recent", KnownOr(KnownFolder::kRecent, Under(profile, std::string{kD} + "Recent" + kD)), 0);
  recent->Rules.Subfolders = TSubfolders::kIgnore;  // AutomaticDestinations, CustomDestinations
  scanner.Items().Add(std::move(recent));
  scanner.Items().Add(WindowsItem(
      "Temporary Internet Files",
      KnownOr(KnownFolder::kInternetCache,
              Under(profile, std::string{kD} + "Local Settings" + kD + "Temporary Internet Files" + kD)),
      kDay));
  auto windowsTemp = WindowsItem("Windows Temp Folders", Under(Fs().GetEnv("WINDIR"), std::string{kD}), kDay);
  windowsTemp->Filter = "Temp";
  windowsTemp->Rules.KeepMatchedFolders = true;  // the system's own temporary folder stays
  scanner.Items().Add(std::move(windowsTemp));
  auto userTemp = WindowsItem("Temporary files", Fs().GetKnownFolder(KnownFolder::kUserTemp), kDay);
  userTemp->Rules.KeepNames.push_back("Low");  // the temporary folder of low-integrity programs
  scanner.Items().Add(std::move(userTemp));
}

void AppendLinuxJunkItems(TBriskoObject& scanner) {
  const std::string home = Fs().GetEnv("HOME");
  const std::string cache = XdgFolder("XDG_CACHE_HOME", home, ".cache");
  const std::string data = XdgFolder("XDG_DATA_HOME", home, ".local/share");
  const std::string config = XdgFolder("XDG_CONFIG_HOME", home, ".config");
  const std::string homeDir = platform::IsAbsolutePath(home) ? home : std::string();

  AppendIfFolder(scanner, Thumbnails("Thumbnails", Under(cache, "/thumbnails")));
  AppendIfFolder(scanner, Thumbnails("Thumbnails (~/.thumbnails)", Under(homeDir, "/.thumbnails")));

  const TBrowser firefox{"Firefox", {"firefox", "firefox-esr", "firefox-bin"}, {"firefox", "firefox-esr"}};
  AppendIfFolder(scanner, BrowserCache("Firefox cache", Under(cache, "/mozilla/firefox"), firefox,
                                       {{Under(homeDir, "/.mozilla/firefox"), "*/lock"},
                                        {Under(config, "/mozilla/firefox"), "*/lock"}}));
  AppendIfFolder(scanner, BrowserCache("Firefox cache (Snap)", Under(homeDir, "/snap/firefox/common/.cache/mozilla/firefox"),
                                       firefox, {{Under(homeDir, "/snap/firefox/common/.mozilla/firefox"), "*/lock"}}));
  AppendIfFolder(scanner,
                 BrowserCache("Firefox cache (Flatpak)", Under(homeDir, "/.var/app/org.mozilla.firefox/cache/mozilla/firefox"),
                              firefox, {{Under(homeDir, "/.var/app/org.mozilla.firefox/.mozilla/firefox"), "*/lock"}}));
  // Chromium and the browsers built on it keep a link named SingletonLock in their profile folder
  // while they run.
  const TBrowser chromium{"Chromium", {"chromium", "chromium-browser"}, {"chromium", "chromium-browser"}};
  AppendIfFolder(scanner, BrowserCache("Chromium cache", Under(cache, "/chromium"), chromium,
                                       {{Under(config, "/chromium"), "SingletonLock"}}));
  const TBrowser chrome{"Google Chrome", {"chrome", "google-chrome"}, {"google-chrome"}};
  AppendIfFolder(scanner, BrowserCache("Google Chrome cache", Under(cache, "/google-chrome"), chrome,
                                       {{Under(config, "/google-chrome"), "SingletonLock"}}));
  const TBrowser edge{"Microsoft Edge", {"msedge", "microsoft-edge"}, {"microsoft-edge"}};
  AppendIfFolder(scanner, BrowserCache("Microsoft Edge cache", Under(cache, "/microsoft-edge"), edge,
                                       {{Under(config, "/microsoft-edge"), "SingletonLock"}}));

  AppendIfFolder(scanner, SharedTemp("Temporary files (/tmp)", Fs().GetKnownFolder(KnownFolder::kSharedTemp), 10));
  AppendIfFolder(scanner,
                 SharedTemp("Temporary files (/var/tmp)", Fs().GetKnownFolder(KnownFolder::kSharedVarTemp), 30));

  auto trash = Make("Trash", Under(data, "/Trash"));
  trash->Rules.DescribedItems = TCleanRules::TDescribedItems{"files", "info", ".trashinfo"};
  trash->IconNames = {"user-trash-full", "user-trash"};
  AppendIfFolder(scanner, std::move(trash));
}

void AppendBuiltinJunkItems(TBriskoObject& scanner) {
#ifdef _WIN32
  AppendWindowsJunkItems(scanner);
#else
  AppendLinuxJunkItems(scanner);
#endif
}

}  // namespace brisko
