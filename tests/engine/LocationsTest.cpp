// The list of locations that both programs offer, what is foreseen of a location before it is
// searched, and the settings file of the program beside the running one.
#include "Locations.h"

#include <map>
#include <string>
#include <vector>

#include "BuiltinFolders.h"
#include "IniStore.h"
#include "RuleTestSupport.h"
#include "SettingsLocation.h"
#include "TestSupport.h"
#include "platform/FaultInjectingFileSystem.h"

namespace brisko {
namespace {

using platform::ScopedFileSystem;
using test::TempDir;

std::vector<std::string> Names(const TBriskoObject& scanner) {
  std::vector<std::string> names;
  for (int i = 0; i < scanner.Items().Count(); ++i) names.push_back(scanner.Items()[i].Name);
  return names;
}

TEST(Locations, TheSettingsFilesLocationsThenTheBuiltInOnes) {
  TempDir dir;
  test::TBuiltinFolders machine(dir / "machine");
  test::WriteText(dir / "brisko.ini", "[Logs]\r\nPath=" + (dir / "logs") + "\r\n[Spool]\r\nPath=" + (dir / "spool") +
                                          "\r\n[logs]\r\nPath=" + (dir / "more") + "\r\n");
  TBriskoObject scanner;
  scanner.Items().Add(std::make_unique<TJunkItem>());  // replaced, not kept

  EXPECT_EQ(LoadJunkLocations(scanner, dir / "brisko.ini"), 3);
  std::vector<std::string> expected{"Logs", "Spool", "logs"};
  for (const std::string& name : test::TBuiltinFolders::Names()) expected.push_back(name);
  EXPECT_EQ(Names(scanner), expected);
  EXPECT_EQ(scanner.Items()[1].Path(), dir / "spool");

  EXPECT_EQ(LoadJunkLocations(scanner, dir / "none.ini"), 0) << "a missing file holds no locations";
  EXPECT_EQ(Names(scanner), test::TBuiltinFolders::Names());
}

TEST(Locations, AnUnreadableSettingsFileAddsNoBuiltInLocation) {
  TempDir dir;
  test::TBuiltinFolders machine(dir / "machine");
  test::WriteText(dir / "brisko.ini", "[Logs]\r\nPath=/logs\r\n");
  platform::FaultInjectingFileSystem faulty;
  faulty.FailOn(platform::FsCall::kReadWholeFile);
  ScopedFileSystem use(faulty);
  TBriskoObject scanner;
  EXPECT_THROW(LoadJunkLocations(scanner, dir / "brisko.ini"), EIniStoreError);
  EXPECT_EQ(scanner.Items().Count(), 0);
}

// A file system on which the program runs elevated, and another user can change the way to one
// chosen folder.
class ElevatedWithChangeablePath final : public platform::ForwardingFolderWalk,
                                         public platform::ForwardingSystemFacts {
 public:
  std::string changeable;
  bool IsElevated() override { return true; }
  platform::FolderHandle OpenTrustedFolder(const std::string& path, std::string& who) override {
    if (path == changeable) {
      who = changeable;
      return platform::kNoFolder;
    }
    return ForwardingFolderWalk::OpenFolder(path);
  }
};

TEST(Locations, TheForeseenSkipReasonIsTheOneAnalyzeGives) {
  TempDir dir;
  test::MakeFolder(dir / "folder");
  test::MakeFolder(dir / "shared");
  test::WriteFile(dir / "folder/a", 10);
  test::TRuleSystem system;
  system.running = std::set<std::string>{"firefox"};
  ScopedFileSystem useRules(system);
  ElevatedWithChangeablePath elevated;
  elevated.changeable = dir / "shared";

  static const struct {
    const char* label;
    std::string path;
    bool browser;
    bool runElevated;
    const char* reason;  // the part that the reason holds
  } cases[] = {
      {"a folder", dir / "folder", false, false, ""},
      {"no path", "", false, false, ""},
      {"no folder there", dir / "missing", false, false, ""},
      {"a relative path", "folder", false, false, "\"folder\" is not an absolute path"},
      {"the browser runs", dir / "folder", true, false, "Firefox is running"},
      {"elevated, a folder", dir / "folder", false, true, ""},
      {"elevated, a path another user can change", dir / "shared", false, true, "can be changed by another user"},
  };
  for (const auto& row : cases) {
    std::optional<ScopedFileSystem> useElevated;
    if (row.runElevated) useElevated.emplace(elevated);
    TJunkItem item;
    item.SetPath(row.path);
    if (row.browser) item.Rules.LeaveAloneWhileRunning = TCleanRules::TProgram{"Firefox", {"firefox"}, {}};
    const std::string foreseen = ForeseenSkipReason(item).English();
    item.Analyze();
    EXPECT_EQ(foreseen, item.SkipReason()) << row.label;
    EXPECT_NE(foreseen.find(row.reason), std::string::npos) << row.label << ": " << foreseen;
    EXPECT_EQ(foreseen.empty(), std::string(row.reason).empty()) << row.label;
  }
}

}  // namespace
}  // namespace brisko
