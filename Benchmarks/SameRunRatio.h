#pragma once
// Runs the registered benchmarks with the console table while keeping each
// one's time per iteration, so that a benchmark can print its figure beside
// its reference from the same run (these machines are too noisy for
// figures from separate runs).
#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

class TimeKeepingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration) m_Times[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  // The named benchmark's time per iteration; false when it did not run.
  bool Time(const std::string& name, double& time) const {
    const auto found = m_Times.find(name);
    if (found == m_Times.end()) return false;
    time = found->second;
    return true;
  }

 private:
  std::map<std::string, double> m_Times;
};

// A benchmark executable's whole main: the run, then the caller's ratio line.
inline int RunBenchmarksWithRatio(int argc, char** argv,
                                  const std::function<void(const TimeKeepingReporter&)>& printRatio) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TimeKeepingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  printRatio(reporter);
  benchmark::Shutdown();
  return 0;
}
