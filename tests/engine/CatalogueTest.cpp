// The catalogue of built-in locations on a lived-in machine (LivedInMachine.h): every line finds the
// junk of its program where the program really keeps it, what a user would miss stays, a running
// program keeps its cache, the lines that need administrator rights are left alone in an ordinary
// run, and the share of the junk bytes that Analyze finds and Clean removes.
//
// The Windows machine is laid out and cleaned on every system; the Linux one needs POSIX (its rules
// ask which files are in use, which Windows does not tell).
#include <cstdio>
#include <map>
#include <set>

#include "BuiltinFolders.h"
#include "BuiltinLocations.h"
#include "LivedInMachine.h"
#include "Locations.h"
#include "RuleTestSupport.h"
#include "TestSupport.h"

namespace brisko {
namespace {

using platform::KnownFolder;
using test::Exists;
using test::TPlanted;
using TKind = TPlanted::TKind;

struct TMachine {
  const char* name;
  const std::vector<TPlanted>& (*planted)();
  void (*append)(TBriskoObject&, platform::SystemFacts&, platform::FolderWalk&, platform::PathFiles&);
};

std::vector<TMachine> Machines() {
  std::vector<TMachine> machines{{"Windows", &test::LivedInWindows, &AppendWindowsJunkItems}};
#ifndef _WIN32
  machines.push_back({"Linux", &test::LivedInLinux, &AppendLinuxJunkItems});
#endif
  return machines;
}

std::int64_t SizeOf(const TPlanted& p) { return p.content.empty() ? p.bytes : static_cast<std::int64_t>(p.content.size()); }

// A machine laid out in the test's folder, its catalogue appended. Installs the machine's facts
// (TBuiltinFolders) for its life.
class TLivedIn {
 public:
  TLivedIn(const TMachine& machine, bool elevated) : machine_(machine), folders_(dir_.Path()) {
    folders_.System().elevated = elevated;
    test::Plant(dir_.Path(), machine.planted());
    machine.append(scanner, platform::System(), platform::Walk(), platform::Paths());
  }

  // The full path of what lies at `relative` below the machine's root.
  std::string At(const std::string& relative) const { return dir_.Path() + test::kSep + test::Native(relative); }
  std::string Full(const TPlanted& p) const { return At(p.path); }
  const std::vector<TPlanted>& Planted() const { return machine_.planted(); }
  test::TRuleSystem& System() { return folders_.System(); }
  // The line of that name; fails the test when there is none.
  TJunkItem* Line(const std::string& name) {
    for (int i = 0; i < scanner.Items().Count(); ++i)
      if (scanner.Items()[i].Name == name) return &scanner.Items()[i];
    ADD_FAILURE() << "no line " << name;
    return nullptr;
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (int i = 0; i < scanner.Items().Count(); ++i) names.push_back(scanner.Items()[i].Name);
    return names;
  }
  void CleanAll() {
    for (int i = 0; i < scanner.Items().Count(); ++i) scanner.Items()[i].Clean();
  }

 private:
  const TMachine& machine_;
  test::TempDir dir_;
  test::TBuiltinFolders folders_;

 public:
  // Last, so that its lines, which hold folders open through the machine's walk, close them before
  // that walk ends.
  TBriskoObject scanner;
};

// Every file that a line's last Analyze found, with the line.
std::map<std::string, std::string> FoundFiles(const TBriskoObject& scanner) {
  std::map<std::string, std::string> found;
  for (int i = 0; i < scanner.Items().Count(); ++i) {
    const TJunkItem& item = scanner.Items()[i];
    for (std::size_t f = 0; f < item.Files().Count(); ++f) found[std::string(item.Files()[f])] = item.Name;
  }
  return found;
}

bool UnderAFolderFound(const TBriskoObject& scanner, const std::string& path) {
  for (int i = 0; i < scanner.Items().Count(); ++i) {
    const TJunkItem& item = scanner.Items()[i];
    for (std::size_t f = 0; f < item.Folders().Count(); ++f)
      if (path.rfind(platform::ChildPrefix(item.Folders()[f]), 0) == 0) return true;
  }
  return false;
}

TEST(Catalogue, EveryLineFindsItsJunkWhereTheProgramKeepsItAndNothingElse) {
  for (const TMachine& machine : Machines()) {
    SCOPED_TRACE(machine.name);
    TLivedIn pc(machine, /*elevated=*/true);
    std::set<std::string> lines;
    for (const TPlanted& p : pc.Planted())
      if (p.kind == TKind::kJunk) lines.insert(p.line);
    const std::vector<std::string> names = pc.Names();
    for (const std::string& line : lines)
      EXPECT_NE(std::find(names.begin(), names.end(), line), names.end()) << line << " is not listed";

    pc.scanner.Analyze();
    std::size_t listed = 0;
    for (int i = 0; i < pc.scanner.Items().Count(); ++i) {
      EXPECT_EQ(pc.scanner.Items()[i].SkipReason(), "") << pc.scanner.Items()[i].Name;
      listed += pc.scanner.Items()[i].Files().Count();
    }
    const std::map<std::string, std::string> found = FoundFiles(pc.scanner);
    EXPECT_EQ(found.size(), listed) << "a file is listed by two lines";
    for (const TPlanted& p : pc.Planted()) {
      auto at = found.find(pc.Full(p));
      if (p.kind == TKind::kJunk) {
        EXPECT_TRUE(at != found.end() && at->second == p.line)
            << p.path << " should be found by " << p.line << (at == found.end() ? ", found by none" : ", found by " + at->second);
      } else {
        EXPECT_TRUE(at == found.end()) << p.path << " must stay, but " << at->second << " lists it";
        EXPECT_FALSE(UnderAFolderFound(pc.scanner, pc.Full(p))) << p.path << " lies in a folder that goes whole";
      }
    }

    pc.CleanAll();
    for (const TPlanted& p : pc.Planted()) {
      if (p.kind == TKind::kJunk)
        EXPECT_FALSE(Exists(pc.Full(p))) << p.path << " should be gone";
      else
        EXPECT_TRUE(Exists(pc.Full(p))) << p.path << " must stay";
    }
  }
}

TEST(Catalogue, AnOrdinaryRunListsTheLinesThatNeedElevationWithTheReasonAndTriesNothingThere) {
  // Records every folder that a run opens by its path.
  struct TOpened : platform::ForwardingFolderWalk {
    std::vector<std::string> paths;
    platform::FolderHandle OpenFolder(const std::string& path) override {
      paths.push_back(path);
      return ForwardingFolderWalk::OpenFolder(path);
    }
    platform::FolderHandle OpenTrustedFolder(const std::string& path, std::string& changeable) override {
      paths.push_back(path);
      return ForwardingFolderWalk::OpenTrustedFolder(path, changeable);
    }
  };
  for (const TMachine& machine : Machines()) {
    SCOPED_TRACE(machine.name);
    TLivedIn pc(machine, /*elevated=*/false);
    std::set<std::string> elevatedLines, ordinaryLines;
    for (const TPlanted& p : pc.Planted())
      if (p.kind == TKind::kJunk) (p.elevated ? elevatedLines : ordinaryLines).insert(p.line);
    ASSERT_FALSE(elevatedLines.empty());

    TOpened opened;
    platform::ScopedFileSystem watch(opened);
    for (const std::string& line : elevatedLines)
      if (TJunkItem* item = pc.Line(line)) {
        EXPECT_EQ(ForeseenSkipReason(*item).English(), NeedsElevationReason().English()) << line;
      }
    pc.scanner.Analyze();
    pc.CleanAll();
    for (const std::string& line : elevatedLines) {
      TJunkItem* item = pc.Line(line);
      if (!item) continue;
      EXPECT_EQ(item->SkipReason(), NeedsElevationReason().English()) << line;
      EXPECT_EQ(item->Files().Count(), 0u) << line;
      EXPECT_EQ(std::count(opened.paths.begin(), opened.paths.end(), item->Path()), 0) << line << " was opened";
    }
    for (const std::string& line : ordinaryLines)
      if (TJunkItem* item = pc.Line(line)) {
        EXPECT_EQ(item->SkipReason(), "") << line;
      }
    for (const TPlanted& p : pc.Planted())
      if (p.kind == TKind::kJunk) {
        EXPECT_EQ(Exists(pc.Full(p)), p.elevated) << p.path;
      }
    // The lines hold folders open through `opened`, which ends first.
    pc.scanner.Items().Clear();
  }
}

TEST(Catalogue, TheShareOfTheJunkBytesThatAnalyzeFindsAndCleanRemoves) {
  for (const TMachine& machine : Machines()) {
    for (bool elevated : {true, false}) {
      SCOPED_TRACE(std::string(machine.name) + (elevated ? ", elevated" : ", ordinary"));
      TLivedIn pc(machine, elevated);
      pc.scanner.Analyze();
      const std::map<std::string, std::string> found = FoundFiles(pc.scanner);
      // An ordinary run is measured against the junk that an ordinary user may delete at all.
      std::int64_t junk = 0, foundBytes = 0, cleanedBytes = 0;
      for (const TPlanted& p : pc.Planted())
        if (p.kind != TKind::kKeep && (elevated || !p.elevated)) {
          junk += SizeOf(p);
          if (found.count(pc.Full(p))) foundBytes += SizeOf(p);
        }
      pc.CleanAll();
      for (const TPlanted& p : pc.Planted())
        if (p.kind != TKind::kKeep && (elevated || !p.elevated) && !Exists(pc.Full(p))) cleanedBytes += SizeOf(p);
      const double foundShare = static_cast<double>(foundBytes) / static_cast<double>(junk);
      const double cleanedShare = static_cast<double>(cleanedBytes) / static_cast<double>(junk);
      std::printf("%s, %s run: %.1f%% of %.2f GiB of junk found, %.1f%% cleaned\n", machine.name,
                  elevated ? "elevated" : "ordinary", 100 * foundShare, static_cast<double>(junk) / (1 << 30),
                  100 * cleanedShare);
      EXPECT_GE(foundShare, 0.9);
      EXPECT_GE(cleanedShare, 0.9);
    }
  }
}

// How a test makes a program run: a lock where the program puts one, a file it holds open, or a
// process of its name.
struct TRunningCase {
  const char* machine;
  const char* line;
  const char* sentence;
  const char* lockFile;  // below the machine's root: an entry that exists while it runs
  const char* heldFile;  // below the machine's root: a file it holds open while it runs
  const char* process;
  bool elevated = false;
};

TEST(Catalogue, AProgramThatRunsKeepsItsCacheAndTheLineSaysSo) {
  const TRunningCase cases[] = {
      {"Windows", "Google Chrome cache", "Google Chrome is running", "profile/AppData/Local/Google/Chrome/User Data/lockfile",
       nullptr, nullptr},
      {"Windows", "Microsoft Edge cache", "Microsoft Edge is running", nullptr, nullptr, "msedge"},
      {"Windows", "Firefox cache", "Firefox is running", nullptr,
       "profile/AppData/Roaming/Mozilla/Firefox/Profiles/k3x9.default-release/parent.lock", nullptr},
      {"Windows", "Windows Update downloads", "Windows Update is running", nullptr, nullptr, "TiWorker", true},
      {"Linux", "Brave cache", "Brave is running", "home/.config/BraveSoftware/Brave-Browser/SingletonLock", nullptr,
       nullptr},
      {"Linux", "Thunderbird cache", "Thunderbird is running", "home/.thunderbird/q1w2.default-esr/lock", nullptr, nullptr},
      {"Linux", "Visual Studio Code cache", "Visual Studio Code is running", "home/.config/Code/code.lock", nullptr,
       nullptr},
      {"Linux", "Discord cache", "Discord is running", "home/.config/discord/SingletonLock", nullptr, nullptr},
      {"Linux", "Slack cache", "Slack is running", nullptr, nullptr, "slack"},
      {"Linux", "pip cache", "pip is running", nullptr, nullptr, "pip3"},
      {"Linux", "Cargo downloads", "Cargo is running", nullptr, "home/.cargo/.package-cache", nullptr},
      {"Linux", "APT downloaded packages", "APT is running", nullptr, "system/var/lib/dpkg/lock-frontend", nullptr, true},
  };
  for (const TMachine& machine : Machines()) {
    for (const TRunningCase& c : cases) {
      if (std::string(c.machine) != machine.name) continue;
      SCOPED_TRACE(c.line);
      TLivedIn pc(machine, /*elevated=*/true);
      if (c.lockFile) test::WriteFile(pc.At(c.lockFile), 0);
      if (c.heldFile) pc.System().inUse = std::vector{test::IdentityOf(pc.At(c.heldFile))};
      if (c.process) pc.System().running = std::set<std::string>{c.process};
      TJunkItem* line = pc.Line(c.line);
      ASSERT_TRUE(line);
      pc.scanner.Analyze();
      EXPECT_EQ(line->SkipReason(), c.sentence);
      EXPECT_EQ(line->Files().Count(), 0u);
      pc.CleanAll();
      EXPECT_EQ(line->SkipReason(), c.sentence);
      for (const TPlanted& p : pc.Planted())
        if (p.kind == TKind::kJunk) {
          EXPECT_EQ(Exists(pc.Full(p)), p.line == c.line) << p.path;
        }
    }
  }
}

#ifndef _WIN32

TEST(Catalogue, AFlatpakApplicationThatRunsKeepsItsCache) {
  const TMachine linuxMachine{"Linux", &test::LivedInLinux, &AppendLinuxJunkItems};
  TLivedIn pc(linuxMachine, false);
  TJunkItem* flatpak = pc.Line("Flatpak application caches");
  ASSERT_TRUE(flatpak);
  const std::string gimp = pc.At("home/.var/app/org.gimp.GIMP/cache/gimp/2.10/thumbnails/x.png");
  const std::string maps = pc.At("home/.var/app/org.gnome.Maps/cache/shumate/tiles.sqlite");
  pc.System().runningApps = {"org.gimp.GIMP", "org.example.NotInstalled"};
  flatpak->Analyze();
  EXPECT_EQ(flatpak->SkipReason(), "org.gimp.GIMP is running");
  EXPECT_EQ(test::ToVector(flatpak->Files()), std::vector<std::string>{maps});

  // Another one starts between Analyze and Clean: its cache stays too.
  pc.System().runningApps = {"org.gnome.Maps", "org.gimp.GIMP"};
  flatpak->Clean();
  EXPECT_EQ(flatpak->SkipReason(), "2 apps are running: org.gnome.Maps, org.gimp.GIMP");
  EXPECT_TRUE(Exists(gimp));
  EXPECT_TRUE(Exists(maps));

  // When the running ones cannot be told, none is cleaned.
  pc.System().appsKnown = false;
  flatpak->Analyze();
  EXPECT_EQ(flatpak->Files().Count(), 0u);
  flatpak->Clean();
  EXPECT_TRUE(Exists(maps));

  pc.System().appsKnown = true;
  pc.System().runningApps.clear();
  flatpak->Analyze();
  EXPECT_EQ(flatpak->SkipReason(), "");
  flatpak->Clean();
  EXPECT_FALSE(Exists(gimp));
  EXPECT_FALSE(Exists(maps));
}

TEST(Catalogue, UnderSudoTheHomeLocationsAreTheInvokingUsers) {
  const TMachine linuxMachine{"Linux", &test::LivedInLinux, &AppendLinuxJunkItems};
  test::TempDir other;
  test::MakeFolder(other / "cache/thumbnails");
  // root's environment, as sudo hands it over: its own HOME and XDG folders.
  test::ScopedEnv rootsEnvironment({{"HOME", other / "root"}, {"XDG_CACHE_HOME", other / "cache"}});
  TLivedIn pc(linuxMachine, true);
  TJunkItem* thumbnails = pc.Line("Thumbnails");
  ASSERT_TRUE(thumbnails);
  EXPECT_EQ(thumbnails->Path(), pc.At("home/.cache/thumbnails"));
}

#endif

TEST(Catalogue, TheTrashAndTheRecycleBinDescribeEachItem) {
  struct TCase {
    const char* machine;
    const char* line;
    const char* path;  // below the machine's root
    const char* text;
    bool isDescription;
  };
  const TCase cases[] = {
      {"Windows", "Recycle Bin (C)", "C/$Recycle.Bin/<SID>/$R7K2Q9X.mkv", "C:\\Users\\ann\\Videos\\holiday.mkv", false},
      {"Windows", "Recycle Bin (C)", "C/$Recycle.Bin/<SID>/$I7K2Q9X.mkv", "C:\\Users\\ann\\Videos\\holiday.mkv", true},
      {"Windows", "Recycle Bin (C)", "C/$Recycle.Bin/<SID>/$RA1B2C3/Budget 2023.xlsx",
       "C:\\Users\\ann\\Documents\\Old project", false},
      {"Windows", "Recycle Bin (C)", "C/$Recycle.Bin/<SID>/$IZZ9YY8.txt", "C:\\Users\\ann\\restored.txt", true},
      {"Windows", "Recycle Bin (C)", "C/$Recycle.Bin/<SID>/desktop.ini", "", false},
      {"Linux", "Trash", "home/.local/share/Trash/files/holiday.mkv", "/home/ann/Videos/holiday.mkv", false},
      {"Linux", "Trash", "home/.local/share/Trash/files/Old Project/notes.txt", "/home/ann/Documents/Old Project", false},
      {"Linux", "Trash", "home/.local/share/Trash/info/Old Project.trashinfo", "/home/ann/Documents/Old Project", true},
  };
  for (const TMachine& machine : Machines()) {
    TLivedIn pc(machine, false);
    pc.scanner.Analyze();
    for (const TCase& c : cases) {
      if (std::string(c.machine) != machine.name) continue;
      SCOPED_TRACE(c.path);
      TJunkItem* line = pc.Line(c.line);
      ASSERT_TRUE(line);
      std::string path = c.path;
      if (std::size_t sid = path.find("<SID>"); sid != std::string::npos) path.replace(sid, 5, test::machine::kSid);
      TJunkItem::TItemDescription description = line->DescriptionOf(pc.At(path));
      EXPECT_EQ(description.text, c.text);
      EXPECT_EQ(description.isDescription, c.isDescription && *c.text);
    }
  }
}

}  // namespace
}  // namespace brisko
