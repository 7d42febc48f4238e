// The console output, and each benchmark's real time per iteration kept for
// the summary a benchmark prints after the run: the median over
// --benchmark_repetitions when there are several, so that one disturbed run
// on a shared machine does not set a ratio.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

class MedianReporter : public benchmark::ConsoleReporter {
 public:
  // Seconds per iteration, by run name ("BM_Name/64" with arguments).
  std::map<std::string, double> seconds;

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      const std::string name = r.run_name.str();
      const double s = r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
      if (r.run_type == Run::RT_Iteration && r.iterations > 0) {
        samples_[name].push_back(s);
        if (!medianReported_.count(name)) seconds[name] = median(samples_[name]);
      } else if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
        seconds[name] = s;
        medianReported_[name] = true;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

 private:
  static double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
  }
  std::map<std::string, std::vector<double>> samples_;
  std::map<std::string, bool> medianReported_;
};
