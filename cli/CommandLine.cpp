/*
 * Turns the program's arguments into a TCommandLine and builds the help text. Parsing takes three
 * steps: a scan for help and version, a pass that sorts each word into option, command or name,
 * and a check that the parts go together. The check has to wait for the end of the pass, since an
 * option may stand before the command it depends on. The first problem met ends parsing, and its
 * message is the result.
 */
#include "CommandLine.h"

#include <optional>

namespace brisko::cli {
namespace {

// The match is exact, case included, so "List" is unknown, and so are "help" and "version", which
// exist only as options.
std::optional<TCommand> CommandNamed(const std::string& word) {
  if (word == "list") return TCommand::kList;
  if (word == "analyze") return TCommand::kAnalyze;
  if (word == "clean") return TCommand::kClean;
  return std::nullopt;
}

}  // namespace

// Meant for the three location commands: kHelp and kVersion would come out as "clean" too, so
// callers must have dealt with them first.
const char* CommandWord(TCommand command) {
  switch (command) {
    case TCommand::kList:
      return "list";
    case TCommand::kAnalyze:
      return "analyze";
    default:
      return "clean";
  }
}

std::string ParseCommandLine(const std::vector<std::string>& args, TCommandLine& out) {
  out = TCommandLine{};
  // This scan comes first so that an error elsewhere on the line cannot win over help. It stops at
  // "--", after which "--help" is an ordinary word. Help needs no assignment, since kHelp is the
  // default just set.
  for (const std::string& arg : args) {
    if (arg == "--") break;
    if (arg == "--help" || arg == "-h") return {};
    if (arg == "--version") {
      out.command = TCommand::kVersion;
      return {};
    }
  }

  std::optional<TCommand> command;
  std::vector<std::string> options;
  bool optionsEnded = false;
  for (const std::string& arg : args) {
    // Only the first "--" is swallowed; a second one is taken as a command or name. So is a lone
    // "-", which the length test below keeps from being an option.
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
      if (arg == "--json")
        out.json = true;
      else if (arg == "--files")
        out.files = true;
      else if (arg == "--all")
        out.all = true;
      else if (arg == "--dry-run")
        out.dryRun = true;
      else
        return "unknown option \"" + arg + "\"";
      options.push_back(arg);
    } else if (!command) {
      command = CommandNamed(arg);
      if (!command) return "unknown command \"" + arg + "\": the commands are list, analyze and clean";
    } else {
      out.names.push_back(arg);
    }
  }
  if (!command) return "no command given: the commands are list, analyze and clean";
  out.command = *command;

  // For example, "--files list" gets through the loop above and fails here, because only analyze
  // and clean take --files.
  for (const std::string& option : options) {
    const bool fits = option == "--json" || (option == "--files" && out.command != TCommand::kList) ||
                      ((option == "--all" || option == "--dry-run") && out.command == TCommand::kClean);
    if (!fits) return "the option " + option + " does not go with " + CommandWord(out.command);
  }
  if (out.command == TCommand::kList && !out.names.empty()) return "list takes no location names";
  if (out.command == TCommand::kClean && out.all && !out.names.empty())
    return "clean takes either location names or --all, not both";
  // With the check before it, this makes clean need exactly one of names and --all; analyze
  // without names passes and means every location.
  if (out.command == TCommand::kClean && !out.all && out.names.empty())
    return "clean needs the names of the locations to clean, or --all for every location";
  return {};
}

std::string HelpText(const std::string& settingsFile) {
  return "Usage: brisko-cli COMMAND [OPTION...] [NAME...]\n"
         "\n"
         "Lists, measures and cleans the junk locations of the Brisko window program beside it:\n"
         "the same locations in the same order, cleaned by the same rules.\n"
         "\n"
         "Commands:\n"
         "  list                  each location: its folder, and whether it would be skipped and why\n"
         "  analyze [NAME...]     measure the named locations (every location when none is named)\n"
         "  clean NAME... | --all clean the named locations (--all: every location), then measure\n"
         "                        them again\n"
         "\n"
         "Options:\n"
         "  --all       clean: every location\n"
         "  --dry-run   clean: list what would be deleted, and delete nothing\n"
         "  --files     analyze, clean: list each file with its size\n"
         "  --json      print one JSON document instead of a table\n"
         "  -h, --help  print this help\n"
         "  --version   print the version\n"
         "\n"
         "A location is named by the name its line shows, without regard to case; put \"--\" before\n"
         "a name that begins with \"-\".\n"
         "\n"
         "Exit status: 0 all done; 1 done, but a location was skipped or something could not be\n"
         "deleted; 2 the command line is wrong, and nothing was done; 3 the settings file cannot be\n"
         "read; " +
#ifdef _WIN32
         std::string("1 also when interrupted.\n") +
#else
         std::string("130 interrupted.\n") +
#endif
         "\n"
         "Settings file: " + (settingsFile.empty() ? std::string("none (the program's own folder is unknown)") : settingsFile) +
         "\n";
}

}  // namespace brisko::cli
