// Self-check of the LV2 peer harness: instantiates the stereo amp peer the
// amp benchmarks use, runs it and times blocks of 64 frames. Skipped (with
// a message) when the bundle is not installed.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/lv2_peer_host.h"

namespace {

constexpr const char* kStereoAmp = "http://guitarix.sourceforge.net/plugins/gx_amp_stereo#GUITARIX_ST";
constexpr double kRate = 44100.0;
constexpr int kBlock = 64;

void BM_PeerHostStereoAmpBlock(benchmark::State& state) {
  if (!Lv2PeerHost::available(kStereoAmp)) {
    state.SkipWithError("gx_amp_stereo bundle not installed");
    return;
  }
  Lv2PeerHost peer(kStereoAmp, kRate, kBlock);
  if (peer.audioInputs() != 2 || peer.audioOutputs() != 2) {
    state.SkipWithError("expected two audio inputs and two outputs");
    return;
  }
  std::vector<float> inL(kBlock), inR(kBlock), outL(kBlock), outR(kBlock);
  for (int i = 0; i < kBlock; ++i) {
    inL[i] = inR[i] = 0.25f * static_cast<float>(std::sin(0.05 * i));
  }
  const float* in[] = {inL.data(), inR.data()};
  float* out[] = {outL.data(), outR.data()};
  peer.settle(16);
  double energy = 0.0;
  for (int i = 0; i < 64; ++i) {
    peer.run(in, out);
    for (float v : outL) energy += static_cast<double>(v) * v;
  }
  if (!(energy > 0.0) || !std::isfinite(energy)) {
    state.SkipWithError("the peer produced no finite output");
    return;
  }
  for (auto _ : state) {
    peer.run(in, out);
    benchmark::DoNotOptimize(outL.data());
  }
  state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_PeerHostStereoAmpBlock);

}  // namespace

BENCHMARK_MAIN();
