#include "BuiltinFolders.h"

namespace brisko::test {

using platform::KnownFolder;

TBuiltinFolders::TBuiltinFolders(const std::string& root)
    : use_(system_),
      env_({{"UserProfile", root + kSep + machine::kProfile},
            {"WINDIR", root + kSep + machine::kWindows},
            {"HOME", root + kSep + machine::kHome},
            {"XDG_CACHE_HOME", std::nullopt},
            {"XDG_CONFIG_HOME", std::nullopt},
            {"XDG_DATA_HOME", std::nullopt}}) {
  auto at = [&](const std::string& relative) { return root + kSep + Native(relative); };
  system_.clockShift = 40 * kDay;
  system_.running = std::set<std::string>{};
  system_.known = {{KnownFolder::kRecent, at(machine::kRecent)},
                   {KnownFolder::kInternetCache, at(machine::kInternetCache)},
                   {KnownFolder::kUserTemp, at(machine::kUserTemp)},
                   {KnownFolder::kLocalAppData, at(machine::kLocalAppData)},
                   {KnownFolder::kLocalAppDataLow, at(machine::kLocalAppDataLow)},
                   {KnownFolder::kRoamingAppData, at(machine::kRoamingAppData)},
                   {KnownFolder::kProgramData, at(machine::kProgramData)},
                   {KnownFolder::kWindows, at(machine::kWindows)},
                   {KnownFolder::kSystemRoot, at(machine::kSystemRoot)},
                   {KnownFolder::kInvokingUserHome, at(machine::kHome)},
                   {KnownFolder::kSharedTemp, at(machine::kSharedTemp)},
                   {KnownFolder::kSharedVarTemp, at(machine::kSharedVarTemp)}};
  system_.fixedDrives = {at(machine::kDriveC) + kSep};
  system_.sid = machine::kSid;
  for (int line = 0; line < 4; ++line) MakeFolder(at(JunkFolder(line)));
  MakeFolder(at("home/.local/share/Trash/info"));
}

const std::vector<std::string>& TBuiltinFolders::Names() {
#ifdef _WIN32
  static const std::vector<std::string> names{"Recent", "Temporary Internet Files", "Windows Temp Folders",
                                              "Temporary files"};
#else
  static const std::vector<std::string> names{"Firefox cache", "Temporary files (/tmp)", "Temporary files (/var/tmp)",
                                              "Trash"};
#endif
  return names;
}

std::string TBuiltinFolders::JunkFolder(int line) {
#ifdef _WIN32
  static const char* const folders[] = {machine::kRecent, machine::kInternetCache, machine::kWindows,
                                        machine::kUserTemp};
#else
  static const char* const folders[] = {"home/.cache/mozilla/firefox", machine::kSharedTemp, machine::kSharedVarTemp,
                                        "home/.local/share/Trash/files"};
#endif
  return folders[line];
}

}  // namespace brisko::test
