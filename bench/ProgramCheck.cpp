#include "ProgramCheck.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "Measure.h"
#include "platform/SystemFacts.h"

namespace brisko::bench {
namespace {

constexpr unsigned kNobody = 65534;

std::size_t ReadNumber(const char* file) {
  std::ifstream in(file);
  std::size_t value = 0;
  in >> value;
  return value;
}

// The most processes the kernel lets exist at once: no more pids than pid_max, no more tasks than
// threads-max.
std::size_t ProcessLimit() {
  return std::min(ReadNumber("/proc/sys/kernel/pid_max"), ReadNumber("/proc/sys/kernel/threads-max"));
}

}  // namespace

ProgramCheckFigures MeasureProgramCheck(std::size_t processes, int runs) {
  ProgramCheckFigures figures;
  figures.limit = ProcessLimit();
  std::vector<pid_t> children;
  children.reserve(processes);
  for (std::size_t i = 0; i < processes; ++i) {
    pid_t pid = fork();
    if (pid == 0) {
      // Another user's (when the benchmark may change user), and not dumpable: /proc gives the
      // process's folder to root, so the check cannot tell whose it is without reading its status.
      // That is what a hostile user's processes look like when they ask for it.
      if (getuid() == 0 && setresgid(kNobody, kNobody, kNobody) == 0) setresuid(kNobody, kNobody, kNobody);
      prctl(PR_SET_DUMPABLE, 0);
      for (;;) pause();
    }
    if (pid < 0) break;
    children.push_back(pid);
  }
  figures.processes = children.size();
  // A name longer than the kernel keeps of a process's own name: each process's executable is
  // read as well as its status.
  const std::vector<std::string> names{"a-program-that-is-not-running"};
  std::vector<double> checks, ps;
  platform::System().IsProgramRunning(names);  // warm, untimed
  for (int run = 0; run < runs; ++run) {
    checks.push_back(Seconds([&] { platform::System().IsProgramRunning(names); }));
    ps.push_back(Seconds([&] { RunQuietly({"ps", "-e", "-o", "pid=,comm="}); }));
  }
  for (pid_t child : children) kill(child, SIGKILL);
  for (pid_t child : children) waitpid(child, nullptr, 0);
  figures.checkMs = Median(checks) * 1000;
  figures.psMs = Median(ps) * 1000;
  return figures;
}

}  // namespace brisko::bench
