// The console program run as users and scripts run it: a process of its own, arguments in; exit
// code, standard output, standard error and the file system out. Most cases run the program built
// for the tests (FixtureMain.cpp), whose built-in locations lie in the test's folder; the cases of
// the settings file's place run the very program that users get.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <csignal>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#else
#include <windows.h>
#endif

#include "BuiltinFolders.h"
#include "CliSupport.h"
#include "Locations.h"
#include "RuleTestSupport.h"

namespace brisko::test {
namespace {

#ifdef _WIN32
constexpr int kInterruptedExit = 1;
#else
constexpr int kInterruptedExit = 130;
#endif

int Lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

// Every file below `folder`, relative, with its content.
std::map<std::string, std::string> Contents(const std::string& folder) {
  std::map<std::string, std::string> out;
  for (const auto& [path, kind] : Snapshot(folder))
    if (kind.rfind("file:", 0) == 0) out[path] = ReadText(folder + kSep + Native(path));
  return out;
}

// How many entries a folder lists, told while they come and go.
int EntriesIn(const std::string& folder) {
  std::error_code error;
  int count = 0;
  for (std::filesystem::directory_iterator it(std::filesystem::u8path(folder), error), end; !error && it != end;
       it.increment(error))
    ++count;
  return count;
}

std::vector<std::string> Strings(const Json& array, const char* key) {
  std::vector<std::string> out;
  if (array.is_array())
    for (const Json& entry : array) out.push_back(entry.value(key, "?"));
  return out;
}

// ---------------------------------------------------------------------------------------------
// The program that users get

TEST(Cli, VersionIsTheProjectsAndHelpNamesTheSettingsFile) {
  const TFinished version = RunProgram(RealProgram(), {"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out, std::string("brisko-cli ") + BRISKO_PROJECT_VERSION + "\n");
  EXPECT_EQ(version.err, "");

  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--help"}, {"-h"}, {"clean", "--help"}, {"--bogus", "--help"}}) {
    const TFinished help = RunProgram(RealProgram(), args);
    EXPECT_EQ(help.exitCode, 0) << args[0];
    EXPECT_EQ(help.out.rfind("Usage: brisko-cli COMMAND", 0), 0u) << help.out;
    EXPECT_NE(help.out.find("brisko.ini"), std::string::npos) << "the settings file is named:\n" << help.out;
    EXPECT_EQ(help.err, "");
  }
}

TEST(Cli, ReadsTheSettingsFileOfTheWindowProgramBesideIt) {
  TempDir dir;
  const std::string program = dir / ("bin/" + std::filesystem::path(RealProgram()).filename().string());
  MakeFolder(dir / "bin");
  std::filesystem::copy_file(std::filesystem::u8path(RealProgram()), std::filesystem::u8path(program));
  WriteText(dir / "bin/brisko.ini", "[Logs]\r\nPath=" + (dir / "logs") + "\r\n");
  // A file named after the console program is not the window program's: it is not read.
  WriteText(dir / "bin/brisko-cli.ini", "[Other]\r\nPath=" + (dir / "other") + "\r\n");
  WriteFile(dir / "logs/a.log", 100);
  WriteFile(dir / "logs/old/b.log", 200);
  WriteFile(dir / "other/keep", 10);

  const TFinished analyzed = RunProgram(program, {"analyze", "LOGS", "--json"});
  EXPECT_EQ(analyzed.exitCode, 0) << analyzed.err;
  const Json document = Document(analyzed);
  EXPECT_EQ(document["settings_file"], dir / "bin/brisko.ini");
  EXPECT_EQ(LocationNames(document), std::vector<std::string>{"Logs"});

  const TFinished other = RunProgram(program, {"clean", "Other"});
  EXPECT_EQ(other.exitCode, 2);
  EXPECT_NE(other.err.find("no location is named \"Other\""), std::string::npos) << other.err;

  const TFinished cleaned = RunProgram(program, {"clean", "logs"});
  EXPECT_EQ(cleaned.exitCode, 0) << cleaned.err;
  EXPECT_EQ(Snapshot(dir / "logs"), (std::map<std::string, std::string>{}));
  EXPECT_TRUE(Exists(dir / "other/keep"));
}

// ---------------------------------------------------------------------------------------------
// The command line

TEST(Cli, AWrongCommandLineDoesNothingAndExitsTwo) {
  TCliMachine machine;
  machine.SetLocations({{"Logs", machine / "logs"}});
  WriteFile(machine / "logs/a.log", 100);
  WriteFile(machine.Builtin(1, "old.tmp"), 100);
  static const struct {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{}, "no command given"},
      {{"frobnicate"}, "unknown command \"frobnicate\""},
      {{"clean"}, "clean needs the names of the locations to clean, or --all"},
      {{"clean", "--dry-run"}, "clean needs the names"},
      {{"clean", "--all", "Logs"}, "either location names or --all"},
      {{"clean", "--all", "--bogus"}, "unknown option \"--bogus\""},
      {{"clean", "-x", "Logs"}, "unknown option \"-x\""},
      {{"list", "--files"}, "the option --files does not go with list"},
      {{"list", "Logs"}, "list takes no location names"},
      {{"analyze", "--all"}, "the option --all does not go with analyze"},
      {{"analyze", "--dry-run", "Logs"}, "the option --dry-run does not go with analyze"},
      {{"clean", "Logs", "Nowhere"}, "no location is named \"Nowhere\""},
      {{"clean", "Logs", "--", "--all"}, "no location is named \"--all\""},
      {{"analyze", "Nowhere", "Nothing"}, "no locations are named \"Nowhere\", \"Nothing\""},
  };
  const auto before = Snapshot(machine.Dir().Path());
  for (const auto& row : cases) {
    std::string label;
    for (const std::string& arg : row.args) label += arg + " ";
    const TFinished run = machine.Run(row.args);
    EXPECT_EQ(run.exitCode, 2) << label;
    EXPECT_EQ(run.out, "") << label;
    EXPECT_EQ(run.err.rfind("brisko-cli: ", 0), 0u) << label << ": " << run.err;
    EXPECT_EQ(Lines(run.err), 1) << label << ": " << run.err;
    EXPECT_NE(run.err.find(row.says), std::string::npos) << label << ": " << run.err;
  }
  EXPECT_EQ(Snapshot(machine.Dir().Path()), before);
}

TEST(Cli, AnUnknownNameCleansNothingAndNamesTheLocations) {
  TCliMachine machine;
  machine.SetLocations({{"Logs", machine / "logs"}, {"Spool", machine / "spool"}});
  WriteFile(machine / "logs/a.log", 100);
  WriteFile(machine / "spool/b", 100);
  for (int line = 0; line < 4; ++line) WriteFile(machine.Builtin(line, "old.tmp"), 100);
  const auto before = Snapshot(machine.Dir().Path());

  const TFinished run = machine.Run({"clean", "logs", "trash can", "--json"});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.out, "");
  std::string known = "the locations are \"Logs\", \"Spool\"";
  for (const std::string& name : TBuiltinFolders::Names()) known += ", \"" + name + "\"";
  EXPECT_EQ(run.err, "brisko-cli: no location is named \"trash can\"; " + known + "; nothing was cleaned\n");
  EXPECT_EQ(Snapshot(machine.Dir().Path()), before);
}

TEST(Cli, ALocationIsNamedByItsLineIgnoringCase) {
  TCliMachine machine;
  machine.SetLocations({{"Ärger", machine / "a"}, {"Журнал", machine / "b"}, {"Logs", machine / "c"},
                        {"Spool", machine / "d"}});
  for (const char* file : {"a/x", "b/x", "c/x", "d/x"}) WriteFile(machine / file, 10);
  const TFinished run = machine.Run({"clean", "LOGS", "жУРНАЛ", "äRGER", "--json"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // In the list's order.
  EXPECT_EQ(LocationNames(Document(run)), (std::vector<std::string>{"Ärger", "Журнал", "Logs"}));
  for (const char* file : {"a/x", "b/x", "c/x"}) EXPECT_FALSE(Exists(machine / file)) << file;
  EXPECT_TRUE(Exists(machine / "d/x"));
}

// ---------------------------------------------------------------------------------------------
// The commands

TEST(Cli, ListShowsTheWindowsLocationsInItsOrder) {
  TCliMachine machine;
  machine.SetLocations({{"Logs", machine / "logs"}, {"Relative", "logs"}, {"Missing", machine / "missing"}});
  MakeFolder(machine / "logs");

  const TFinished run = machine.Run({"list", "--json"});
  EXPECT_EQ(run.exitCode, 1) << "a location would be skipped";
  EXPECT_EQ(run.err, "");
  const Json document = Document(run);
  // The order of the window program's list: the engine's, on the same machine.
  std::vector<std::string> expected;
  {
    TBuiltinFolders same(machine / "machine");
    TBriskoObject scanner;
    EXPECT_EQ(LoadJunkLocations(scanner, machine.SettingsFile()), 3);
    for (int i = 0; i < scanner.Items().Count(); ++i) expected.push_back(scanner.Items()[i].Name);
  }
  ASSERT_EQ(LocationNames(document), expected);
  ASSERT_EQ(expected.size(), 3 + TBuiltinFolders::Names().size());
  const Json& locations = document["locations"];
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(locations[i]["builtin"], i >= 3) << expected[i];
  EXPECT_EQ(locations[0]["folder"], machine / "logs");
  EXPECT_EQ(locations[0]["folder_exists"], true);
  EXPECT_EQ(locations[0]["skipped"], false);
  EXPECT_EQ(locations[1]["skip_reason"], "\"logs\" is not an absolute path");
  EXPECT_EQ(locations[2]["folder_exists"], false);
  EXPECT_EQ(locations[2]["skipped"], false) << "a folder that is not there is no reason";
  EXPECT_EQ(document["totals"]["locations"], expected.size());
  EXPECT_EQ(document["totals"]["skipped"], 1);

  const TFinished table = machine.Run({"list"});
  EXPECT_EQ(table.exitCode, 1);
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < table.out.size();) {
    const std::size_t end = table.out.find('\n', at);
    lines.push_back(table.out.substr(at, end - at));
    at = end + 1;
  }
  ASSERT_EQ(lines.size(), expected.size() + 1);
  EXPECT_EQ(lines[0].rfind("LOCATION", 0), 0u);
  const std::size_t folderColumn = lines[0].find("FOLDER");
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(lines[i + 1].rfind(expected[i], 0), 0u) << lines[i + 1];
    EXPECT_NE(lines[i + 1].find_first_not_of(' ', expected[i].size()), std::string::npos);
    EXPECT_EQ(lines[i + 1].find_first_not_of(' ', expected[i].size()), folderColumn) << lines[i + 1];
  }
  const std::size_t noteColumn = lines[0].find("NOTE");
  EXPECT_EQ(lines[2].find("No folder on this system"), folderColumn) << lines[2];
  EXPECT_EQ(lines[2].find("skipped: \"logs\" is not an absolute path"), noteColumn) << lines[2];
  EXPECT_NE(lines[3].find("No folder on this system"), std::string::npos) << lines[3];

  machine.SetLocations({{"Logs", machine / "logs"}});
  EXPECT_EQ(machine.Run({"list"}).exitCode, 0) << "nothing would be skipped";
}

TEST(Cli, AnalyzeMeasuresAsTheWindowShows) {
  TCliMachine machine;
  machine.SetLocations({{"Logs", machine / "logs"}, {"Spool", machine / "spool"}});
  WriteFile(machine / "logs/a.log", 1500);
  WriteFile(machine / "logs/old/b.log", 2047);
  WriteFile(machine / "logs/old/deeper/c.log", 10);
  MakeFolder(machine / "logs/empty");
  WriteFile(machine / "spool/job", 5000);
  const auto before = Snapshot(machine.Dir().Path());

  const TFinished run = machine.Run({"analyze", "Logs", "--json", "--files"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const Json document = Document(run);
  ASSERT_EQ(LocationNames(document), std::vector<std::string>{"Logs"});
  const Json& logs = document["locations"][0];
  EXPECT_EQ(logs["files"], 3);
  EXPECT_EQ(logs["folders"], 2);
  EXPECT_EQ(logs["bytes"], 3557);
  EXPECT_EQ(logs["kb"], 2) << "the window adds each file's whole kilobytes";
  {
    TBuiltinFolders same(machine / "machine");
    TJunkItem item;
    item.SetPath(machine / "logs");
    item.Analyze();
    EXPECT_EQ(logs["kb"], item.SizeKB());
    EXPECT_EQ(Strings(logs["file_list"], "path"), test::ToVector(item.Files()));
    EXPECT_EQ(Strings(logs["folder_list"], "path"), test::ToVector(item.Folders()));
  }
  std::map<std::string, std::int64_t> sizes;
  for (const Json& file : logs["file_list"]) sizes[file["path"]] = file["bytes"];
  EXPECT_EQ(sizes, (std::map<std::string, std::int64_t>{{machine / "logs/a.log", 1500},
                                                        {machine / "logs/old/b.log", 2047},
                                                        {machine / "logs/old/deeper/c.log", 10}}));
  EXPECT_EQ(document["totals"]["bytes"], 3557);
  EXPECT_EQ(Snapshot(machine.Dir().Path()), before) << "analyze deletes nothing";

  // Every location when none is named, and a table for people.
  const TFinished all = machine.Run({"analyze", "--json"});
  EXPECT_EQ(all.exitCode, 0);
  EXPECT_EQ(LocationNames(Document(all)).size(), 2 + TBuiltinFolders::Names().size());
  const TFinished table = machine.Run({"analyze", "logs", "spool"});
  EXPECT_EQ(table.exitCode, 0);
  EXPECT_EQ(table.out,
            "LOCATION  FILES  FOLDERS     SIZE  NOTE\n"
            "Logs          3        2  3.5 KiB\n"
            "Spool         1        0  4.9 KiB\n"
            "Total         4        2  8.4 KiB\n");
  const TFinished files = machine.Run({"analyze", "spool", "--files"});
  EXPECT_EQ(files.out,
            "Spool  " + (machine / "spool") + "\n" + "    4.9 KiB  " + (machine / "spool/job") + "\n\n" +
                "LOCATION  FILES  FOLDERS     SIZE  NOTE\n"
                "Spool         1        0  4.9 KiB\n"
                "Total         1        0  4.9 KiB\n");
}

TEST(Cli, DryRunDeletesNothingAndListsWhatCleanDeletes) {
  TCliMachine machine;
  machine.SetLocations({{"Logs", machine / "logs"}});
  WriteFile(machine / "logs/a.log", 100);
  WriteFile(machine / "logs/old/b.log", 200);
  WriteFile(machine.Builtin(1, "old.tmp"), 300);
  WriteFile(machine.Builtin(1, "fresh.tmp"), 300);
  Touch(machine.Builtin(1, "fresh.tmp"), 60 * kDay);  // newer than the clock of the machine
  const auto before = Snapshot(machine.Dir().Path());

  const TFinished dry = machine.Run({"clean", "--all", "--dry-run", "--json"});
  EXPECT_EQ(dry.exitCode, 0) << dry.err;
  EXPECT_EQ(Snapshot(machine.Dir().Path()), before);
  const Json document = Document(dry);
  EXPECT_EQ(document["dry_run"], true);
  std::set<std::string> listed;
  for (const Json& location : document["locations"]) {
    EXPECT_TRUE(location["deleted_files"].is_null());
    EXPECT_TRUE(location["after"].is_null());
    for (const std::string& path : Strings(location["file_list"], "path")) listed.insert(path);
    for (const std::string& path : Strings(location["folder_list"], "path")) listed.insert(path);
  }
  EXPECT_EQ(listed.count(machine.Builtin(1, "fresh.tmp")), 0u) << "the rules keep it";

  const TFinished table = machine.Run({"clean", "logs", "--dry-run"});
  EXPECT_EQ(table.exitCode, 0);
  EXPECT_NE(table.out.find("    200 B  " + (machine / "logs/old/b.log") + "\n"), std::string::npos) << table.out;
  EXPECT_NE(table.out.find("Dry run: nothing was deleted.\n"), std::string::npos) << table.out;
  EXPECT_EQ(Snapshot(machine.Dir().Path()), before);

  // What the dry run listed is exactly what goes.
  const TFinished cleaned = machine.Run({"clean", "--all"});
  EXPECT_EQ(cleaned.exitCode, 0) << cleaned.err;
  std::set<std::string> gone;
  for (const auto& [path, kind] : before)
    if (!Exists(machine.Dir() / path)) gone.insert(machine.Dir() / path);
  EXPECT_EQ(gone, listed);
}

// The layout of a machine on which cleaning has something to delete and something to keep in
// every location, its links relative so that two copies compare equal.
void LayOut(const TCliMachine& machine) {
  machine.SetLocations({{"Logs", machine / "logs"}, {"Missing", machine / "missing"}});
  WriteFile(machine / "logs/a.log", 100);
  WriteFile(machine / "logs/old/b.log", 2000);
  WriteFile(machine / "logs/old/deeper/c.log", 3000);
  MakeFolder(machine / "logs/empty");
  WriteFile(machine / "outside/keep.txt", 10);
#ifndef _WIN32
  MakeLink("../outside/keep.txt", machine / "logs/link-out");
  MakeLink("../outside", machine / "logs/folder-link");
#endif
  for (int line = 0; line < 4; ++line) {
    WriteFile(machine.Builtin(line, "old.tmp"), 1000 + static_cast<std::size_t>(line));
    WriteFile(machine.Builtin(line, "fresh.tmp"), 10);
    Touch(machine.Builtin(line, "fresh.tmp"), 60 * kDay);
    WriteFile(machine.Builtin(line, "Temp-setup/old.tmp"), 20);
  }
#ifndef _WIN32
  WriteFile(machine.Builtin(1, ".X11-unix/X0"), 0);
  WriteFile(machine / "machine/home/.local/share/Trash/info/old.tmp.trashinfo", 50);
#endif
}

TEST(Cli, CleanLeavesWhatTheWindowProgramsEngineLeaves) {
  TCliMachine byEngine;
  TCliMachine byConsole;
  LayOut(byEngine);
  LayOut(byConsole);
  // The two trees without their settings files, which name their own folders (whose names may
  // differ in length) and which neither program writes.
  const auto tree = [](const TCliMachine& machine) {
    auto snapshot = Snapshot(machine.Dir().Path());
    snapshot.erase("brisko.ini");
    return snapshot;
  };
  const auto before = tree(byEngine);
  ASSERT_EQ(tree(byConsole), before);

  // What the window program does when every line is ticked: Analyze, then each location cleaned
  // and analysed again.
  std::vector<std::int64_t> kbAfter;
  {
    TBuiltinFolders machine(byEngine / "machine");
    TBriskoObject scanner;
    LoadJunkLocations(scanner, byEngine.SettingsFile());
    scanner.Analyze();
    for (int i = 0; i < scanner.Items().Count(); ++i) {
      scanner.Items()[i].Clean();
      scanner.Items()[i].Analyze();
      kbAfter.push_back(scanner.Items()[i].SizeKB());
    }
  }
  const TFinished run = byConsole.Run({"clean", "--all", "--json", "--files"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");

  const auto afterEngine = tree(byEngine);
  EXPECT_EQ(tree(byConsole), afterEngine);
  EXPECT_NE(afterEngine, before) << "the layout has something to clean";
  EXPECT_TRUE(Exists(byConsole / "outside/keep.txt"));
  EXPECT_TRUE(Exists(byConsole.Builtin(1, "fresh.tmp")));

  // What the report says went is what went: every file and link gone, and each folder it names.
  const Json document = Document(run);
  ASSERT_EQ(document["locations"].size(), kbAfter.size());
  std::set<std::string> reportedGone;
  std::int64_t deletedFiles = 0;
  for (std::size_t i = 0; i < kbAfter.size(); ++i) {
    const Json& location = document["locations"][i];
    EXPECT_EQ(location["after"]["kb"], kbAfter[i]) << location["name"];
    EXPECT_EQ(location["not_deleted"], Json::array()) << location["name"];
    deletedFiles += location["deleted_files"].get<std::int64_t>();
    for (const char* list : {"file_list", "folder_list"})
      for (const Json& entry : location[list])
        if (entry["deleted"] == true) reportedGone.insert(entry["path"]);
  }
  std::set<std::string> filesGone;
  for (const auto& [path, kind] : before)
    if (afterEngine.count(path) == 0 && kind != "dir") filesGone.insert(byConsole / path);
  for (const std::string& path : reportedGone) EXPECT_FALSE(Exists(path)) << path;
  for (const std::string& path : filesGone) EXPECT_EQ(reportedGone.count(path), 1u) << path;
  EXPECT_EQ(document["totals"]["deleted_files"], deletedFiles);
  // A link to a folder is never followed to tell what it is: it goes as a link, among the files.
  EXPECT_EQ(deletedFiles, static_cast<std::int64_t>(filesGone.size()));
}

TEST(Cli, CleanReportsWhatCouldNotBeDeletedAndExitsOne) {
  TCliMachine machine;
  machine.SetLocations({{"Logs", machine / "logs"}});
  WriteFile(machine / "logs/a.log", 100);
  WriteFile(machine / "logs/stuck", 200);
  WriteFile(machine / "logs/sub/stuck", 300);
  WriteFile(machine / "logs/sub/b.log", 400);

  // The fixture refuses to delete every entry named "stuck", as Windows refuses a file that
  // another program holds open.
  const TFinished run = machine.Run({"clean", "logs", "--json"}, {{"BRISKO_CLI_REFUSE", "stuck"}});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "");
  const Json document = Document(run);
  const Json& logs = document["locations"][0];
  EXPECT_EQ(logs["deleted_files"], 2);
  EXPECT_EQ(logs["deleted_bytes"], 500);
  std::set<std::string> notDeleted;
  for (const Json& entry : logs["not_deleted"])
    notDeleted.insert(entry["kind"].get<std::string>() + " " + entry["path"].get<std::string>() + ": " +
                      entry["reason"].get<std::string>());
  EXPECT_EQ(notDeleted, (std::set<std::string>{"file " + (machine / "logs/stuck") + ": no permission",
                                               "file " + (machine / "logs/sub/stuck") + ": no permission",
                                               "folder " + (machine / "logs/sub") + ": not empty"}));
  EXPECT_EQ(logs["after"]["files"], 2);
  EXPECT_EQ(document["totals"]["not_deleted"], 3);
  EXPECT_EQ(Snapshot(machine / "logs"),
            (std::map<std::string, std::string>{{"stuck", "file:200"}, {"sub", "dir"}, {"sub/stuck", "file:300"}}));

  const TFinished table = machine.Run({"clean", "logs"}, {{"BRISKO_CLI_REFUSE", "stuck"}});
  EXPECT_EQ(table.exitCode, 1);
  EXPECT_EQ(table.out,
            "LOCATION  FOUND  DELETED  FREED   LEFT  NOTE\n"
            "Logs          2        0    0 B  500 B  3 not deleted\n"
            "Total         2        0    0 B  500 B\n"
            "\n"
            "Not deleted:\n"
            "  " + (machine / "logs/stuck") + " (no permission)\n" +
            "  " + (machine / "logs/sub/stuck") + " (no permission)\n" +
            "  " + (machine / "logs/sub") + " (folder: not empty)\n");
}

#ifdef _WIN32
TEST(Cli, AFileThatAnotherProgramHoldsOpenIsReportedAsNotDeleted) {
  TCliMachine machine;
  machine.SetLocations({{"Logs", machine / "logs"}});
  WriteFile(machine / "logs/a.log", 100);
  WriteFile(machine / "logs/held.log", 200);
  const std::wstring held = std::filesystem::u8path(machine / "logs/held.log").wstring();
  // Open for reading without letting anyone delete it, as a running program holds its log.
  HANDLE file = CreateFileW(held.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  const TFinished run = machine.Run({"clean", "logs", "--json"});
  CloseHandle(file);
  EXPECT_EQ(run.exitCode, 1);
  const Json document = Document(run);
  const Json& logs = document["locations"][0];
  EXPECT_EQ(logs["deleted_files"], 1);
  EXPECT_EQ(Strings(logs["not_deleted"], "path"), std::vector<std::string>{machine / "logs/held.log"});
  EXPECT_EQ(Strings(logs["not_deleted"], "reason"), std::vector<std::string>{"in use"});
  EXPECT_TRUE(Exists(machine / "logs/held.log"));
}
#endif

TEST(Cli, ALocationThatIsTheHomeFolderListsAndCleansNothing) {
  TCliMachine machine;
  // The fixture's home folder, as a settings file edited by hand might name it.
#ifdef _WIN32
  const std::string home = machine / "machine/profile";
  const std::string named = machine / "machine/profile/../profile";
#else
  const std::string home = machine / "machine/home";
  const std::string named = machine / "machine/home/../home";
#endif
  machine.SetLocations({{"Everything", named}, {"Logs", machine / "logs"}});
  WriteFile(home + kSep + "letter.txt", 100);
  WriteFile(machine / "logs/a.log", 100);
  const std::string why = named + " is your home folder";
  for (const std::vector<std::string>& args : {std::vector<std::string>{"list", "--json"}, {"clean", "--all", "--json"}}) {
    const TFinished run = machine.Run(args);
    EXPECT_EQ(run.exitCode, 1) << args[0];
    const Json document = Document(run);
    const Json& everything = document["locations"][0];
    EXPECT_EQ(everything["skipped"], true);
    EXPECT_EQ(everything["skip_reason"], why);
    EXPECT_EQ(document["locations"][1]["skipped"], false);
  }
  EXPECT_TRUE(Exists(home + kSep + "letter.txt"));
  EXPECT_FALSE(Exists(machine / "logs/a.log"));
}

TEST(Cli, ASkippedLocationExitsOneAndStaysWhole) {
  TCliMachine machine;
  machine.SetLocations({{"Relative", "logs"}, {"Logs", machine / "logs"}});
  WriteFile(machine / "logs/a.log", 100);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"analyze", "--json"}, {"clean", "--all", "--json"}}) {
    const TFinished run = machine.Run(args);
    EXPECT_EQ(run.exitCode, 1) << args[0];
    const Json document = Document(run);
    const Json& relative = document["locations"][0];
    EXPECT_EQ(relative["skipped"], true);
    EXPECT_EQ(relative["skip_reason"], "\"logs\" is not an absolute path");
  }
  EXPECT_FALSE(Exists(machine / "logs/a.log")) << "the other locations are still cleaned";
#ifndef _WIN32
  // A browser that runs keeps its cache.
  WriteFile(machine.Builtin(0, "cache2/entries/ABC"), 100);
  const TFinished run = machine.Run({"clean", "firefox cache", "--json"}, {{"BRISKO_CLI_RUNNING", "firefox"}});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(Document(run)["locations"][0]["skip_reason"], "Firefox is running");
  EXPECT_TRUE(Exists(machine.Builtin(0, "cache2/entries/ABC")));
  EXPECT_EQ(machine.Run({"clean", "firefox cache"}).exitCode, 0);
  EXPECT_FALSE(Exists(machine.Builtin(0, "cache2/entries/ABC")));
#endif
}

TEST(Cli, ASettingsFileThatCannotBeReadExitsThree) {
  TCliMachine machine;
  {
    // Larger than any settings file may be.
    std::filesystem::path file = std::filesystem::u8path(machine.SettingsFile());
    WriteText(machine.SettingsFile(), "[Logs]\r\nPath=/logs\r\n");
    std::filesystem::resize_file(file, (64u << 20) + 1);
  }
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"list"}, {"analyze", "--json"}, {"clean", "--all"}}) {
    const TFinished run = machine.Run(args);
    EXPECT_EQ(run.exitCode, 3) << args[0];
    EXPECT_EQ(run.out, "") << args[0];
    EXPECT_EQ(run.err, "brisko-cli: Unable to open file \"" + machine.SettingsFile() + "\"\n");
  }
  EXPECT_EQ(machine.Run({"--version"}).exitCode, 0) << "--version reads no settings";
#ifndef _WIN32
  std::filesystem::remove(std::filesystem::u8path(machine.SettingsFile()));
  ASSERT_EQ(mkfifo(machine.SettingsFile().c_str(), 0600), 0);
  EXPECT_EQ(machine.Run({"list"}).exitCode, 3);
#endif
  // No settings file at all is no error: the built-in locations alone.
  const TFinished none = RunProgram(FixtureProgram(), {"list", "--json"}, {{"BRISKO_CLI_FIXTURE", machine / "machine"}});
  EXPECT_EQ(none.exitCode, 0) << none.err;
  EXPECT_EQ(LocationNames(Document(none)), TBuiltinFolders::Names());
}

#ifndef _WIN32
TEST(Cli, NamesArePrintedSoThatNoTerminalObeysThem) {
  TCliMachine machine;
  machine.SetLocations({{"Logs", machine / "logs"}});
  WriteFile(machine / "logs/\x1b]0;owned\x07name\x1b[2J", 100);
  WriteFile(machine / "logs/line\nbreak", 100);
  const TFinished run = machine.Run({"analyze", "--files"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out.find('\x1b'), std::string::npos);
  EXPECT_NE(run.out.find("\\x1b]0;owned\\x07name\\x1b[2J"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("line\\x0abreak"), std::string::npos) << run.out;
  // JSON carries them as they are.
  const Json document = Document(machine.Run({"analyze", "--files", "--json"}));
  const std::vector<std::string> paths = Strings(document["locations"][0]["file_list"], "path");
  EXPECT_EQ(std::set<std::string>(paths.begin(), paths.end()),
            (std::set<std::string>{machine / "logs/\x1b]0;owned\x07name\x1b[2J", machine / "logs/line\nbreak"}));
}

TEST(Cli, ProgressGoesToStandardErrorOnlyWhenItIsATerminal) {
  TCliMachine machine;
  machine.SetLocations({{"Logs", machine / "logs"}});
  for (int i = 0; i < 50; ++i) WriteFile(machine / ("logs/f" + std::to_string(i)), 10);
  TChild onTerminal(FixtureProgram(), {"analyze", "logs", "--json"}, machine.Environment(), TChild::kErrOnTerminal);
  const TFinished shown = onTerminal.Wait();
  EXPECT_EQ(shown.exitCode, 0);
  EXPECT_NE(shown.err.find("[1/1] Logs: analysing"), std::string::npos) << shown.err;
  EXPECT_EQ(Document(shown)["locations"][0]["files"], 50) << "standard output is the same";

  const TFinished piped = machine.Run({"clean", "--all"});
  EXPECT_EQ(piped.exitCode, 0);
  EXPECT_EQ(piped.err, "");
}
#endif

// ---------------------------------------------------------------------------------------------
// Interruption

class CliInterruption : public testing::TestWithParam<int> {};

TEST_P(CliInterruption, StopsBetweenTwoFilesReportsAndExits) {
  TCliMachine machine;
  machine.SetLocations({{"Big", machine / "big"}, {"Other", machine / "other"}});
  constexpr int kFiles = 300;
  std::map<std::string, std::string> whole;
  for (int i = 0; i < kFiles; ++i) {
    const std::string name = "f" + std::to_string(1000 + i);
    const std::string content = name + std::string(1000, static_cast<char>('a' + i % 26));
    WriteText(machine / ("big/" + name), content);
    whole[name] = content;
  }
  WriteFile(machine / "other/keep", 10);
  const bool json = GetParam() != 0;

  TChild child(FixtureProgram(), json ? std::vector<std::string>{"clean", "Big", "Other", "--json"}
                                      : std::vector<std::string>{"clean", "Big", "Other"},
               machine.Environment({{"BRISKO_CLI_SLOW", "10"}}), TChild::kInterruptible);
  // Interrupted once deleting is well under way, long before its end. Counted by listing only: a
  // file opened to be read meanwhile could not be deleted on Windows.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (EntriesIn(machine / "big") > kFiles - 20 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
#ifdef _WIN32
  child.Interrupt(0);
#else
  child.Interrupt(GetParam() == 2 ? SIGTERM : SIGINT);
#endif
  const TFinished run = child.Wait(std::chrono::seconds(60));

  EXPECT_EQ(run.exitCode, kInterruptedExit);
  EXPECT_EQ(run.err, "brisko-cli: interrupted\n");
  const auto left = Contents(machine / "big");
  EXPECT_GT(left.size(), 0u) << "stopped before the end";
  EXPECT_LT(left.size(), static_cast<std::size_t>(kFiles - 10));
  for (const auto& [name, content] : left) EXPECT_EQ(content, whole[name]) << name << " is whole or gone";
  EXPECT_TRUE(Exists(machine / "other/keep")) << "the next location is not touched";
  const std::int64_t deleted = kFiles - static_cast<std::int64_t>(left.size());
  if (json) {
    const Json document = Document(run);
    EXPECT_EQ(document["interrupted"], true);
    ASSERT_EQ(LocationNames(document), std::vector<std::string>{"Big"});
    const Json& big = document["locations"][0];
    EXPECT_EQ(big["interrupted"], true);
    EXPECT_EQ(big["deleted_files"], deleted) << "what it did, exactly";
    EXPECT_EQ(big["not_deleted"], Json::array()) << "what it did not come to is not a failure";
    EXPECT_TRUE(big["after"].is_null());
  } else {
    EXPECT_NE(run.out.find("Big         " + std::to_string(kFiles) + "  "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("  " + std::to_string(deleted) + "  "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\nInterrupted: stopped between two files, after 1 of 2 locations.\n"), std::string::npos)
        << run.out;
  }
}

#ifdef _WIN32
INSTANTIATE_TEST_SUITE_P(CtrlC, CliInterruption, testing::Values(1, 0));
#else
// 1: SIGINT with JSON, 0: SIGINT with the table, 2: SIGTERM with JSON.
INSTANTIATE_TEST_SUITE_P(Signals, CliInterruption, testing::Values(1, 0, 2));
#endif

}  // namespace
}  // namespace brisko::test
