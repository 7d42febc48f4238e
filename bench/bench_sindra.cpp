// One second of stereo 44.1 kHz audio through Sindra, loaded through its
// exported entry like a host, at 2x, 4x and 8x in each mode, side by side in
// the same run with the stereo amp peer (cabinet off) hosted through LV2 on
// the same audio in the same host blocks. Prints the median time per second
// of audio, the ratio Sindra / peer and the share of the chain's blocks
// (triode stages, drive network, tone stack, half-band stages), timed alone
// at the same sample counts in their paired form (as the plug-in runs
// them), with the ratio of paired to scalar block time. Repetitions are
// interleaved so that load on a shared machine affects both sides alike.
//
// Usage: bench_sindra [repetitions] [path to Varnek_Sindra.so]
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "amp/polyphase_halfband.h"
#include "bench/side_by_side.h"
#include "amp/halfband_lanes.h"
#include "amp/triode_stage_lanes.h"
#include "sindra/dsp/pot_network.h"
#include "sindra/dsp/presence_tone_stack.h"
#include "sindra/dsp/section_lanes.h"
#include "sindra/dsp/sindra_triode.h"

namespace {

using namespace side_by_side;

constexpr float kPeerCabinetOff = 18.0f;  // "c_model" entry "Off"

// The blocks alone, for both channels of one second at factor f, timed
// as the plug-in runs them (paired: left and right as the lanes of one
// vector, the three triode stages interleaved, each block over a chunk)
// and, for comparison, one channel after the other through the scalar
// blocks: three triode evaluations, one drive-network and one tone-stack
// step per oversampled sample and channel, and the half-band stages of
// the cascade.
struct BlockTimes {
  double triodes = 0, drive = 0, tone = 0, halfband = 0;
};
struct BlockPair {
  BlockTimes paired, scalar;
};

volatile double gSink = 0;

template <typename V>
V lanesOf(double x) {
  if constexpr (std::is_same_v<V, double>) {
    return x;
  } else {
    return V{x, 0.9 * x};
  }
}

constexpr double kDriveParts[] = {2.082e-9, 1e-9, 2e-11, 519000, 2200000, 1000000, 475000};
constexpr double kToneParts[] = {5e-10, 2.2e-8, 2.2e-8, 3e-9, 47000, 250000, 1000000, 25000, 22000, 100000, 1000000};

// V = double: each channel in turn; V = LanePair: both at once.
template <typename V>
BlockTimes timeBlocksAs(int f, const std::vector<double>& x) {
  using L = Lanes<V>;
  constexpr int kChannelRuns = L::kCount == 1 ? 2 : 1;
  const double rate = f * kRate;
  const int n = static_cast<int>(x.size());
  std::vector<V> in(n), buf(n), up(2 * n);
  for (int i = 0; i < n; ++i) in[i] = lanesOf<V>(x[i]);
  BlockTimes t;
  V sink = L::splat(0.0);

  TriodeStage v1[2], v2[2], v3[2];
  for (int c = 0; c < 2; ++c) {
    setupSindraStage(v1[c], kSindraStageV1, rate);
    setupSindraStage(v2[c], kSindraStageV2, rate);
    setupSindraStage(v3[c], kSindraStageV3, rate);
  }
  auto s = Clock::now();
  for (int run = 0; run < kChannelRuns; ++run) {
    TriodeStage* p1[2] = {&v1[run], &v1[1]};
    TriodeStage* p2[2] = {&v2[run], &v2[1]};
    TriodeStage* p3[2] = {&v3[run], &v3[1]};
    TriodeStageLanes<V, 14> a, b;
    TriodeStageLanes<V, 21> c;
    a.load(p1, rate);
    b.load(p2, rate);
    c.load(p3, rate);
    for (int i = 0; i < n; ++i) {
      V xa = in[i], xb = in[i] * L::splat(0.5), xc = in[i] * L::splat(3.0);
      processInterleaved(a, xa, b, xb, c, xc);
      sink = sink + xa + xb + xc;
    }
  }
  t.triodes = msSince(s);

  PotNetwork drive[2];
  PresenceToneStack tone[2];
  for (int c = 0; c < 2; ++c) {
    const double* d = kDriveParts;
    drive[c].setup(d[0], d[1], d[2], d[3], d[4], d[5], d[6], rate, 2e-8, 0.0);
    drive[c].prepare(0.3);
    const double* k = kToneParts;
    tone[c].setup(k[0], k[1], k[2], k[3], k[4], k[5], k[6], k[7], k[8], k[9], k[10], rate);
    tone[c].prepare(0.5, 0.5, 0.5, 0.1);
  }
  s = Clock::now();
  for (int run = 0; run < kChannelRuns; ++run) {
    PotNetwork* r[2] = {&drive[run], &drive[1]};
    PotNetworkLanes<V> lanes;
    lanes.load(r);
    for (int i = 0; i < n; ++i) sink = sink + lanes.step(in[i]);
  }
  t.drive = msSince(s);
  s = Clock::now();
  for (int run = 0; run < kChannelRuns; ++run) {
    PresenceToneStack* r[2] = {&tone[run], &tone[1]};
    PresenceToneStackLanes<V> lanes;
    lanes.load(r);
    for (int i = 0; i < n; ++i) sink = sink + lanes.step(in[i]);
  }
  t.tone = msSince(s);

  // The cascade's stages on one second: up and down at each factor.
  PolyphaseHalfband12 h12[2][2];
  PolyphaseHalfband4 h4[2][4];
  for (int c = 0; c < 2; ++c) {
    for (auto& h : h12[c]) h.loadCoefficients(kHalfbandCoefs12);
    for (auto& h : h4[c]) h.loadCoefficients(kHalfbandCoefs4);
  }
  const int frames = n / f;
  for (int i = 0; i < frames; ++i) buf[i] = L::toFloat(in[i]);
  s = Clock::now();
  for (int run = 0; run < kChannelRuns; ++run) {
    auto pick = [&](auto& table, int k) {
      std::array<std::remove_reference_t<decltype(table[0][0])>*, 2> r = {&table[run][k], &table[1][k]};
      return r;
    };
    HalfbandLanes<V, 12> s12;
    HalfbandLanes<V, 4> s4;
    int len = frames;
    auto r = pick(h12, 0);
    s12.load(r.data());
    s12.upsample(buf.data(), up.data(), len);
    len *= 2;
    for (int k = 0; (2 << k) < f; ++k) {
      auto q = pick(h4, k);
      s4.load(q.data());
      s4.upsample(up.data(), buf.data() + n - 2 * len, len);
      std::copy_n(buf.data() + n - 2 * len, 2 * len, up.data());
      len *= 2;
    }
    for (int k = 0; (2 << k) < f; ++k) {
      auto q = pick(h4, 2 + k);
      s4.load(q.data());
      s4.downsample(up.data(), buf.data() + n / 2, len / 2);
      std::copy_n(buf.data() + n / 2, len / 2, up.data());
      len /= 2;
    }
    auto d = pick(h12, 1);
    s12.load(d.data());
    s12.downsample(up.data(), buf.data() + n / 2, len / 2);
    sink = sink + buf[n / 2];
  }
  t.halfband = msSince(s);
  gSink = L::get(sink, 0);
  return t;
}

BlockPair timeBlocks(int f) {
  const int n = f * kFrames;  // oversampled samples per channel
  std::vector<double> x(n);
  for (int i = 0; i < n; ++i) x[i] = 2.0 * std::sin(0.0031 * i) + 0.5 * std::sin(0.071 * i);
  return {timeBlocksAs<LanePair>(f, x), timeBlocksAs<double>(f, x)};
}

}  // namespace

int main(int argc, char** argv) {
  const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  auto library = openLibrary(argc > 2 ? argv[2] : pluginBesideBench("Varnek_Sindra.so"));
  if (!library) return 1;

  const Audio in = testAudio();
  Audio out = silentAudio();

  const std::unique_ptr<Lv2PeerHost> peer = openPeer("Sindra", {{"c_model", kPeerCabinetOff}});

  struct Config {
    const char* mode;
    float modeValue;
    int factor;
    float factorValue;
    AEffect* effect;
    std::vector<double> ms;
  };
  std::vector<Config> configs;
  for (auto [factor, fv] : {std::pair{2, 0.0f}, std::pair{4, 0.5f}, std::pair{8, 1.0f}}) {
    for (auto [mode, mv] : {std::pair{"Vintage", 0.0f}, std::pair{"Raw", 0.5f}, std::pair{"Modern", 1.0f}}) {
      AEffect* e = openEffect(*library);
      e->dispatcher(e, effMainsChanged, 0, 1, nullptr, 0.0f);
      e->setParameter(e, 2, mv);
      e->setParameter(e, 11, fv);
      e->setParameter(e, 10, 1.0f);  // stereo: both channels run
      timeEffect(e, in, out);        // warm-up, also does the redesign
      configs.push_back({mode, mv, factor, fv, e, {}});
    }
  }
  std::vector<double> peerMs;
  std::vector<BlockPair> blocks[3];
  for (int r = 0; r < reps; ++r) {
    for (Config& c : configs) c.ms.push_back(timeEffect(c.effect, in, out));
    if (peer) peerMs.push_back(timePeer(*peer, in, out));
    for (int k = 0; k < 3; ++k) blocks[k].push_back(timeBlocks(2 << k));
  }

  const double peerMedian = peer ? median(peerMs) : 0.0;
  if (peer) std::printf("peer (stereo amp, cabinet off): %.2f ms per second of stereo audio\n", peerMedian);
  std::printf("%-8s %-7s %10s %12s   blocks' share, paired: triodes drive tone half-band\n", "factor", "mode",
              "ms per s", "Sindra/peer");
  auto medianOf = [](const std::vector<BlockPair>& v, bool paired, double BlockTimes::*field) {
    std::vector<double> m;
    for (const BlockPair& b : v) m.push_back((paired ? b.paired : b.scalar).*field);
    return median(m);
  };
  constexpr double BlockTimes::*kFields[] = {&BlockTimes::triodes, &BlockTimes::drive, &BlockTimes::tone,
                                             &BlockTimes::halfband};
  for (const Config& c : configs) {
    const double m = median(c.ms);
    const int k = c.factor == 2 ? 0 : c.factor == 4 ? 1 : 2;
    std::printf("%-8d %-7s %10.2f %12s  ", c.factor, c.mode, m, ratioText(m, peerMedian).c_str());
    for (auto field : kFields) std::printf(" %5.0f%%", 100 * medianOf(blocks[k], true, field) / m);
    std::printf("\n");
  }
  std::printf("paired / scalar block time (both channels): triodes drive tone half-band\n");
  for (int k = 0; k < 3; ++k) {
    std::printf("%-8d        ", 2 << k);
    for (auto field : kFields)
      std::printf(" %6.2f", medianOf(blocks[k], true, field) / medianOf(blocks[k], false, field));
    std::printf("\n");
  }
  for (Config& c : configs) c.effect->dispatcher(c.effect, effClose, 0, 0, nullptr, 0.0f);
  return 0;
}
