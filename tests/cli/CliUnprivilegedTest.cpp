// The console program that users get, run by an ordinary user, where file permissions are
// enforced: what it cannot delete, and the settings file of a copy installed where the user cannot
// write.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <set>

#include "CliSupport.h"

namespace brisko::test {
namespace {

// A copy of the program in `dir`/bin; returns its path.
std::string InstallCopy(const TempDir& dir) {
  MakeFolder(dir / "bin");
  const std::string program = dir / "bin/brisko-cli";
  std::filesystem::copy_file(RealProgram(), program);
  return program;
}

TEST(CliUnprivileged, WhatCannotBeDeletedIsReportedAndExitsOne) {
  RequireOrdinaryUser();
  TempDir dir;
  const std::string program = InstallCopy(dir);
  WriteText(dir / "bin/brisko.ini", "[Logs]\r\nPath=" + (dir / "logs") + "\r\n");
  WriteFile(dir / "logs/a.log", 100);
  WriteFile(dir / "logs/locked/b.log", 200);
  ASSERT_EQ(chmod((dir / "logs/locked").c_str(), 0555), 0);

  const TFinished run = RunProgram(program, {"clean", "logs", "--json"});
  chmod((dir / "logs/locked").c_str(), 0755);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "");
  const Json document = Document(run);
  const Json& logs = document["locations"][0];
  EXPECT_EQ(logs["deleted_files"], 1);
  EXPECT_EQ(logs["deleted_bytes"], 100);
  std::set<std::string> notDeleted;
  for (const Json& entry : logs["not_deleted"])
    notDeleted.insert(entry["kind"].get<std::string>() + " " + entry["path"].get<std::string>() + ": " +
                      entry["reason"].get<std::string>());
  EXPECT_EQ(notDeleted, (std::set<std::string>{"file " + (dir / "logs/locked/b.log") + ": no permission",
                                               "folder " + (dir / "logs/locked") + ": not empty"}));
  EXPECT_TRUE(Exists(dir / "logs/locked/b.log"));
  EXPECT_FALSE(Exists(dir / "logs/a.log"));
}

TEST(CliUnprivileged, ACopyInAFolderTheUserCannotWriteReadsTheFileInTheConfigurationFolder) {
  RequireOrdinaryUser();
  TempDir dir;
  const std::string program = InstallCopy(dir);
  WriteText(dir / "config/brisko/brisko.ini", "[Logs]\r\nPath=" + (dir / "logs") + "\r\n");
  MakeFolder(dir / "logs");
  ASSERT_EQ(chmod((dir / "bin").c_str(), 0555), 0);

  const TFinished run = RunProgram(program, {"analyze", "logs", "--json"},
                            {{"XDG_CONFIG_HOME", dir / "config"}, {"HOME", dir / "home"}});
  chmod((dir / "bin").c_str(), 0755);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  const Json document = Document(run);
  EXPECT_EQ(document["settings_file"], dir / "config/brisko/brisko.ini");
  EXPECT_EQ(LocationNames(document), std::vector<std::string>{"Logs"});
}

}  // namespace
}  // namespace brisko::test
