#include "SettingsLocation.h"

#include <string_view>

#include "platform/Paths.h"

namespace brisko {
namespace {

constexpr std::string_view kIniExtension = ".ini";
// Where the system keeps its own settings: root's, whoever started the elevated run.
constexpr std::string_view kSystemSettingsFolder = "/etc";
// What the package manager installs: /usr/bin, /usr/lib and, for what an administrator installs
// by hand with the same rules, /usr/local.
constexpr std::string_view kInstalledPrograms = "/usr/";

constexpr const char* kNoConfigFolderMessage =
    "Settings cannot be saved: Brisko keeps your settings in your configuration folder, and neither "
    "XDG_CONFIG_HOME nor HOME names one by its full path.";

std::string iniFileName;
std::string iniFileReadOnlyReason;

// Only absolute paths count: a relative one would name another folder in every working folder.
bool IsAbsolute(const std::string& path) { return !path.empty() && path.front() == '/'; }

std::string Join(std::string folder, std::string_view name) {
  while (!folder.empty() && folder.back() == '/') folder.pop_back();
  folder += '/';
  folder += name;
  return folder;
}

// The user's configuration folder; empty when the environment names none by its full path.
std::string ConfigFolder(const TSettingsPlaceFacts& facts) {
  if (IsAbsolute(facts.xdgConfigHome)) return facts.xdgConfigHome;
  if (IsAbsolute(facts.home)) return Join(facts.home, ".config");
  return {};
}

// Why a settings file beside an installed program is never written; `elsewhere` is the file that
// the program would use without it (empty: none).
std::string BesideIsReadOnly(const std::string& beside, const std::string& elsewhere) {
  std::string reason = "Settings cannot be saved: they are read from \"" + beside +
                       "\", which was put beside the installed program by hand, and Brisko never writes there. ";
  if (elsewhere.empty()) return reason + "An administrator can edit or remove that file.";
  return reason + "An administrator can edit that file, or remove it; Brisko then keeps your settings in \"" +
         elsewhere + "\".";
}

}  // namespace

const std::string& IniFileName() { return iniFileName; }

const std::string& IniFileReadOnlyReason() { return iniFileReadOnlyReason; }

void InitializeIniFileName() { InitializeIniFileName(SettingsPlaceOfRunningProgram()); }

void InitializeIniFileName(const std::string& executablePath) {
  InitializeIniFileName(TSettingsPlace{IniFileNameFor(executablePath), {}});
}

void InitializeIniFileName(const TSettingsPlace& place) {
  iniFileName = place.file;
  iniFileReadOnlyReason = place.readOnlyReason;
}

void FinalizeIniFileName() {
  iniFileName.clear();
  iniFileReadOnlyReason.clear();
}

std::string IniFileNameFor(const std::string& executablePath) {
  std::size_t last = executablePath.find_last_of(".\\/:");
  std::string base = executablePath;
  if (last != std::string::npos && executablePath[last] == '.') base.resize(last);
  return base + ".ini";
}

bool IsInstalledProgram(const std::string& executablePath) { return executablePath.starts_with(kInstalledPrograms); }

TSettingsPlace SettingsPlaceFor(const std::string& executablePath, const TSettingsPlaceFacts& facts) {
  const std::string beside = IniFileNameFor(executablePath);
  // The settings file's own name ("brisko.ini") and the program's name without extension.
  const std::string fileName = beside.substr(beside.rfind('/') + 1);
  const std::string programName = fileName.substr(0, fileName.size() - kIniExtension.size());

  // The file when it is not beside the executable; empty when there is no such place.
  std::string elsewhere;
  if (!programName.empty()) {
    const std::string folder = facts.elevated ? std::string(kSystemSettingsFolder) : ConfigFolder(facts);
    if (!folder.empty()) elsewhere = Join(Join(folder, programName), fileName);
  }

  if (IsInstalledProgram(executablePath)) {
    if (facts.settingsFileBeside) return {beside, BesideIsReadOnly(beside, elsewhere)};
    if (!elsewhere.empty()) return {elsewhere, {}};
    return {{}, programName.empty() ? kUnknownProgramFileMessage : kNoConfigFolderMessage};
  }
  if (facts.executableFolderWritable || facts.settingsFileBeside || elsewhere.empty()) return {beside, {}};
  return {elsewhere, {}};
}

TSettingsPlaceFacts SettingsPlaceFactsFor(const std::string& executablePath, platform::PathFiles& files,
                                          platform::SystemFacts& system) {
  TSettingsPlaceFacts facts;
  std::string folder = platform::FolderOfPath(executablePath);
  facts.executableFolderWritable = files.CanWriteFolder(folder.empty() ? "." : folder);
  facts.settingsFileBeside = files.IsExistingFile(IniFileNameFor(executablePath));
  facts.elevated = system.IsElevated();
  facts.xdgConfigHome = system.GetEnv("XDG_CONFIG_HOME");
  facts.home = system.GetEnv("HOME");
  return facts;
}

namespace {

TSettingsPlace SettingsPlaceOfExecutable(const std::string& executable, platform::PathFiles& files,
                                         platform::SystemFacts& system) {
#ifdef _WIN32
  (void)files;
  (void)system;
  if (executable.empty()) return {{}, kUnknownProgramFileMessage};
  return {IniFileNameFor(executable), {}};
#else
  if (!IsAbsolute(executable)) return {{}, kUnknownProgramFileMessage};
  return SettingsPlaceFor(executable, SettingsPlaceFactsFor(executable, files, system));
#endif
}

}  // namespace

TSettingsPlace SettingsPlaceOfRunningProgram(platform::PathFiles& files, platform::SystemFacts& system) {
  return SettingsPlaceOfExecutable(system.ExecutablePath(), files, system);
}

std::string SettingsFileOfProgramBeside(const std::string& programName, platform::PathFiles& files,
                                        platform::SystemFacts& system) {
  const std::string executable = system.ExecutablePath();
  const std::string folder = platform::FolderOfPath(executable);
  if (folder.empty() || programName.empty()) return {};
  const bool endsWithDelimiter = platform::IsPathDelimiter(folder.back());
  return SettingsPlaceOfExecutable(
             endsWithDelimiter ? folder + programName : folder + platform::kPathDelimiter + programName, files,
             system)
      .file;
}

}  // namespace brisko
