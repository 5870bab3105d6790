// The built-in locations of each system, their folders and their rules, on fixtures that stand for
// a user's folders. The Windows ones are composed on every system, from known folders that the
// test chooses; the Linux ones need POSIX files (FIFOs, owners, processes).
#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "BuiltinLocations.h"
#include "RuleTestSupport.h"
#include "TestSupport.h"

namespace brisko {
namespace {

using platform::KnownFolder;
using platform::ScopedFileSystem;
using test::Exists;
using test::kDay;
using test::ScopedEnv;
using test::Snapshot;
using test::TempDir;
using test::Touch;
using test::WriteFile;

// Keeps the order in which the lines were appended, so comparing with a literal list pins the
// order too. The tests rely on that when they address lines by index afterwards.
std::vector<std::string> Names(const TBriskoObject& scanner) {
  std::vector<std::string> names;
  for (int i = 0; i < scanner.Items().Count(); ++i) names.push_back(scanner.Items()[i].Name);
  return names;
}

// The map sorts by byte value, so expected lists must be written that way: a leading dot comes
// before capitals, and capitals before small letters, as in "Low", "Low/old", "fresh".
std::vector<std::string> Keys(const std::map<std::string, std::string>& snapshot) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : snapshot) keys.push_back(key);
  return keys;
}

// Lays out four locations in a temporary folder, checks the composed lines, then measures and
// cleans them. Each location mixes entries that must go with ones that its rules spare, by age, by
// name or by being in a subfolder.
TEST(WindowsLocations, KnownFoldersWithTheirRules) {
  TempDir dir;
  for (const char* name : {"recent/a.lnk", "recent/desktop.ini", "recent/AutomaticDestinations/pins.automaticDestinations-ms",
                           "cache/old", "cache/fresh", "cache/IE/old", "cache/desktop.ini", "windows/Temp/old",
                           "windows/Temp/fresh", "windows/Temp/setup/old", "windows/System32/keep", "temp/old",
                           "temp/fresh", "temp/Low/old", "temp/unpacked/old"})
    WriteFile(dir / name, 1024);
  test::TRuleSystem system;
  // The clock is moved instead of the files: everything just written counts as three days old. The
  // "fresh" files are then touched by the same three days, which makes them new again to the
  // shifted clock.
  system.clockShift = 3 * kDay;
  for (const char* name : {"cache/fresh", "windows/Temp/fresh", "temp/fresh"}) Touch(dir / name, 3 * kDay);
  system.known = {{KnownFolder::kRecent, dir / "recent"},
                  {KnownFolder::kInternetCache, dir / "cache"},
                  {KnownFolder::kUserTemp, dir / "temp"}};
  // Installed after the system is filled in, and declared after it, so that it is taken out before
  // the system it points to is destroyed.
  ScopedFileSystem use(system);
  ScopedEnv env({{"UserProfile", dir / "profile"}, {"WINDIR", dir / "windows"}});

  TBriskoObject scanner;
  AppendWindowsJunkItems(scanner);
  // An assertion that ends the test, because the indexes 0 to 3 used below are valid only if these
  // four lines are there.
  ASSERT_EQ(Names(scanner),
            (std::vector<std::string>{"Recent", "Temporary Internet Files", "Windows Temp Folders", "Temporary files"}));
  EXPECT_EQ(scanner.Items()[0].Path(), dir / "recent");
  EXPECT_EQ(scanner.Items()[1].Path(), dir / "cache");
  // This line is the Windows folder itself, with a filter that picks its Temp folder. The expected
  // path therefore ends with a separator, unlike the other three.
  EXPECT_EQ(scanner.Items()[2].Path(), dir / "windows" + test::kSep);
  EXPECT_EQ(scanner.Items()[2].Filter, "Temp");
  EXPECT_EQ(scanner.Items()[3].Path(), dir / "temp");
  for (int i = 0; i < 4; ++i) EXPECT_EQ(scanner.Items()[i].IconSource(), kBuiltinIconSource);

  scanner.Analyze();
  // Each planted file is 1 KB, so a size counts files. Here a.lnk counts, while desktop.ini and
  // the pinned list in the subfolder do not.
  EXPECT_EQ(scanner.Items()[0].SizeKB(), 1) << "the shortcut alone";
  // "old" and "IE/old" make 2 KB; "fresh" is too new and desktop.ini is spared.
  EXPECT_EQ(scanner.Items()[1].SizeKB(), 2);
  EXPECT_EQ(scanner.Items()[2].SizeKB(), 2);
  // "old" and "unpacked/old" make 2 KB. "Low/old" has the same age but is not counted, since the
  // Low folder is left alone.
  EXPECT_EQ(scanner.Items()[3].SizeKB(), 2);
  for (int i = 0; i < 4; ++i) scanner.Items()[i].Clean();
  EXPECT_EQ(Keys(Snapshot(dir / "recent")),
            std::vector<std::string>({"AutomaticDestinations", "AutomaticDestinations/pins.automaticDestinations-ms", "desktop.ini"}));
  // The IE folder is gone as well as its file: a subfolder emptied here does not stay behind.
  EXPECT_EQ(Keys(Snapshot(dir / "cache")), std::vector<std::string>({"desktop.ini", "fresh"}));
  // The matching Temp folder itself stays while its emptied "setup" subfolder goes. System32 lies
  // outside the filter and is untouched.
  EXPECT_EQ(Keys(Snapshot(dir / "windows")), std::vector<std::string>({"System32", "System32/keep", "Temp", "Temp/fresh"}));
  EXPECT_EQ(Keys(Snapshot(dir / "temp")), std::vector<std::string>({"Low", "Low/old", "fresh"}));
}

#ifndef _WIN32

// A user's home, the two shared temporary folders and the known folders that lead to them.
struct TLinuxFixture {
  // Declared first because the paths below are built from it, and members are initialised in the
  // order of their declaration.
  TempDir dir;
  std::string home = dir / "home", tmp = dir / "tmp", varTmp = dir / "var-tmp";
  test::TRuleSystem system;
  TLinuxFixture() {
    test::MakeFolder(home);
    test::MakeFolder(tmp);
    test::MakeFolder(varTmp);
    // Replaces the real shared folders and home with fixture ones, so that Clean in these tests
    // works on planted files. Tests may change this map later to move or remove a folder.
    system.known = {{KnownFolder::kSharedTemp, tmp},
                    {KnownFolder::kSharedVarTemp, varTmp},
                    {KnownFolder::kInvokingUserHome, home}};
  }
};

// Thumbnail files are named with 32 lowercase hexadecimal digits and ".png". A repeated digit
// gives a name of the right shape, and 'A' gives one of the right length that must not match.
std::string Hex32(char digit) { return std::string(32, digit); }

// Plants something for seven lines at once, with near misses beside the junk, and gives a reason
// to stay to one file after another: its name, age, owner, use or kind.
TEST(LinuxLocations, EachWhereItsFolderIsWithItsRules) {
  TLinuxFixture f;
  const std::string home = f.home, tmp = f.tmp;
  const std::string thumbs = home + "/.cache/thumbnails/";
  for (const std::string& name : {thumbs + "normal/" + Hex32('a') + ".png", thumbs + "large/" + Hex32('b') + ".png",
                                  thumbs + "fail/gnome-thumbnail-factory/" + Hex32('c') + ".png",
                                  thumbs + "normal/" + Hex32('A') + ".png", thumbs + "normal/" + Hex32('d') + ".png.part",
                                  thumbs + "normal/notes.png", home + "/.thumbnails/normal/" + Hex32('e') + ".png",
                                  home + "/.cache/mozilla/firefox/x.default/cache2/entries/E1",
                                  home + "/.cache/chromium/Default/Cache/data_0", home + "/.local/share/Trash/files/doc",
                                  home + "/.local/share/Trash/info/doc.trashinfo"})
    WriteFile(name, 1024);
  // These get the same age, except "fresh", which is touched below. "old" and "sub/old" are the
  // junk; "theirs" and "held" are spared by owner and use, the remaining ones by their names,
  // which belong to sessions and running services.
  for (const char* name : {"old", "fresh", "theirs", "held", "sub/old", ".X11-unix/X0", ".X0-lock", "xauth_Abc",
                           "systemd-private-1-colord/tmp/f", "pulse-x/pid", "kde-user/f", "ksocket-user/f",
                           ".ICE-unix/1", "ssh-x/agent"})
    WriteFile(tmp + "/" + name, 1024);
  // Old enough to go once the clock is shifted, so what spares it is that it is not a regular
  // file.
  ASSERT_EQ(mkfifo((tmp + "/fifo").c_str(), 0600), 0);
  WriteFile(f.varTmp + "/old", 1024);
  // Forty days is past the age limit of both shared folders; the next test shows that twenty is
  // not enough for /var/tmp.
  f.system.clockShift = 40 * kDay;
  Touch(tmp + "/fresh", 40 * kDay);
  // The owner is faked by the file's identity, so the file must exist before this line. Changing
  // the real owner would need root.
  f.system.othersOwn = {test::IdentityOf(tmp + "/theirs")};
  // Stands in for the process list: Chromium counts as running and Firefox does not, whatever the
  // machine runs.
  f.system.running = std::set<std::string>{"chromium"};
  // The test itself is the program that holds the file. The descriptor has to stay open until the
  // cleaning is over, or the file would go like "old".
  int held = open((tmp + "/held").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ScopedFileSystem use(f.system);
  // Variables without a value are unset, so that the default folders below HOME are used and not
  // those of whoever runs the test.
  ScopedEnv env({{"HOME", home}, {"XDG_CACHE_HOME", std::nullopt}, {"XDG_DATA_HOME", std::nullopt},
                 {"XDG_CONFIG_HOME", std::nullopt}});

  TBriskoObject scanner;
  AppendLinuxJunkItems(scanner);
  ASSERT_EQ(Names(scanner), (std::vector<std::string>{"Thumbnails", "Thumbnails (~/.thumbnails)", "Firefox cache",
                                                      "Chromium cache", "Temporary files (/tmp)",
                                                      "Temporary files (/var/tmp)", "Trash"}));
  EXPECT_EQ(scanner.Items()[0].Path(), home + "/.cache/thumbnails");
  EXPECT_EQ(scanner.Items()[2].IconNames, (std::vector<std::string>{"firefox", "firefox-esr"}));
  EXPECT_EQ(scanner.Items()[6].IconNames.back(), "user-trash");
  for (int i = 0; i < scanner.Items().Count(); ++i) EXPECT_FALSE(scanner.Items()[i].IconNames.empty());

  scanner.Analyze();
  std::vector<std::int64_t> sizes;
  for (int i = 0; i < scanner.Items().Count(); ++i) sizes.push_back(scanner.Items()[i].SizeKB());
  // In KB, in the order of the names above: three well-named thumbnails, one old-style thumbnail,
  // one Firefox entry, nothing for the running Chromium, "old" and "sub/old" in /tmp, one file in
  // /var/tmp, and the trashed document with its info file.
  EXPECT_EQ(sizes, (std::vector<std::int64_t>{3, 1, 1, 0, 2, 1, 2}));
  EXPECT_EQ(scanner.Items()[3].SkipReason(), "Chromium is running");
  for (int i = 0; i < scanner.Items().Count(); ++i) scanner.Items()[i].Clean();
  close(held);

  // The thumbnail folders stay even when emptied, as "large" does. The files left have a capital
  // digit, an extra extension or a name that is no hash.
  EXPECT_EQ(Keys(Snapshot(thumbs)), (std::vector<std::string>{"fail", "fail/gnome-thumbnail-factory", "large", "normal",
                                                              "normal/" + Hex32('A') + ".png",
                                                              "normal/" + Hex32('d') + ".png.part", "normal/notes.png"}));
  EXPECT_EQ(Keys(Snapshot(home + "/.thumbnails")), (std::vector<std::string>{"normal"}));
  EXPECT_TRUE(Snapshot(home + "/.cache/mozilla/firefox").empty());
  EXPECT_TRUE(Exists(home + "/.cache/chromium/Default/Cache/data_0")) << "the running browser's cache stays";
  // "sub" is still listed although its file went: emptied folders in /tmp stay, unlike those in
  // the Windows temporary folder.
  EXPECT_EQ(Keys(Snapshot(tmp)),
            (std::vector<std::string>{".ICE-unix", ".ICE-unix/1", ".X0-lock", ".X11-unix", ".X11-unix/X0", "fifo", "fresh",
                                      "held", "kde-user", "kde-user/f", "ksocket-user", "ksocket-user/f", "pulse-x",
                                      "pulse-x/pid", "ssh-x", "ssh-x/agent", "sub", "systemd-private-1-colord",
                                      "systemd-private-1-colord/tmp", "systemd-private-1-colord/tmp/f", "theirs",
                                      "xauth_Abc"}));
  EXPECT_TRUE(Snapshot(f.varTmp).empty());
  // Both files went, but the two folders that make up the trash must remain.
  EXPECT_EQ(Keys(Snapshot(home + "/.local/share/Trash")), (std::vector<std::string>{"files", "info"}));
}

// The same file with the same age lies in both folders, so the outcome can differ only by the
// folder's own limit: below twenty days for /tmp, above it for /var/tmp.
TEST(LinuxLocations, SharedTemporaryFilesAgeByTheirFolder) {
  TLinuxFixture f;
  WriteFile(f.tmp + "/x", 1024);
  WriteFile(f.varTmp + "/x", 1024);
  f.system.clockShift = 20 * kDay;
  ScopedFileSystem use(f.system);
  ScopedEnv env({{"HOME", f.home}});
  TBriskoObject scanner;
  AppendLinuxJunkItems(scanner);
  ASSERT_EQ(Names(scanner), (std::vector<std::string>{"Temporary files (/tmp)", "Temporary files (/var/tmp)"}));
  scanner.Analyze();
  for (int i = 0; i < 2; ++i) scanner.Items()[i].Clean();
  EXPECT_FALSE(Exists(f.tmp + "/x")) << "20 days in /tmp is old";
  EXPECT_TRUE(Exists(f.varTmp + "/x")) << "20 days in /var/tmp is not";
}

TEST(LinuxLocations, XdgFoldersAndTheBrowsersOtherPlaces) {
  TLinuxFixture f;
  const std::string cache = f.dir / "xdg-cache", data = f.dir / "xdg-data", config = f.dir / "xdg-config";
  // The Snap and Flatpak caches lie below the home whatever the XDG variables say. The thumbnails
  // folder in the home is a decoy at first: it must not be listed while XDG_CACHE_HOME points
  // elsewhere.
  for (const std::string& folder :
       {cache + "/thumbnails", cache + "/google-chrome", cache + "/microsoft-edge", data + "/Trash",
        f.home + "/snap/firefox/common/.cache/mozilla/firefox",
        f.home + "/.var/app/org.mozilla.firefox/cache/mozilla/firefox", f.home + "/.cache/thumbnails"})
    test::MakeFolder(folder);
  // The lock lies in the configuration folder, not in the cache that it protects, so finding it
  // also shows that XDG_CONFIG_HOME is followed.
  WriteFile(config + "/microsoft-edge/SingletonLock", 0);
  // Replaces the fixture's map, which drops the shared temporary folders; their lines are then
  // missing from the expected list.
  f.system.known = {{KnownFolder::kInvokingUserHome, f.home}};
  // An empty set means that no program runs, so that the lock file alone can make Edge count as
  // running. Chrome, which has no lock, is the counterpart.
  f.system.running = std::set<std::string>{};
  ScopedFileSystem use(f.system);
  ScopedEnv env({{"HOME", f.home}, {"XDG_CACHE_HOME", cache}, {"XDG_DATA_HOME", data}, {"XDG_CONFIG_HOME", config}});
  TBriskoObject scanner;
  AppendLinuxJunkItems(scanner);
  EXPECT_EQ(Names(scanner), (std::vector<std::string>{"Thumbnails", "Firefox cache (Snap)", "Firefox cache (Flatpak)",
                                                      "Google Chrome cache", "Microsoft Edge cache", "Trash"}));
  EXPECT_EQ(scanner.Items()[0].Path(), cache + "/thumbnails");
  EXPECT_EQ(scanner.Items()[5].Path(), data + "/Trash");
  scanner.Analyze();
  EXPECT_EQ(scanner.Items()[3].SkipReason(), "");
  EXPECT_EQ(scanner.Items()[4].SkipReason(), "Microsoft Edge is running") << "its profile's lock";

  // A variable that does not hold an absolute path counts as unset.
  ScopedEnv relative({{"XDG_CACHE_HOME", "xdg-cache"}});
  // A fresh scanner is needed because the folders are worked out when the lines are appended. With
  // the relative value ignored, the decoy in the home now comes first.
  TBriskoObject again;
  AppendLinuxJunkItems(again);
  ASSERT_GE(again.Items().Count(), 1);
  EXPECT_EQ(again.Items()[0].Path(), f.home + "/.cache/thumbnails");
}

// What the cache does while the browser runs and once it ended, as the list of what went wrong.
std::string FirefoxCacheAsTheBrowserRunsAndEnds() {
  // Failures are gathered as text rather than by test assertions, because the private process view
  // hands back a string. An empty string means success.
  std::string failures;
  auto expect = [&](bool holds, const std::string& what) {
    if (!holds) failures += what + "; ";
  };
  const std::vector<std::string> firefox = {"firefox", "firefox-esr", "firefox-bin"};
  // Asked before the fixture is installed. A Firefox already running would make the steps that
  // expect an ended browser fail for no fault of the code.
  if (platform::Fs().IsProgramRunning(firefox)) return "a Firefox runs where the test looks";
  TLinuxFixture f;
  WriteFile(f.home + "/.cache/mozilla/firefox/p/cache2/entries/E", 4096);
  ScopedEnv env({{"HOME", f.home}, {"XDG_CACHE_HOME", std::nullopt}});
  // The home through the seam; the processes are the system's own.
  ScopedFileSystem use(f.system);
  TBriskoObject scanner;
  AppendLinuxJunkItems(scanner);
  if (scanner.Items().Count() == 0 || scanner.Items()[0].Name != "Firefox cache") return "no Firefox cache first";
  TJunkItem& cache = scanner.Items()[0];
  {
    // The process lives as long as this block. Its end is what lets the next Analyze measure the
    // cache: 4096 bytes, so 4 KB.
    test::NamedProcess browser(f.dir.Path(), "firefox-esr");
    expect(browser.Started(), "firefox-esr did not start");
    cache.Analyze();
    expect(cache.SkipReason() == "Firefox is running", "Analyze: \"" + cache.SkipReason() + "\"");
    expect(cache.SizeKB() == 0, "Analyze measured the cache of a running Firefox");
  }
  cache.Analyze();
  expect(cache.SizeKB() == 4, "Analyze once Firefox ended: " + std::to_string(cache.SizeKB()) + " KB");
  {
    // Starts after Analyze has already found the file, so Clean has to ask again whether the
    // browser runs and cannot rely on the earlier answer.
    test::NamedProcess browser(f.dir.Path(), "firefox");
    cache.Clean();
    expect(cache.SkipReason() == "Firefox is running", "Clean: \"" + cache.SkipReason() + "\"");
    expect(Exists(f.home + "/.cache/mozilla/firefox/p/cache2/entries/E"), "Clean emptied a running Firefox's cache");
  }
  // No Analyze comes between the refused Clean and this one: the refusal must not last once the
  // browser has ended.
  cache.Clean();
  expect(!Exists(f.home + "/.cache/mozilla/firefox/p/cache2/entries/E"), "Clean kept the cache once Firefox ended");
  return failures;
}

// Seen from a process view of its own, where the only browsers are the ones it starts: a Firefox on
// the machine, or the same test run beside this one, cannot change its outcome.
TEST(LinuxLocations, ARunningFirefoxKeepsItsCache) {
  // Empty when no private view can be had, which is different from an empty string, the sign of
  // success. The fallback runs the same steps in the open, and skips the test if a real Firefox
  // would disturb them.
  std::optional<std::string> failures = test::InPrivateProcessView(FirefoxCacheAsTheBrowserRunsAndEnds);
  if (!failures) {
    // No namespaces here: the machine's own processes are seen, and a Firefox among them decides.
    const std::vector<std::string> firefox = {"firefox", "firefox-esr", "firefox-bin"};
    if (platform::Fs().IsProgramRunning(firefox)) GTEST_SKIP() << "a Firefox runs on this machine";
    failures = FirefoxCacheAsTheBrowserRunsAndEnds();
  }
  EXPECT_EQ(*failures, "");
}

// HOME is believed when the process's own home equals the invoking user's. In the first case both
// are f.home, so HOME leads to "elsewhere"; in the second the process's home is "root", so HOME is
// ignored and f.home is used.
TEST(LinuxLocations, HomeCountsOnlyInTheInvokingUsersOwnEnvironment) {
  // Under sudo the environment is root's: its HOME (root's, or one that the user carried over) is
  // no home of the user's, whose caches are the ones to clean.
  TLinuxFixture f;
  const std::string elsewhere = f.dir / "elsewhere";
  test::MakeFolder(f.home + "/.thumbnails");
  test::MakeFolder(elsewhere + "/.thumbnails");
  ScopedFileSystem use(f.system);
  ScopedEnv env({{"HOME", elsewhere}, {"XDG_CACHE_HOME", std::nullopt}});
  static const struct {
    const char* label;
    bool ownEnvironment;  // the program runs as the invoking user
    bool homeFromEnvironment;
  } cases[] = {{"an ordinary run", true, true}, {"under sudo", false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Changes the system while it is installed; the lines appended next in this round see the new
    // value.
    f.system.known[KnownFolder::kHome] = c.ownEnvironment ? f.home : f.dir / "root";
    TBriskoObject scanner;
    AppendLinuxJunkItems(scanner);
    ASSERT_GE(scanner.Items().Count(), 1);
    EXPECT_EQ(scanner.Items()[0].Name, "Thumbnails (~/.thumbnails)");
    EXPECT_EQ(scanner.Items()[0].Path(), (c.homeFromEnvironment ? elsewhere : f.home) + "/.thumbnails");
  }
}

// Tries a home without caches, an unknown home and a relative one. None may add a line or prevent
// the shared folders from being listed.
TEST(LinuxLocations, OnlyFoldersThatExistAreListed) {
  TLinuxFixture f;
  ScopedFileSystem use(f.system);
  ScopedEnv env({{"HOME", f.home}, {"XDG_CACHE_HOME", std::nullopt}, {"XDG_DATA_HOME", std::nullopt}});
  for (std::optional<std::string> home : {std::optional<std::string>(f.home), std::optional<std::string>(),
                                          std::optional<std::string>("relative")}) {
    if (home)
      f.system.known[KnownFolder::kInvokingUserHome] = *home;
    else
      f.system.known.erase(KnownFolder::kInvokingUserHome);
    TBriskoObject scanner;
    AppendLinuxJunkItems(scanner);
    // The two shared folders are empty but exist, and that is enough: being listed depends on the
    // folder, not on its contents.
    EXPECT_EQ(Names(scanner), (std::vector<std::string>{"Temporary files (/tmp)", "Temporary files (/var/tmp)"}));
  }
}

#endif

}  // namespace
}  // namespace brisko
