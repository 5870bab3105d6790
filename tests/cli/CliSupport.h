// What the console program's tests share: where its two builds are, a machine laid out in a test's
// own folder, and the JSON it prints.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "Process.h"
#include "TestSupport.h"

namespace brisko::test {

using Json = nlohmann::ordered_json;

// The program that users run (brisko-cli), and the same program built for the tests
// (brisko_cli_fixture: FixtureMain.cpp), found beside this test program or where the build puts
// them.
std::string RealProgram();
std::string FixtureProgram();

// A test's own machine: its built-in locations' folders under "machine" (TBuiltinFolders) and a
// settings file, run through the fixture program.
class TCliMachine {
 public:
  TCliMachine();

  const TempDir& Dir() const { return dir_; }
  std::string operator/(const std::string& relative) const { return dir_ / relative; }
  // The folder below the machine's folder where a file counts for built-in line `line` (0 to 3).
  std::string Builtin(int line, const std::string& relative = "") const;
  const std::string& SettingsFile() const { return settings_; }

  // Writes the settings file: one section per location, in this order.
  void SetLocations(const std::vector<std::pair<std::string, std::string>>& locations) const;

  // Runs the fixture program with `args`, with `env` added to the machine's own variables.
  TFinished Run(const std::vector<std::string>& args, std::vector<TEnvChange> env = {}) const;
  std::vector<TEnvChange> Environment(std::vector<TEnvChange> env = {}) const;

 private:
  TempDir dir_;
  std::string settings_;
};

// The one JSON document a run printed; a failure (and null) when it printed anything else.
Json Document(const TFinished& run);

// The names of the locations in a document, in order.
std::vector<std::string> LocationNames(const Json& document);

}  // namespace brisko::test
