// Small timing and process helpers shared by the benchmark programs.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace brisko::bench {

inline double Seconds(const std::function<void()>& work) {
  auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  std::size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// Runs a program (no shell) with its output thrown away and waits for it; false when it could
// not be started or did not exit with 0.
bool RunQuietly(const std::vector<std::string>& argv);

// Prints one line of the results table: what was measured, its median, the reference's median
// and their ratio against the bar it must stay under.
inline void PrintRow(const std::string& what, double value, const std::string& unit, const std::string& reference,
                     double referenceValue, double bar) {
  double ratio = referenceValue > 0 ? value / referenceValue : 0;
  std::printf("| %-44s | %10.3f %-3s | %-34s | %10.3f %-3s | %6.3f | %s %.2f |\n", what.c_str(), value, unit.c_str(),
              reference.c_str(), referenceValue, unit.c_str(), ratio, ratio <= bar ? "<=" : "> ", bar);
  std::fflush(stdout);
}

inline void PrintHeader() {
  std::printf("| %-44s | %14s | %-34s | %14s | %6s | %-7s |\n", "measured (median)", "value", "reference", "value",
              "ratio", "bar");
  std::printf("|%s|%s|%s|%s|%s|%s|\n", std::string(46, '-').c_str(), std::string(16, '-').c_str(),
              std::string(36, '-').c_str(), std::string(16, '-').c_str(), std::string(8, '-').c_str(),
              std::string(9, '-').c_str());
}

}  // namespace brisko::bench
