// One second of stereo 44.1 kHz audio through Gorvane, loaded through its
// exported entry like a host, at 4x (its default) and 8x, clean and lead,
// both cabinets on with 1024-sample impulses restored from a preset chunk;
// side by side in the same run with the stereo amp peer (its cabinet on)
// hosted through LV2 on the same audio in the same host blocks. Prints the
// median time per second of audio, the ratio Gorvane / peer, and Gorvane's
// parts timed alone: the amplifier chain of both channels (as the effect
// runs it, and its baseline build without AVX) and the cabinet stage (two
// cabinets, both sides). Last, the amplifier chain on the
// decaying tail after a burst, with and without flushing subnormals.
// Repetitions are interleaved so that load on a shared machine affects all
// sides alike.
//
// Usage: bench_gorvane [repetitions] [path to Varnek_Gorvane_Maxel_v1_0.so]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/side_by_side.h"
#include "core/cab_slot.h"
#include "core/real_fft.h"
#include "core/scoped_flush_denormals.h"
#include "core/frequency_delay_line.h"
#include "gorvane/dsp/amp_chain.h"
#include "gorvane/gorvane_program.h"

namespace {

using namespace side_by_side;

constexpr int kImpulse = 1024;

std::vector<double> benchImpulse(int k) {
  std::mt19937 rng(static_cast<std::uint32_t>(200 + k));
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<double> h(kImpulse);
  h[0] = 1.0;
  for (int n = 1; n < kImpulse; ++n) h[n] = 0.5 * u(rng) * std::exp(-5.0 * n / kImpulse);
  return h;
}

// The Init record with both cabinets holding a 1024-sample impulse stored
// at 48 kHz: the program change at 44.1 kHz resamples and prepares them.
std::vector<std::uint8_t> cabinetPreset(AEffect* e) {
  void* data = nullptr;
  const VstIntPtr size = e->dispatcher(e, effGetChunk, 1, 0, &data, 0.0f);
  std::vector<std::uint8_t> chunk(static_cast<const std::uint8_t*>(data),
                                  static_cast<const std::uint8_t*>(data) + size);
  GorvaneProgram r;
  std::memcpy(&r, chunk.data(), sizeof r);
  r.impulseRate = 48000.0f;
  for (int c = 0; c < kGorvaneCabinets; ++c) {
    std::snprintf(r.cabName[c], sizeof r.cabName[c], "bench%d", c + 1);
    const std::vector<double> h = benchImpulse(c);
    r.impulseLength[c] = kImpulse;
    std::copy(h.begin(), h.end(), r.impulse[c]);
  }
  r.monoStereo = 1.0f;  // both channels run
  std::memcpy(chunk.data(), &r, sizeof r);
  return chunk;
}

volatile double gSink = 0;

// Both channels' amplifier chains over the second at factor f, set up and
// run in chunks, the channels side by side, as the effect does in stereo.
struct AmpPair {
  AmpChannel ch[2];
  AmpFilters f[2];
  int factor;
  AmpPair(int factor_, bool avx = ampAvxAvailable()) : factor(factor_) {
    for (int s = 0; s < 2; ++s) {
      ch[s].avx = avx;
      for (int k = 0; k < kAmpStages; ++k) setupGorvaneStage(ch[s].stages[k], kGorvaneStages[k], s, 4 * kRate);
      f[s].design(kRate * factor);
      ch[s].adopt(f[s]);
    }
  }
  double run(const Audio& in, bool lead) {
    const AmpSettings s = AmpSettings::from(0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, lead, false);
    double sink = 0;
    double xl[kAmpChunkFrames], xr[kAmpChunkFrames];
    float yl[kAmpChunkFrames], yr[kAmpChunkFrames];
    for (int start = 0; start < kFrames; start += kAmpChunkFrames) {
      const int n = std::min(kAmpChunkFrames, kFrames - start);
      for (int j = 0; j < n; ++j) {
        xl[j] = in.l[start + j];
        xr[j] = in.r[start + j];
      }
      amplifyChunkPair(ch[0], f[0], ch[1], f[1], s, factor, kRate * factor, xl, xr, yl, yr, n);
      for (int j = 0; j < n; ++j) sink += yl[j] + yr[j];
    }
    return sink;
  }
};

double timeAmp(int factor, bool lead, const Audio& in, bool avx = ampAvxAvailable()) {
  AmpPair amp(factor, avx);
  const auto start = Clock::now();
  gSink = amp.run(in, lead);
  return msSince(start);
}

// The cabinet stage alone, as the effect runs it: per frame the delay
// steps of four slots, per block of 200 one transform per side into its
// frequency delay line and four slots' partitioned block steps.
double timeCabinets(const Audio& in) {
  constexpr int n = 2048, k = 200;
  CabSlot slots[4];
  RealFft2048 fft;
  FrequencyDelayLine lines[2];
  std::vector<double> block[2] = {std::vector<double>(n, 0.0), std::vector<double>(n, 0.0)};
  for (FrequencyDelayLine& line : lines) line.allocate(n);
  for (int s = 0; s < 4; ++s) {
    slots[s].allocate(n, 220);
    std::vector<double> h(n, 0.0);
    const auto imp = benchImpulse(s / 2);
    std::copy(imp.begin(), imp.end(), h.begin());
    fft.forward(h.data(), slots[s].impulseSpectrum());
    slots[s].impulseChanged();
    slots[s].enabled = 1;
    slots[s].lowPassOn = 0;
    slots[s].highPassOn = 0;
  }
  const auto start = Clock::now();
  double sink = 0;
  int pos = 0;
  for (int i = 0; i < kFrames; ++i) {
    block[0][pos] = in.l[i];
    block[1][pos] = in.r[i];
    for (CabSlot& s : slots) sink += s.delayStep(pos);
    if (pos == k - 1) {
      lines[0].push(block[0].data(), k);
      lines[1].push(block[1].data(), k);
      for (int s = 0; s < 4; ++s) slots[s].processBlock(lines[s & 1], kRate);
    }
    pos = pos + 1 == k ? 0 : pos + 1;
  }
  gSink = sink;
  return msSince(start);
}

// The lead chain on one second of silence after a loud burst.
double timeTail(bool flush) {
  AmpPair amp(4);
  Audio burst{std::vector<float>(kFrames), std::vector<float>(kFrames)};
  for (int i = 0; i < 2000; ++i) burst.l[i] = burst.r[i] = static_cast<float>(5.0 * std::sin(0.05 * i));
  Audio silence{std::vector<float>(kFrames, 0.0f), std::vector<float>(kFrames, 0.0f)};
  amp.run(burst, true);
  const auto start = Clock::now();
  if (flush) {
    ScopedFlushDenormals guard;
    gSink = amp.run(silence, true);
  } else {
    gSink = amp.run(silence, true);
  }
  return msSince(start);
}

}  // namespace

int main(int argc, char** argv) {
  const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  auto library = openLibrary(argc > 2 ? argv[2] : pluginBesideBench("Varnek_Gorvane_Maxel_v1_0.so"));
  if (!library) return 1;
  const Audio in = testAudio();
  Audio out = silentAudio();

  const std::unique_ptr<Lv2PeerHost> peer = openPeer("Gorvane");  // its cabinet ("c_model" 0) stays on

  struct Config {
    const char* channel;
    int factor;
    AEffect* effect;
    std::vector<double> ms, amp, ampBaseline;
  };
  std::vector<Config> configs;
  for (int factor : {4, 8}) {
    for (const char* channel : {"clean", "lead"}) {
      AEffect* e = openEffect(*library);
      std::vector<std::uint8_t> preset = cabinetPreset(e);
      e->dispatcher(e, effSetChunk, 1, static_cast<VstIntPtr>(preset.size()), preset.data(), 0.0f);
      e->dispatcher(e, effMainsChanged, 0, 1, nullptr, 0.0f);
      e->setParameter(e, 1, std::strcmp(channel, "lead") == 0 ? 1.0f : 0.0f);
      e->setParameter(e, 11, factor == 8 ? 1.0f : 0.0f);
      timeEffect(e, in, out);  // warm-up; adopts the design
      configs.push_back({channel, factor, e, {}, {}, {}});
    }
  }
  std::vector<double> peerMs, cabMs, tailFlushed, tailPlain;
  for (int r = 0; r < reps; ++r) {
    for (Config& c : configs) {
      c.ms.push_back(timeEffect(c.effect, in, out));
      c.amp.push_back(timeAmp(c.factor, std::strcmp(c.channel, "lead") == 0, in));
      c.ampBaseline.push_back(timeAmp(c.factor, std::strcmp(c.channel, "lead") == 0, in, false));
    }
    if (peer) peerMs.push_back(timePeer(*peer, in, out));
    cabMs.push_back(timeCabinets(in));
    tailFlushed.push_back(timeTail(true));
    tailPlain.push_back(timeTail(false));
  }

  const double peerMedian = peer ? median(peerMs) : 0.0;
  const double cab = median(cabMs);
  if (peer) std::printf("peer (stereo amp, cabinet on): %.2f ms per second of stereo audio\n", peerMedian);
  std::printf("%-7s %-6s %10s %13s %14s %14s %14s\n", "factor", "chan", "ms per s", "Gorvane/peer", "amp alone ms",
              "amp baseline", "cabinets ms");
  for (const Config& c : configs) {
    const double m = median(c.ms);
    std::printf("%-7d %-6s %10.2f %13s %14.2f %14.2f %14.2f\n", c.factor, c.channel, m,
                ratioText(m, peerMedian).c_str(), median(c.amp), median(c.ampBaseline), cab);
  }
  std::printf("lead 4x chain on the tail after a burst: %.2f ms flushed, %.2f ms without flushing\n",
              median(tailFlushed), median(tailPlain));
  for (Config& c : configs) c.effect->dispatcher(c.effect, effClose, 0, 0, nullptr, 0.0f);
  return 0;
}
