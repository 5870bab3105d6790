#include "SettingsLocation.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "BriskoUtils.h"
#include "IniStore.h"
#include "IniStoreTestSupport.h"
#include "platform/ForwardingFileSystem.h"
#include "TestSupport.h"

namespace brisko {
namespace {

using platform::ScopedFileSystem;
using test::Exists;
using test::ReadText;
using test::TempDir;
using test::WriteText;

// --- The settings file's name ------------------------------------------------------------------

TEST(IniFileName, FollowsTheExecutable) {
  const std::string longFolder = "/" + std::string(3000, 'a') + "/" + std::string(2000, 'b');
  const std::string longName = "/opt/" + [] {
    std::string s;
    for (int i = 0; i < 3000; ++i) s += "\xC3\xA9";  // 3000 characters, 6000 bytes
    return s;
  }();
  static const struct {
    const char* label;
    std::string executable;
    std::string expected;
  } kCases[] = {
      {"the last extension is replaced", "/opt/brisko/my.tool", "/opt/brisko/my.ini"},
      {"only the last one", "/opt/brisko/my.tool.exe", "/opt/brisko/my.tool.ini"},
      {"no extension: .ini appended", "/opt/brisko/brisko", "/opt/brisko/brisko.ini"},
      {"a dot in a folder name is no extension", "/opt/my.tools/brisko", "/opt/my.tools/brisko.ini"},
      {"a version in a folder name", "/opt/v1.2/brisko", "/opt/v1.2/brisko.ini"},
      {"Windows path", "D:\\Tools\\Cleaner.exe", "D:\\Tools\\Cleaner.ini"},
      {"a dot in a Windows folder name", "D:\\my.dir\\tool", "D:\\my.dir\\tool.ini"},
      {"a version in a Windows folder name", "D:\\v1.2\\Cleaner", "D:\\v1.2\\Cleaner.ini"},
      {"a name after a drive", "C:Cleaner", "C:Cleaner.ini"},
      {"a bare name", "my.tool", "my.ini"},
  };
  for (const auto& row : kCases) EXPECT_EQ(IniFileNameFor(row.executable), row.expected) << row.label;
  EXPECT_EQ(IniFileNameFor(longFolder + "/brisko.bin"), longFolder + "/brisko.ini") << "a long path is kept whole";
  EXPECT_EQ(IniFileNameFor(longName), longName + ".ini") << "a long name is kept whole";
}

TEST(IniFileName, IsFixedFromTheRunningProgramAndCleared) {
  InitializeIniFileName();
  const std::string name = IniFileName();
  FinalizeIniFileName();
  EXPECT_EQ(name, IniFileNameFor(platform::Fs().ExecutablePath()));
  const std::string suffix = test::kSep + "brisko_engine_tests.ini";
  ASSERT_GE(name.size(), suffix.size());
  EXPECT_EQ(name.substr(name.size() - suffix.size()), suffix);
  EXPECT_EQ(IniFileName(), "");
}

// The native file system, except that the executable sits at a chosen path, the environment is a
// chosen map, and (when `folderWritable` is set) the executable's folder answers as told.
class PlacedProgram final : public platform::ForwardingSystemFacts, public platform::ForwardingPathFiles {
 public:
  std::string executable;
  std::map<std::string, std::string, std::less<>> environment;
  std::optional<bool> folderWritable;
  std::vector<std::string> foldersAsked;

  std::string ExecutablePath() override { return executable; }
  std::string GetEnv(std::string_view name) override {
    auto found = environment.find(name);
    return found == environment.end() ? std::string() : found->second;
  }
  bool CanWriteFolder(const std::string& path) override {
    foldersAsked.push_back(path);
    return folderWritable ? *folderWritable : ForwardingPathFiles::CanWriteFolder(path);
  }
};

TEST(SettingsLocation, FollowsTheExecutableUnlessItsFolderCannotTakeTheFile) {
  static const struct {
    const char* label;
    const char* executable;
    bool writable;
    bool fileBeside;
    const char* xdgConfigHome;  // "" when unset or empty: the environment gives the same for both
    const char* home;
    const char* expected;
  } cases[] = {
      {"writable folder", "/home/ann/apps/brisko", true, false, "/home/ann/.cfg", "/home/ann",
       "/home/ann/apps/brisko.ini"},
      {"writable folder holding the file", "/home/ann/apps/brisko", true, true, "", "/home/ann",
       "/home/ann/apps/brisko.ini"},
      {"read-only folder holding the file", "/usr/bin/brisko", false, true, "/home/ann/.cfg", "/home/ann",
       "/usr/bin/brisko.ini"},
      {"read-only folder, XDG_CONFIG_HOME set", "/usr/bin/brisko", false, false, "/home/ann/.cfg", "/home/ann",
       "/home/ann/.cfg/brisko/brisko.ini"},
      {"XDG_CONFIG_HOME with a trailing slash", "/usr/bin/brisko", false, false, "/home/ann/.cfg/", "/home/ann",
       "/home/ann/.cfg/brisko/brisko.ini"},
      {"XDG_CONFIG_HOME unset or empty", "/usr/bin/brisko", false, false, "", "/home/ann",
       "/home/ann/.config/brisko/brisko.ini"},
      {"relative XDG_CONFIG_HOME is ignored", "/usr/bin/brisko", false, false, "cfg", "/home/ann",
       "/home/ann/.config/brisko/brisko.ini"},
      {"HOME with a trailing slash", "/usr/bin/brisko", false, false, "", "/home/ann/",
       "/home/ann/.config/brisko/brisko.ini"},
      {"HOME is the root folder", "/usr/bin/brisko", false, false, "", "/", "/.config/brisko/brisko.ini"},
      {"HOME unset: beside the executable", "/usr/bin/brisko", false, false, "", "", "/usr/bin/brisko.ini"},
      {"relative HOME: beside the executable", "/usr/bin/brisko", false, false, "", "home/ann",
       "/usr/bin/brisko.ini"},
      {"HOME unset, XDG_CONFIG_HOME set", "/usr/bin/brisko", false, false, "/etc/ann", "",
       "/etc/ann/brisko/brisko.ini"},
      {"an executable with an extension", "/opt/tools/cleaner.bin", false, false, "", "/home/ann",
       "/home/ann/.config/cleaner/cleaner.ini"},
      {"only the last extension goes", "/opt/tools/my.tool.exe", false, false, "", "/home/ann",
       "/home/ann/.config/my.tool/my.tool.ini"},
      {"a dot in the folder's name", "/opt/v1.2/brisko", false, false, "", "/home/ann",
       "/home/ann/.config/brisko/brisko.ini"},
      {"an executable in the root folder", "/brisko", false, false, "", "/home/ann",
       "/home/ann/.config/brisko/brisko.ini"},
      {"a name that is all extension", "/usr/bin/.ini", false, false, "", "/home/ann", "/usr/bin/.ini"},
  };
  for (const auto& row : cases) {
    TSettingsPlaceFacts facts;
    facts.executableFolderWritable = row.writable;
    facts.settingsFileBeside = row.fileBeside;
    facts.xdgConfigHome = row.xdgConfigHome;
    facts.home = row.home;
    EXPECT_EQ(SettingsFileFor(row.executable, facts), row.expected) << row.label;
  }
}

TEST(SettingsLocation, TheRunningProgramsFileComesFromTheFileSystemsFacts) {
  TempDir dir;
  test::MakeFolder(dir / "bin");
  PlacedProgram fs;
  fs.executable = dir / "bin/brisko";
  fs.environment = {{"HOME", dir / "home"}};
  fs.folderWritable = false;
  ScopedFileSystem installed(fs);

  InitializeIniFileName();
  const std::string name = IniFileName();
  FinalizeIniFileName();
#ifdef _WIN32
  EXPECT_EQ(name, dir / "bin/brisko.ini") << "Windows keeps the file beside the executable";
#else
  EXPECT_EQ(fs.foldersAsked, std::vector<std::string>{dir / "bin"});
  ASSERT_EQ(name, dir / "home/.config/brisko/brisko.ini");
  // Nothing is created until the first write, which creates the missing folders.
  EXPECT_FALSE(Exists(dir / "home"));
  TIniStore(name).WriteValue("Logs", "Path", "/var/log/app");
  EXPECT_EQ(ReadText(name), "[Logs]\r\nPath=/var/log/app\r\n");
#endif

  // A settings file beside the executable wins, also in a folder that cannot be written.
  WriteText(dir / "bin/brisko.ini", "");
  InitializeIniFileName();
  EXPECT_EQ(IniFileName(), dir / "bin/brisko.ini");
  FinalizeIniFileName();
}

TEST(SettingsLocation, AnExecutableOfUnknownPlaceLeavesTheSettingsUnwritten) {
  // Where the system cannot tell where the program is, nothing may land in the working folder.
  const char* const executables[] = {
      "",
#ifndef _WIN32
      "brisko",
      "bin/brisko",
#endif
  };
  const std::string refused =
      "Settings cannot be saved: Brisko could not find its own program file, which tells where the settings file "
      "belongs.";
  for (const char* executable : executables) {
    TempDir dir;
    PlacedProgram fs;
    fs.executable = executable;
    fs.environment = {{"HOME", dir / "home"}};
    ScopedFileSystem installed(fs);
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());

    InitializeIniFileName();
    const std::string name = IniFileName();
    std::vector<std::string> names = {"stale"};
    std::string readError = test::ErrorOf([&] { TIniStore(name).ReadSectionNames(names); });
    std::string writeError = test::ErrorOf([&] { TIniStore(name).WriteValue("Logs", "Path", "/var/log"); });
    std::string removeError = test::ErrorOf([&] { RemoveEntry(name, "Logs"); });
    std::string clearError = test::ErrorOf([&] { ClearSectionHeader(name, "Logs"); });
    FinalizeIniFileName();
    std::filesystem::current_path(previous);

    EXPECT_EQ(name, "") << "executable '" << executable << "'";
    EXPECT_EQ(readError, test::kNoError) << "reading finds no entries";
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(writeError, refused) << "executable '" << executable << "'";
    EXPECT_EQ(removeError, refused);
    EXPECT_EQ(clearError, refused);
    EXPECT_EQ(test::Snapshot(dir.Path()), (std::map<std::string, std::string>{})) << "nothing was written";
  }
}

#ifndef _WIN32
TEST(SettingsLocation, TheEnvironmentIsReadAsTheProcessHasIt) {
  TempDir dir;
  static const struct {
    const char* label;
    const char* xdgConfigHome;  // nullptr: unset
    std::string expected;
  } cases[] = {
      {"XDG_CONFIG_HOME unset", nullptr, dir / "home/.config/brisko/brisko.ini"},
      {"XDG_CONFIG_HOME empty", "", dir / "home/.config/brisko/brisko.ini"},
      {"XDG_CONFIG_HOME set", "/srv/config", "/srv/config/brisko/brisko.ini"},
  };
  const char* oldHome = getenv("HOME");
  const char* oldXdg = getenv("XDG_CONFIG_HOME");
  const std::string savedHome = oldHome ? oldHome : "";
  const std::string savedXdg = oldXdg ? oldXdg : "";
  setenv("HOME", (dir / "home").c_str(), 1);
  for (const auto& row : cases) {
    if (row.xdgConfigHome)
      setenv("XDG_CONFIG_HOME", row.xdgConfigHome, 1);
    else
      unsetenv("XDG_CONFIG_HOME");
    TSettingsPlaceFacts facts = SettingsPlaceFactsFor(dir / "missing/brisko");
    EXPECT_FALSE(facts.executableFolderWritable) << row.label;
    EXPECT_EQ(SettingsFileFor(dir / "missing/brisko", facts), row.expected) << row.label;
  }
  if (oldHome) setenv("HOME", savedHome.c_str(), 1); else unsetenv("HOME");
  if (oldXdg) setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1); else unsetenv("XDG_CONFIG_HOME");
}

TEST(CanWriteFolder, AnswersForFoldersOnly) {
  TempDir dir;
  WriteText(dir / "file", "x");
  test::MakeLink(dir.Path(), dir / "link");
  static const struct {
    const char* label;
    std::string path;
    bool expected;
  } cases[] = {
      {"a folder of ours", dir.Path(), true},
      {"a link to it", dir / "link", true},
      {"a file", dir / "file", false},
      {"nothing", dir / "missing", false},
      {"an empty path", "", false},
  };
  for (const auto& row : cases)
    EXPECT_EQ(platform::NativeFileSystem().CanWriteFolder(row.path), row.expected) << row.label;
}

TEST(CanWriteFolderUnprivileged, FolderRightsDecide) {
  test::RequireOrdinaryUser();
  TempDir dir;
  static const struct {
    const char* label;
    mode_t mode;
    bool expected;
  } cases[] = {
      {"rwx", 0700, true},
      {"read and search only", 0500, false},
      {"write without search", 0200, false},
      {"nothing", 0000, false},
  };
  for (const auto& row : cases) {
    std::string folder = dir / row.label;
    test::MakeFolder(folder);
    ASSERT_EQ(chmod(folder.c_str(), row.mode), 0) << row.label;
    EXPECT_EQ(platform::NativeFileSystem().CanWriteFolder(folder), row.expected) << row.label;
  }
}

// The installed program's case with real rights: a folder the user cannot write, and no
// settings file in it.
TEST(SettingsLocationUnprivileged, AReadOnlyProgramFolderSendsTheFileHome) {
  test::RequireOrdinaryUser();
  TempDir dir;
  test::MakeFolder(dir / "bin");
  PlacedProgram fs;
  fs.executable = dir / "bin/brisko";
  fs.environment = {{"HOME", dir / "home"}, {"XDG_CONFIG_HOME", ""}};
  ScopedFileSystem installed(fs);

  EXPECT_EQ(SettingsFileOfRunningProgram(), dir / "bin/brisko.ini") << "a writable folder";
  ASSERT_EQ(chmod((dir / "bin").c_str(), 0555), 0);
  EXPECT_EQ(SettingsFileOfRunningProgram(), dir / "home/.config/brisko/brisko.ini") << "a read-only folder";
}
#endif

TEST(SettingsLocation, AProgramBesideTheWindowProgramReadsItsSettingsFile) {
  TempDir dir;
  PlacedProgram fs;
#ifdef _WIN32
  fs.executable = dir / "bin/brisko-cli.exe";
#else
  fs.executable = dir / "bin/brisko-cli";
#endif
  fs.environment = {{"HOME", dir / "home"}};
  fs.folderWritable = true;
  ScopedFileSystem use(fs);
  EXPECT_EQ(SettingsFileOfProgramBeside("brisko"), dir / "bin/brisko.ini");
  fs.folderWritable = false;
#ifdef _WIN32
  EXPECT_EQ(SettingsFileOfProgramBeside("brisko"), dir / "bin/brisko.ini") << "Windows keeps it beside";
#else
  EXPECT_EQ(SettingsFileOfProgramBeside("brisko"), dir / "home/.config/brisko/brisko.ini");
  test::WriteText(dir / "bin/brisko.ini", "");
  EXPECT_EQ(SettingsFileOfProgramBeside("brisko"), dir / "bin/brisko.ini") << "a file beside it wins";
#endif
  fs.executable = "";
  EXPECT_EQ(SettingsFileOfProgramBeside("brisko"), "");
}

}  // namespace
}  // namespace brisko
