/*
 * Pins down where the program keeps its settings file and when it refuses to save there. Table
 * tests hand made-up facts (folder writable, file already beside, elevated, environment) straight
 * to the rule, so they need no real folders. Other tests install a fake file system through
 * ScopedFileSystem, which must outlive its use, and let the rule collect those facts itself.
 * InitializeIniFileName fixes a process-wide file name and read-only reason, and
 * FinalizeIniFileName clears both, so tests copy or check them between the two calls. The
 * remaining tests use real folder rights and the real environment, which they put back afterwards.
 */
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
  // One slash, 3000 letters, another slash and 2000 letters make 5002 bytes, more than the 4096
  // that Linux commonly allows for a path. A fixed path buffer in the code under test would cut it
  // short.
  const std::string longFolder = "/" + std::string(3000, 'a') + "/" + std::string(2000, 'b');
  // The name contains no dot, so the expected result is the whole name plus ".ini". Two-byte
  // characters also show up any code that counts characters where it needs bytes.
  const std::string longName = "/opt/" + [] {
    std::string s;
    for (int i = 0; i < 3000; ++i) s += "\xC3\xA9";  // 3000 characters, 6000 bytes
    return s;
  }();
  // The Windows rows are not conditional: both separators and the drive colon must be understood
  // on every platform, because the function works on the text alone. In "D:\\my.dir\\tool" the
  // last dot comes before the last separator, so it does not start an extension and ".ini" is
  // appended.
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

// Runs against whatever file system is current, without a fake. The equality below holds only
// where the rule puts the file beside the test program, so the tests must run from a folder that
// they can write or that already holds the file, and not from under /usr.
TEST(IniFileName, IsFixedFromTheRunningProgramAndCleared) {
  InitializeIniFileName();
  // A copy taken while the name is fixed; after the finalize call IniFileName() gives an empty
  // string.
  const std::string name = IniFileName();
  FinalizeIniFileName();
  EXPECT_EQ(name, IniFileNameFor(platform::Fs().ExecutablePath()));
  const std::string suffix = test::kSep + "brisko_engine_tests.ini";
  // Stops the test when the name is too short. Otherwise the unsigned subtraction below would wrap
  // round to a huge offset and substr would throw.
  ASSERT_GE(name.size(), suffix.size());
  EXPECT_EQ(name.substr(name.size() - suffix.size()), suffix);
  EXPECT_EQ(IniFileName(), "");
}

// The native file system, except that the executable sits at a chosen path, the process runs
// elevated or not as told (never as the test runs: a test must not reach the system's own settings
// folder), the environment is a chosen map, and (when set) the executable's folder and the
// settings file beside it answer as told.
class PlacedProgram final : public platform::ForwardingSystemFacts, public platform::ForwardingPathFiles {
 public:
  std::string executable;
  bool elevated = false;
  // The transparent std::less<> lets GetEnv look up a string_view directly, without building a
  // std::string for the key.
  std::map<std::string, std::string, std::less<>> environment;
  // Three states: true or false is the answer given, while an empty optional passes the question
  // on to the forwarded file system.
  std::optional<bool> folderWritable;
  // When set, this answers for every path ending in ".ini", wherever it lies. Tests that need the
  // real disk consulted leave it empty.
  std::optional<bool> fileBeside;
  // Collects the folder of each write check in call order, so that a test can prove which folder
  // was asked about and how often.
  std::vector<std::string> foldersAsked;

  std::string ExecutablePath() override { return executable; }
  bool IsElevated() override { return elevated; }
  std::string GetEnv(std::string_view name) override {
    // A missing variable and one set to nothing both come back as an empty string, so the rule
    // cannot tell them apart through this fake.
    auto found = environment.find(name);
    return found == environment.end() ? std::string() : found->second;
  }
  bool CanWriteFolder(const std::string& path) override {
    // Recorded before the answer is chosen, so the question counts whether or not the answer is
    // forced.
    foldersAsked.push_back(path);
    return folderWritable ? *folderWritable : ForwardingPathFiles::CanWriteFolder(path);
  }
  bool IsExistingFile(const std::string& path) override {
    if (fileBeside && path.ends_with(".ini")) return *fileBeside;
    return ForwardingPathFiles::IsExistingFile(path);
  }
};

// Who runs the program, for the rule's table.
enum class Runs { kUser, kRoot };

// The rows fix the order of the rule for a copy outside /usr. A writable folder or an existing
// file keeps the settings beside the executable, for root too. Failing both, root goes to /etc,
// and a user to an absolute XDG_CONFIG_HOME, then to ".config" under an absolute HOME. If nothing
// is left, the path beside the executable is used after all.
TEST(SettingsLocation, APortableCopyFollowsTheExecutableUnlessItsFolderCannotTakeTheFile) {
  static const struct {
    const char* label;
    const char* executable;
    bool writable;
    bool fileBeside;
    Runs runs;
    const char* xdgConfigHome;  // "" when unset or empty: the environment gives the same for both
    const char* home;
    const char* expected;
  } cases[] = {
      {"writable folder", "/home/ann/apps/brisko", true, false, Runs::kUser, "/home/ann/.cfg", "/home/ann",
       "/home/ann/apps/brisko.ini"},
      {"writable folder holding the file", "/home/ann/apps/brisko", true, true, Runs::kUser, "", "/home/ann",
       "/home/ann/apps/brisko.ini"},
      {"root keeps a portable copy's file beside it", "/opt/brisko/brisko", true, false, Runs::kRoot, "", "/root",
       "/opt/brisko/brisko.ini"},
      {"a build tree as root", "/work/brisko/build/app/brisko", true, true, Runs::kRoot, "", "/root",
       "/work/brisko/build/app/brisko.ini"},
      {"read-only folder holding the file", "/opt/brisko/brisko", false, true, Runs::kUser, "/home/ann/.cfg",
       "/home/ann", "/opt/brisko/brisko.ini"},
      {"read-only folder, XDG_CONFIG_HOME set", "/opt/brisko/brisko", false, false, Runs::kUser, "/home/ann/.cfg",
       "/home/ann", "/home/ann/.cfg/brisko/brisko.ini"},
      {"XDG_CONFIG_HOME with a trailing slash", "/opt/brisko/brisko", false, false, Runs::kUser, "/home/ann/.cfg/",
       "/home/ann", "/home/ann/.cfg/brisko/brisko.ini"},
      {"XDG_CONFIG_HOME unset or empty", "/opt/brisko/brisko", false, false, Runs::kUser, "", "/home/ann",
       "/home/ann/.config/brisko/brisko.ini"},
      {"relative XDG_CONFIG_HOME is ignored", "/opt/brisko/brisko", false, false, Runs::kUser, "cfg", "/home/ann",
       "/home/ann/.config/brisko/brisko.ini"},
      {"HOME with a trailing slash", "/opt/brisko/brisko", false, false, Runs::kUser, "", "/home/ann/",
       "/home/ann/.config/brisko/brisko.ini"},
      {"HOME is the root folder", "/opt/brisko/brisko", false, false, Runs::kUser, "", "/",
       "/.config/brisko/brisko.ini"},
      {"HOME unset: beside the executable", "/opt/brisko/brisko", false, false, Runs::kUser, "", "",
       "/opt/brisko/brisko.ini"},
      {"relative HOME: beside the executable", "/opt/brisko/brisko", false, false, Runs::kUser, "", "home/ann",
       "/opt/brisko/brisko.ini"},
      {"HOME unset, XDG_CONFIG_HOME set", "/opt/brisko/brisko", false, false, Runs::kUser, "/etc/ann", "",
       "/etc/ann/brisko/brisko.ini"},
      {"an executable with an extension", "/opt/tools/cleaner.bin", false, false, Runs::kUser, "", "/home/ann",
       "/home/ann/.config/cleaner/cleaner.ini"},
      {"only the last extension goes", "/opt/tools/my.tool.exe", false, false, Runs::kUser, "", "/home/ann",
       "/home/ann/.config/my.tool/my.tool.ini"},
      {"a dot in the folder's name", "/opt/v1.2/brisko", false, false, Runs::kUser, "", "/home/ann",
       "/home/ann/.config/brisko/brisko.ini"},
      {"an executable in the root folder", "/brisko", false, false, Runs::kUser, "", "/home/ann",
       "/home/ann/.config/brisko/brisko.ini"},
      {"a name that is all extension", "/opt/tools/.ini", false, false, Runs::kUser, "", "/home/ann",
       "/opt/tools/.ini"},
      // Root of a read-only copy (a mounted image, say) under sudo, which may keep the user's HOME:
      // the system's settings folder, never a home that may be another user's.
      {"root, read-only folder, a user's HOME", "/media/ann/image/brisko", false, false, Runs::kRoot,
       "/home/ann/.config", "/home/ann", "/etc/brisko/brisko.ini"},
      {"root, read-only folder holding the file", "/media/ann/image/brisko", false, true, Runs::kRoot, "",
       "/home/ann", "/media/ann/image/brisko.ini"},
      {"root, read-only folder, a name that is all extension", "/media/ann/image/.ini", false, false, Runs::kRoot,
       "", "/root", "/media/ann/image/.ini"},
      // Only /usr itself is the package manager's.
      {"a folder named like /usr", "/usrlocal/bin/brisko", true, false, Runs::kUser, "", "/home/ann",
       "/usrlocal/bin/brisko.ini"},
      {"usr further down", "/home/ann/usr/bin/brisko", true, false, Runs::kUser, "", "/home/ann",
       "/home/ann/usr/bin/brisko.ini"},
      {"usr as a file's name", "/usr.bin", true, false, Runs::kUser, "", "/home/ann", "/usr.ini"},
  };
  for (const auto& row : cases) {
    // Filled in by hand from the row, so the row's made-up paths need not exist and the answer
    // does not depend on who runs the tests.
    TSettingsPlaceFacts facts;
    facts.executableFolderWritable = row.writable;
    facts.settingsFileBeside = row.fileBeside;
    facts.elevated = row.runs == Runs::kRoot;
    facts.xdgConfigHome = row.xdgConfigHome;
    facts.home = row.home;
    // Confirms that the row belongs in this table. "/usrlocal/bin/brisko" and "/usr.bin" both
    // begin with the letters "/usr", so a plain prefix comparison without the following slash
    // would wrongly count them as installed.
    EXPECT_FALSE(IsInstalledProgram(row.executable)) << row.label;
    // Comparing the whole struct also requires an empty read-only reason, even in rows where the
    // folder cannot be written. The outer parentheses keep the preprocessor from splitting the
    // macro argument at the comma inside the braces.
    EXPECT_EQ(SettingsPlaceFor(row.executable, facts), (TSettingsPlace{row.expected, ""})) << row.label;
  }
}

// Under /usr a writable folder no longer matters: even root with write access is sent to /etc. For
// "/usr/lib/brisko/cleaner.bin" the extension goes and "cleaner" names both folder and file,
// giving "/etc/cleaner/cleaner.ini". A name such as ".ini" leaves nothing to name the folder with,
// so there is no settings file at all.
TEST(SettingsLocation, AnInstalledProgramNeverWritesBesideItself) {
  static const struct {
    const char* label;
    const char* executable;
    bool writable;
    bool fileBeside;
    Runs runs;
    const char* xdgConfigHome;
    const char* home;
    const char* expected;  // "": no settings file
    // True in two situations: a file beside the program is read but must not be changed, or no
    // place for a file could be found and the expected path is empty.
    bool readOnly;
  } cases[] = {
      {"a user", "/usr/bin/brisko", false, false, Runs::kUser, "", "/home/ann", "/home/ann/.config/brisko/brisko.ini",
       false},
      {"a user with XDG_CONFIG_HOME", "/usr/bin/brisko", false, false, Runs::kUser, "/home/ann/.cfg/", "/home/ann",
       "/home/ann/.cfg/brisko/brisko.ini", false},
      {"a user who may write /usr/bin", "/usr/bin/brisko", true, false, Runs::kUser, "", "/home/ann",
       "/home/ann/.config/brisko/brisko.ini", false},
      {"root", "/usr/bin/brisko", true, false, Runs::kRoot, "", "/root", "/etc/brisko/brisko.ini", false},
      {"root under sudo, with the user's HOME and XDG_CONFIG_HOME", "/usr/bin/brisko", true, false, Runs::kRoot,
       "/home/ann/.config", "/home/ann", "/etc/brisko/brisko.ini", false},
      {"root without a HOME (a system timer)", "/usr/bin/brisko", true, false, Runs::kRoot, "", "",
       "/etc/brisko/brisko.ini", false},
      {"root, /usr/local", "/usr/local/bin/brisko", true, false, Runs::kRoot, "", "/root", "/etc/brisko/brisko.ini",
       false},
      {"root, another name", "/usr/lib/brisko/cleaner.bin", true, false, Runs::kRoot, "", "/root",
       "/etc/cleaner/cleaner.ini", false},
      {"a user, a file beside it", "/usr/bin/brisko", false, true, Runs::kUser, "", "/home/ann", "/usr/bin/brisko.ini",
       true},
      {"root, a file beside it", "/usr/bin/brisko", true, true, Runs::kRoot, "", "/root", "/usr/bin/brisko.ini", true},
      {"a user without a HOME", "/usr/bin/brisko", false, false, Runs::kUser, "", "", "", true},
      {"a user with a relative HOME", "/usr/bin/brisko", false, false, Runs::kUser, "cfg", "home/ann", "", true},
      {"a user without a HOME, a file beside it", "/usr/bin/brisko", false, true, Runs::kUser, "", "",
       "/usr/bin/brisko.ini", true},
      {"a name that is all extension", "/usr/bin/.ini", true, false, Runs::kRoot, "", "/root", "", true},
  };
  for (const auto& row : cases) {
    TSettingsPlaceFacts facts;
    facts.executableFolderWritable = row.writable;
    facts.settingsFileBeside = row.fileBeside;
    facts.elevated = row.runs == Runs::kRoot;
    facts.xdgConfigHome = row.xdgConfigHome;
    facts.home = row.home;
    EXPECT_TRUE(IsInstalledProgram(row.executable)) << row.label;
    const TSettingsPlace place = SettingsPlaceFor(row.executable, facts);
    // File and reason are checked separately here because only the presence of a reason matters in
    // this table; the exact wording is pinned by the next test.
    EXPECT_EQ(place.file, row.expected) << row.label;
    EXPECT_EQ(place.readOnlyReason.empty(), !row.readOnly) << row.label << ": " << place.readOnlyReason;
  }
}

TEST(SettingsLocation, ARefusalSaysWhichFileIsReadAndWhatToDo) {
  TSettingsPlaceFacts user;
  user.home = "/home/ann";
  user.settingsFileBeside = true;
  // The copy keeps the user's HOME on purpose. The message for root must still name /etc and not
  // that home.
  TSettingsPlaceFacts root = user;
  root.elevated = true;
  root.executableFolderWritable = true;
  // There is a file to read but nowhere else to go, so the advice cannot promise a new location
  // once that file is removed.
  TSettingsPlaceFacts homeless = user;
  homeless.home = "";
  // With neither a file nor a usable folder the cause is different, and the message has to speak
  // of the environment variables instead.
  TSettingsPlaceFacts homelessWithoutFile = homeless;
  homelessWithoutFile.settingsFileBeside = false;
  // The shared start of three of the messages. It ends with a space so that the advice can be
  // appended directly.
  static const std::string kBeside =
      "Settings cannot be saved: they are read from \"/usr/bin/brisko.ini\", which was put beside the installed "
      "program by hand, and Brisko never writes there. ";
  // The path promised here is the one the rule would choose if the file beside the program were
  // gone, so it must change together with the rule.
  EXPECT_EQ(SettingsPlaceFor("/usr/bin/brisko", user).readOnlyReason,
            kBeside + "An administrator can edit that file, or remove it; Brisko then keeps your settings in "
                      "\"/home/ann/.config/brisko/brisko.ini\".");
  EXPECT_EQ(SettingsPlaceFor("/usr/bin/brisko", root).readOnlyReason,
            kBeside + "An administrator can edit that file, or remove it; Brisko then keeps your settings in "
                      "\"/etc/brisko/brisko.ini\".");
  EXPECT_EQ(SettingsPlaceFor("/usr/bin/brisko", homeless).readOnlyReason,
            kBeside + "An administrator can edit or remove that file.");
  EXPECT_EQ(SettingsPlaceFor("/usr/bin/brisko", homelessWithoutFile).readOnlyReason,
            "Settings cannot be saved: Brisko keeps your settings in your configuration folder, and neither "
            "XDG_CONFIG_HOME nor HOME names one by its full path.");
}

TEST(SettingsLocation, TheRunningProgramsFileComesFromTheFileSystemsFacts) {
  TempDir dir;
  // Only "bin" is made. The home folder is left out so that the test can later show that fixing
  // the name does not create it.
  test::MakeFolder(dir / "bin");
  PlacedProgram fs;
  fs.executable = dir / "bin/brisko";
  fs.environment = {{"HOME", dir / "home"}};
  // The folder is really writable and only reported as not. That lets the test put a file into it
  // further down.
  fs.folderWritable = false;
  ScopedFileSystem installed(fs);

  InitializeIniFileName();
  const std::string name = IniFileName();
  FinalizeIniFileName();
#ifdef _WIN32
  EXPECT_EQ(name, dir / "bin/brisko.ini") << "Windows keeps the file beside the executable";
#else
  // Exactly one question, for the executable's folder without a trailing slash. A second check or
  // a check of some other folder would fail here.
  EXPECT_EQ(fs.foldersAsked, std::vector<std::string>{dir / "bin"});
  // An assertion and not an expectation, because the next steps write to this path: a wrong name
  // could put a file outside the temporary folder.
  ASSERT_EQ(name, dir / "home/.config/brisko/brisko.ini");
  // Nothing is created until the first write, which creates the missing folders.
  EXPECT_FALSE(Exists(dir / "home"));
  TIniStore(name).WriteValue("Logs", "Path", "/var/log/app");
  // The lines end in CR LF here too, although this branch is built only for systems other than
  // Windows.
  EXPECT_EQ(ReadText(name), "[Logs]\r\nPath=/var/log/app\r\n");
#endif

  // A settings file beside the executable wins, also in a folder that cannot be written.
  WriteText(dir / "bin/brisko.ini", "");
  // The place is worked out afresh by each initialization, so the new file is noticed. It is
  // empty, which shows that its existence decides and not its content.
  InitializeIniFileName();
  EXPECT_EQ(IniFileName(), dir / "bin/brisko.ini");
  FinalizeIniFileName();
}

#ifndef _WIN32
// The installed program's place as the running program fixes it, asked of the seam alone: nothing
// here looks at or writes the machine's own /usr or /etc.
TEST(SettingsLocation, TheInstalledProgramsPlaceComesFromWhoRunsIt) {
  static const struct {
    const char* label;
    bool elevated;
    bool fileBeside;
    const char* home;
    const char* expected;
    bool readOnly;
  } cases[] = {
      {"a user", false, false, "/home/ann", "/home/ann/.config/brisko/brisko.ini", false},
      {"root", true, false, "/home/ann", "/etc/brisko/brisko.ini", false},
      {"a user, a file beside it", false, true, "/home/ann", "/usr/bin/brisko.ini", true},
      {"root, a file beside it", true, true, "/root", "/usr/bin/brisko.ini", true},
      {"a user without a HOME", false, false, "", "", true},
  };
  for (const auto& row : cases) {
    // A fresh fake for each row, so that no environment entry or forced answer carries over from
    // the row before.
    PlacedProgram fs;
    fs.executable = "/usr/bin/brisko";
    fs.elevated = row.elevated;
    fs.fileBeside = row.fileBeside;
    // Root may write /usr/bin and an ordinary user may not, so this fact follows from who runs the
    // program and needs no column of its own.
    fs.folderWritable = row.elevated;
    // An empty HOME in the table means the variable is left out of the map altogether.
    if (*row.home) fs.environment = {{"HOME", row.home}};
    ScopedFileSystem use(fs);
    InitializeIniFileName();
    EXPECT_EQ(IniFileName(), row.expected) << row.label;
    EXPECT_EQ(IniFileReadOnlyReason().empty(), !row.readOnly) << row.label;
    // The reason stored at initialization must match one computed directly from the same fake, so
    // the two ways to ask cannot drift apart.
    EXPECT_EQ(IniFileReadOnlyReason(), SettingsPlaceOfRunningProgram().readOnlyReason) << row.label;
    FinalizeIniFileName();
    // Both values must be gone after finalizing; a leftover reason would otherwise describe a
    // program place that no longer applies.
    EXPECT_EQ(IniFileName(), "") << row.label;
    EXPECT_EQ(IniFileReadOnlyReason(), "") << row.label;
  }
}
#endif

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
    // Neither the folder's rights nor the file beside is forced, so a lookup with a relative path
    // would reach the real disk, where the snapshot can reveal its effects.
    PlacedProgram fs;
    fs.executable = executable;
    fs.environment = {{"HOME", dir / "home"}};
    ScopedFileSystem installed(fs);
    const std::filesystem::path previous = std::filesystem::current_path();
    // Moving into the temporary folder means that a file written under a relative or bare name
    // lands where the final snapshot sees it, and not in the folder the tests were started from.
    std::filesystem::current_path(dir.Path());

    InitializeIniFileName();
    const std::string name = IniFileName();
    // The vector starts with an entry so that finding it empty proves the read cleared it, and did
    // not merely add nothing.
    std::vector<std::string> names = {"stale"};
    // Reading without a settings file counts as reading an empty one and must succeed, while the
    // three changes after it must each fail with the refusal text.
    std::string readError = test::ErrorOf([&] { TIniStore(name).ReadSectionNames(names); });
    // The changes are tried before finalizing, since that step drops the read-only reason along
    // with the name.
    std::string writeError = test::ErrorOf([&] { TIniStore(name).WriteValue("Logs", "Path", "/var/log"); });
    std::string removeError = test::ErrorOf([&] { RemoveEntry(name, "Logs"); });
    std::string clearError = test::ErrorOf([&] { ClearSectionHeader(name, "Logs"); });
    FinalizeIniFileName();
    // Restored before any check and before the temporary folder goes away, because Windows does
    // not remove a folder that is a process's current one.
    std::filesystem::current_path(previous);

    EXPECT_EQ(name, "") << "executable '" << executable << "'";
    EXPECT_EQ(readError, test::kNoError) << "reading finds no entries";
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(writeError, refused) << "executable '" << executable << "'";
    EXPECT_EQ(removeError, refused);
    EXPECT_EQ(clearError, refused);
    // The home folder lies under the same temporary folder, so an empty snapshot rules out a stray
    // file there as well as in the working folder.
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
  // The values are copied because a later setenv may invalidate what getenv returned. From here on
  // the two pointers serve only to tell whether the variable was set.
  const std::string savedHome = oldHome ? oldHome : "";
  const std::string savedXdg = oldXdg ? oldXdg : "";
  setenv("HOME", (dir / "home").c_str(), 1);
  for (const auto& row : cases) {
    if (row.xdgConfigHome)
      setenv("XDG_CONFIG_HOME", row.xdgConfigHome, 1);
    else
      unsetenv("XDG_CONFIG_HOME");
    // The "missing" folder does not exist, so it is not writable for root either and holds no
    // settings file. That leaves the environment to decide.
    TSettingsPlaceFacts facts = SettingsPlaceFactsFor(dir / "missing/brisko");
    EXPECT_FALSE(facts.executableFolderWritable) << row.label;
    // The environment is what this test is about; as root the system's settings folder would win.
    facts.elevated = false;
    EXPECT_EQ(SettingsPlaceFor(dir / "missing/brisko", facts).file, row.expected) << row.label;
  }
  // A variable that was unset is removed again instead of being left empty. The loop uses only
  // expectations, which do not leave the test early, so a failed row does not skip this.
  if (oldHome) setenv("HOME", savedHome.c_str(), 1); else unsetenv("HOME");
  if (oldXdg) setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1); else unsetenv("XDG_CONFIG_HOME");
}

TEST(CanWriteFolder, AnswersForFoldersOnly) {
  TempDir dir;
  WriteText(dir / "file", "x");
  // The link points at a writable folder, so the expected answer of true shows that links are
  // followed.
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
  // Asks the native file system directly, so no installed fake can supply the answer.
  for (const auto& row : cases)
    EXPECT_EQ(platform::NativeFileSystem().CanWriteFolder(row.path), row.expected) << row.label;
}

TEST(CanWriteFolderUnprivileged, FolderRightsDecide) {
  // Root passes permission checks whatever the mode bits say, which would make the false rows
  // below fail.
  test::RequireOrdinaryUser();
  TempDir dir;
  static const struct {
    const char* label;
    // Creating a file in a folder takes both the write and the search right, so 0200 is expected
    // to be refused just as 0500 is.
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
    // The mode is set after the folder is made, because chmod is not subject to the umask and so
    // gives exactly the rights in the row.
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
  // The write right and the file beside are left unforced, so both answers come from the real
  // folder. Only the executable's path, the environment and the elevation are made up.
  PlacedProgram fs;
  fs.executable = dir / "bin/brisko";
  fs.environment = {{"HOME", dir / "home"}, {"XDG_CONFIG_HOME", ""}};
  ScopedFileSystem installed(fs);

  // Works without InitializeIniFileName because this call computes the place anew each time, which
  // is why the changed rights show in the second answer.
  EXPECT_EQ(SettingsPlaceOfRunningProgram().file, dir / "bin/brisko.ini") << "a writable folder";
  // Takes the write right from everyone but leaves read and search. If this failed, the last check
  // would be looking at a folder that is still writable.
  ASSERT_EQ(chmod((dir / "bin").c_str(), 0555), 0);
  EXPECT_EQ(SettingsPlaceOfRunningProgram().file, dir / "home/.config/brisko/brisko.ini") << "a read-only folder";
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
  // The given name takes the place of the running program's own, so "brisko-cli" is led to
  // "brisko.ini" and not to "brisko-cli.ini".
  EXPECT_EQ(SettingsFileOfProgramBeside("brisko"), dir / "bin/brisko.ini");
  // The fake is changed while it is installed, and the next call must see the change, since
  // nothing is remembered between these calls.
  fs.folderWritable = false;
#ifdef _WIN32
  EXPECT_EQ(SettingsFileOfProgramBeside("brisko"), dir / "bin/brisko.ini") << "Windows keeps it beside";
#else
  EXPECT_EQ(SettingsFileOfProgramBeside("brisko"), dir / "home/.config/brisko/brisko.ini");
  test::WriteText(dir / "bin/brisko.ini", "");
  EXPECT_EQ(SettingsFileOfProgramBeside("brisko"), dir / "bin/brisko.ini") << "a file beside it wins";
#endif
  // Without a known place for the running program its neighbour cannot be located either, and the
  // result is an empty path, not a relative one.
  fs.executable = "";
  EXPECT_EQ(SettingsFileOfProgramBeside("brisko"), "");

#ifndef _WIN32
  // The installed console program reads what the installed window program uses: the user's file,
  // root's in /etc (the system timer's), or the one an administrator put beside them.
  fs.executable = "/usr/bin/brisko-cli";
  // Forced to false so that the answer does not depend on what this machine keeps in /usr/bin. The
  // folder still counts as not writable from the earlier step.
  fs.fileBeside = false;
  EXPECT_EQ(SettingsFileOfProgramBeside("brisko"), dir / "home/.config/brisko/brisko.ini");
  // HOME stays set to the temporary home, so the /etc answer shows that elevation takes precedence
  // over it.
  fs.elevated = true;
  fs.folderWritable = true;
  EXPECT_EQ(SettingsFileOfProgramBeside("brisko"), "/etc/brisko/brisko.ini");
  // With the file present, root too is led to it and away from /etc, the same order as for the
  // program itself.
  fs.fileBeside = true;
  EXPECT_EQ(SettingsFileOfProgramBeside("brisko"), "/usr/bin/brisko.ini");
#endif
}

}  // namespace
}  // namespace brisko
