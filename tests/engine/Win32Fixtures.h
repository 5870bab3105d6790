// Fixtures of the engine's Windows tests: entries given attributes, directory links of both kinds,
// access lists and owners, and an elevated or ordinary run whatever the token is. Where the system
// cannot make one (Wine lacks junctions, for one), the maker says so and the test skips with the
// missing feature named.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/ForwardingFileSystem.h"
#include "platform/win32/Win32Internal.h"

namespace brisko::test::win32 {

using platform::win32::Handle;

// The entry's path in the "\\?\" form, which no length limit applies to.
std::wstring LongPath(const std::string& path);
DWORD AttributesOf(const std::string& path);
// Adds `attributes` to an entry; false when the file system does not keep them.
bool AddAttributes(const std::string& path, DWORD attributes);
// The paths of every entry under `root`, relative to it and written with "/".
std::set<std::string> Left(const std::string& root);

// True when the program runs under Wine rather than on Windows.
bool RunningUnderWine();
// The Unix path of a Windows path under Wine; empty elsewhere.
std::string WineUnixPath(const std::wstring& path);
// Starts the Unix program `program` (a path such as "/bin/ln") with `arguments` under Wine, which
// runs Unix programs as they are. False elsewhere, or when it cannot be started. Wine neither waits
// for a Unix program nor passes its exit code on: callers wait for its effect (WaitFor).
bool StartWineUnixProgram(const std::string& program, const std::vector<std::string>& arguments);

// Waits up to ten seconds for `done` to hold.
template <class Condition>
bool WaitFor(Condition done) {
  for (int i = 0; i < 1000 && !done(); ++i) Sleep(10);
  return done();
}

// The two kinds of directory link: a junction (a mount point reparse point) and a directory
// symbolic link. Wine 8 can make neither (FSCTL_SET_REPARSE_POINT fails, and CreateSymbolicLinkW
// returns success without making anything), but it shows a Unix symbolic link as a symbolic link
// reparse point, and it can run Unix programs: there the second kind is made with ln.
enum class LinkKind { kJunction, kSymbolicLink };

// What the system must be able to make for a link of `kind`, as a skipped test names it.
const char* Describe(LinkKind kind);
// Makes `link` a directory link of `kind` to the folder `target`. False, with nothing left at
// `link`, when the system cannot make one, or does not show it as a reparse point through which
// the target's entries are seen.
bool MakeDirectoryLink(LinkKind kind, const std::string& target, const std::string& link);
// Makes `link` a symbolic link to the file `target`: CreateSymbolicLinkW (which takes Developer
// Mode or the privilege to make links), or ln under Wine, which shows such a link as a plain file
// (whose opens reach the target). False, with nothing left at `link`, when the system cannot make
// one.
bool MakeFileLink(const std::string& target, const std::string& link);

// Whether the system opens a link itself when asked to (FILE_FLAG_OPEN_REPARSE_POINT), which the
// engine needs to delete one. Wine 8 opens the target of a Unix symbolic link instead; there the
// engine leaves such links in place rather than risk deleting their target.
bool OpensLinksThemselves(const std::string& link);

#define SKIP_UNLESS_LINKS_CAN_GO(opensLinks)                                                          \
  if (!(opensLinks))                                                                                 \
  GTEST_SKIP() << "the target stayed whole, but this system opens what a link points to even with " \
                  "FILE_OPEN_REPARSE_POINT, so the engine cannot remove links here"

#define REQUIRE_LINK(kind, target, link)                                 \
  if (!::brisko::test::win32::MakeDirectoryLink(kind, target, link)) \
  GTEST_SKIP() << "this system cannot make " << ::brisko::test::win32::Describe(kind)

// Opens the entry at `path` itself, a link as the link.
Handle OpenItself(const std::string& path, ACCESS_MASK access);

// The owner of the entry at `path` as text, and the rights that its access list grants to Everyone.
struct Security {
  std::wstring owner;
  ACCESS_MASK everyone = 0;
};
Security SecurityOf(const std::string& path);
// Gives the entry at `path` an access list of its own: full control for the system,
// Administrators and the token's user (passed on to what it holds), and `everyone` for Everyone
// on the entry alone. Returns the rights that Everyone holds afterwards, as the system kept them.
ACCESS_MASK LetEveryone(const std::string& path, ACCESS_MASK everyone);
// Gives the entry at `path` to an owner that an elevated run does not trust: on Windows the Users
// group (which takes SeRestorePrivilege), under Wine a Unix user of its own (chown, which takes
// root), which Wine shows as ANONYMOUS LOGON. False when neither can be done here.
bool GiveToAnotherOwner(const std::string& path);

// The native system facts, said to run elevated or not, whatever the token is: elevated, the
// engine opens its locations only through OpenTrustedFolder.
struct Elevation : platform::ForwardingSystemFacts {
  explicit Elevation(bool on) : elevated(on) {}
  bool IsElevated() override { return elevated; }
  bool elevated;
};

}  // namespace brisko::test::win32
