// The window's half of the benchmark: Analyze clicked in the real main window on the offscreen
// platform, how long its event loop goes without running during Analyze and Clean, and the details
// window of a large location: how long it takes to open, and how long scrolling it blocks.
#pragma once

#include <memory>
#include <string>

class QApplication;

namespace brisko::bench {

class GuiBench {
 public:
  GuiBench(int& argc, char** argv);
  ~GuiBench();

  // Prints the window's Analyze of a custom location on `tree` against the engine's Analyze of
  // the same folder (medians of `runs`).
  void CompareWindowAnalyze(const std::string& tree, int runs);
  struct Gaps {
    double analyzeMs = 0;
    double cleanMs = 0;
  };
  // The longest wait of the event loop while the window analyses `tree`, and while it then
  // cleans it (the tree is gone afterwards).
  Gaps EventLoopGaps(const std::string& tree);
  struct Details {
    double analyzeMs = 0;  // the window's Analyze of the location
    double openMs = 0;     // its details window, opened sorted by size and painted
    double scrollMs = 0;   // the longest wait of the event loop while that list scrolls top to bottom
  };
  // Analyses `tree` in the window, then opens the location's details window and scrolls it.
  Details DetailsWindow(const std::string& tree);

 private:
  std::unique_ptr<QApplication> application_;
  std::string folder_;  // holds the settings file beside a made-up executable path
};

}  // namespace brisko::bench
