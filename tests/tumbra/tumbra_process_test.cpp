// Tumbra's audio path against a time-domain reference: impulse loading,
// the deferred reload, the six-slot block convolution, delay and mix.
#include <gtest/gtest.h>
#include <unistd.h>
#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tumbra/tumbra_test_support.h"

namespace {

using namespace tumbra_test;

// A WAV file in the temporary folder, removed with the object. The name
// carries the process id: ctest runs test processes in parallel.
struct TempWav {
  std::string folder = tempDir();
  std::string name;
  TempWav(const std::string& tag, const std::vector<float>& samples, std::uint32_t rate)
      : name("tumbra_" + tag + "_" + std::to_string(::getpid()) + ".wav") {
    EXPECT_TRUE(writeFloatWav(path(), samples, rate));
  }
  ~TempWav() { std::remove(path().c_str()); }
  std::string path() const { return folder + name; }
};

// Runs the input through in host calls of uneven sizes (so that calls end
// inside blocks and on block boundaries).
void processInChunks(Tumbra& t, const std::vector<float>& inL, const std::vector<float>& inR,
                     std::vector<float>& outL, std::vector<float>& outR) {
  static const int kChunks[] = {37, 512, 1, 64, 300, 129, 1024, 7};
  outL.assign(inL.size(), 0.0f);
  outR.assign(inR.size(), 0.0f);
  std::size_t pos = 0;
  for (int c = 0; pos < inL.size(); ++c) {
    const int n = static_cast<int>(std::min<std::size_t>(kChunks[c % 8], inL.size() - pos));
    float* in[2] = {const_cast<float*>(inL.data() + pos), const_cast<float*>(inR.data() + pos)};
    float* out[2] = {outL.data() + pos, outR.data() + pos};
    t.processReplacing(in, out, n);
    pos += static_cast<std::size_t>(n);
  }
}

// Float output of double sums: relative rounding of single precision plus
// the transforms' double error, against the signal's peak.
constexpr double kRelativeTolerance = 2e-6;

void expectNear(const std::vector<float>& got, const std::vector<double>& want, const char* what) {
  double peak = 0.0;
  for (double w : want) peak = std::max(peak, std::fabs(w));
  ASSERT_GT(peak, 0.0) << what << ": the reference is silent";
  const double tol = kRelativeTolerance * peak;
  int bad = 0;
  for (std::size_t i = 0; i < got.size() && bad < 5; ++i) {
    if (std::fabs(got[i] - want[i]) > tol) {
      ADD_FAILURE() << what << "[" << i << "] = " << got[i] << ", want " << want[i];
      ++bad;
    }
  }
}

struct ConvolutionCase {
  const char* label;
  float latency;  // 0, 0.3, 0.6, 1 → B 64, 128, 256, 512
  int blockLength;
  float rate;
  float delay;  // × 220, truncated
  bool right;
  float pan;
  float phase;
  float volume;
  bool viaReload;  // through the program's file and the deferred reload, else loadImpulse
};

void PrintTo(const ConvolutionCase& c, std::ostream* os) { *os << c.label; }

class TumbraConvolution : public ::testing::TestWithParam<ConvolutionCase> {};

// The slot's output is the direct convolution of its input channel with the
// prepared impulse, delayed by B + max(delay, 1), weighted by the mix.
TEST_P(TumbraConvolution, MatchesDirectConvolution) {
  const ConvolutionCase& c = GetParam();
  auto t = std::make_unique<TumbraProbe>();
  t->setSampleRate(c.rate);
  const int n = t->fftSizeValue();
  const std::vector<float> h = testImpulse(n / 2, 11);  // the longest impulse a slot keeps
  TempWav wav(c.label, h, static_cast<std::uint32_t>(c.rate));

  const int slot = 2;  // any slot but the first
  t->setSlot(slot, {true, c.right, c.volume, c.pan, c.phase, 0.0f, 1.0f, c.delay});
  t->setOutput(0.4f);
  t->setPower(true);
  t->setLatency(c.latency);
  if (c.viaReload) {
    t->setSlotFile(slot, wav.folder, wav.name);
  } else {
    float* none[2] = {nullptr, nullptr};
    t->processReplacing(none, none, 0);  // the pending reload, with no file yet
    t->loadImpulse(slot + 1, wav.path().c_str());
  }

  const std::size_t frames = static_cast<std::size_t>(2 * n + 700);
  const std::vector<float> inL = noise(frames, 1, 0.5f), inR = noise(frames, 2, 0.5f);
  std::vector<float> outL, outR;
  processInChunks(*t, inL, inR, outL, outR);
  EXPECT_EQ(t->blockLengthValue(), c.blockLength);

  const int delaySamples = static_cast<int>(c.delay * 220.0f);
  const std::vector<double> y =
      delayedConvolution(c.right ? inR : inL, peakNormalised(h, n), c.blockLength + std::max(delaySamples, 1));
  const double sign = c.phase >= 0.5f ? -1.0 : 1.0;
  const double common = c.volume * sign * 5.0 * 0.4f;
  std::vector<double> wantL(frames), wantR(frames);
  for (std::size_t i = 0; i < frames; ++i) {
    wantL[i] = y[i] * (1.0 - c.pan) * common;
    wantR[i] = y[i] * c.pan * common;
  }
  if (c.pan < 1.0f) expectNear(outL, wantL, "left");
  if (c.pan > 0.0f) expectNear(outR, wantR, "right");
  // A side the pan excludes is exactly silent.
  auto silent = [](const std::vector<float>& v) { return std::all_of(v.begin(), v.end(), [](float x) { return x == 0.0f; }); };
  if (c.pan == 1.0f) {
    EXPECT_TRUE(silent(outL));
  }
  if (c.pan == 0.0f) {
    EXPECT_TRUE(silent(outR));
  }
}

INSTANTIATE_TEST_SUITE_P(
    BlocksRatesAndMix, TumbraConvolution,
    ::testing::Values(
        ConvolutionCase{"B64_44k_left", 0.0f, 64, 44100.0f, 0.0f, false, 0.0f, 0.0f, 1.0f, true},
        ConvolutionCase{"B128_44k_delay1", 0.3f, 128, 44100.0f, 1.0f / 220.0f + 1e-6f, false, 0.0f, 0.0f, 1.0f, true},
        ConvolutionCase{"B256_44k_delay10_right", 0.6f, 256, 44100.0f, 10.0f / 220.0f + 1e-6f, true, 1.0f, 0.0f,
                        0.8f, false},
        ConvolutionCase{"B512_44k_maxdelay_centre", 1.0f, 512, 44100.0f, 1.0f, false, 0.5f, 0.0f, 1.0f, true},
        ConvolutionCase{"B64_96k_inverted", 0.0f, 64, 96000.0f, 0.0f, false, 0.25f, 1.0f, 1.0f, false},
        ConvolutionCase{"B128_96k_right", 0.3f, 128, 96000.0f, 0.5f, true, 0.5f, 0.0f, 0.5f, true},
        ConvolutionCase{"B256_96k", 0.6f, 256, 96000.0f, 0.0f, false, 0.0f, 0.0f, 1.0f, true},
        ConvolutionCase{"B512_96k_maxdelay", 1.0f, 512, 96000.0f, 1.0f, true, 0.75f, 1.0f, 1.0f, false}),
    [](const auto& info) { return std::string(info.param.label); });

// Identical impulses in two slots, one inverted, cancel exactly. Soloing
// the first out (active 0 for the second) leaves the first alone from the
// next frame on, with no restart of the convolution; un-soloing cancels
// again at once.
TEST(TumbraMix, InvertedPairCancelsAndSoloGatesAtOnce) {
  auto t = std::make_unique<TumbraProbe>();
  const std::vector<float> h = testImpulse(300, 5);
  TempWav wav("pair", h, 44100);
  for (int k : {0, 1}) {
    t->setSlot(k, {true, false, 1.0f, 0.5f, k == 1 ? 1.0f : 0.0f});
    t->setSlotFile(k, wav.folder, wav.name);
  }
  t->setOutput(1.0f);
  t->setPower(true);
  t->setLatency(0.0f);
  const std::size_t frames = 3000, soloAt = 1000, releaseAt = 2000;
  const std::vector<float> in = noise(frames, 3, 0.5f);
  std::vector<float> all, outL, outR;
  auto run = [&](std::size_t from, std::size_t to) {
    const std::vector<float> part(in.begin() + static_cast<long>(from), in.begin() + static_cast<long>(to));
    processInChunks(*t, part, part, outL, outR);
    all.insert(all.end(), outL.begin(), outL.end());
  };
  run(0, soloAt);
  t->setActive(1, false);
  run(soloAt, releaseAt);
  t->setActive(1, true);
  run(releaseAt, frames);

  const std::vector<double> y = delayedConvolution(in, peakNormalised(h, 2048), 64 + 1);
  std::vector<double> want(frames, 0.0);
  for (std::size_t i = soloAt; i < releaseAt; ++i) want[i] = y[i] * 0.5 * 5.0;
  EXPECT_TRUE(std::all_of(all.begin(), all.begin() + soloAt, [](float v) { return v == 0.0f; }));
  EXPECT_TRUE(std::all_of(all.begin() + releaseAt, all.end(), [](float v) { return v == 0.0f; }));
  expectNear(all, want, "left");
}

TEST(TumbraMix, PowerOffPassesInputAndFreezesTheBlock) {
  auto t = std::make_unique<TumbraProbe>();
  const std::vector<float> h = testImpulse(200, 9);
  TempWav wav("power", h, 44100);
  t->setSlot(0, {});
  t->setSlotFile(0, wav.folder, wav.name);
  t->setOutput(0.2f);
  t->setPower(true);
  t->setLatency(0.0f);
  const std::size_t frames = 1500;
  const std::vector<float> in = noise(frames, 4, 0.5f);
  // First 700 frames on, then 333 frames off, then the rest on: with the
  // frames off removed, the output equals one uninterrupted run.
  std::vector<float> on1(in.begin(), in.begin() + 700), on2(in.begin() + 700, in.end());
  std::vector<float> off = noise(333, 8, 0.9f);
  std::vector<float> o1L, o1R, offL, offR, o2L, o2R;
  processInChunks(*t, on1, on1, o1L, o1R);
  t->setPower(false);
  processInChunks(*t, off, off, offL, offR);
  EXPECT_EQ(offL, off);
  EXPECT_EQ(offR, off);
  t->setPower(true);
  processInChunks(*t, on2, on2, o2L, o2R);

  std::vector<float> got(o1L);
  got.insert(got.end(), o2L.begin(), o2L.end());
  const std::vector<double> y = delayedConvolution(in, peakNormalised(h, 2048), 64 + 1);
  std::vector<double> want(frames);
  for (std::size_t i = 0; i < frames; ++i) want[i] = y[i] * 5.0 * 0.2f;
  expectNear(got, want, "left");
}

// Disabling clears the slot: its contribution ends after the one sample in
// its delay line; a slot that never had an impulse gives exact zeros.
TEST(TumbraMix, DisabledAndEmptySlotsAreSilent) {
  auto t = std::make_unique<TumbraProbe>();
  const std::vector<float> h = testImpulse(400, 6);
  TempWav wav("disable", h, 44100);
  t->setSlot(0, {});
  t->setSlot(4, {});  // enabled, never loaded
  t->setSlotFile(0, wav.folder, wav.name);
  t->setOutput(0.5f);
  t->setPower(true);
  t->setLatency(0.0f);
  const std::vector<float> in = noise(1000, 7, 0.5f);
  std::vector<float> outL, outR;
  processInChunks(*t, in, in, outL, outR);
  ASSERT_NE(outL[999], 0.0f);
  t->setEnabled(0, false);
  processInChunks(*t, in, in, outL, outR);
  EXPECT_NE(outL[0], 0.0f);  // the sample already in the delay line
  EXPECT_TRUE(std::all_of(outL.begin() + 1, outL.end(), [](float v) { return v == 0.0f; }));
  EXPECT_TRUE(std::all_of(outR.begin() + 1, outR.end(), [](float v) { return v == 0.0f; }));
}

// The frame loop's output, bit for bit, as recorded from the plain
// per-frame mixer: volume, pan and cut-offs gliding from zero and after
// target changes (long enough to settle, then gliding again), a solo, an
// inverted slot, an enabled slot without impulse, disabled slots, a
// power-off stretch and a slot switched off mid-stream, in host calls of
// uneven sizes at B = 128. Any reordering of the per-frame arithmetic
// shows here.
TEST(TumbraMix, OutputMatchesTheRecordedBits) {
  auto t = std::make_unique<TumbraProbe>();
  TempWav a("bits_a", testImpulse(700, 21), 44100), b("bits_b", testImpulse(300, 22), 44100),
      c("bits_c", testImpulse(1024, 23), 44100);
  const TempWav* wav[3] = {&a, &b, &c};
  const SlotSetup setup[3] = {{true, false, 0.8f, 0.3f, 0.0f, 0.4f, 0.6f, 0.1f},
                              {true, true, 0.5f, 0.9f, 1.0f, 0.0f, 0.5f, 0.0f},
                              {true, false, 1.0f, 0.5f, 0.0f, 0.2f, 1.0f, 0.02f}};
  for (int k = 0; k < 3; ++k) {
    t->setSlot(k, setup[k], false);
    t->setSlotFile(k, wav[k]->folder, wav[k]->name);
  }
  t->setSlot(3, {true, true, 0.7f, 0.2f}, false);  // enabled, never loaded
  t->setSlot(4, {false, false, 0.9f, 0.6f}, false);
  t->setOutput(0.6f);
  t->setPower(true);
  t->setLatency(0.3f);

  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a over both outputs' bytes
  std::size_t nonZero = 0;
  unsigned seed = 40;
  auto run = [&](std::size_t frames) {
    const std::vector<float> inL = noise(frames, ++seed, 0.5f), inR = noise(frames, ++seed, 0.5f);
    std::vector<float> outL, outR;
    processInChunks(*t, inL, inR, outL, outR);
    for (const std::vector<float>* out : {&outL, &outR}) {
      for (float v : *out) {
        nonZero += v != 0.0f;
        unsigned char bytes[sizeof v];
        std::memcpy(bytes, &v, sizeof v);
        for (unsigned char byte : bytes) hash = (hash ^ byte) * 1099511628211ull;
      }
    }
  };
  run(3000);
  t->setSlot(1, {true, true, 0.2f, 0.1f, 1.0f, 0.3f, 0.8f, 0.0f}, false);
  t->setActive(2, false);
  run(3000);
  t->setPower(false);
  run(500);
  t->setPower(true);
  t->setActive(2, true);
  t->setEnabled(0, false);
  run(2000);
  t->setEnabled(0, true);
  run(60000);  // settles: the smoothed values stop changing
  t->setSlot(0, {true, false, 0.3f, 0.7f, 0.0f, 0.6f, 0.4f, 0.1f}, false);  // and glide again
  run(3000);
  EXPECT_GT(nonZero, 120000u);
  EXPECT_EQ(hash, 12471988427773847578ull);
}

TEST(TumbraReload, LatencyTakesEffectAtTheNextCallEvenWithZeroFrames) {
  auto t = std::make_unique<TumbraProbe>();
  float* none[2] = {nullptr, nullptr};
  t->processReplacing(none, none, 0);
  ASSERT_EQ(t->reloadPending(), 0);
  for (const auto& [value, samples] : {std::pair{0.2f, 64}, {0.25f, 128}, {0.74f, 256}, {0.75f, 512}, {0.4f, 128}}) {
    t->setLatency(value);
    EXPECT_EQ(t->reloadPending(), 1);
    t->processReplacing(none, none, 0);
    EXPECT_EQ(t->reloadPending(), 0);
    EXPECT_EQ(t->blockLengthValue(), samples) << value;
  }
}

TEST(TumbraLoad, UnreadableFileSilencesTheSlotAndClearsItsBlocks) {
  auto t = std::make_unique<TumbraProbe>();
  const std::vector<float> h = testImpulse(256, 2);
  TempWav wav("unreadable", h, 44100);
  t->setSlot(1, {});
  t->setOutput(0.5f);
  t->setPower(true);
  t->loadImpulse(2, wav.path().c_str());
  const std::vector<float> in = noise(900, 5, 0.5f);
  std::vector<float> outL, outR;
  processInChunks(*t, in, in, outL, outR);
  ASSERT_FALSE(std::all_of(t->slot(1).overlap(), t->slot(1).overlap() + 2048, [](double v) { return v == 0.0; }));

  t->loadImpulse(2, (wav.folder + "no_such_file.wav").c_str());
  const CabSlot& s = t->slot(1);
  EXPECT_TRUE(std::all_of(s.impulseSpectrum(), s.impulseSpectrum() + 2048, [](double v) { return v == 0.0; }));
  EXPECT_TRUE(std::all_of(s.overlap(), s.overlap() + 2048, [](double v) { return v == 0.0; }));
  EXPECT_TRUE(std::all_of(s.output(), s.output() + 2048, [](double v) { return v == 0.0; }));
  const double* inBlock = t->buffers().inputBlock[0].get();
  EXPECT_TRUE(std::all_of(inBlock, inBlock + 2048, [](double v) { return v == 0.0; }));

  // Slot numbers outside 1..6 store nothing.
  t->loadImpulse(2, wav.path().c_str());
  std::vector<double> before(s.impulseSpectrum(), s.impulseSpectrum() + 2048);
  for (int bad : {0, 7, -1}) t->loadImpulse(bad, (wav.folder + "no_such_file.wav").c_str());
  EXPECT_TRUE(std::equal(before.begin(), before.end(), s.impulseSpectrum()));
}

// The reload loads every slot that names a file, enabled or not, and
// leaves slots without a file (fewer than 3 characters) as they were.
TEST(TumbraReload, LoadsSlotsWithFilesOnly) {
  auto t = std::make_unique<TumbraProbe>();
  const std::vector<float> h = testImpulse(128, 4);
  TempWav wav("reload", h, 44100);
  t->loadImpulse(4, wav.path().c_str());   // slot 4: loaded directly, then no file in the program
  t->setSlotFile(1, wav.folder, wav.name);  // slot 2: disabled, has a file
  t->setSlotFile(5, wav.folder, "ab");      // slot 6: name too short
  t->setLatency(0.0f);
  float* none[2] = {nullptr, nullptr};
  t->processReplacing(none, none, 0);
  auto nonZero = [&](int k) {
    const double* p = t->slot(k).impulseSpectrum();
    return std::any_of(p, p + 2048, [](double v) { return v != 0.0; });
  };
  EXPECT_TRUE(nonZero(1));
  EXPECT_TRUE(nonZero(3));
  EXPECT_FALSE(nonZero(5));
  EXPECT_FALSE(nonZero(0));
  // The stored spectrum peaks at magnitude 1.
  const double* p = t->slot(1).impulseSpectrum();
  double peak = std::max(std::fabs(p[0]), std::fabs(p[1024]));
  for (int k = 1; k < 1024; ++k) peak = std::max(peak, std::hypot(p[k], p[1024 + k]));
  EXPECT_NEAR(peak, 1.0, 1e-12);
}

// After a burst the sections' histories decay towards zero; within the
// call they are flushed instead of lingering as subnormals, and the
// caller's floating-point mode is back when the call returns.
TEST(TumbraDenormals, TailsFlushAndCallerModeIsRestored) {
  auto t = std::make_unique<TumbraProbe>();
  const std::vector<float> h = testImpulse(256, 3);
  TempWav wav("denormal", h, 44100);
  for (int k = 0; k < kTumbraSlots; ++k) {
    t->setSlot(k, {true, k % 2 == 1, 1.0f, 0.5f, 0.0f, 1.0f, 0.99f});  // both sections on
    t->setSlotFile(k, wav.folder, wav.name);
  }
  t->setOutput(0.5f);
  t->setPower(true);
  t->setLatency(0.0f);
  const std::vector<float> burst = noise(4410, 1, 0.9f);
  const std::vector<float> silence(44100, 0.0f);
  std::vector<float> outL, outR;
  const unsigned callerMode = _mm_getcsr();
  for (unsigned mode : {callerMode & ~0x8040u, callerMode | 0x8040u}) {
    _mm_setcsr(mode);
    processInChunks(*t, burst, burst, outL, outR);
    for (int s = 0; s < 2; ++s) processInChunks(*t, silence, silence, outL, outR);
    // The control bits (rounding, masks, flush modes); the low six bits
    // are sticky exception flags.
    EXPECT_EQ(_mm_getcsr() & ~0x3Fu, mode & ~0x3Fu);
    EXPECT_EQ(t->subnormalFilterStates(), 0);
  }
  _mm_setcsr(callerMode);
}

}  // namespace
