// One second of stereo 44.1 kHz audio through Sindra, loaded through its
// exported entry like a host, at 2x, 4x and 8x in each mode, side by side in
// the same run with the stereo amp peer (cabinet off) hosted through LV2 on
// the same audio in the same host blocks. Prints the median time per second
// of audio, the ratio Sindra / peer and the share of the chain's blocks
// (triode stages, drive network, tone stack, half-band stages), timed alone
// at the same sample counts. Repetitions are interleaved so that load on a
// shared machine affects both sides alike.
//
// Usage: bench_sindra [repetitions] [path to Varnek_Sindra.so]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "amp/polyphase_halfband.h"
#include "bench/lv2_peer_host.h"
#include "host/lib/plugin_library.h"
#include "host/lib/test_signal.h"
#include "sindra/dsp/pot_network.h"
#include "sindra/dsp/presence_tone_stack.h"
#include "sindra/dsp/sindra_triode.h"

namespace {

constexpr double kRate = 44100.0;
constexpr int kFrames = 44100;  // one second
constexpr int kBlock = 64;      // host block, both sides
constexpr const char* kPeerUri = "http://guitarix.sourceforge.net/plugins/gx_amp_stereo#GUITARIX_ST";
constexpr float kPeerCabinetOff = 18.0f;  // "c_model" entry "Off"

using Clock = std::chrono::steady_clock;

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

VstIntPtr VSTCALLBACK benchHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  return opcode == audioMasterVersion ? kVstVersion : 0;
}

struct Audio {
  std::vector<float> l, r;
};

Audio testAudio() {
  const AudioBuffer phrase = pluckedPhrase(kRate, 1.0);
  Audio a{std::vector<float>(kFrames), std::vector<float>(kFrames)};
  for (int i = 0; i < kFrames; ++i) {
    a.l[i] = phrase.channels[0][i];
    a.r[i] = phrase.channels[1][i];
  }
  return a;
}

// Milliseconds for one pass of the audio through the plug-in.
double timeSindra(AEffect* e, const Audio& in, Audio& out) {
  const auto start = Clock::now();
  for (int pos = 0; pos < kFrames; pos += kBlock) {
    const int n = std::min(kBlock, kFrames - pos);
    float* ins[2] = {const_cast<float*>(in.l.data()) + pos, const_cast<float*>(in.r.data()) + pos};
    float* outs[2] = {out.l.data() + pos, out.r.data() + pos};
    e->processReplacing(e, ins, outs, n);
  }
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double timePeer(Lv2PeerHost& peer, const Audio& in, Audio& out) {
  const float* ins[2] = {in.l.data(), in.r.data()};
  float* outs[2] = {out.l.data(), out.r.data()};
  const auto start = Clock::now();
  peer.process(ins, outs, kFrames);
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The blocks alone, for both channels of one second at factor f: six
// triode evaluations, one drive-network and one tone-stack step per
// oversampled sample, and the half-band stages of the cascade.
struct BlockTimes {
  double triodes = 0, drive = 0, tone = 0, halfband = 0;
};

volatile double gSink = 0;

BlockTimes timeBlocks(int f) {
  const double rate = f * kRate;
  const int n = 2 * f * kFrames;  // oversampled samples, both channels
  std::vector<double> x(n);
  for (int i = 0; i < n; ++i) x[i] = 2.0 * std::sin(0.0031 * i) + 0.5 * std::sin(0.071 * i);
  BlockTimes t;
  auto ms = [](Clock::time_point s) { return std::chrono::duration<double, std::milli>(Clock::now() - s).count(); };

  TriodeStage v1, v2, v3;
  setupSindraStage(v1, kSindraStageV1, rate);
  setupSindraStage(v2, kSindraStageV2, rate);
  setupSindraStage(v3, kSindraStageV3, rate);
  auto s = Clock::now();
  double sink = 0;
  for (int i = 0; i < n; ++i) {
    // Each stage once per oversampled sample: the chain's six per pair.
    double a = x[i], b = x[i] * 0.5, c = x[i] * 3.0;
    v1.process(a, rate);
    v2.process(b, rate);
    v3.process(c, rate);
    sink += a + b + c;
  }
  t.triodes = ms(s);

  PotNetwork drive;
  drive.setup(2.082e-9, 1e-9, 2e-11, 519000, 2200000, 1000000, 475000, rate, 2e-8, 0.0);
  s = Clock::now();
  for (int i = 0; i < n; ++i) {
    double a = x[i];
    drive.process(0.3, &a);
    sink += a;
  }
  t.drive = ms(s);

  PresenceToneStack tone;
  tone.setup(5e-10, 2.2e-8, 2.2e-8, 3e-9, 47000, 250000, 1000000, 25000, 22000, 100000, 1000000, rate);
  s = Clock::now();
  for (int i = 0; i < n; ++i) {
    double a = x[i];
    tone.process(0.5, 0.5, 0.5, 0.1, &a);
    sink += a;
  }
  t.tone = ms(s);

  PolyphaseHalfband12 up1, down1;
  PolyphaseHalfband4 up2, down2, up3, down3;
  up1.loadCoefficients(kHalfbandCoefs12);
  down1.loadCoefficients(kHalfbandCoefs12);
  for (PolyphaseHalfband4* h : {&up2, &down2, &up3, &down3}) h->loadCoefficients(kHalfbandCoefs4);
  s = Clock::now();
  for (int i = 0; i < 2 * kFrames; ++i) {
    float a, b;
    up1.upsample(static_cast<float>(x[i]), a, b);
    sink += down1.downsample(a, b);
    for (int k = 0; k < (f >= 4 ? 2 : 0); ++k) {
      up2.upsample(a, a, b);
      sink += down2.downsample(a, b);
    }
    for (int k = 0; k < (f >= 8 ? 4 : 0); ++k) {
      up3.upsample(b, a, b);
      sink += down3.downsample(a, b);
    }
  }
  t.halfband = ms(s);
  gSink = sink;
  return t;
}

std::string defaultPluginPath() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return (exe.parent_path().parent_path() / "plugins" / "Varnek_Sindra.so").string();
}

}  // namespace

int main(int argc, char** argv) {
  const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  const std::string path = argc > 2 ? argv[2] : defaultPluginPath();
  std::string error;
  auto library = PluginLibrary::open(path, error);
  if (!library) {
    std::fprintf(stderr, "cannot load %s: %s\n", path.c_str(), error.c_str());
    return 1;
  }

  const Audio in = testAudio();
  Audio out{std::vector<float>(kFrames), std::vector<float>(kFrames)};

  std::unique_ptr<Lv2PeerHost> peer;
  if (Lv2PeerHost::available(kPeerUri)) {
    peer = std::make_unique<Lv2PeerHost>(kPeerUri, kRate, kBlock);
    peer->setControl("c_model", kPeerCabinetOff);
    peer->settle(16);
  } else {
    std::printf("peer %s not installed: Sindra's figures only\n", kPeerUri);
  }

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
      AEffect* e = library->entry()(benchHost);
      e->dispatcher(e, effOpen, 0, 0, nullptr, 0.0f);
      e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, static_cast<float>(kRate));
      e->dispatcher(e, effSetBlockSize, 0, kBlock, nullptr, 0.0f);
      e->dispatcher(e, effMainsChanged, 0, 1, nullptr, 0.0f);
      e->setParameter(e, 2, mv);
      e->setParameter(e, 11, fv);
      e->setParameter(e, 10, 1.0f);  // stereo: both channels run
      timeSindra(e, in, out);        // warm-up, also does the redesign
      configs.push_back({mode, mv, factor, fv, e, {}});
    }
  }
  std::vector<double> peerMs;
  std::vector<BlockTimes> blocks[3];
  for (int r = 0; r < reps; ++r) {
    for (Config& c : configs) c.ms.push_back(timeSindra(c.effect, in, out));
    if (peer) peerMs.push_back(timePeer(*peer, in, out));
    for (int k = 0; k < 3; ++k) blocks[k].push_back(timeBlocks(2 << k));
  }

  const double peerMedian = peer ? median(peerMs) : 0.0;
  if (peer) std::printf("peer (stereo amp, cabinet off): %.2f ms per second of stereo audio\n", peerMedian);
  std::printf("%-8s %-7s %10s %12s   blocks' share: triodes drive tone half-band\n", "factor", "mode",
              "ms per s", "Sindra/peer");
  for (const Config& c : configs) {
    const double m = median(c.ms);
    const int k = c.factor == 2 ? 0 : c.factor == 4 ? 1 : 2;
    std::vector<double> tri, drv, ton, hb;
    for (const BlockTimes& b : blocks[k]) {
      tri.push_back(b.triodes);
      drv.push_back(b.drive);
      ton.push_back(b.tone);
      hb.push_back(b.halfband);
    }
    char ratio[32] = "-";
    if (peer) std::snprintf(ratio, sizeof ratio, "%.2f", m / peerMedian);
    std::printf("%-8d %-7s %10.2f %12s   %5.0f%% %5.0f%% %5.0f%% %5.0f%%\n", c.factor, c.mode, m, ratio,
                100 * median(tri) / m, 100 * median(drv) / m, 100 * median(ton) / m, 100 * median(hb) / m);
  }
  for (Config& c : configs) c.effect->dispatcher(c.effect, effClose, 0, 0, nullptr, 0.0f);
  return 0;
}
