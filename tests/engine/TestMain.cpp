// The engine tests' entry point. BRISKO_SUBFOLDER_RESOLUTION=mount-comparison runs the whole suite
// on the walk's fallback, the one that kernels without openat2 (and seccomp profiles that refuse
// it) get, so that CI proves both ways of keeping a walk inside its location on any kernel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <iostream>

#include "platform/FileSystem.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const char* resolution = std::getenv("BRISKO_SUBFOLDER_RESOLUTION");
  if (resolution != nullptr && std::strcmp(resolution, "mount-comparison") == 0) {
    brisko::platform::SetSubfolderResolution(brisko::platform::SubfolderResolution::kMountComparison);
    std::cout << "Subfolders are opened without openat2, checked by mount comparison.\n";
  } else if (resolution != nullptr && *resolution != '\0') {
    std::cerr << "BRISKO_SUBFOLDER_RESOLUTION: unknown value \"" << resolution << "\"\n";
    return 2;
  }
  return RUN_ALL_TESTS();
}
