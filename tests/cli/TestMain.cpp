// The console program's tests' entry point; on Windows also the helper that presses Ctrl+C in
// another process's console (Process.h).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "Process.h"

int main(int argc, char** argv) {
#ifdef _WIN32
  if (argc == 3 && std::strcmp(argv[1], brisko::test::kSendCtrlC) == 0)
    return brisko::test::SendCtrlC(std::strtoul(argv[2], nullptr, 10));
#endif
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
