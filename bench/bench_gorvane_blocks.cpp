// Per-sample cost of the amplifier building blocks, and of the lead-channel
// chain at 8x oversampling for one second of 44.1 kHz audio. Every figure is
// also printed as a ratio to the plain Biquad step measured in the same run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "core/biquad.h"
#include "gorvane/dsp/low_shelf.h"
#include "amp/polyphase_halfband.h"
#include "gorvane/dsp/section_setups.h"
#include "gorvane/dsp/table_shaper.h"
#include "gorvane/dsp/tone_stack.h"
#include "amp/triode_stage.h"

namespace {

constexpr double kHostRate = 44100.0;
// The stages, filters and tone stack below are set up for this rate, 8 * 44100 = 352800 Hz, so
// their coefficients match the rate at which the full chain steps them.
constexpr double kOverRate = 8 * kHostRate;
constexpr int kBlock = 1024;

// The 0.1 ripple is added at a fixed level whatever the amplitude, so amplitude 2 peaks near 2.1.
// The slow sine covers 10.24 rad, about 1.6 cycles, so each block swings both positive and
// negative.
std::vector<double> testSignal(double amplitude) {
  std::vector<double> v(kBlock);
  for (int n = 0; n < kBlock; ++n) v[n] = amplitude * std::sin(0.01 * n) + 0.1 * std::sin(0.37 * n);
  return v;
}

// Must run after the timing loop, when the iteration count is final. The resulting
// items_per_second counter is what RatioReporter turns into ns per item; a benchmark that sets no
// item count gets no row in its table.
void perSample(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * kBlock);
}

void BM_BiquadStep_Reference(benchmark::State& state) {
  Biquad r;
  setupBiquadLowPass(6000, 0.7, kOverRate, r);
  const auto in = testSignal(1.0);
  for (auto _ : state) {
    for (double x : in) benchmark::DoNotOptimize(r.step(x));
  }
  perSample(state);
}

// if constexpr drops the loads for the other sizes, so only the table matching N is compiled.
// Another N would still build, but would run with no coefficients loaded here.
template <int N>
void BM_HalfbandUp(benchmark::State& state) {
  PolyphaseHalfband<N> s;
  if constexpr (N == 12) s.loadCoefficients(kHalfbandCoefs12);
  if constexpr (N == 8) s.loadCoefficients(kHalfbandCoefs8);
  if constexpr (N == 4) s.loadCoefficients(kHalfbandCoefs4);
  const auto in = testSignal(0.5);
  for (auto _ : state) {
    for (double x : in) {
      float a, b;
      s.upsample(static_cast<float>(x), a, b);
      benchmark::DoNotOptimize(a);
      benchmark::DoNotOptimize(b);
    }
  }
  perSample(state);
}

template <int N>
void BM_HalfbandDown(benchmark::State& state) {
  PolyphaseHalfband<N> s;
  if constexpr (N == 12) s.loadCoefficients(kHalfbandCoefs12);
  if constexpr (N == 8) s.loadCoefficients(kHalfbandCoefs8);
  if constexpr (N == 4) s.loadCoefficients(kHalfbandCoefs4);
  const auto in = testSignal(0.5);
  for (auto _ : state) {
    // One item is a pair of inputs giving one output, so the figure is per low-rate sample, as it
    // is for upsampling.
    for (double x : in) benchmark::DoNotOptimize(s.downsample(static_cast<float>(x), static_cast<float>(-x)));
  }
  perSample(state);
}

void setupStageA(TriodeStage& s) {
  s.setup(68000, 820, 0.00033, 273.79, 100000, 200, 0, 1e6, 2.2e-8, kOverRate, kTriodeCurveS1,
          kGorvaneTriodeModel);
}

// Amplitude 2: the grid conducts on the positive peaks, as in a driven stage.
void BM_TriodeStage(benchmark::State& state) {
  TriodeStage s;
  setupStageA(s);
  const auto in = testSignal(2.0);
  for (auto _ : state) {
    // x is a copy because process writes its result back into its argument; a reference would feed
    // already processed samples into the next pass.
    for (double x : in) {
      s.process(x, kOverRate);
      benchmark::DoNotOptimize(x);
    }
  }
  perSample(state);
}

void setupToneStack(ToneStack& t) { t.setup(4.7e-10, 2.2e-8, 2.2e-8, 250000, 1e6, 25000, 66000, kOverRate); }

void BM_ToneStackSteady(benchmark::State& state) {
  ToneStack t;
  setupToneStack(t);
  const auto in = testSignal(1.0);
  for (auto _ : state) {
    for (double x : in) {
      t.process(0.5, 0.5, 0.5, 0.5, x);
      benchmark::DoNotOptimize(x);
    }
  }
  perSample(state);
}

// Worst case: a knob that changes on every sample redesigns every sample.
void BM_ToneStackRedesignEverySample(benchmark::State& state) {
  ToneStack t;
  setupToneStack(t);
  const auto in = testSignal(1.0);
  for (auto _ : state) {
    for (int n = 0; n < kBlock; ++n) {
      double x = in[n];
      // kBlock is even, so a pass ends on 0.4 and the next starts on 0.6: the knob changes across
      // pass boundaries too.
      t.process(0.5, 0.5, 0.5, (n & 1) ? 0.4 : 0.6, x);
      benchmark::DoNotOptimize(x);
    }
  }
  perSample(state);
}

void BM_TableShaper(benchmark::State& state) {
  const auto in = testSignal(3.0);
  for (auto _ : state) {
    for (double x : in) {
      TableShaper::process(x);
      benchmark::DoNotOptimize(x);
    }
  }
  perSample(state);
}

// The lead channel as the amplifier runs it at 8x: up 12, 8, 4; per pair of
// oversampled samples three stages, two shelves, two low-passes, soft clip,
// tone stack, gains, shaper, DC blocker; down 4, 8, 12. One iteration is one
// second of audio at 44.1 kHz.
struct LeadChain {
  // Each direction has its own instance because the filters carry state between calls. The 8 and 4
  // pairs are stepped several times per host sample, in time order.
  PolyphaseHalfband12 up12, down12;
  PolyphaseHalfband8 up8, down8;
  PolyphaseHalfband4 up4, down4;
  TriodeStage d, e, f;
  Biquad shelf1, shelf2, lowPass1, lowPass2, dcBlocker;
  ToneStack tone;

  LeadChain() {
    up12.loadCoefficients(kHalfbandCoefs12);
    down12.loadCoefficients(kHalfbandCoefs12);
    up8.loadCoefficients(kHalfbandCoefs8);
    down8.loadCoefficients(kHalfbandCoefs8);
    up4.loadCoefficients(kHalfbandCoefs4);
    down4.loadCoefficients(kHalfbandCoefs4);
    d.setup(68000, 2700, 6.8e-7, 278, 100000, 213.46, 470000, 1e6, 2.2e-8, kOverRate, kTriodeCurveS2, kGorvaneTriodeModel);
    e.setup(68000, 10000, 8e-10, 278, 100000, 251.8, 470000, 470000, 2.2e-8, kOverRate, kTriodeCurveS2, kGorvaneTriodeModel);
    f.setup(68000, 820, 4e-9, 278, 100000, 162.5, 0, 1e6, 2.2e-8, kOverRate, kTriodeCurveS2, kGorvaneTriodeModel);
    LowShelf::setup(150, 0.7, 0.68, kOverRate, shelf1);
    LowShelf::setup(720, 0.7, 0.5, kOverRate, shelf2);
    setupBiquadLowPass(6000, 0.7, kOverRate, lowPass1);
    setupBiquadLowPass(6000, 0.7, kOverRate, lowPass2);
    setupBiquadHighPass(2, 0.7, kOverRate, dcBlocker);
    setupToneStack(tone);
  }

  // Runs once per oversampled sample and advances the state of every stage, so calls must follow
  // signal order.
  double amp(double x) {
    const double drive = 0.5;
    x = 2.0 * x;
    d.process(x, kOverRate);
    x = lowPass1.step(shelf1.step(x * drive));
    e.process(x, kOverRate);
    x = lowPass2.step(shelf2.step(x));
    f.process(x, kOverRate);
    double y = x * 0.52;
    // Only the positive side is limited. The slope at zero is 40 * 0.025 = 1, so the curve joins
    // the untouched negative side smoothly; y = 40 gives about 25.3, and the output never exceeds
    // 40.
    if (y > 0) y = 40.0 * (1.0 - std::exp(-0.025 * y));
    tone.process(0.5, 0.5, 0.5, 0.5, y);
    // The combined gain is 0.022, which takes a value of 25.3 to about 0.56 before the shaper.
    y *= 0.04 * 0.55;
    TableShaper::process(y);
    return dcBlocker.step(y);
  }

  // One host sample becomes 2, then 4, then 8 samples, so amp runs eight times per call. Each pair
  // is decimated as soon as it is ready, which keeps only two values per level in flight.
  float frame(float in) {
    float s[2], w[2];
    up12.upsample(in, s[0], s[1]);
    for (int k = 0; k < 2; ++k) {
      float r[2], z[2];
      up8.upsample(2.0f * s[k], r[0], r[1]);
      for (int j = 0; j < 2; ++j) {
        float q0, q1;
        up4.upsample(r[j], q0, q1);
        // y0 must be computed before y1, since amp is stateful; as two arguments of one call their
        // order would be unspecified.
        const float y0 = static_cast<float>(amp(q0));
        const float y1 = static_cast<float>(amp(q1));
        z[j] = down4.downsample(y0, y1);
      }
      w[k] = down8.downsample(z[0], z[1]);
    }
    return down12.downsample(w[0], w[1]);
  }
};

void BM_LeadChain8x_OneSecond(benchmark::State& state) {
  LeadChain chain;
  std::vector<float> in(static_cast<int>(kHostRate));
  for (std::size_t n = 0; n < in.size(); ++n) in[n] = static_cast<float>(0.3 * std::sin(2 * 3.14159 * 220 * n / kHostRate));
  // The chain is not reset between iterations, so later seconds start from the filter state the
  // previous one left.
  for (auto _ : state) {
    for (float x : in) benchmark::DoNotOptimize(chain.frame(x));
  }
  // Items are host samples, so the ns per item cover eight amp calls plus all the resampling
  // around them.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(in.size()));
}

// RatioReporter finds the reference by this exact name; renaming the function without changing the
// string there makes the ratio table disappear.
BENCHMARK(BM_BiquadStep_Reference);
BENCHMARK(BM_HalfbandUp<12>);
BENCHMARK(BM_HalfbandUp<8>);
BENCHMARK(BM_HalfbandUp<4>);
BENCHMARK(BM_HalfbandDown<12>);
BENCHMARK(BM_HalfbandDown<8>);
BENCHMARK(BM_HalfbandDown<4>);
BENCHMARK(BM_TriodeStage);
BENCHMARK(BM_ToneStackSteady);
BENCHMARK(BM_ToneStackRedesignEverySample);
BENCHMARK(BM_TableShaper);
// The unit affects only the console line; the ratio table works from items per second and stays in
// nanoseconds.
BENCHMARK(BM_LeadChain8x_OneSecond)->Unit(benchmark::kMillisecond);

// Collects per-item times and prints them against the reference at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      const auto it = r.counters.find("items_per_second");
      // A rate of 5e8 items per second is stored as 2 ns. Runs sharing a name overwrite each
      // other, so with repetitions the plain name keeps the last one.
      if (it != r.counters.end() && it->second.value > 0) nsPerItem_[r.benchmark_name()] = 1e9 / it->second.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const auto ref = nsPerItem_.find("BM_BiquadStep_Reference");
    // Without the reference, for example when a filter on the command line excludes it, there is
    // nothing to divide by and the table is left out.
    if (ref == nsPerItem_.end()) return;
    std::printf("\n%-40s %14s %12s\n", "benchmark", "ns per item", "x Biquad");
    // The map iterates in name order, not registration order. The reference's own row shows 1.00.
    for (const auto& [name, ns] : nsPerItem_) {
      std::printf("%-40s %14.2f %12.2f\n", name.c_str(), ns, ns / ref->second);
    }
    std::printf("(items: host samples for the chain, samples or pairs for the blocks)\n");
  }

 private:
  std::map<std::string, double> nsPerItem_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  // Passing the reporter replaces the default console one; the library calls its Finalize after
  // the last benchmark, which prints the table.
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
