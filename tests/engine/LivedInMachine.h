// A machine that has been used for a while, laid out in a test's own folder as TBuiltinFolders
// places the system's folders: every program that the built-in locations know keeps its folders
// there as it does on a real machine, with its caches (the junk) and, beside them, what a user
// would miss (profiles, cookies, settings, Service Worker storage, mail, the package manager's
// lock and partial downloads, current logs...). The sizes are the typical ones of each kind of junk
// on a lived-in machine; the files are sparse, so gigabytes take no room.
//
// Tests use it to find every location, to prove that what must stay stays, and to measure which
// share of the junk bytes Analyze finds and Clean removes; the screenshots show it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace brisko::test {

struct TPlanted {
  enum class TKind : std::uint8_t {
    kJunk,       // a built-in line finds and cleans it
    kUncovered,  // junk of a kind that no line cleans (counted against the share found)
    kKeep,       // what a user would miss: it must stay
  };
  std::string path;  // below the machine's root, "/"-separated
  TKind kind = TKind::kKeep;
  std::int64_t bytes = 0;  // its size, unless it has `content`
  std::string content;
  std::string line;       // kJunk: the name of the line that finds it
  bool elevated = false;  // junk that only a run with administrator rights may delete
};

// The machines of each system; the Windows one is laid out on any system (its paths are the
// fixture's, with the platform's delimiter).
const std::vector<TPlanted>& LivedInLinux();
const std::vector<TPlanted>& LivedInWindows();
// The one of the system the tests run on.
const std::vector<TPlanted>& LivedInHere();

// Writes `planted` below `root`, each file with its content or as a sparse file of its size.
void Plant(const std::string& root, const std::vector<TPlanted>& planted);

}  // namespace brisko::test
