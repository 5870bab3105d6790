// The stall another user can cause: how long the check "is this program running?" takes when the
// process table is full of processes that make it work hardest.
#pragma once

#include <cstddef>

namespace brisko::bench {

struct ProgramCheckFigures {
  std::size_t processes = 0;  // processes started for the measurement (beside the system's own)
  double checkMs = 0;         // median of one check of a program that is not running
  double psMs = 0;            // median of `ps -e` listing the same process table
  std::size_t limit = 0;      // the most processes this system can hold (pid_max, threads-max)
};

// Starts `processes` idle processes of another user (nobody, when run as root; else this user's own)
// that no one may look into, as a hostile user's can be: their folders in /proc belong to root, so
// the check must open each one and read its status. Then times the engine's check for a program
// whose name is longer than the kernel keeps (so that the executable of each process of the
// invoking user is read too) against `ps -e` on the same table. The processes are gone when it
// returns.
ProgramCheckFigures MeasureProgramCheck(std::size_t processes, int runs);

}  // namespace brisko::bench
