#include "SettingsLocation.h"

#include <string_view>

#include "platform/Paths.h"

namespace brisko {
namespace {

constexpr std::string_view kIniExtension = ".ini";

std::string iniFileName;

// Only absolute paths count: a relative one would name another folder in every working folder.
bool IsAbsolute(const std::string& path) { return !path.empty() && path.front() == '/'; }

std::string Join(std::string folder, std::string_view name) {
  while (!folder.empty() && folder.back() == '/') folder.pop_back();
  folder += '/';
  folder += name;
  return folder;
}

}  // namespace

const std::string& IniFileName() { return iniFileName; }

void InitializeIniFileName() { iniFileName = SettingsFileOfRunningProgram(); }

void InitializeIniFileName(const std::string& executablePath) { iniFileName = IniFileNameFor(executablePath); }

void FinalizeIniFileName() { iniFileName.clear(); }

std::string IniFileNameFor(const std::string& executablePath) {
  std::size_t last = executablePath.find_last_of(".\\/:");
  std::string base = executablePath;
  if (last != std::string::npos && executablePath[last] == '.') base.resize(last);
  return base + ".ini";
}

std::string SettingsFileFor(const std::string& executablePath, const TSettingsPlaceFacts& facts) {
  std::string beside = IniFileNameFor(executablePath);
  if (facts.executableFolderWritable || facts.settingsFileBeside) return beside;

  std::string configFolder;
  if (IsAbsolute(facts.xdgConfigHome))
    configFolder = facts.xdgConfigHome;
  else if (IsAbsolute(facts.home))
    configFolder = Join(facts.home, ".config");
  else
    return beside;

  // The settings file's own name ("brisko.ini") and the program's name without extension.
  std::string fileName = beside.substr(beside.rfind('/') + 1);
  std::string programName = fileName.substr(0, fileName.size() - kIniExtension.size());
  if (programName.empty()) return beside;
  return Join(Join(configFolder, programName), fileName);
}

TSettingsPlaceFacts SettingsPlaceFactsFor(const std::string& executablePath, platform::PathFiles& files,
                                          platform::SystemFacts& system) {
  TSettingsPlaceFacts facts;
  std::string folder = platform::FolderOfPath(executablePath);
  facts.executableFolderWritable = files.CanWriteFolder(folder.empty() ? "." : folder);
  facts.settingsFileBeside = files.IsExistingFile(IniFileNameFor(executablePath));
  facts.xdgConfigHome = system.GetEnv("XDG_CONFIG_HOME");
  facts.home = system.GetEnv("HOME");
  return facts;
}

namespace {

std::string SettingsFileOfExecutable(const std::string& executable, platform::PathFiles& files,
                                     platform::SystemFacts& system) {
#ifdef _WIN32
  (void)files;
  (void)system;
  if (executable.empty()) return {};
  return IniFileNameFor(executable);
#else
  if (!IsAbsolute(executable)) return {};
  return SettingsFileFor(executable, SettingsPlaceFactsFor(executable, files, system));
#endif
}

}  // namespace

std::string SettingsFileOfRunningProgram(platform::PathFiles& files, platform::SystemFacts& system) {
  return SettingsFileOfExecutable(system.ExecutablePath(), files, system);
}

std::string SettingsFileOfProgramBeside(const std::string& programName, platform::PathFiles& files,
                                        platform::SystemFacts& system) {
  const std::string executable = system.ExecutablePath();
  const std::string folder = platform::FolderOfPath(executable);
  if (folder.empty() || programName.empty()) return {};
  const bool endsWithDelimiter = platform::IsPathDelimiter(folder.back());
  return SettingsFileOfExecutable(
      endsWithDelimiter ? folder + programName : folder + platform::kPathDelimiter + programName, files, system);
}

}  // namespace brisko
