// The folders that a location of the settings file may not stand for: each kind refused with its
// reason, whatever path leads to it, every folder above one refused too, the folders below allowed;
// and a location of a settings file edited by hand that names one lists and cleans nothing.
//
// The known folders, the environment and the program's own path come from a fixture; on POSIX the
// system's folders are the machine's own, which the tests only open.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "BriskoUtils.h"
#include "Locations.h"
#include "ProtectedFolders.h"
#include "TestSupport.h"
#include "platform/ForwardingFileSystem.h"

namespace brisko {
namespace {

using platform::KnownFolder;
using test::Exists;
using test::MakeFolder;
using test::Native;
using test::TempDir;
using test::WriteFile;
using test::WriteText;

// The facts of a made-up user: known folders, environment and the program's path as the test sets
// them, nothing else.
struct TFixtureFacts final : platform::ForwardingSystemFacts {
  std::map<KnownFolder, std::string> known;
  std::map<std::string, std::string> env;
  std::string executable;

  std::string GetKnownFolder(KnownFolder which) override {
    auto found = known.find(which);
    return found == known.end() ? std::string() : found->second;
  }
  std::string GetEnv(std::string_view name) override {
    auto found = env.find(std::string(name));
    return found == env.end() ? std::string() : found->second;
  }
  std::string ExecutablePath() override { return executable; }
};

#ifdef _WIN32
const char* const kExecutable = "apps/brisko/brisko.exe";
#else
const char* const kExecutable = "apps/brisko/brisko";
#endif

// A user "ann" with her home, her standard folders, the program and its settings file in `dir`,
// and "sudoer", on whose behalf the program runs elevated.
struct TUserFixture {
  TUserFixture() {
    for (const char* folder : {"home/ann/Dokumente/old-logs", "home/ann/Desktop", "home/ann/junk", "musik",
                               "home/sudoer/Schreibtisch", "home/bob", "apps/brisko", "config/brisko", "Windows/Temp"})
      MakeFolder(dir / folder);
    facts.executable = dir / kExecutable;
#ifdef _WIN32
    facts.env["UserProfile"] = dir / "home/ann";
    facts.env["TEMP"] = dir.Path();  // the drive that the settings file's "C:" stands for
    facts.known[KnownFolder::kDocuments] = dir / "home/ann/Dokumente";
    facts.known[KnownFolder::kDesktop] = dir / "home/ann/Desktop";
    facts.known[KnownFolder::kMusic] = dir / "musik";
    facts.known[KnownFolder::kWindows] = dir / "Windows";
    facts.known[KnownFolder::kUserProfiles] = dir / "home";
#else
    facts.env["HOME"] = dir / "home/ann";
    // Her desktop keeps the usual name, which the file does not mention.
    WriteText(dir / "home/ann/.config/user-dirs.dirs",
              "# written by xdg-user-dirs-update\n"
              "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"
              "XDG_MUSIC_DIR=\"" + (dir / "musik") + "\"\n"
              "XDG_PUBLICSHARE_DIR=\"$HOME\"\n");
    WriteText(dir / "home/sudoer/.config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
#endif
    facts.known[KnownFolder::kInvokingUserHome] = dir / "home/sudoer";
  }

  std::string Reason(const std::string& path) { return RefusedLocationMessage(path, settingsFile, platform::Walk(), facts); }

  TempDir dir;
  TFixtureFacts facts;
  std::string settingsFile = dir / "config/brisko/brisko.ini";
};

constexpr const char* kCleanedWhole = ": a custom location is cleaned whole, so this folder cannot be one.";

TEST(ProtectedFolders, EachKindIsRefusedAndWhatLiesBelowIsAllowed) {
  TUserFixture fixture;
  const TempDir& dir = fixture.dir;
  static const struct {
    const char* relative;  // below the fixture's folder, "/" for the delimiter
    const char* why;       // empty: allowed
  } cases[] = {
      {"home/ann", " is your home folder"},
      {"home/ann/Dokumente", " is your Documents folder"},
      {"home/ann/Desktop", " is your Desktop folder"},
      {"musik", " is your Music folder"},
      {"home/sudoer", " is your home folder"},
      {"apps/brisko", " holds Brisko itself"},
      {"apps", " holds Brisko itself"},
      {"config/brisko", " holds the settings file of Brisko"},
      {"config", " holds the settings file of Brisko"},
      {"home/ann/Dokumente/old-logs", ""},
      {"home/ann/junk", ""},
      {"missing", ""},
#ifdef _WIN32
      {"home", " is a folder of the system"},
      {"", " holds folders of the system"},
      {"Windows", " is a folder of the system"},
      {"Windows/Temp", ""},
      {"home/bob", " is the home folder of a user"},
#else
      {"home", " holds your home folder"},
      {"", " holds your home folder"},
      {"home/sudoer/Schreibtisch", " is your Desktop folder"},
#endif
  };
  for (const auto& row : cases) {
    const std::string path = row.relative[0] == '\0' ? dir.Path() : dir / row.relative;
    SCOPED_TRACE(path);
    EXPECT_EQ(fixture.Reason(path), row.why[0] == '\0' ? "" : path + row.why + kCleanedWhole);
  }
}

TEST(ProtectedFolders, AFolderIsKnownWhateverPathLeadsToIt) {
  TUserFixture fixture;
  const TempDir& dir = fixture.dir;
  std::vector<std::string> ways = {dir / "home/ann" + test::kSep, dir / "home/ann/../ann",
                                   dir / "home/./ann/junk/..", dir / "musik/../home/ann"};
#ifdef _WIN32
  ways.push_back(dir / "HOME/ANN");
  ways.push_back(dir.Path() + "/home/ann");
#else
  test::MakeLink(dir / "home/ann", dir / "link-to-home");
  test::MakeLink("home/ann", dir / "relative-link");
  ways.push_back(dir / "link-to-home");
  ways.push_back(dir / "relative-link/");
#endif
  for (const std::string& path : ways) EXPECT_EQ(fixture.Reason(path), path + " is your home folder" + kCleanedWhole);
}

TEST(ProtectedFolders, TheRootOfAFileSystemIsRefused) {
  TUserFixture fixture;
#ifdef _WIN32
  const std::string root = fixture.dir.Path().substr(0, 3);  // "C:\"
#else
  const std::string root = "/";
#endif
  EXPECT_EQ(fixture.Reason(root), root + " is the root of a file system" + kCleanedWhole);
}

#ifndef _WIN32
TEST(ProtectedFolders, TheSystemsFoldersAreRefused) {
  TUserFixture fixture;
  for (const char* path : {"/usr", "/etc", "/var", "/var/lib", "/usr/../etc", "/usr/local"})
    EXPECT_EQ(fixture.Reason(path), std::string(path) + " is a folder of the system" + kCleanedWhole);
  fixture.facts.known[KnownFolder::kSharedTemp] = "/tmp";
  EXPECT_EQ(fixture.Reason("/tmp"), "/tmp is a folder of the system" + std::string(kCleanedWhole));
  EXPECT_EQ(fixture.Reason(fixture.dir / "Windows/Temp"), "") << "a folder below the shared temporary folder";
}
#endif

// A settings file edited by hand: the line that names a protected folder lists and cleans
// nothing, and says why, in Analyze, in Clean and before either; the others are cleaned.
TEST(ProtectedFolders, ALocationOfTheSettingsFileThatIsOneIsLeftAlone) {
  TUserFixture fixture;
  const TempDir& dir = fixture.dir;
  WriteFile(dir / "home/ann/letter.txt", 100);
  WriteFile(dir / "home/ann/junk/old.log", 100);
  const std::string ini = fixture.settingsFile;
  WriteText(ini, "[Home]\r\nPath=" + (dir / "home/ann/../ann") + "\r\n[Junk]\r\nPath=" + (dir / "home/ann/junk") +
                     "\r\n");
  platform::ScopedFileSystem use(fixture.facts);
  TBriskoObject scanner;
  scanner.LoadCustomPaths(ini);
  ASSERT_EQ(scanner.Items().Count(), 2);
  TJunkItem& home = scanner.Items()[0];
  TJunkItem& junk = scanner.Items()[1];
  const std::string why = dir / "home/ann/../ann" + " is your home folder";
  EXPECT_EQ(ForeseenSkipReason(home), why);
  EXPECT_EQ(ForeseenSkipReason(junk), "");
  scanner.Analyze();
  EXPECT_EQ(home.SkipReason(), why);
  EXPECT_TRUE(home.Files().Empty());
  EXPECT_TRUE(home.Folders().Empty());
  EXPECT_EQ(test::ToVector(junk.Files()), std::vector<std::string>{dir / "home/ann/junk/old.log"});
  home.Clean();
  junk.Clean();
  EXPECT_TRUE(Exists(dir / "home/ann/letter.txt"));
  EXPECT_FALSE(Exists(dir / "home/ann/junk/old.log"));

  // The same folder as a built-in location is the program's own choice, and is searched.
  TJunkItem builtin;
  builtin.SetPath(dir / "home/ann");
  builtin.Analyze();
  EXPECT_EQ(builtin.SkipReason(), "");
  EXPECT_FALSE(builtin.Files().Empty());
}

}  // namespace
}  // namespace brisko
