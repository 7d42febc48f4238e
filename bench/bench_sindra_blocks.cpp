// Per-sample cost of Sindra's circuit blocks at double precision, and of one
// channel of the oversampled chain (8x) for one second of 44.1 kHz audio.
// Reference in the same run: the family's plain Biquad step; the summary
// prints every block's cost as a multiple of it, and the chain's time as a
// fraction of the audio's duration.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "core/biquad.h"
#include "amp/polyphase_halfband.h"
#include "sindra/dsp/peaking_eq.h"
#include "sindra/dsp/pot_network.h"
#include "sindra/dsp/presence_tone_stack.h"
#include "sindra/dsp/sindra_triode.h"

namespace {

constexpr double kHostRate = 44100.0;
constexpr double kRate = 8 * kHostRate;  // oversampled rate of the chain
// Samples per iteration of runBlock. Finalize divides by the same constant, so a benchmark with
// another sample count per iteration must stay out of its per-sample table, as the chain does.
constexpr int kBlock = 4096;

// A deterministic test signal in volts (a few volts of grid drive).
std::vector<double> drive(int n, double volts) {
  std::vector<double> x(n);
  for (int i = 0; i < n; ++i)
    x[i] = volts * (std::sin(0.0031 * i) + 0.3 * std::sin(0.071 * i));
  return x;
}

// step changes the sample in place and also gets its index, which the moving-knob cases turn into
// a control value. The index and input restart at 0 with each iteration while the block under test
// keeps its state. Summing the outputs into sink and passing it to DoNotOptimize keeps the
// compiler from dropping the work.
template <typename Step>
void runBlock(benchmark::State& state, Step step, double volts) {
  const std::vector<double> in = drive(kBlock, volts);
  double sink = 0.0;
  for (auto _ : state) {
    for (int i = 0; i < kBlock; ++i) {
      double x = in[i];
      step(x, i);
      sink += x;
    }
    benchmark::DoNotOptimize(sink);
  }
  state.SetItemsProcessed(state.iterations() * kBlock);
}

void BM_BiquadStep(benchmark::State& state) {
  Biquad b;
  double x = 0;
  // Called once, outside the timing, to set b's coefficients; the measured loop then runs only the
  // bare step.
  BiquadLowPass::process(1000.0, 0.7, kRate, b, &x);
  runBlock(state, [&](double& s, int) { s = b.step(s); }, 1.0);
}

PresenceToneStack makeTone() {
  PresenceToneStack t;
  t.setup(5e-10, 2.2e-8, 2.2e-8, 3e-9, 47000, 250000, 1000000, 25000, 22000, 100000, 1000000,
          kRate);
  return t;
}

void BM_ToneStackSteady(benchmark::State& state) {
  PresenceToneStack t = makeTone();
  runBlock(state, [&](double& s, int) { t.process(0.5, 0.5, 0.5, 0.5, &s); },
           1.0);
}

// Worst case: a knob that moves on every sample redesigns every sample.
void BM_ToneStackMovingKnob(benchmark::State& state) {
  PresenceToneStack t = makeTone();
  // Over one iteration the second control climbs from 0.3 to 0.3 + 4095e-5 = 0.34095, then jumps
  // back to 0.3.
  runBlock(state, [&](double& s, int i) { t.process(0.5, 0.3 + 1e-5 * i, 0.5, 0.5, &s); }, 1.0);
}

PotNetwork makeDrive() {
  PotNetwork n;
  n.setup(2.082e-9, 1e-9, 2e-11, 519000, 2200000, 1000000, 475000, kRate, 2e-8, 0.0);
  return n;
}

void BM_PotNetworkSteady(benchmark::State& state) {
  PotNetwork n = makeDrive();
  runBlock(state, [&](double& s, int) { n.process(0.5, &s); }, 1.0);
}

void BM_PotNetworkMovingPot(benchmark::State& state) {
  PotNetwork n = makeDrive();
  runBlock(state, [&](double& s, int i) { n.process(0.3 + 1e-5 * i, &s); }, 1.0);
}

void BM_PeakingEqSteady(benchmark::State& state) {
  PeakingEq p;
  p.setup(4.467, 120.0, 4.5, kRate);
  runBlock(state, [&](double& s, int) { p.process(2.5, 120.0, &s); }, 1.0);
}

void BM_PeakingEqMovingGain(benchmark::State& state) {
  PeakingEq p;
  p.setup(4.467, 120.0, 4.5, kRate);
  runBlock(state, [&](double& s, int i) { p.process(1.0 + 1e-4 * i, 120.0, &s); }, 1.0);
}

void BM_Triode14(benchmark::State& state) {
  TriodeStage st;
  setupSindraStage(st, kSindraStageV1, kRate);
  runBlock(state, [&](double& s, int) { st.process(s, kRate); }, 3.0);
}

void BM_Triode21(benchmark::State& state) {
  TriodeStage st;
  setupSindraStage(st, kSindraStageV3, kRate);
  runBlock(state, [&](double& s, int) { st.process(s, kRate); }, 3.0);
}

// Bench-local stand-ins for the chain's small fixed records (one-pole
// low-pass, RC high-pass, inductor section, first-order shelf), with the
// voicing of the Red channel in Modern mode.
struct Chain {
  TriodeStage v1, v2, v3;
  PotNetwork driveNet;
  PresenceToneStack tone;
  PeakingEq resonance;
  Biquad shelf, outputHighPass;
  // For each low-pass, lp* is the last output and a* the weight of the new input.
  double lpA = 0, lpB = 0, lpC = 0, aA = 0, aB = 0, aC = 0;
  // For each high-pass, hp*x and hp*y are the previous input and output, and k* is the feedback
  // factor.
  double hp1x = 0, hp1y = 0, hp2x = 0, hp2y = 0, hp3x = 0, hp3y = 0, k1 = 0, k2 = 0, k3 = 0;
  double indX = 0, indY = 0, indNorm = 0, indA1 = 0, indB0 = 0, indB1 = 0;
  PolyphaseHalfband12 up1, down1;
  PolyphaseHalfband4 up2, down2, up3, down3;

  Chain() {
    const double T = 1.0 / kRate;
    const double p1 = setupSindraStage(v1, kSindraStageV1, kRate);
    const double p2 = setupSindraStage(v2, kSindraStageV2, kRate);
    const double p3 = setupSindraStage(v3, kSindraStageV3, kRate);
    driveNet.setup(2.082e-9, 1e-9, 2e-11, 519000, 2200000, 1000000, 475000, kRate, 2e-8, p1);
    tone = makeTone();
    resonance.setup(4.467, 120.0, 4.5, kRate);
    // Backward-Euler low-pass weight T / (T + RC). With T = 1 / 352800 = 2.834e-6 s, the first is
    // 2.834e-6 / 7.408e-5 = 0.0383.
    aA = T / (T + 7.125e-5);
    aB = T / (T + 4.8e-5);
    aC = T / (T + 4.5e-5);
    k1 = 0.03 / (0.03 + T);
    k2 = 0.00737 / (0.00737 + T);
    k3 = 0.0159 / (0.0159 + T);
    // The high-passes after v2 and v3 start with the value setupSindraStage returned for that
    // stage as their previous input. A first input equal to it gives k * 0 = 0, with no start-up
    // thump.
    hp1x = p2;
    hp3x = p3;
    // Bilinear transform (s becomes K(1 - 1/z)/(1 + 1/z)) of (5s + 80000) * 100000 / (5 * 180000 s
    // + 8e9). The gain is 1 at DC and falls to 100000 / 180000 = 0.56 at the top. indA1 is not
    // normalised; oversampled multiplies the whole sum by indNorm.
    const double K = 2.0 * kRate;
    indNorm = 1.0 / (K * 5 * 180000 + 8e9);
    indA1 = 8e9 - K * 5 * 180000;
    indB0 = (K * 5 + 80000) * 100000;
    indB1 = (80000 - K * 5) * 100000;
    // Backward-difference shelf: c is the capacitor's conductance at this rate. At DC the c terms
    // cancel, leaving (1/137137) / (1/137137 + 1/100000) = 0.42; at high frequencies c dominates
    // and the gain nears 1.
    const double c = 1.8e-9 * kRate;
    shelf.norm = 1.0 / (c + 1.0 / 137137 + 1.0 / 100000);
    shelf.a1 = -c;
    shelf.b0 = c + 1.0 / 137137;
    shelf.b1 = -c;
    double x = 0.0;
    BiquadHighPass::process(60.0, 0.7, kRate, outputHighPass, &x);
    outputHighPass.x1 = outputHighPass.x2 = outputHighPass.y1 = outputHighPass.y2 = 0.0;
    // The outermost stages need the steepest filter, since their cut lies right above the audio
    // band; the inner ones have a wide gap to work in and manage with 4 coefficients.
    up1.loadCoefficients(kHalfbandCoefs12);
    down1.loadCoefficients(kHalfbandCoefs12);
    for (auto* h : {&up2, &down2, &up3, &down3}) h->loadCoefficients(kHalfbandCoefs4);
  }

  static double highPass(double k, double& xPrev, double& yPrev, double x) {
    // Needs both old values, so they are overwritten only afterwards. A constant input decays by
    // the factor k per sample.
    const double y = k * (x - xPrev) + k * yPrev;
    xPrev = x;
    yPrev = y;
    return y;
  }

  double oversampled(double s) {
    v1.process(s, kRate);
    driveNet.process(0.5, &s);
    s = lpA = aA * s + (1.0 - aA) * lpA;
    v2.process(s, kRate);
    s = highPass(k1, hp1x, hp1y, s) * 0.68;
    s = lpB = aB * s + (1.0 - aB) * lpB;
    s = highPass(k2, hp2x, hp2y, s * -1.8687);
    // Uses the previous input and output. indX must then take s before s is replaced by the new
    // output.
    const double ind = indNorm * (indB0 * s + indB1 * indX - indA1 * indY);
    indX = s;
    s = indY = ind;
    s = lpC = aC * s + (1.0 - aC) * lpC;
    v3.process(s, kRate);
    if (s > 300.0) {
      // (e - 1) / (e + 1) with e = exp(2z) is tanh(z), at the cost of one exp. Above 300 the
      // signal bends towards 355: 350 gives 300 + 55 * tanh(0.9) = 339.4. The slope at the knee is
      // 55 * 0.018 = 0.99, so the join is almost smooth.
      const double e = std::exp(2.0 * 0.018 * (s - 300.0));
      s = 300.0 + 55.0 * (e - 1.0) / (e + 1.0);
    }
    s = highPass(k3, hp3x, hp3y, s);
    tone.process(0.5, 0.5, 0.5, 0.5, &s);
    // The same identity gives tanh(0.016 * s), which bounds the output to ±1; s = 50 gives 0.66.
    const double e = std::exp(4.0 * 0.01 * 0.8 * s);
    s = (e - 1.0) / (e + 1.0);
    resonance.process(2.75, 120.0, &s);
    s = shelf.step(s) * 1.2;
    return outputHighPass.step(s);
  }

  // Pairs in time order, as the oversampled chain runs them.
  float pair(float a, float b, PolyphaseHalfband4& down) {
    // Named locals fix the order: C++ leaves the evaluation order of function arguments open, and
    // the filter states need a before b.
    const double p0 = oversampled(a);
    const double p1 = oversampled(b);
    return down.downsample(static_cast<float>(p0), static_cast<float>(p1));
  }

  // Goes depth first through 2x, 4x and 8x, so each pair is processed and decimated before the
  // next is made. One call runs oversampled 8 times, in time order, and down3, down2 and down1 4,
  // 2 and 1 times.
  float hostSample(float x) {
    float g0, g1;
    up1.upsample(x, g0, g1);
    float d[2];
    const float gs[2] = {g0, g1};
    for (int i = 0; i < 2; ++i) {
      float b0, b1;
      up2.upsample(gs[i], b0, b1);
      float e[2];
      const float bs[2] = {b0, b1};
      for (int j = 0; j < 2; ++j) {
        float c0, c1;
        up3.upsample(bs[j], c0, c1);
        e[j] = pair(c0, c1, down3);
      }
      d[i] = down2.downsample(e[0], e[1]);
    }
    return down1.downsample(d[0], d[1]);
  }
};

void BM_ChainOneSecond8x(benchmark::State& state) {
  Chain chain;
  const int n = static_cast<int>(kHostRate);
  std::vector<float> in(n);
  for (int i = 0; i < n; ++i) in[i] = static_cast<float>(0.3 * std::sin(0.05 * i));
  float sink = 0.0f;
  for (auto _ : state) {
    for (int i = 0; i < n; ++i) sink += chain.hostSample(in[i]);
    benchmark::DoNotOptimize(sink);
  }
  // Counts host samples, not oversampled ones: 44100 per iteration against 352800 passes through
  // the circuit.
  state.SetItemsProcessed(state.iterations() * n);
}

BENCHMARK(BM_BiquadStep);
BENCHMARK(BM_ToneStackSteady);
BENCHMARK(BM_ToneStackMovingKnob);
BENCHMARK(BM_PotNetworkSteady);
BENCHMARK(BM_PotNetworkMovingPot);
BENCHMARK(BM_PeakingEqSteady);
BENCHMARK(BM_PeakingEqMovingGain);
BENCHMARK(BM_Triode14);
BENCHMARK(BM_Triode21);
// ReportRuns converts according to this unit.
BENCHMARK(BM_ChainOneSecond8x)->Unit(benchmark::kMillisecond);

// Collects the per-sample times and prints the ratios after the run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      const std::string name = r.benchmark_name();
      // The adjusted time is per iteration in the run's own unit. Nanoseconds are divided by 1e9;
      // for milliseconds the extra 1e6 leaves a division by 1e3, so 25 ms becomes 0.025 s. Another
      // unit would need its own factor.
      const double seconds = r.GetAdjustedRealTime() / 1e9 *
                             (r.time_unit == benchmark::kMillisecond ? 1e6 : 1.0);
      // A name reported again replaces the earlier time.
      times_[name] = seconds;
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const auto ref = times_.find("BM_BiquadStep");
    // Without the reference, for instance when a filter on the command line excludes it, there is
    // nothing to divide by and the summary is left out.
    if (ref == times_.end()) return;
    const double refPerSample = ref->second / kBlock;
    std::printf("\nPer-sample cost (ns) and ratio to one Biquad step:\n");
    for (const auto& [name, t] : times_) {
      // Its iteration is one second of audio, not kBlock samples.
      if (name == "BM_ChainOneSecond8x") continue;
      const double perSample = t / kBlock;
      std::printf("  %-26s %8.2f ns  %6.2fx\n", name.c_str(), perSample * 1e9,
                  perSample / refPerSample);
    }
    const auto chain = times_.find("BM_ChainOneSecond8x");
    if (chain != times_.end()) {
      // One iteration covers one second of audio, so seconds times 100 is the percentage of real
      // time. With 0.025 s and a 1 ns Biquad step, that is 2.5% and 0.025 / (352800 * 1e-9) = 70.9
      // steps.
      std::printf("One channel, 8x, 1 s of 44.1 kHz audio: %.2f ms (%.2f%% of real time; "
                  "%.1f Biquad steps per oversampled sample)\n",
                  chain->second * 1e3, chain->second * 100.0,
                  chain->second / (kRate * refPerSample));
    }
  }

 private:
  // Seconds per iteration by benchmark name; the map's order makes the summary alphabetical.
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  // The library calls ReportRuns as results arrive and Finalize at the end, so the ratios follow
  // the usual table.
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
