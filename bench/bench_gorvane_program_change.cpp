// Cost of a Gorvane program change in a 96 kHz host (N = 4096), through
// setChunk as a host restores a preset: a record stored at 96 kHz (both
// transformed impulses copied) beside one stored at 44.1 kHz (both 1024-sample impulses
// resampled to 2048 samples, transformed and normalised on the calling
// thread). The resampler alone is measured keeping 2048 of its 2227
// outputs and computing all of them, to show that it computes no more than
// it keeps. The summary prints the times and ratios of this run (medians
// with --benchmark_repetitions).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/median_reporter.h"
#include "core/impulse_resampler.h"
#include "gorvane/gorvane.h"

namespace {

constexpr float kHostRate = 96000.0f;
constexpr float kStoredRate = 44100.0f;
constexpr int kStoredLength = 1024;
constexpr int kKept = 2048;  // N/2 at 96 kHz

VstIntPtr VSTCALLBACK quietHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  return opcode == audioMasterVersion ? 2400 : 0;
}

std::vector<double> impulse(unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<double> h(kStoredLength);
  for (int n = 0; n < kStoredLength; ++n) h[n] = u(rng) * std::exp(-5.0 * n / kStoredLength);
  return h;
}

// The effect's own program 0 with both cabinets holding an impulse stored
// at rate; its transformed impulses are whatever a change at that rate
// leaves.
GorvaneProgram recordAt(Gorvane& g, float rate) {
  GorvaneProgram r = g.program(0);
  r.impulseRate = rate;
  for (int c = 0; c < 2; ++c) {
    const std::vector<double> h = impulse(7 + c);
    std::memset(r.impulse[c], 0, sizeof r.impulse[c]);
    std::memcpy(r.impulse[c], h.data(), sizeof(double) * h.size());
    r.impulseLength[c] = kStoredLength;
    std::snprintf(r.cabName[c], sizeof r.cabName[c], "cab %d", c + 1);
  }
  return r;
}

void runProgramChange(benchmark::State& state, bool otherRate) {
  auto g = std::make_unique<Gorvane>(quietHost);
  g->setSampleRate(kHostRate);
  GorvaneProgram stored = recordAt(*g, kStoredRate);
  if (!otherRate) {
    // Applied once, the record is at the host rate with its transformed
    // impulses.
    g->setChunk(&stored, static_cast<VstInt32>(sizeof stored), true);
    stored = g->program(0);
  }
  auto copy = std::make_unique<GorvaneProgram>();
  for (auto _ : state) {
    state.PauseTiming();
    *copy = stored;  // a change at another rate rewrites the record
    state.ResumeTiming();
    benchmark::DoNotOptimize(g->setChunk(copy.get(), static_cast<VstInt32>(sizeof *copy), true));
  }
  if (g->program(0).impulseLength[0] != kKept && otherRate) state.SkipWithError("not resampled to N/2");
}

void BM_ProgramChangeStoredRate(benchmark::State& state) { runProgramChange(state, false); }
void BM_ProgramChangeOtherRate(benchmark::State& state) { runProgramChange(state, true); }

void runResample(benchmark::State& state, int maxLength) {
  const std::vector<double> h = impulse(7);
  std::size_t outputs = 0;
  for (auto _ : state) {
    const std::vector<double> out = resampleImpulse(h.data(), kStoredLength, kHostRate, kStoredRate, maxLength);
    outputs = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["outputs"] = static_cast<double>(outputs);
}

void BM_ResampleKeptOnly(benchmark::State& state) { runResample(state, kKept); }
void BM_ResampleAllOutputs(benchmark::State& state) { runResample(state, std::numeric_limits<int>::max()); }

BENCHMARK(BM_ProgramChangeStoredRate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProgramChangeOtherRate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ResampleKeptOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ResampleAllOutputs)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto us = [&](const char* name) {
    const auto it = reporter.seconds.find(name);
    return it == reporter.seconds.end() ? 0.0 : it->second * 1e6;
  };
  const double same = us("BM_ProgramChangeStoredRate"), other = us("BM_ProgramChangeOtherRate");
  const double kept = us("BM_ResampleKeptOnly"), all = us("BM_ResampleAllOutputs");
  std::printf("\nProgram change at 96 kHz: stored at 96 kHz %.0f us, stored at 44.1 kHz %.0f us (x%.1f)\n", same,
              other, same > 0 ? other / same : 0.0);
  std::printf("Resampling one 1024-sample impulse to 96 kHz: %d kept %.0f us, all 2227 %.0f us (ratio %.3f)\n", kKept,
              kept, all, all > 0 ? kept / all : 0.0);
  benchmark::Shutdown();
  return 0;
}
