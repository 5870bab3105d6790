// The built-in locations' folders inside a test's own folder, so that a test of the windows sees
// the same built-in lines on every machine, whatever the machine's own caches, temporary folders
// and known folders hold.
#pragma once

#include <string>
#include <vector>

#include "RuleTestSupport.h"
#include "TestSupport.h"

namespace brisko::test {

class TBuiltinFolders {
 public:
  // Makes the folders under `root` and points the program at them until the object ends: the
  // environment ("UserProfile", "WINDIR", "HOME"; the XDG folders unset), the known folders, no
  // browser running, and a clock 40 days ahead, so that what a test writes is old to every rule.
  explicit TBuiltinFolders(const std::string& root);

  // The four built-in lines, in order: "Recent", "Temporary Internet Files", "Windows Temp
  // Folders" and "Temporary files" on Windows; "Firefox cache", "Temporary files (/tmp)",
  // "Temporary files (/var/tmp)" and "Trash" elsewhere.
  static const std::vector<std::string>& Names();
  // The folder below `root` ("/"-separated) where a file counts for built-in line `line` (0 to 3):
  // a file right in it, or one in a subfolder of it whose name begins with "Temp" (and below that).
  static std::string JunkFolder(int line);

 private:
  TRuleSystem system_;
  platform::ScopedFileSystem use_;
  ScopedEnv env_;
};

}  // namespace brisko::test
