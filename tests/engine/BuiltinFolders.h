// The built-in locations' folders inside a test's own folder, so that a test of the windows sees
// the same built-in lines on every machine, whatever the machine's own caches, temporary folders
// and known folders hold.
#pragma once

#include <string>
#include <vector>

#include "RuleTestSupport.h"
#include "TestSupport.h"

namespace brisko::test {

// Where TBuiltinFolders puts the system's folders, below its root ("/"-separated).
namespace machine {
// Linux: the home, the root of the system's own folders, the shared temporary folders.
inline constexpr const char* kHome = "home";
inline constexpr const char* kSystemRoot = "system";
inline constexpr const char* kSharedTemp = "tmp";
inline constexpr const char* kSharedVarTemp = "var-tmp";
// Windows: the user's profile and the known folders, the Windows folder and the root of drive C.
inline constexpr const char* kProfile = "profile";
inline constexpr const char* kRecent = "profile/Recent";
inline constexpr const char* kInternetCache = "profile/Local Settings/Temporary Internet Files";
inline constexpr const char* kLocalAppData = "profile/AppData/Local";
inline constexpr const char* kLocalAppDataLow = "profile/AppData/LocalLow";
inline constexpr const char* kRoamingAppData = "profile/AppData/Roaming";
inline constexpr const char* kProgramData = "programdata";
inline constexpr const char* kWindows = "windows";
inline constexpr const char* kUserTemp = "temp";
inline constexpr const char* kDriveC = "C";
// The security identifier of the user whose Recycle Bin the drives hold.
inline constexpr const char* kSid = "S-1-5-21-1004336348-1177238915-682003330-1001";
}  // namespace machine

class TBuiltinFolders {
 public:
  // Makes the folders under `root` and points the program at them until the object ends: the
  // environment ("UserProfile", "WINDIR", "HOME"; the XDG folders unset), the known folders, the
  // home, the fixed drives and the user's SID (the folders of `machine`), no browser running, and a
  // clock 40 days ahead, so that what a test writes is old to every rule.
  explicit TBuiltinFolders(const std::string& root);

  // The four built-in lines, in order: "Recent", "Temporary Internet Files", "Windows Temp
  // Folders" and "Temporary files" on Windows; "Firefox cache", "Temporary files (/tmp)",
  // "Temporary files (/var/tmp)" and "Trash" elsewhere.
  static const std::vector<std::string>& Names();
  // The folder below `root` ("/"-separated) where a file counts for built-in line `line` (0 to 3):
  // a file right in it, or one in a subfolder of it whose name begins with "Temp" (and below that).
  static std::string JunkFolder(int line);

  // The facts that the program is given, for a test that changes one (the programs that run,
  // elevation).
  TRuleSystem& System() { return system_; }

 private:
  TRuleSystem system_;
  platform::ScopedFileSystem use_;
  ScopedEnv env_;
};

}  // namespace brisko::test
