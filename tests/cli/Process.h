// A program run as a process of its own, as a user or a script runs it: arguments and environment
// in; exit code, standard output and standard error out.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace brisko::test {

// An environment variable to set (or, with nullopt, to remove) in the child's environment, which
// is otherwise this process's.
using TEnvChange = std::pair<std::string, std::optional<std::string>>;

struct TFinished {
  int exitCode = -1;
  std::string out;
  std::string err;
};

class TChild {
 public:
  enum TStart {
    kPlain,
    // POSIX: standard error is a pseudo-terminal instead of a pipe, read likewise.
    kErrOnTerminal,
    // Windows: the child has a console of its own, through which Interrupt reaches it.
    kInterruptible,
  };
  // Starts `program` with `args`; standard input reads nothing, standard output and standard error
  // are read meanwhile into the result.
  TChild(const std::string& program, const std::vector<std::string>& args, const std::vector<TEnvChange>& env = {},
         TStart start = kPlain);
  // Ends a child that is still running.
  ~TChild();
  TChild(const TChild&) = delete;
  TChild& operator=(const TChild&) = delete;

  // Asks the child to stop as a user would: sends `signal` on POSIX; on Windows presses Ctrl+C in
  // its console (started kInterruptible).
  void Interrupt(int signal);
  // Waits for the end (killing the child after `limit`, which the exit code then shows as -1).
  TFinished Wait(std::chrono::seconds limit = std::chrono::seconds(300));

 private:
  struct State;
  std::unique_ptr<State> state_;
};

#ifdef _WIN32
// The argument with which the test program, started as a helper, presses Ctrl+C in the console of
// the process whose ID follows: a process can send it only to the console it is attached to, which
// the test program must not leave.
inline constexpr const char* kSendCtrlC = "--send-ctrl-c";
int SendCtrlC(unsigned long processId);
#endif

TFinished RunProgram(const std::string& program, const std::vector<std::string>& args,
              const std::vector<TEnvChange>& env = {});

}  // namespace brisko::test
