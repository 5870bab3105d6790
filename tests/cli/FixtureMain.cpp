// The console program as its tests run it: the same program (RunConsole) over a machine laid out in
// the test's own folder, so that no test reads or cleans the machine's own caches, temporary
// folders or known folders. Read from the environment:
//   BRISKO_CLI_FIXTURE   the folder that holds the built-in locations' folders (TBuiltinFolders:
//                        the environment and the known folders point there, no browser runs, the
//                        clock is 40 days ahead); required
//   BRISKO_CLI_SETTINGS  the settings file; none when unset
//   BRISKO_CLI_RUNNING   a program that runs, as the rules of the browsers' caches see it
//   BRISKO_CLI_REFUSE    a name that is never deleted, as a file that another program holds
//   BRISKO_CLI_SLOW      milliseconds that each deletion takes first, so that a run can be
//                        interrupted while it cleans
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "BuiltinFolders.h"
#include "Console.h"
#include "platform/ForwardingFileSystem.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

class TFixtureSystem final : public brisko::platform::ForwardingFolderWalk,
                             public brisko::platform::ForwardingSystemFacts {
 public:
  std::string running;
  std::string refused;
  std::chrono::milliseconds slow{0};

  bool IsProgramRunning(const std::vector<std::string>& names) override {
    for (const std::string& name : names)
      if (!running.empty() && name == running) return true;
    return ForwardingSystemFacts::IsProgramRunning(names);
  }
  brisko::platform::DeleteResult DeleteEntry(brisko::platform::FolderHandle parent, const char* name,
                           const brisko::platform::FileIdentity* same = nullptr) override {
    if (name == refused) return brisko::platform::DeleteResult::kDenied;
    std::this_thread::sleep_for(slow);
    return ForwardingFolderWalk::DeleteEntry(parent, name, same);
  }
  brisko::platform::UnusedDeletion DeleteFileIfUnused(brisko::platform::FolderHandle parent, const char* name,
                                                      const brisko::platform::FileIdentity& identity) override {
    if (name == refused) return brisko::platform::UnusedDeletion::kFailed;
    std::this_thread::sleep_for(slow);
    return ForwardingFolderWalk::DeleteFileIfUnused(parent, name, identity);
  }
  brisko::platform::DeleteResult RemoveEmptyFolder(brisko::platform::FolderHandle parent, const char* name) override {
    if (name == refused) return brisko::platform::DeleteResult::kDenied;
    return ForwardingFolderWalk::RemoveEmptyFolder(parent, name);
  }
};

int Main(const std::vector<std::string>& args) {
  const std::string root = Env("BRISKO_CLI_FIXTURE");
  if (root.empty()) {
    std::cerr << "brisko_cli_fixture: BRISKO_CLI_FIXTURE is not set\n";
    return 99;
  }
  brisko::test::TBuiltinFolders machine(root);
  TFixtureSystem system;
  system.running = Env("BRISKO_CLI_RUNNING");
  system.refused = Env("BRISKO_CLI_REFUSE");
  system.slow = std::chrono::milliseconds(std::atoi(Env("BRISKO_CLI_SLOW").c_str()));
  brisko::platform::ScopedFileSystem use(system);
  return brisko::cli::RunConsole(args, Env("BRISKO_CLI_SETTINGS"));
}

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    const int length = WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, nullptr, 0, nullptr, nullptr);
    std::string arg(static_cast<std::size_t>(length > 0 ? length - 1 : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, arg.data(), length, nullptr, nullptr);
    args.push_back(arg);
  }
  return Main(args);
}
#else
int main(int argc, char** argv) { return Main(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc)); }
#endif
