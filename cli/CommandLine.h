// The console program's command line.
//
//   brisko-cli list    [--json]
//   brisko-cli analyze [--files] [--json] [NAME...]
//   brisko-cli clean   [--dry-run] [--files] [--json] (NAME... | --all)
//   brisko-cli --help | -h | --version
//
// Options may stand before or after the command and between the names; "--" ends them, so that a
// name beginning with "-" can be given after it.
#pragma once

#include <string>
#include <vector>

namespace brisko::cli {

enum class TCommand { kList, kAnalyze, kClean, kHelp, kVersion };

// The word that names a command that works on locations on the command line ("list", "analyze",
// "clean").
const char* CommandWord(TCommand command);

struct TCommandLine {
  TCommand command = TCommand::kHelp;
  bool json = false;
  bool files = false;
  bool all = false;
  bool dryRun = false;
  // The locations named, as given (duplicates included).
  std::vector<std::string> names;
};

// Reads the arguments after the program's name into `out`. Returns the one-line message that says
// what is wrong (exit code 2), or an empty string. "--help" and "--version" win over everything
// else on the line, errors included.
std::string ParseCommandLine(const std::vector<std::string>& args, TCommandLine& out);

// The text that --help prints; `settingsFile` is the file the program reads (empty: none).
std::string HelpText(const std::string& settingsFile);

}  // namespace brisko::cli
