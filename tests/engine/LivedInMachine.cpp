/*
 * Builds two fixed lists of files, one laid out like a used Linux system and one like a used
 * Windows system, and writes such a list to disk under a root folder. MakeLinux and MakeWindows
 * feed a TPlanter, whose current folder, line and elevated flag carry over from call to call, so
 * the order of the calls decides what each entry records. LivedInLinux and LivedInWindows build
 * their list once and share it, and LivedInHere picks the one for the build's platform. Plant
 * touches the disk; the rest only describes files.
 */
#include "LivedInMachine.h"

#include "BuiltinFolders.h"
#include "TestSupport.h"

namespace brisko::test {
namespace {

using TKind = TPlanted::TKind;

// 64-bit on purpose: the largest entry, 6 * kGB, is 6442450944 bytes, well beyond what a 32-bit
// integer holds.
constexpr std::int64_t kKB = 1024, kMB = 1024 * kKB, kGB = 1024 * kMB;

// Builds a list of planted files, each under the folder of the last Under() call.
class TPlanter {
 public:
  // In the order of the calls. The builder neither sorts nor looks for duplicates, so a path named
  // twice would be listed twice.
  std::vector<TPlanted> planted;

  // Replaces the folder but leaves the line and the elevated flag as they were. Junk added after
  // an Under() without a Line() is therefore still credited to the previous line.
  TPlanter& Under(std::string folder) {
    folder_ = std::move(folder);
    return *this;
  }
  // Applies to the entries added from here on, until the next Line(). Leaving out the second
  // argument switches elevated off again, so a line that needs it must say so each time.
  TPlanter& Line(std::string line, bool elevated = false) {
    line_ = std::move(line);
    elevated_ = elevated;
    return *this;
  }
  TPlanter& Junk(const std::string& path, std::int64_t bytes) { return Add(path, TKind::kJunk, bytes, {}); }
  // Records 0 bytes, because the size on disk is that of the content. The content must not be
  // empty, or Plant takes the entry for one described by its size.
  TPlanter& JunkText(const std::string& path, std::string content) { return Add(path, TKind::kJunk, 0, std::move(content)); }
  TPlanter& Keep(const std::string& path, std::int64_t bytes) { return Add(path, TKind::kKeep, bytes, {}); }
  // Junk that is not credited to a line: the entry's line stays unset even when a Line() is in
  // force, though the elevated flag is still taken over.
  TPlanter& Uncovered(const std::string& path, std::int64_t bytes) { return Add(path, TKind::kUncovered, bytes, {}); }

 private:
  // The one place where entries are made. It combines the arguments with the current state and
  // returns the planter so that calls can be chained.
  TPlanter& Add(const std::string& path, TKind kind, std::int64_t bytes, std::string content) {
    TPlanted p;
    // Joined with forward slashes on both systems; Plant converts them. With an empty folder the
    // path is taken as it stands.
    p.path = folder_.empty() ? path : folder_ + "/" + path;
    p.kind = kind;
    p.bytes = bytes;
    p.content = std::move(content);
    // Kept and uncovered files get no line, which lets them follow a Line() call and share its
    // folder without being counted as that line's junk.
    if (kind == TKind::kJunk) p.line = line_;
    // A kept file never carries the flag, even among elevated junk: the package lock beside the
    // downloaded packages is listed without it.
    if (kind != TKind::kKeep) p.elevated = elevated_;
    planted.push_back(std::move(p));
    return *this;
  }

  // State that outlives a single call: each Add reads it, and only Under() and Line() change it.
  std::string folder_, line_;
  bool elevated_ = false;
};

// Thumbnail files are named after an MD5 in hexadecimal, which is 32 digits long; a repeated digit
// gives a name of that shape.
std::string Hex32(char digit) { return std::string(32, digit); }

// A Windows Recycle Bin description ("$I" file) of version 2: version, size, deletion time, the
// count of UTF-16 units with the NUL, the path (ASCII here) and the NUL.
std::string RecycleBinInfo(const std::string& original, std::int64_t size) {
  std::string bytes;
  // Appends the low `count` bytes of the value, lowest byte first, whatever the byte order of the
  // machine: put(2, 8) gives 02 followed by seven zero bytes. A count above 8 would shift by 64
  // bits or more, which is undefined.
  auto put = [&](std::uint64_t value, int count) {
    for (int i = 0; i < count; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  put(2, 8);
  put(static_cast<std::uint64_t>(size), 8);
  // A constant rather than the current time, so the same bytes come out on each run.
  put(133500000000000000ull, 8);
  // The count takes 4 bytes and includes the NUL written last. A path of 25 characters gives 26,
  // and the whole description is 8 + 8 + 8 + 4 + 26 * 2 = 80 bytes.
  put(original.size() + 1, 4);
  // One UTF-16 unit for each char, which is right for ASCII alone. The cast keeps a negative char
  // from being sign-extended into the high byte.
  for (char c : original) put(static_cast<unsigned char>(c), 2);
  put(0, 2);
  return bytes;
}

// The path must arrive percent-encoded, with a space as %20, since nothing is escaped here.
std::string TrashInfo(const std::string& escapedPath) {
  return "[Trash Info]\nPath=" + escapedPath + "\nDeletionDate=2024-01-02T10:00:00\n";
}

// Each block sets a folder and a line, adds the junk expected of that line, then the neighbours
// that must survive. Paths carry no root; Plant puts it in front.
std::vector<TPlanted> MakeLinux() {
  TPlanter p;
  const std::string h = machine::kHome;
  p.Under(h + "/.cache/thumbnails").Line("Thumbnails");
  p.Junk("normal/" + Hex32('a') + ".png", 120 * kMB).Junk("large/" + Hex32('b') + ".png", 180 * kMB);

  p.Under(h + "/.cache/mozilla/firefox/k3x9.default-release").Line("Firefox cache");
  p.Junk("cache2/entries/0A1B2C", 380 * kMB).Junk("cache2/entries/3D4E5F", 120 * kMB).Junk("startupCache/startupCache.8.little", 8 * kMB);
  // No Line() here: the profile lies outside the cache folder and holds only kept files, so the
  // line still in force is not recorded for them.
  p.Under(h + "/.mozilla/firefox");
  p.Keep("profiles.ini", 200).Keep("k3x9.default-release/places.sqlite", 20 * kMB).Keep("k3x9.default-release/cookies.sqlite", kMB)
      .Keep("k3x9.default-release/key4.db", 300 * kKB).Keep("k3x9.default-release/logins.json", 4 * kKB)
      .Keep("k3x9.default-release/prefs.js", 12 * kKB).Keep("k3x9.default-release/.parentlock", 0);

  p.Under(h + "/.cache/google-chrome/Default").Line("Google Chrome cache");
  p.Junk("Cache/Cache_Data/data_1", 450 * kMB).Junk("Cache/Cache_Data/f_000001", 150 * kMB).Junk("Code Cache/js/index-dir/the-real-index", 90 * kMB);
  p.Under(h + "/.config/google-chrome");
  p.Keep("Local State", 40 * kKB).Keep("Default/Preferences", 60 * kKB).Keep("Default/History", 30 * kMB)
      .Keep("Default/Network/Cookies", 2 * kMB).Keep("Default/Login Data", 100 * kKB).Keep("Default/Bookmarks", 50 * kKB)
      .Keep("Default/Local Storage/leveldb/000003.log", 4 * kMB)
      .Keep("Default/Service Worker/CacheStorage/2f1e/index.txt", 250 * kMB)
      .Keep("Default/Extensions/cjpalhdlnbpafiamejdnhcphjbkeiagm/1.54.0_0/manifest.json", 4 * kKB);

  p.Under(machine::kSharedTemp).Line("Temporary files (/tmp)");
  p.Junk("ubuntu-24.04.iso.part", 80 * kMB).Junk("build-log-1234.txt", 20 * kMB);
  // Entries that belong to running programs. The X server's socket is represented by an ordinary
  // empty file.
  p.Keep(".X11-unix/X0", 0).Keep("systemd-private-5ab-colord.service-x/tmp/state", 100);
  p.Under(machine::kSharedVarTemp).Line("Temporary files (/var/tmp)");
  p.Junk("flatpak-cache-old.tar", 50 * kMB);

  p.Under(h + "/.local/share/Trash").Line("Trash");
  // Each trashed item is a pair: files/<name> and info/<name>.trashinfo. The names must match, so
  // rename both or neither.
  p.Junk("files/holiday.mkv", 900 * kMB).JunkText("info/holiday.mkv.trashinfo", TrashInfo("/home/ann/Videos/holiday.mkv"));
  // A trashed folder has one description, for the folder itself and not for the files in it.
  p.Junk("files/Old Project/notes.txt", 100 * kMB)
      .JunkText("info/Old Project.trashinfo", TrashInfo("/home/ann/Documents/Old%20Project"));

  p.Under(h + "/.cache/BraveSoftware/Brave-Browser/Default").Line("Brave cache");
  p.Junk("Cache/Cache_Data/data_1", 300 * kMB).Junk("Code Cache/js/a1", 40 * kMB);
  p.Under(h + "/.config/BraveSoftware/Brave-Browser").Keep("Default/Bookmarks", 30 * kKB).Keep("Default/Network/Cookies", kMB);

  p.Under(h + "/.cache/thunderbird/q1w2.default-esr").Line("Thunderbird cache");
  p.Junk("cache2/entries/77AA", 200 * kMB);
  p.Under(h + "/.thunderbird/q1w2.default-esr");
  p.Keep("ImapMail/imap.example.com/INBOX", 500 * kMB).Keep("ImapMail/imap.example.com/INBOX.msf", 2 * kMB).Keep("prefs.js", 20 * kKB);

  // Caches and settings share this one folder, so what is junk depends on the subfolder.
  p.Under(h + "/.config/Code").Line("Visual Studio Code cache");
  p.Junk("Cache/Cache_Data/data_1", 50 * kMB).Junk("Code Cache/js/a1b2", 80 * kMB).Junk("GPUCache/data_1", 10 * kMB)
      .Junk("CachedData/8b3775030ed1a69b13e4f4c628c612102e30a681/a1-b2.code", 150 * kMB);
  p.Keep("User/settings.json", 2 * kKB).Keep("User/globalStorage/state.vscdb", 20 * kMB)
      .Keep("Local Storage/leveldb/000003.log", 5 * kMB).Keep("Service Worker/CacheStorage/ab/cd", 30 * kMB)
      .Keep("logs/20240101T100000/main.log", 100 * kKB);

  p.Under(h + "/.config/discord").Line("Discord cache");
  p.Junk("Cache/Cache_Data/data_1", 300 * kMB).Junk("Code Cache/js/index", 60 * kMB).Junk("GPUCache/data_1", 10 * kMB);
  p.Keep("settings.json", kKB).Keep("Local Storage/leveldb/000005.ldb", 3 * kMB).Keep("0.0.50/modules/discord_voice/index.js", 20 * kMB);

  p.Under(h + "/.config/Slack").Line("Slack cache");
  p.Junk("Cache/Cache_Data/data_2", 200 * kMB).Junk("Partitions/slack-workspace-t1/Cache/Cache_Data/data_1", 80 * kMB);
  p.Keep("storage/root-state.json", 100 * kKB).Keep("Cookies", 200 * kKB)
      .Keep("Service Worker/CacheStorage/9f/0a", 150 * kMB);

  p.Under(h + "/.cache/pip").Line("pip cache");
  p.Junk("http-v2/a/b/c/d/e/0a1b2c3d", 700 * kMB).Junk("wheels/ab/cd/ef/numpy-1.26.4-cp312-linux_x86_64.whl", 300 * kMB);
  p.Under(h + "/.npm").Line("npm cache");
  p.Junk("_cacache/content-v2/sha512/ab/cd/0123", 1200 * kMB).Junk("_cacache/index-v5/ab/cd/4567", 300 * kMB);
  p.Keep("_logs/2024-01-02T10_00_00_000Z-debug-0.log", 50 * kKB);
  p.Keep(".npmrc", 100);
  p.Under(h + "/.cache/yarn").Line("Yarn cache");
  p.Junk("v6/npm-lodash-4.17.21-6382451519-9f1f5c/node_modules/lodash/lodash.js", 500 * kMB);
  p.Under(h + "/.config/yarn/global").Keep("package.json", 200);
  p.Under(h + "/.cache/go-build").Line("Go build cache");
  // Junk and a kept file side by side in one folder: README stays while trim.txt beside it goes.
  p.Junk("ab/ab01cd23ef-d", 1500 * kMB).Junk("cd/cd45ef67ab-a", 500 * kMB).Keep("README", 300).Junk("trim.txt", 11);
  p.Under(h + "/go/pkg/mod").Keep("cache/download/golang.org/x/text/@v/v0.14.0.zip", 500 * kMB);
  p.Under(h + "/.cargo").Line("Cargo downloads");
  p.Junk("registry/cache/index.crates.io-6f17d22bba15001f/serde-1.0.197.crate", 684 * kMB)
      .Junk("registry/src/index.crates.io-6f17d22bba15001f/serde-1.0.197/src/lib.rs", 1340 * kMB);
  p.Keep("registry/index/index.crates.io-6f17d22bba15001f/config.json", 227 * kMB).Keep("bin/cargo-watch", 20 * kMB)
      .Keep("config.toml", 200).Keep("credentials.toml", 100).Keep(".package-cache", 0);

  // The parent of two sibling caches, so that both are credited to one line.
  p.Under(h + "/.cache").Line("Mesa shader cache");
  p.Junk("mesa_shader_cache/0a/1b2c3d4e5f", 400 * kMB).Junk("mesa_shader_cache_db/part0/mesa_cache.db", 100 * kMB);
  p.Under(h).Line("NVIDIA shader cache");
  p.Junk(".cache/nvidia/GLCache/1a2b/3c4d/5e6f.toc", 300 * kMB).Junk(".nv/ComputeCache/0/1/2", 50 * kMB);

  p.Under(h + "/.var/app").Line("Flatpak application caches");
  p.Junk("org.gimp.GIMP/cache/gimp/2.10/thumbnails/x.png", 200 * kMB).Junk("org.gnome.Maps/cache/shumate/tiles.sqlite", 150 * kMB);
  p.Keep("org.gimp.GIMP/config/GIMP/2.10/gimprc", 10 * kKB).Keep("org.gimp.GIMP/data/gimp/2.10/brushes/b.gbr", kMB);
  // Spotify keeps the songs that its user downloaded for offline listening in its cache folder.
  p.Keep("com.spotify.Client/cache/spotify/Storage/ab/cdef.file", 800 * kMB);

  p.Under(h).Line("Previous session's error log");
  p.Junk(".xsession-errors.old", 2 * kMB).Keep(".xsession-errors", kMB);

  // Junk that no line knows: an IDE's caches.
  p.Under(h + "/.cache/JetBrains/IntelliJIdea2024.1").Uncovered("caches/content.dat", 600 * kMB);

  // System paths are put below this prefix. Each line from here to the end of the list is
  // elevated.
  const std::string s = machine::kSystemRoot;
  p.Under(s + "/var/cache/apt/archives").Line("APT downloaded packages", true);
  p.Junk("libreoffice-core_4%3a7.6.4-0ubuntu0.23.10.1_amd64.deb", 730 * kMB).Junk("firefox_122.0+build2_amd64.deb", 70 * kMB);
  p.Keep("lock", 0).Keep("partial/linux-firmware_20240202_all.deb", 150 * kMB);
  p.Under(s + "/var/lib/dpkg").Keep("lock", 0).Keep("lock-frontend", 0).Keep("status", 3 * kMB);
  p.Under(s + "/var/lib/systemd/coredump").Line("systemd core dumps", true);
  p.Junk("core.firefox.1000.1a2b3c.4567.1704189600000000.zst", 500 * kMB);
  // A leading ".#" is how systemd names a file that it is still writing, so this dump is kept
  // although it lies among finished ones.
  p.Keep(".#core.gnome-shell.1000.7e8f.zst", 20 * kMB);
  p.Under(s + "/var/crash").Line("Crash reports", true);
  p.Junk("_usr_bin_gnome-shell.1000.crash", 468 * kMB).Junk("_usr_bin_gnome-shell.1000.upload", 0)
      .Junk("202401021530/dump.202401021530", 900 * kMB).Junk("202401021530/dmesg.202401021530", 200 * kKB);
  p.Keep("kexec_cmd", 200);
  p.Under(s + "/var/log").Line("Rotated logs", true);
  // Several ways to name a rotated log: a number, a number with .gz, a date, and .old.
  p.Junk("syslog.1", 50 * kMB).Junk("syslog.2.gz", 20 * kMB).Junk("auth.log.1", 5 * kMB).Junk("apt/history.log.1.gz", kMB)
      .Junk("kern.log-20240101", 8 * kMB).Junk("Xorg.0.log.old", 200 * kKB);
  // The live logs stay. The last of these ends in .gz without being a rotated log, so the
  // extension alone must not decide.
  p.Keep("syslog", 30 * kMB).Keep("auth.log", 2 * kMB).Keep("apt/history.log", 100 * kKB)
      .Keep("journal/0a1b2c3d/system.journal", 400 * kMB).Keep("installer/initial-status.gz", 500 * kKB);
  return p.planted;
}

// What a Chromium browser keeps in its "User Data" on Windows: caches in each profile and beside
// them, and the profile itself.
void ChromiumProfile(TPlanter& p, const std::string& userData, const std::string& line, std::int64_t cache) {
  p.Under(userData).Line(line);
  // The other sizes derive from `cache` by integer division: 320 MB gives a second file of 80 MB
  // and, for the second profile, 111848106 bytes.
  p.Junk("Default/Cache/Cache_Data/data_1", cache).Junk("Default/Cache/Cache_Data/f_000001", cache / 4)
      .Junk("Default/Code Cache/js/index-dir/the-real-index", 80 * kMB).Junk("Default/GPUCache/data_1", 20 * kMB)
      .Junk("Profile 1/Cache/Cache_Data/data_1", cache / 3).Junk("Guest Profile/Code Cache/wasm/index", 2 * kMB)
      .Junk("ShaderCache/data_1", 5 * kMB).Junk("GrShaderCache/data_1", 5 * kMB);
  p.Keep("Local State", 40 * kKB).Keep("Default/Preferences", 60 * kKB).Keep("Default/History", 30 * kMB)
      .Keep("Default/Network/Cookies", 2 * kMB).Keep("Default/Login Data", 100 * kKB)
      .Keep("Default/Local Storage/leveldb/000003.log", 10 * kMB)
      .Keep("Default/Service Worker/CacheStorage/ab/cd", 200 * kMB)
      .Keep("Default/Extensions/cjpalhdlnbpafiamejdnhcphjbkeiagm/1.54.0_0/manifest.json", 4 * kKB)
      .Keep("Profile 1/Bookmarks", 20 * kKB);
}

// Works as MakeLinux does, but the elevated lines are not all at the end: the error reports of all
// users come in the middle, and the next Line() switches the flag off again.
std::vector<TPlanted> MakeWindows() {
  TPlanter p;
  p.Under(machine::kRecent).Line("Recent");
  p.Junk("Quarterly report.docx.lnk", kKB).Keep("AutomaticDestinations/5f7b5f1e01b83767.automaticDestinations-ms", 20 * kKB);
  p.Under(machine::kInternetCache).Line("Temporary Internet Files");
  p.Junk("IE/0ABC1DEF/favicon[1].ico", 5 * kMB);
  p.Under(machine::kWindows).Line("Windows Temp Folders");
  p.Junk("Temp/MpCmdRun.log", 40 * kMB);
  p.Under(machine::kUserTemp).Line("Temporary files");
  p.Junk("{4B1A2C3D-0000-1111-2222-333344445555}/setup.msi", 400 * kMB).Junk("chrome_installer.log", 5 * kMB);
  p.Keep("Low/x.tmp", kKB);

  const std::string lad = machine::kLocalAppData;
  ChromiumProfile(p, lad + "/Google/Chrome/User Data", "Google Chrome cache", 320 * kMB);
  ChromiumProfile(p, lad + "/Microsoft/Edge/User Data", "Microsoft Edge cache", 320 * kMB);
  p.Under(lad + "/Mozilla/Firefox/Profiles/k3x9.default-release").Line("Firefox cache");
  // Uncovered here, whereas the same file in the Linux list is junk of the browser's line.
  p.Junk("cache2/entries/0A1B2C", 300 * kMB).Uncovered("startupCache/startupCache.8.little", 8 * kMB);
  p.Under(std::string(machine::kRoamingAppData) + "/Mozilla/Firefox/Profiles/k3x9.default-release");
  p.Keep("places.sqlite", 20 * kMB).Keep("cookies.sqlite", kMB).Keep("logins.json", 4 * kKB).Keep("parent.lock", 0);

  p.Under(lad + "/Microsoft/Windows/Explorer").Line("Thumbnail and icon caches");
  p.Junk("thumbcache_256.db", 100 * kMB).Junk("thumbcache_1280.db", 40 * kMB).Junk("iconcache_32.db", 5 * kMB);
  p.Keep("ExplorerStartupLog.etl", kMB);
  p.Under(lad + "/CrashDumps").Line("Crash dumps");
  p.Junk("Teams.exe.10484.dmp", 150 * kMB);
  p.Under(lad + "/Microsoft/Windows/WER").Line("Windows error reports");
  p.Junk("ReportArchive/AppCrash_Teams.exe_0a1b/Report.wer", 100 * kKB)
      .Junk("ReportQueue/AppHang_explorer.exe_2c3d/memory.hdmp", 50 * kMB);
  p.Under(std::string(machine::kProgramData) + "/Microsoft/Windows/WER").Line("Windows error reports (all users)", true);
  p.Junk("ReportQueue/Kernel_141_4e5f/WATCHDOG-20240102-1530.dmp", 100 * kMB);
  p.Under(lad + "/D3DSCache").Line("DirectX shader cache");
  p.Junk("8a2c4b1e0d3f/4D9F.idx", 280 * kMB).Junk("8a2c4b1e0d3f/4D9F.val", 20 * kMB);
  // Set as high as AppData because the caches lie in both Local and LocalLow.
  p.Under(std::string(machine::kProfile) + "/AppData").Line("NVIDIA shader cache");
  p.Junk("Local/NVIDIA/DXCache/0a1b2c3d.toc", kGB).Junk("LocalLow/NVIDIA/PerDriverVersion/DXCache/4e5f6a7b.bin", kGB);
  // The folder's name merely begins like that of the cache folder next to it, so matching by
  // prefix would wrongly take it.
  p.Keep("Local/NVIDIA Corporation/GameSession/settings.json", 4 * kKB);
  p.Under(lad + "/AMD").Line("AMD shader cache");
  p.Junk("DxCache/a1b2.bin", 150 * kMB).Junk("VkCache/c3d4.bin", 60 * kMB).Keep("CN/settings.json", 4 * kKB);

  const std::string bin = std::string(machine::kDriveC) + "/$Recycle.Bin/";
  p.Under(bin + machine::kSid).Line("Recycle Bin (C)");
  // The content ($R) and its description ($I) share the rest of the name, and the size in the
  // description equals the planted size.
  p.Junk("$R7K2Q9X.mkv", 1536 * kMB).JunkText("$I7K2Q9X.mkv", RecycleBinInfo("C:\\Users\\ann\\Videos\\holiday.mkv", 1536 * kMB));
  p.Junk("$RA1B2C3/Budget 2023.xlsx", 500 * kMB)
      .JunkText("$IA1B2C3", RecycleBinInfo("C:\\Users\\ann\\Documents\\Old project", 500 * kMB));
  p.JunkText("$IZZ9YY8.txt", RecycleBinInfo("C:\\Users\\ann\\restored.txt", 10));  // its item was restored
  p.Keep("desktop.ini", 129);
  // The bin of another account, named by a different SID: its content is kept although it looks
  // just like the junk above.
  p.Under(bin + "S-1-5-21-1004336348-1177238915-682003330-1002").Keep("$RQ0W9E8.docx", 30 * kMB);

  const std::string win = machine::kWindows;
  p.Under(win + "/SoftwareDistribution").Line("Windows Update downloads", true);
  p.Junk("Download/a1b2c3d4e5f6/windows10.0-kb5034441-x64.cab", 3 * kGB);
  p.Keep("DataStore/DataStore.edb", 100 * kMB).Keep("ReportingEvents.log", kMB);
  p.Under(win + "/ServiceProfiles/NetworkService/AppData/Local/Microsoft/Windows/DeliveryOptimization")
      .Line("Delivery Optimization files", true);
  p.Junk("Cache/3f2a1b/0a1b2c3d4e5f", 2 * kGB).Keep("Logs/dosvc.20240102_153000_001.etl", 2 * kMB);
  // The flag set here also reaches the uncovered kernel report at the end of the list, which is
  // thus elevated but has no line.
  p.Under(win).Line("Memory dumps", true);
  p.Junk("MEMORY.DMP", 6 * kGB).Junk("Minidump/010224-10484-01.dmp", 5 * kMB);
  p.Keep("System32/ntoskrnl.exe", 10 * kMB).Keep("explorer.exe", 5 * kMB);
  // Junk that no line knows: the kernel's reports of hangs it recovered from.
  p.Uncovered("LiveKernelReports/WATCHDOG/WD-20240102-1530.dmp", 500 * kMB);
  return p.planted;
}

}  // namespace

// Built on the first call and then shared; the reference stays valid until the program's static
// objects are destroyed.
const std::vector<TPlanted>& LivedInLinux() {
  static const std::vector<TPlanted> machine = MakeLinux();
  return machine;
}

const std::vector<TPlanted>& LivedInWindows() {
  static const std::vector<TPlanted> machine = MakeWindows();
  return machine;
}

// Chosen when compiling, so a Windows build that runs under Wine gets the Windows list.
const std::vector<TPlanted>& LivedInHere() {
#ifdef _WIN32
  return LivedInWindows();
#else
  return LivedInLinux();
#endif
}

// Uses only the path, content and size of each entry; kind, line and elevated are for whoever
// compares the outcome with the list.
void Plant(const std::string& root, const std::vector<TPlanted>& planted) {
  for (const TPlanted& p : planted) {
    const std::string path = root + kSep + Native(p.path);
    // Content wins over size. Entries without content, those of 0 bytes included, go by their size
    // alone, so gigabytes of planted files need no buffer of that size here.
    if (!p.content.empty())
      WriteText(path, p.content);
    else
      WriteSparseFile(path, p.bytes);
  }
}

}  // namespace brisko::test
