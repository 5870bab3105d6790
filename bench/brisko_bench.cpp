// The benchmark: Brisko's Analyze and Clean side by side with du and rm on the same deterministic
// junk tree, the window's Analyze against the engine's, peak memory, and how long the window's
// event loop waits, and the longest the check for a running program can be made to take by another
// user. Prints one table row per figure: the median of several runs and its ratio to the
// reference. Nothing here is asserted; docs/performance.md keeps the table of a full run.
//
//   brisko_bench [--files N] [--big-files M] [--processes P] [--runs R] [--dir FOLDER]
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <stdexcept>

#include "BriskoUtils.h"
#include "Measure.h"
#include "ProgramCheck.h"
#include "TreeBuilder.h"
#ifdef BRISKO_BENCH_GUI
#include "GuiBench.h"
#endif

extern char** environ;

namespace brisko::bench {
namespace {

struct Options {
  std::size_t files = 200000;
  std::size_t bigFiles = 1000000;
  std::size_t processes = 2000;
  int runs = 5;
  std::string dir;
};

Options ParseOptions(int argc, char** argv) {
  Options options;
  const char* tmp = std::getenv("TMPDIR");
  options.dir = tmp && *tmp ? tmp : "/tmp";
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string name = argv[i], value = argv[i + 1];
    if (name == "--files") options.files = std::stoul(value);
    else if (name == "--big-files") options.bigFiles = std::stoul(value);
    else if (name == "--processes") options.processes = std::stoul(value);
    else if (name == "--runs") options.runs = std::max(1, std::stoi(value));
    else if (name == "--dir") options.dir = value;
    else throw std::invalid_argument("unknown option " + name);
  }
  return options;
}

double EngineAnalyze(const std::string& folder) {
  TJunkItem item;
  item.SetPath(folder);
  return Seconds([&] { item.Analyze(); });
}

double Du(const std::string& folder) {
  return Seconds([&] { RunQuietly({"du", "-s", "--apparent-size", folder}); });
}

void CompareAnalyze(const std::string& tree, const Options& options) {
  EngineAnalyze(tree);  // warm the cache once for each, untimed
  Du(tree);
  std::vector<double> engine, du;
  for (int run = 0; run < options.runs; ++run) {
    engine.push_back(EngineAnalyze(tree));
    du.push_back(Du(tree));
  }
  PrintRow("engine Analyze", Median(engine) * 1000, "ms", "du -s --apparent-size", Median(du) * 1000, 1.0);
}

void CompareClean(const std::string& work, const TreeShape& shape, const Options& options) {
  std::vector<double> engine, rm;
  for (int run = 0; run < options.runs; ++run) {
    std::string mine = work + "/clean-engine", theirs = work + "/clean-rm";
    BuildTree(mine, shape);
    BuildTree(theirs, shape);
    TJunkItem item;
    item.SetPath(mine);
    item.Analyze();
    engine.push_back(Seconds([&] { item.Clean(); }));
    rm.push_back(Seconds([&] { RunQuietly({"rm", "-rf", theirs}); }));
    RemoveTree(mine);
  }
  // Before each unlinkat Clean looks at the entry once more to compare it with the file that Analyze
  // listed (rm -rf takes the kind from the folder's listing and asks nothing), so its bar is half as
  // long again as rm's.
  PrintRow("engine Clean", Median(engine) * 1000, "ms", "rm -rf of an identical copy", Median(rm) * 1000, 1.5);
}

// What a process that analysed a tree held: its peak resident size, and the bytes of what the
// Analyze found (the lists, their folder table, the files' facts).
struct AnalyzeMemory {
  long peakBytes = -1;
  long findingsBytes = -1;
};

// Analyses `tree` in a child process and returns what that process held.
AnalyzeMemory MemoryOfAnalyze(const std::string& tree) {
  AnalyzeMemory memory;
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return memory;
  pid_t pid = fork();
  if (pid == 0) {
    close(pipeFds[0]);
    TJunkItem item;
    item.SetPath(tree);
    item.Analyze();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const AnalyzeMemory measured{usage.ru_maxrss * 1024, static_cast<long>(item.FindingsBytes())};
    ssize_t ignored = write(pipeFds[1], &measured, sizeof measured);
    (void)ignored;
    _exit(0);
  }
  close(pipeFds[1]);
  if (read(pipeFds[0], &memory, sizeof memory) != sizeof memory) memory = {};
  close(pipeFds[0]);
  int status;
  waitpid(pid, &status, 0);
  return memory;
}

int Main(int argc, char** argv) {
  Options options = ParseOptions(argc, argv);
  std::string work = options.dir + "/brisko-bench-XXXXXX";
  if (mkdtemp(work.data()) == nullptr) throw std::runtime_error("cannot create a folder in " + options.dir);

  TreeShape shape;
  shape.files = options.files;
  std::string tree = work + "/tree";
  TreeStats stats = BuildTree(tree, shape);
  std::printf("Tree: %zu files in %zu folders (one in 50 hidden), %zu links, %.1f MiB of paths; median of %d runs, "
              "warm cache.\n\n",
              stats.files, stats.folders, stats.links, static_cast<double>(stats.pathBytes) / (1 << 20), options.runs);
  PrintHeader();
  CompareAnalyze(tree, options);
  CompareClean(work, shape, options);
#ifdef BRISKO_BENCH_GUI
  GuiBench gui(argc, argv);
  gui.CompareWindowAnalyze(tree, options.runs);
#endif
  RemoveTree(tree);

  if (options.bigFiles > 0) {
    TreeShape big = shape;
    big.files = options.bigFiles;
    std::string bigTree = work + "/big";
    TreeStats bigStats = BuildTree(bigTree, big);
    std::vector<double> peaks, held;
    for (int run = 0; run < std::min(options.runs, 3); ++run) {
      const AnalyzeMemory memory = MemoryOfAnalyze(bigTree);
      peaks.push_back(static_cast<double>(memory.peakBytes) / (1 << 20));
      held.push_back(static_cast<double>(memory.findingsBytes) / (1 << 20));
    }
    const double pathMiB = static_cast<double>(bigStats.pathBytes) / (1 << 20);
    PrintRow("peak memory, Analyze of " + std::to_string(bigStats.files) + " files", Median(peaks), "MiB",
             "2 x path bytes + 50 MiB", 2 * pathMiB + 50, 1.0);
    PrintRow("what Analyze keeps of them", Median(held), "MiB", "their full paths' bytes", pathMiB, 1.0);
#ifdef BRISKO_BENCH_GUI
    {
      std::vector<double> analyses, opens, scrolls;
      for (int run = 0; run < std::min(options.runs, 3); ++run) {
        GuiBench::Details details = gui.DetailsWindow(bigTree);
        analyses.push_back(details.analyzeMs);
        opens.push_back(details.openMs);
        scrolls.push_back(details.scrollMs);
      }
      PrintRow("details window of " + std::to_string(bigStats.files) + " files, open", Median(opens), "ms",
               "window Analyze of that location", Median(analyses), 0.2);
      PrintRow("longest event-loop wait, scrolling details", Median(scrolls), "ms", "50 ms", 50, 1.0);
    }
    // Each run cleans the tree away, so every run after the first builds it again.
    std::vector<double> analyzeGaps, cleanGaps;
    for (int run = 0; run < std::min(options.runs, 3); ++run) {
      if (run > 0) BuildTree(bigTree, big);
      GuiBench::Gaps gaps = gui.EventLoopGaps(bigTree);
      analyzeGaps.push_back(gaps.analyzeMs);
      cleanGaps.push_back(gaps.cleanMs);
      RemoveTree(bigTree);
    }
    PrintRow("longest event-loop wait, window Analyze", Median(analyzeGaps), "ms", "100 ms", 100, 1.0);
    PrintRow("longest event-loop wait, window Clean", Median(cleanGaps), "ms", "100 ms", 100, 1.0);
#endif
    RemoveTree(bigTree);
  }
  RemoveTree(work);

  if (options.processes > 0) {
    // Every process in the table costs the check the same, so its time per process, times the
    // most processes the system can hold, is the longest another user can make one check take.
    ProgramCheckFigures check = MeasureProgramCheck(options.processes, options.runs);
    PrintRow("running-program check, " + std::to_string(check.processes) + " processes", check.checkMs, "ms",
             "ps -e of the same processes", check.psMs, 1.0);
    double atLimit = check.processes > 0 ? check.checkMs / static_cast<double>(check.processes) * static_cast<double>(check.limit) : 0;
    PrintRow("the same check at " + std::to_string(check.limit) + " processes", atLimit, "ms", "1 s", 1000, 1.0);
  }
  return 0;
}

}  // namespace

bool RunQuietly(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace brisko::bench

int main(int argc, char** argv) {
  try {
    return brisko::bench::Main(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "brisko_bench: " << e.what() << "\n";
    return 1;
  }
}
