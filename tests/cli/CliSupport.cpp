/*
 * Finds the two console builds, gives each test a folder of its own to stand for a machine, and
 * turns a run's output into JSON. The settings file is named to the program through an environment
 * variable, so SetLocations has to come before the Run that should see its locations. Document
 * then parses what that run printed, and LocationNames reduces it to names.
 */
#include "CliSupport.h"

#include "BuiltinFolders.h"
#include "platform/FileSystem.h"

namespace brisko::test {
namespace {

#ifdef _WIN32
constexpr const char* kExe = ".exe";
#else
constexpr const char* kExe = "";
#endif

// The fallback starts from the test program's folder too and is returned unchecked: from
// /b/tests/cli, RealProgram falls back to /b/tests/cli/../../app/brisko-cli.
std::string Beside(const std::string& name, const std::string& buildTreePlace) {
  const std::string folder = platform::FolderOfPath(platform::NativeFileSystem().ExecutablePath());
  const std::string here = folder + kSep + name + kExe;
  if (Exists(here)) return here;
  return folder + kSep + Native(buildTreePlace) + kExe;
}

}  // namespace

std::string RealProgram() { return Beside("brisko-cli", "../../app/brisko-cli"); }

std::string FixtureProgram() { return Beside("brisko_cli_fixture", "brisko_cli_fixture"); }

// settings_ is built from dir_, so dir_ must stay declared before it.
TCliMachine::TCliMachine() : settings_(dir_ / "brisko.ini") {
  // The folders as the fixture program finds them, so that a snapshot taken before it ran compares
  // with one taken after.
  TBuiltinFolders layOut(dir_ / "machine");
}

std::string TCliMachine::Builtin(int line, const std::string& relative) const {
  const std::string folder = dir_ / ("machine/" + TBuiltinFolders::JunkFolder(line));
  return relative.empty() ? folder : folder + kSep + Native(relative);
}

void TCliMachine::SetLocations(const std::vector<std::pair<std::string, std::string>>& locations) const {
  std::string text;
  // Names and paths are written as they are, unquoted.
  for (const auto& [name, path] : locations) text += "[" + name + "]\r\nPath=" + path + "\r\n";
  WriteText(settings_, text);
}

// LC_ALL and LC_MESSAGES outrank LANG, so setting LANG alone would not settle the language.
std::vector<TEnvChange> TCliMachine::Environment(std::vector<TEnvChange> env) const {
  // English whatever the machine's language, unless the case asks for another.
  env.insert(env.begin(), {{"BRISKO_CLI_FIXTURE", dir_ / "machine"},
                           {"BRISKO_CLI_SETTINGS", settings_},
                           {"LANGUAGE", std::nullopt},
                           {"LC_ALL", std::nullopt},
                           {"LC_MESSAGES", std::nullopt},
                           {"LANG", "C.UTF-8"}});
  return env;
}

TFinished TCliMachine::Run(const std::vector<std::string>& args, std::vector<TEnvChange> env) const {
  return RunProgram(FixtureProgram(), args, Environment(std::move(env)));
}

Json Document(const TFinished& run) {
  try {
    return Json::parse(run.out);
  } catch (const std::exception& error) {
    // ADD_FAILURE does not end the test; the null returned next gives LocationNames an empty list.
    ADD_FAILURE() << "not one JSON document (" << error.what() << "):\n" << run.out << "\nstderr:\n" << run.err;
    return nullptr;
  }
}

std::vector<std::string> LocationNames(const Json& document) {
  std::vector<std::string> names;
  if (document.is_object() && document["locations"].is_array())
    for (const Json& location : document["locations"]) names.push_back(location.value("name", "?"));
  return names;
}

}  // namespace brisko::test
