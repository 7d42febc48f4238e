// Cost of processing silence after a loud burst against steady processing
// of noise, with the slots' filter sections on: if the sections' or the
// overlap tails decay into subnormal numbers, the silence costs more.
#include <benchmark/benchmark.h>
#include <xmmintrin.h>

#include <memory>
#include <random>
#include <vector>

#include "bench/tumbra_bench_support.h"

namespace {

using namespace tumbra_bench;
constexpr int kRate = 44100;
constexpr int kChunk = 512;

std::vector<float> noise(int frames, unsigned seed, float amplitude) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> u(-amplitude, amplitude);
  std::vector<float> v(static_cast<std::size_t>(frames));
  for (float& x : v) x = u(rng);
  return v;
}

// arg 0: steady noise; otherwise silence that begins after a 0.2 s burst
// followed by arg seconds of silence (untimed), so the decay has reached
// the subnormal range.
void BM_TumbraSilenceAfterBurst(benchmark::State& state) {
  const int settleSeconds = static_cast<int>(state.range(0));
  const bool flush = state.range(1) != 0;
  const unsigned callerMode = _mm_getcsr();
  // Flush-to-zero and denormals-are-zero for the whole run, as a guard
  // inside processReplacing would set them.
  if (flush) _mm_setcsr(callerMode | 0x8040u);
  // High-pass at 1000 Hz and low-pass at 12 kHz less a little: both on.
  auto t = std::make_unique<BenchTumbra>(64, 1.0f, 0.99f);
  std::vector<float> l = noise(kRate, 1, 0.9f), r = noise(kRate, 2, 0.9f), ol(kRate), orr(kRate);
  std::vector<float> zl(kRate, 0.0f), zr(kRate, 0.0f);
  run(*t, l, r, ol, orr, kChunk);
  if (settleSeconds > 0) {
    for (int s = 0; s < settleSeconds; ++s) run(*t, zl, zr, ol, orr, kChunk);
  }
  for (auto _ : state) {
    if (settleSeconds > 0) {
      run(*t, zl, zr, ol, orr, kChunk);
    } else {
      run(*t, l, r, ol, orr, kChunk);
    }
    benchmark::DoNotOptimize(ol.data());
  }
  _mm_setcsr(callerMode);
  state.counters["subnormal_states"] = t->subnormalFilterStates();
  state.counters["realtime_x"] = benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_TumbraSilenceAfterBurst)->ArgsProduct({{0, 1, 3}, {0, 1}})->ArgNames({"silence_after_s", "ftz"})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
