#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "Terminal.h"

namespace brisko::cli {
namespace {

std::atomic<bool> interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the flag is set from a signal handler");

extern "C" void MarkInterrupted(int) { interrupted.store(true); }

void Write(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t wrote = write(fd, text.data(), text.size());
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(wrote));
  }
}

// A signal that the process was started with ignored (SIGINT in a script's background job) stays
// ignored: that is the starter's choice.
void CatchUnlessIgnored(int number) {
  struct sigaction previous {};
  if (sigaction(number, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_handler = MarkInterrupted;
  sigemptyset(&action.sa_mask);
  // Restarted calls: a signal must not turn a file being measured or deleted into a failure.
  action.sa_flags = SA_RESTART;
  sigaction(number, &action, nullptr);
}

}  // namespace

void WriteOut(std::string_view text) { Write(STDOUT_FILENO, text); }
void WriteErr(std::string_view text) { Write(STDERR_FILENO, text); }

bool ErrIsTerminal() { return isatty(STDERR_FILENO) == 1; }

void CatchInterruptions() {
  CatchUnlessIgnored(SIGINT);
  CatchUnlessIgnored(SIGTERM);
  CatchUnlessIgnored(SIGHUP);
  signal(SIGPIPE, SIG_IGN);
}

bool Interrupted() { return interrupted.load(); }

}  // namespace brisko::cli
