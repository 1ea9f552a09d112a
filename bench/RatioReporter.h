// A console reporter that also keeps each benchmark's wall time per iteration, so that a
// benchmark's main can print ratios between them at the end.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace tap::bench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> seconds;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.iterations > 0) seconds[r.benchmark_name()] = r.real_accumulated_time / static_cast<double>(r.iterations);
    ConsoleReporter::ReportRuns(runs);
  }
};

// The benchmark program's own arguments, the first count after its name, taken off the
// command line so that the rest are Google Benchmark's flags; without them the program
// ends with its usage.
inline std::vector<std::string> TakeArguments(int& argc, char**& argv, int count, const char* usage) {
  if (argc < count + 1) {
    std::fprintf(stderr, "usage: %s %s [benchmark flags]\n", argv[0], usage);
    std::exit(2);
  }
  std::vector<std::string> args(argv + 1, argv + 1 + count);
  argv[count] = argv[0];
  argc -= count;
  argv += count;
  return args;
}

// Runs the benchmarks the command line asks for, keeping their times.
inline void RunBenchmarks(int argc, char** argv, RatioReporter& reporter) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks(&reporter);
}

}  // namespace tap::bench
