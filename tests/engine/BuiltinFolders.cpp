#include "BuiltinFolders.h"

namespace brisko::test {

using platform::KnownFolder;

namespace {

constexpr const char* kRecent = "profile/Recent";
constexpr const char* kInternetCache = "profile/Local Settings/Temporary Internet Files";

}  // namespace

TBuiltinFolders::TBuiltinFolders(const std::string& root)
    : use_(system_),
      env_({{"UserProfile", root + kSep + "profile"},
            {"WINDIR", root + kSep + "windows"},
            {"HOME", root + kSep + "home"},
            {"XDG_CACHE_HOME", std::nullopt},
            {"XDG_CONFIG_HOME", std::nullopt},
            {"XDG_DATA_HOME", std::nullopt}}) {
  auto at = [&](const std::string& relative) { return root + kSep + Native(relative); };
  system_.clockShift = 40 * kDay;
  system_.running = std::set<std::string>{};
  system_.known = {{KnownFolder::kRecent, at(kRecent)},
                   {KnownFolder::kInternetCache, at(kInternetCache)},
                   {KnownFolder::kUserTemp, at("temp")},
                   {KnownFolder::kSharedTemp, at("tmp")},
                   {KnownFolder::kSharedVarTemp, at("var-tmp")}};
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
  static const char* const folders[] = {kRecent, kInternetCache, "windows", "temp"};
#else
  static const char* const folders[] = {"home/.cache/mozilla/firefox", "tmp", "var-tmp", "home/.local/share/Trash/files"};
#endif
  return folders[line];
}

}  // namespace brisko::test
