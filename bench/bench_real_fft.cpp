// Forward plus inverse transform of the fixed real FFTs against FFTW's real
// transforms of the same length, in one run; prints ours/FFTW per length,
// for the width the CPU picks and for the two-wide path.
#include "core/real_fft.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

std::vector<double> noise(int n) {
  std::mt19937 rng(2024);
  std::uniform_real_distribution<double> dist(-1.0, 1.0);
  std::vector<double> x(n);
  for (double& v : x) v = dist(rng);
  return x;
}

template <typename Fft, bool TwoWide = false>
void BM_Ours(benchmark::State& state) {
  constexpr int N = Fft::kSize;
  Fft fft = TwoWide ? Fft(RealFftWidth::kTwo) : Fft();
  const std::vector<double> input = noise(N);
  std::vector<double> spectrum(N), output(N);
  for (auto _ : state) {
    fft.forward(input.data(), spectrum.data());
    fft.inverse(spectrum.data(), output.data());
    benchmark::DoNotOptimize(output.data());
    benchmark::ClobberMemory();
  }
}

// r2c/c2r is FFTW's fastest real path (faster than its halfcomplex r2r
// here); c2r may overwrite its input, which the loop does not reuse.
template <int N>
void BM_Fftw(benchmark::State& state) {
  double* input = fftw_alloc_real(N);
  double* output = fftw_alloc_real(N);
  fftw_complex* spectrum = fftw_alloc_complex(N / 2 + 1);
  const fftw_plan forward = fftw_plan_dft_r2c_1d(N, input, spectrum, FFTW_MEASURE);
  const fftw_plan inverse = fftw_plan_dft_c2r_1d(N, spectrum, output, FFTW_MEASURE);
  const std::vector<double> x = noise(N);  // planning with MEASURE clobbers the arrays
  std::copy(x.begin(), x.end(), input);
  for (auto _ : state) {
    fftw_execute(forward);
    fftw_execute(inverse);
    benchmark::DoNotOptimize(output);
    benchmark::ClobberMemory();
  }
  fftw_destroy_plan(inverse);
  fftw_destroy_plan(forward);
  fftw_free(spectrum);
  fftw_free(output);
  fftw_free(input);
}

// The lengths of the partitioned block step (2B for B = 64..512).
BENCHMARK(BM_Ours<RealFft128>)->Name("ForwardInverse/ours/128");
BENCHMARK(BM_Fftw<128>)->Name("ForwardInverse/fftw/128");
BENCHMARK(BM_Ours<RealFft256>)->Name("ForwardInverse/ours/256");
BENCHMARK(BM_Fftw<256>)->Name("ForwardInverse/fftw/256");
BENCHMARK(BM_Ours<RealFft512>)->Name("ForwardInverse/ours/512");
BENCHMARK(BM_Fftw<512>)->Name("ForwardInverse/fftw/512");
BENCHMARK(BM_Ours<RealFft1024>)->Name("ForwardInverse/ours/1024");
BENCHMARK(BM_Fftw<1024>)->Name("ForwardInverse/fftw/1024");
BENCHMARK(BM_Ours<RealFft2048>)->Name("ForwardInverse/ours/2048");
BENCHMARK(BM_Ours<RealFft2048, true>)->Name("ForwardInverse/ours-two-wide/2048");
BENCHMARK(BM_Fftw<2048>)->Name("ForwardInverse/fftw/2048");
BENCHMARK(BM_Ours<RealFft4096>)->Name("ForwardInverse/ours/4096");
BENCHMARK(BM_Ours<RealFft4096, true>)->Name("ForwardInverse/ours-two-wide/4096");
BENCHMARK(BM_Fftw<4096>)->Name("ForwardInverse/fftw/4096");

// Keeps the console output and remembers each benchmark's time per iteration
// (the median when repetitions are asked for).
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (!run.error_occurred && (single || median)) {
        nanoseconds[run.run_name.function_name] = run.GetAdjustedCPUTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> nanoseconds;
};

}  // namespace

int main(int argc, char** argv) {
  // Repetitions of all four benchmarks run in random interleaved order by
  // default, so load that comes and goes on a shared machine hits ours and
  // FFTW alike and the ratio of medians stays steady; a later flag given on
  // the command line overrides this one.
  std::vector<char*> args(argv, argv + argc);
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  // Goal: ours at most FFTW's time for each length.
  const bool four = RealFft2048::fourWideAvailable();
  for (const char* n : {"128", "256", "512", "1024", "2048", "4096"}) {
    const auto fftw = reporter.nanoseconds.find(std::string("ForwardInverse/fftw/") + n);
    if (fftw == reporter.nanoseconds.end()) continue;
    for (const char* path : {"ours", "ours-two-wide"}) {
      const auto ours = reporter.nanoseconds.find(std::string("ForwardInverse/") + path + "/" + n);
      if (ours == reporter.nanoseconds.end()) continue;
      const char* label = path == std::string("ours")
                              ? (four ? "ours (four-wide)" : "ours (two-wide)")
                              : "ours two-wide";
      std::printf("N=%s forward+inverse: %s %.0f ns, FFTW %.0f ns, ratio ours/FFTW %.2f%s\n", n,
                  label, ours->second, fftw->second, ours->second / fftw->second,
                  path == std::string("ours") ? " (goal <= 1.00)" : "");
    }
  }
  return 0;
}
