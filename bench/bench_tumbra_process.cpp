// Cost of Tumbra's processReplacing for one second of stereo audio at
// 44.1 kHz, six enabled slots with 1024-sample impulses, at B = 64 and 512,
// side by side with the floor the algorithm sets: the same transforms
// (2 forward and 6 inverse of N = 2048 per block) done by FFTW. The parts
// (our transforms, spectrum products, filter sections, the per-frame loop)
// are measured alone to show where the time goes. The summary at the end
// prints the ratios and the real-time factor from this run (medians with
// --benchmark_repetitions, which a shared machine needs).
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/tumbra_bench_support.h"
#include "core/biquad.h"
#include "core/cab_slot.h"
#include "core/real_fft.h"

namespace {

using namespace tumbra_bench;
constexpr int kRate = 44100;  // one second
constexpr int kN = 2048;
constexpr int kHostChunk = 512;
constexpr int kForwardPerBlock = 2;
constexpr int kInversePerBlock = 6;

int blocksPerSecond(int b) { return (kRate + b - 1) / b; }

std::vector<float> noise(int frames, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> u(-0.5f, 0.5f);
  std::vector<float> v(static_cast<std::size_t>(frames));
  for (float& x : v) x = u(rng);
  return v;
}

std::vector<double> randomSpectrum(unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<double> v(kN);
  for (double& x : v) x = u(rng);
  return v;
}

// Both sections on (high-pass near 100 Hz, low-pass near 6.5 kHz), as a
// program with its filters in use.
void BM_TumbraProcess(benchmark::State& state) {
  const int b = static_cast<int>(state.range(0));
  auto t = std::make_unique<BenchTumbra>(b, 0.1f, 0.5f);
  std::vector<float> l = noise(kRate, 1), r = noise(kRate, 2), ol(kRate), orr(kRate);
  run(*t, l, r, ol, orr, kHostChunk);  // the reload, and the slots filled
  for (auto _ : state) {
    run(*t, l, r, ol, orr, kHostChunk);
    benchmark::DoNotOptimize(ol.data());
  }
}

// All slots disabled: what remains is the per-frame work (smoothing, route,
// delay steps, mix) of every frame.
void BM_TumbraFrameLoopOnly(benchmark::State& state) {
  auto t = std::make_unique<BenchTumbra>(64, 0.1f, 0.5f);
  t->disableAll();
  std::vector<float> l = noise(kRate, 1), r = noise(kRate, 2), ol(kRate), orr(kRate);
  run(*t, l, r, ol, orr, kHostChunk);
  for (auto _ : state) {
    run(*t, l, r, ol, orr, kHostChunk);
    benchmark::DoNotOptimize(ol.data());
  }
}

void BM_FftwFloor(benchmark::State& state) {
  const int blocks = blocksPerSecond(static_cast<int>(state.range(0)));
  double* time = fftw_alloc_real(kN);
  fftw_complex* spectrum = fftw_alloc_complex(kN / 2 + 1);
  fftw_plan forward = fftw_plan_dft_r2c_1d(kN, time, spectrum, FFTW_MEASURE);
  fftw_plan inverse = fftw_plan_dft_c2r_1d(kN, spectrum, time, FFTW_MEASURE);
  for (int i = 0; i < kN; ++i) time[i] = std::sin(0.01 * i);
  for (auto _ : state) {
    for (int blk = 0; blk < blocks; ++blk) {
      for (int f = 0; f < kForwardPerBlock; ++f) fftw_execute(forward);
      // c2r overwrites its input; the cost does not depend on the values.
      for (int i = 0; i < kInversePerBlock; ++i) fftw_execute(inverse);
      benchmark::DoNotOptimize(time[0]);
    }
  }
  fftw_destroy_plan(forward);
  fftw_destroy_plan(inverse);
  fftw_free(time);
  fftw_free(spectrum);
}

void BM_OurTransforms(benchmark::State& state) {
  const int blocks = blocksPerSecond(static_cast<int>(state.range(0)));
  RealFft2048 fft;
  std::vector<double> in = randomSpectrum(3), out(kN), back(kN);
  for (auto _ : state) {
    for (int blk = 0; blk < blocks; ++blk) {
      for (int f = 0; f < kForwardPerBlock; ++f) fft.forward(in.data(), out.data());
      for (int i = 0; i < kInversePerBlock; ++i) {
        fft.inverse(out.data(), back.data());
        fft.rescale(back.data());
      }
      benchmark::DoNotOptimize(back.data());
    }
  }
}

void BM_SpectrumProducts(benchmark::State& state) {
  const int blocks = blocksPerSecond(static_cast<int>(state.range(0)));
  std::vector<double> x = randomSpectrum(4), h = randomSpectrum(5), y(kN);
  for (auto _ : state) {
    for (int blk = 0; blk < blocks; ++blk) {
      for (int i = 0; i < kInversePerBlock; ++i) multiplyPackedSpectra(x.data(), h.data(), y.data(), kN);
      benchmark::DoNotOptimize(y.data());
    }
  }
}

// Six slots × one second of samples through the low-pass then the
// high-pass at a steady cut-off: the same count at every B.
void BM_FilterSections(benchmark::State& state) {
  Biquad low[6] = {}, high[6] = {};
  std::vector<double> samples(kRate);
  for (int i = 0; i < kRate; ++i) samples[i] = std::sin(0.03 * i);
  for (auto _ : state) {
    for (int k = 0; k < 6; ++k) {
      for (int i = 0; i < kRate; ++i) {
        double y = samples[i];
        BiquadLowPass::process(6500.0, kCabFilterQ, kRate, low[k], &y);
        BiquadHighPass::process(109.0, kCabFilterQ, kRate, high[k], &y);
        benchmark::DoNotOptimize(y);
      }
    }
  }
}

BENCHMARK(BM_TumbraProcess)->Arg(64)->Arg(512)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FftwFloor)->Arg(64)->Arg(512)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OurTransforms)->Arg(64)->Arg(512)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpectrumProducts)->Arg(64)->Arg(512)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterSections)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TumbraFrameLoopOnly)->Unit(benchmark::kMillisecond);

// Keeps each benchmark's time (seconds per iteration = per second of
// audio): the median over --benchmark_repetitions when there are several,
// so that one disturbed run on a shared machine does not set the ratio.
class CollectingReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> seconds;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      const std::string name = r.run_name.str();
      if (r.run_type == Run::RT_Iteration && r.iterations > 0) {
        samples_[name].push_back(r.GetAdjustedRealTime() / 1e3);  // ms → s
        if (!medianReported_.count(name)) seconds[name] = median(samples_[name]);
      } else if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
        seconds[name] = r.GetAdjustedRealTime() / 1e3;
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

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  CollectingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto& s = reporter.seconds;
  auto ms = [&](const std::string& name) { return s.count(name) ? s[name] * 1e3 : NAN; };
  std::printf("\nOne second of stereo audio at 44.1 kHz, six slots, 1024-sample impulses:\n");
  for (int b : {64, 512}) {
    char argText[16];
    std::snprintf(argText, sizeof argText, "/%d", b);
    const std::string arg = argText;
    const double tumbra = ms("BM_TumbraProcess" + arg), floor = ms("BM_FftwFloor" + arg);
    std::printf("  B = %3d: processReplacing %.2f ms, FFTW floor %.2f ms, ratio %.2f, real-time factor %.0f\n", b,
                tumbra, floor, tumbra / floor, 1e3 / tumbra);
    std::printf("           parts: our transforms %.2f ms, products %.2f ms, filter sections %.2f ms, "
                "frame loop %.2f ms\n",
                ms("BM_OurTransforms" + arg), ms("BM_SpectrumProducts" + arg), ms("BM_FilterSections"),
                ms("BM_TumbraFrameLoopOnly"));
  }
  benchmark::Shutdown();
  return 0;
}
