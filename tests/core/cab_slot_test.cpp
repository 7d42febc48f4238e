/*
 * Drives a cabinet slot as its owner would and compares what comes out with references worked out
 * separately: a plain delay, direct time-domain convolution, or a second slot stepped one frame at
 * a time. Stage gathers input into a block, transforms it at the block's last frame and hands the
 * spectrum to the slot, whose output is then read one frame at a time through the delay line. That
 * order fixes the latency the tests expect: one block plus at least one frame. The later tests
 * leave Stage out and check storage handling, the packed spectrum product and the mapping from
 * parameter values to settings.
 */
#include "core/cab_slot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// 0.005 * 44100 is 220.5, held as 220 whole frames. The expected delays further down follow from
// it, such as 0.5 * 220 = 110.
constexpr int kMaxDelay = 220;  // 5 ms at 44.1 kHz
constexpr double kRate = 44100.0;

// Values lie in [-1, 1). The generator is seeded on each call, so equal arguments give equal
// samples and a shorter signal is the start of a longer one with the same seed. Tests use
// different seeds where signals must differ.
std::vector<double> randomSignal(int count, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> dist(-1.0, 1.0);
  std::vector<double> s(static_cast<std::size_t>(count));
  for (double& v : s) v = dist(rng);
  return s;
}

// The owner's side of one slot: collects B samples, transforms the block,
// runs the slot's block step at the block's last frame and steps the delay
// line every frame, in the owner's order (delay step before block step).
template <typename Fft>
struct Stage {
  static constexpr int N = Fft::kSize;

  // Only the first b entries of inputBlock are ever written, so the rest stay zero. This padding
  // leaves room for the convolution tail inside one transform.
  explicit Stage(int blockLength) : b(blockLength), inputBlock(N, 0.0), inputSpectrum(N, 0.0) {
    // ASSERT_TRUE returns from the enclosing function, which a constructor does not allow, so a
    // failed allocation is recorded here and the test carries on.
    EXPECT_TRUE(slot.allocate(N, kMaxDelay));
    slot.enabled = 1;
    // With both filters off the output is convolution and delay alone; a test that wants filtering
    // switches it on itself.
    slot.highPassOn = 0;
    slot.lowPassOn = 0;
  }

  // The impulse may hold at most N samples, since the copy has no bound of its own. The transform
  // writes straight into the slot's spectrum storage.
  void loadImpulse(const std::vector<double>& impulse) {
    std::vector<double> padded(N, 0.0);
    std::copy(impulse.begin(), impulse.end(), padded.begin());
    fft.forward(padded.data(), slot.impulseSpectrum());
  }
  // Packed layout: entries 0 to N/2 are real parts, the ones after N/2 are imaginary parts. Real
  // parts of one and imaginary parts of zero are the spectrum of a single 1.0 at sample 0, so
  // convolving with it changes nothing.
  void loadUnitSpectrum() {
    for (int i = 0; i < N; ++i) slot.impulseSpectrum()[i] = i <= N / 2 ? 1.0 : 0.0;
  }

  // Returns the delayed sample read before this frame's block step, so a finished block is first
  // heard at position 0 of the next one. With b 64 and no delay set, input from frame 0 enters the
  // line at frame 64 and leaves at frame 65.
  double frame(double x) {
    const double d = slot.delayStep(blockPos);
    inputBlock[static_cast<std::size_t>(blockPos)] = x;
    if (blockPos == b - 1) {
      if (slot.enabled) {
        fft.forward(inputBlock.data(), inputSpectrum.data());
        slot.processBlock(inputSpectrum.data(), b, N, kRate, fft);
        // Checked after every block step, because a later step could shift or overwrite a stray
        // value. The flag is never reset.
        for (int i = N - b; i < N; ++i) {
          if (slot.overlap()[i] != 0.0) tailWritten = true;
        }
      }
      // The position wraps even while the slot is disabled, so the block grid keeps its place when
      // the slot is switched back on.
      blockPos = 0;
    } else {
      ++blockPos;
    }
    return d;
  }

  // Frames past the end of the input are fed zeros, which flushes the tail. Slot state and block
  // position carry over from one call to the next.
  std::vector<double> run(const std::vector<double>& input, int frames) {
    std::vector<double> out;
    for (int t = 0; t < frames; ++t) {
      out.push_back(frame(t < static_cast<int>(input.size()) ? input[static_cast<std::size_t>(t)] : 0.0));
    }
    return out;
  }

  int b;
  int blockPos = 0;
  bool tailWritten = false;
  Fft fft;
  std::vector<double> inputBlock, inputSpectrum;
  CabSlot slot;
};

template <typename Fft>
class CabSlotByLength : public ::testing::Test {};
using Lengths = ::testing::Types<RealFft2048, RealFft4096>;
TYPED_TEST_SUITE(CabSlotByLength, Lengths);

TYPED_TEST(CabSlotByLength, UnitImpulseDelaysByBlockPlusLineDelay) {
  for (int b : {64, 512}) {
    for (int delay : {0, 1, 10, kMaxDelay}) {
      Stage<TypeParam> stage(b);
      stage.loadUnitSpectrum();
      stage.slot.delayLength = delay;
      // The length is no multiple of b, so the last block is part signal and part zeros: for b 64
      // it is 242 samples, three blocks and 50 more.
      const std::vector<double> input = randomSignal(3 * b + 50, 4);
      // A delay of 0 behaves like 1, because a sample written to the line is read at the earliest
      // one frame later. For b 64, delays 0 and 1 both give 65 and delay 10 gives 74.
      const int latency = b + std::max(delay, 1);
      const std::vector<double> out = stage.run(input, static_cast<int>(input.size()) + latency + b);
      for (std::size_t t = 0; t < out.size(); ++t) {
        // Signed arithmetic is needed here: during the latency the source index is negative, and
        // an unsigned difference would wrap to a huge value.
        const long src = static_cast<long>(t) - latency;
        const double expected =
            (src >= 0 && src < static_cast<long>(input.size())) ? input[static_cast<std::size_t>(src)] : 0.0;
        ASSERT_NEAR(out[t], expected, 1e-12) << "B " << b << " delay " << delay << " t " << t;
      }
    }
  }
}

TYPED_TEST(CabSlotByLength, EqualsDirectLinearConvolution) {
  constexpr int N = TypeParam::kSize;
  // One block and this impulse together span b + N/2 - 1 samples. For N 2048 and b 512 that is
  // 1535, which fits the transform, so no tail wraps round onto the start.
  const std::vector<double> impulse = randomSignal(N / 2, 8);  // the longest impulse a slot holds
  for (int b : {64, 128, 256, 512}) {
    Stage<TypeParam> stage(b);
    stage.loadImpulse(impulse);
    const std::vector<double> input = randomSignal(5 * b + 17, 9);
    const int latency = b + 1;
    // The full convolution has input + impulse - 1 samples, so this run covers the whole tail and
    // one silent frame after it.
    const int frames = static_cast<int>(input.size() + impulse.size()) + latency;
    const std::vector<double> out = stage.run(input, frames);
    // Direct convolution y = x * h, arriving latency frames late.
    for (int t = 0; t < frames; ++t) {
      const int n = t - latency;
      double expected = 0.0;
      // During the latency n is negative, so the loop body never runs and the expected value stays
      // zero.
      for (int k = 0; k < N / 2 && k <= n; ++k) {
        if (n - k < static_cast<int>(input.size())) {
          expected += impulse[static_cast<std::size_t>(k)] * input[static_cast<std::size_t>(n - k)];
        }
      }
      // Sums of up to N/2 products of magnitude <= 1 through two transforms.
      ASSERT_NEAR(out[static_cast<std::size_t>(t)], expected, 1e-9) << "B " << b << " t " << t;
    }
    EXPECT_FALSE(stage.tailWritten) << "the last B overlap entries must stay zero, B " << b;
  }
}

// Allocation leaves the impulse spectrum at zero, and products with zero are exact, so the
// comparison needs no tolerance even over ten block steps with live input.
TYPED_TEST(CabSlotByLength, SlotWithoutImpulseIsExactlySilent) {
  Stage<TypeParam> stage(128);
  const std::vector<double> out = stage.run(randomSignal(1000, 2), 1400);
  for (double v : out) ASSERT_EQ(v, 0.0);
}

TEST(CabSlot, FiltersFollowTheConvolutionAndChangeCutoffAtBlockBoundaries) {
  const int b = 128;
  Stage<RealFft2048> stage(b);
  const std::vector<double> impulse = randomSignal(300, 21);
  stage.loadImpulse(impulse);
  stage.slot.lowPassOn = 1;
  stage.slot.highPassOn = 1;
  const std::vector<double> input = randomSignal(6 * b, 22);
  // Cut-offs in use per block: the second half runs at other values.
  auto cutoffsFor = [](int block) {
    return block < 3 ? std::pair<double, double>{2000.0, 50.0} : std::pair<double, double>{5000.0, 200.0};
  };

  std::vector<double> out;
  for (int t = 0; t < static_cast<int>(input.size()) + 2 * b; ++t) {
    // The block step runs inside the frame that fills the block, so the cut-offs must be in place
    // just before it. With b 128, t 511 ends block 3 and is the first step to run at 5000 and 200
    // Hz.
    if (stage.blockPos == b - 1) {
      const auto [lp, hp] = cutoffsFor(t / b);
      stage.slot.lowPassHzInUse = lp;
      stage.slot.highPassHzInUse = hp;
    }
    out.push_back(stage.frame(t < static_cast<int>(input.size()) ? input[static_cast<std::size_t>(t)] : 0.0));
  }

  // Reference: direct convolution, one continuous low-pass then high-pass.
  Biquad lowPass, highPass;
  // Sample n of the convolution appears b + 1 frames later, the same latency as without filters.
  for (int n = 0; n + b + 1 < static_cast<int>(out.size()); ++n) {
    double y = 0.0;
    for (int k = 0; k < static_cast<int>(impulse.size()) && k <= n; ++k) {
      if (n - k < static_cast<int>(input.size())) {
        y += impulse[static_cast<std::size_t>(k)] * input[static_cast<std::size_t>(n - k)];
      }
    }
    // The reference changes cut-off at the same sample as the slot: n 383 still uses the first
    // pair, n 384 the second. The filter records live outside the loop, so their states run on
    // across the change, and the low-pass must come first as the sections are not interchangeable
    // while coefficients change.
    const auto [lp, hp] = cutoffsFor(n / b);
    BiquadLowPass::process(lp, kCabFilterQ, kRate, lowPass, &y);
    BiquadHighPass::process(hp, kCabFilterQ, kRate, highPass, &y);
    ASSERT_NEAR(out[static_cast<std::size_t>(n + b + 1)], y, 1e-9) << "n " << n;
  }
}

TEST(CabSlot, DisablingClearsAtOnceAndTheLineDrains) {
  const int b = 64;
  const int delay = 10;
  Stage<RealFft2048> stage(b);
  stage.loadImpulse(randomSignal(200, 5));
  // Copied before disabling, to show later that clearing the audio buffers leaves the impulse
  // untouched.
  const std::vector<double> spectrum(stage.slot.impulseSpectrum(), stage.slot.impulseSpectrum() + 2048);
  stage.slot.delayLength = delay;
  // The block position is back at 0 and output holds a block that has not been played, which
  // disabling has to discard.
  stage.run(randomSignal(4 * b, 6), 4 * b);  // stops right after a block step

  stage.slot.setEnabled(0.2);
  EXPECT_EQ(stage.slot.enabled, 0);
  for (int i = 0; i < 2048; ++i) {
    ASSERT_EQ(stage.slot.overlap()[i], 0.0);
    ASSERT_EQ(stage.slot.output()[i], 0.0);
  }
  // The line still plays what it holds, then only zeros.
  const std::vector<double> out = stage.run(randomSignal(3 * b, 7), 3 * b);
  // The line holds ten samples from before the switch; from frame 10 on, only the cleared output
  // can arrive.
  for (std::size_t t = delay; t < out.size(); ++t) ASSERT_EQ(out[t], 0.0) << "t " << t;

  // Re-enabling keeps the impulse.
  stage.slot.setEnabled(0.5);
  EXPECT_EQ(stage.slot.enabled, 1);
  for (int i = 0; i < 2048; ++i) ASSERT_EQ(stage.slot.impulseSpectrum()[i], spectrum[static_cast<std::size_t>(i)]);
}

// Calls processBlock directly, because Stage skips the step itself for a disabled slot. The unit
// impulse and non-zero input would leave a trace in output if the step ran.
TEST(CabSlot, DisabledSlotIgnoresTheBlockStep) {
  Stage<RealFft2048> stage(64);
  stage.loadUnitSpectrum();
  stage.slot.enabled = 0;
  std::vector<double> spectrum(2048, 1.0);
  stage.slot.processBlock(spectrum.data(), 64, 2048, kRate, stage.fft);
  for (int i = 0; i < 2048; ++i) ASSERT_EQ(stage.slot.output()[i], 0.0);
}

TEST(CabSlot, BlockStepRejectsMismatchedLengths) {
  Stage<RealFft2048> stage(64);
  stage.loadUnitSpectrum();
  // Sized for the larger transform, so the buffer covers each length passed below.
  std::vector<double> spectrum(4096, 1.0);
  RealFft4096 wrong;
  stage.slot.processBlock(spectrum.data(), 64, 4096, kRate, wrong);   // slot holds 2048
  stage.slot.processBlock(spectrum.data(), 64, 4096, kRate, stage.fft);  // transform is 2048
  stage.slot.processBlock(spectrum.data(), 0, 2048, kRate, stage.fft);
  // 2049 is one more than the transform holds; the call before it tries the other end, a block of
  // no samples.
  stage.slot.processBlock(spectrum.data(), 2049, 2048, kRate, stage.fft);
  for (int i = 0; i < 2048; ++i) ASSERT_EQ(stage.slot.output()[i], 0.0);
}

TEST(CabSlot, DelayIndexWrapsAtTheSetLength) {
  CabSlot slot;
  ASSERT_TRUE(slot.allocate(2048, kMaxDelay));
  slot.delayLength = kMaxDelay;
  int highest = 0;
  for (int i = 0; i < 3 * kMaxDelay; ++i) {
    slot.delayStep(i % 64);
    highest = std::max(highest, slot.delayIndex);
    ASSERT_LT(slot.delayIndex, kMaxDelay);
  }
  // Reaching 219 shows that the whole line is used, not only that the index stays in bounds.
  EXPECT_EQ(highest, kMaxDelay - 1);
  // Shrinking below the index: back to 0 at the next step.
  while (slot.delayIndex < 100) slot.delayStep(0);
  // The index is 100, far past the new length. A wrap that tested only for equality with the
  // length would run on through the line.
  slot.delayLength = 5;
  slot.delayStep(0);
  EXPECT_EQ(slot.delayIndex, 0);
  slot.delayLength = 0;
  // Length 0 acts as a line of one frame, so the index has nowhere else to go.
  for (int i = 0; i < 3; ++i) {
    slot.delayStep(0);
    EXPECT_EQ(slot.delayIndex, 0);
  }
}

// delaySteps against delayStep called count times: the same samples, line
// and index bit for bit, for delays shorter and longer than one run, from
// any index (one past a shortened delay too), over consecutive runs.
TEST(CabSlot, DelayStepsEqualsSingleStepsBitForBit) {
  struct Case {
    int length, startIndex;
  };
  const Case cases[] = {{0, 0}, {0, 3},  {1, 0},   {1, 7},   {2, 1},  {5, 4},  {22, 0},   {22, 21},
                        {63, 10}, {64, 0}, {65, 64}, {130, 7}, {kMaxDelay, 0}, {kMaxDelay, 219}, {5, 150}};
  // No run may exceed 64, the size of the two result arrays below. The odd counts make runs start
  // at many different positions and line indices.
  const int counts[] = {1, 2, 7, 64, 63, 64, 3, 64, 64, 64, 1, 64};
  for (const Case& c : cases) {
    SCOPED_TRACE("length " + std::to_string(c.length) + " from index " + std::to_string(c.startIndex));
    CabSlot steps, single;
    ASSERT_TRUE(steps.allocate(2048, kMaxDelay));
    ASSERT_TRUE(single.allocate(2048, kMaxDelay));
    const std::vector<double> line = randomSignal(kMaxDelay, 11), out = randomSignal(2048, 12);
    for (CabSlot* s : {&steps, &single}) {
      std::copy(line.begin(), line.end(), s->delayLine.get());
      std::copy(out.begin(), out.end(), s->buffers.output.get());
      // Negative zero and NaN are there for the byte comparison: == would accept 0.0 for -0.0 and
      // reject two equal NaNs. Positions 5 and 6 fall in the third run, which covers 3 to 9.
      s->buffers.output[5] = -0.0;
      s->buffers.output[6] = std::numeric_limits<double>::quiet_NaN();
      s->delayLength = c.length;
      s->delayIndex = c.startIndex;
    }
    int blockPos = 0;
    for (int count : counts) {
      double delayed[64], expected[64];
      steps.delaySteps(blockPos, count, delayed);
      for (int j = 0; j < count; ++j) expected[j] = single.delayStep(blockPos + j);
      ASSERT_EQ(std::memcmp(delayed, expected, sizeof(double) * static_cast<std::size_t>(count)), 0)
          << "count " << count << " at " << blockPos;
      // Compares the full capacity rather than the set length, so a write beyond the active part
      // of the line shows up too.
      ASSERT_EQ(std::memcmp(steps.delayLine.get(), single.delayLine.get(), sizeof(double) * kMaxDelay), 0);
      ASSERT_EQ(steps.delayIndex, single.delayIndex);
      // Keeps the next run inside the output buffer: the highest start is 1983, and 1983 + 64 is
      // 2047.
      blockPos = (blockPos + count) % (2048 - 64);
    }
  }
}

TEST(CabSlot, DelayStepWithoutStorageOrOutOfRangeIsSilent) {
  CabSlot empty;
  EXPECT_EQ(empty.delayStep(0), 0.0);
  CabSlot slot;
  ASSERT_TRUE(slot.allocate(2048, 4));
  EXPECT_EQ(slot.delayStep(-1), 0.0);
  // The last valid position is 2047. Neither rejected call moves the line index.
  EXPECT_EQ(slot.delayStep(2048), 0.0);
  EXPECT_EQ(slot.delayIndex, 0);
}

TEST(CabSlot, AllocationIsAllOrNothingAndAdoptKeepsTheRest) {
  CabSlot slot;
  ASSERT_TRUE(slot.allocate(2048, kMaxDelay));
  EXPECT_EQ(slot.fftSize(), 2048);
  slot.setDelay(0.5);
  slot.impulseSpectrum()[3] = 1.0;
  slot.delayIndex = 7;
  slot.lowPass.y1 = 0.25;

  // A refused length must leave the current set in place, as the size and the marker in bin 3
  // confirm.
  EXPECT_FALSE(slot.allocate(1000, kMaxDelay));  // not a transform length
  EXPECT_EQ(slot.fftSize(), 2048);
  EXPECT_EQ(slot.impulseSpectrum()[3], 1.0);

  CabSlotBuffers bad;
  EXPECT_FALSE(bad.allocate(3000));
  slot.adoptBuffers(bad);  // invalid: ignored
  EXPECT_EQ(slot.fftSize(), 2048);

  CabSlotBuffers fresh;
  ASSERT_TRUE(fresh.allocate(4096));
  // The two sets are exchanged, so the caller's object ends up owning the old storage and frees it
  // when it goes out of scope.
  slot.adoptBuffers(fresh);
  EXPECT_EQ(slot.fftSize(), 4096);
  EXPECT_EQ(fresh.fftSize, 2048);  // the old set, released with fresh
  // The impulse does not move to the new set; it has to be loaded again at the new length, while
  // delay and filter states carry on below.
  for (int i = 0; i < 4096; ++i) ASSERT_EQ(slot.impulseSpectrum()[i], 0.0);
  EXPECT_EQ(slot.delayLength, 110);
  EXPECT_EQ(slot.delayIndex, 7);
  EXPECT_EQ(slot.lowPass.y1, 0.25);

  // Building again zeroes the running state too.
  ASSERT_TRUE(slot.allocate(2048, 100));
  EXPECT_EQ(slot.delayIndex, 0);
  EXPECT_EQ(slot.lowPass.y1, 0.0);
  // The stored 110 is cut to 100. Working it out again from the parameter 0.5 would have given 50.
  EXPECT_EQ(slot.delayLength, 100);  // limited to the new capacity
}

TEST(MultiplyPackedSpectra, IsTheBinByBinComplexProduct) {
  const int n = 2048, m = n / 2;
  const std::vector<double> x = randomSignal(n, 31), h = randomSignal(n, 32);
  std::vector<double> y(n);
  multiplyPackedSpectra(x.data(), h.data(), y.data(), n);
  // Entries 0 and m are the two purely real bins. Treating them as the real and imaginary part of
  // one bin, as the other pairs are, would mix them.
  EXPECT_EQ(y[0], x[0] * h[0]);
  EXPECT_EQ(y[m], x[m] * h[m]);
  for (int k = 1; k < m; ++k) {
    const std::complex<double> p = std::complex<double>(x[k], x[m + k]) * std::complex<double>(h[k], h[m + k]);
    ASSERT_NEAR(y[k], p.real(), 1e-15);
    ASSERT_NEAR(y[m + k], p.imag(), 1e-15);
  }
  // In place over the first operand gives the same.
  std::vector<double> inPlace = x;
  // Writing over the first operand works only if both parts of a bin are read before either is
  // stored.
  multiplyPackedSpectra(inPlace.data(), h.data(), inPlace.data(), n);
  EXPECT_EQ(inPlace, y);
}

// --- Settings from parameter values --------------------------------------

struct FilterSettingCase {
  const char* name;
  double v;  // as received (single-precision values widened)
  bool highPassOn;
  bool lowPassOn;
};

// One value goes to both setters, so each row covers both switches. The high-pass is on strictly
// above 0.001 and the low-pass strictly below 0.999; the float forms land just above those
// doubles, which turns the high-pass on and leaves the low-pass off.
class FilterSettings : public ::testing::TestWithParam<FilterSettingCase> {};

TEST_P(FilterSettings, CutoffsAndSwitches) {
  const FilterSettingCase& c = GetParam();
  CabSlot slot;
  slot.setHighPass(c.v);
  slot.setLowPass(c.v);
  EXPECT_EQ(slot.highPassOn != 0, c.highPassOn);
  EXPECT_EQ(slot.lowPassOn != 0, c.lowPassOn);
  // The cut-off follows the value even when its filter is off: 0.0 gives 10 Hz with the high-pass
  // off, and 1.0 gives 12000 Hz with the low-pass off.
  EXPECT_DOUBLE_EQ(slot.highPassHz, 10.0 + 990.0 * c.v);
  EXPECT_DOUBLE_EQ(slot.lowPassHz, 1000.0 + 11000.0 * c.v);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FilterSettings,
    ::testing::Values(FilterSettingCase{"zero", 0.0, false, true},
                      FilterSettingCase{"half_thousandth", 0.0005, false, true},
                      FilterSettingCase{"double_thousandth", 0.001, false, true},
                      // float 0.001 is 0.00100000005: above the double threshold
                      FilterSettingCase{"float_thousandth", static_cast<double>(0.001f), true, true},
                      FilterSettingCase{"two_thousandths", 0.002, true, true},
                      FilterSettingCase{"middle", 0.5, true, true},
                      FilterSettingCase{"just_below_0_999", std::nextafter(0.999, 0.0), true, true},
                      FilterSettingCase{"double_0_999", 0.999, true, false},
                      // float 0.999 is 0.99900001: above, so the low-pass is off
                      FilterSettingCase{"float_0_999", static_cast<double>(0.999f), true, false},
                      FilterSettingCase{"one", 1.0, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CabSlotSettings, HighPassAtTwoThousandthsIs11_98Hz) {
  CabSlot slot;
  slot.setHighPass(0.002);
  EXPECT_NEAR(slot.highPassHz, 11.98, 1e-12);
}

TEST(CabSlotSettings, PhaseAndEnableSwitchAtOneHalf) {
  CabSlot slot;
  ASSERT_TRUE(slot.allocate(2048, kMaxDelay));
  for (auto [v, sign, enabled] : {std::tuple{0.0, 1, 0}, std::tuple{0.4999, 1, 0},
                                  std::tuple{0.5, -1, 1}, std::tuple{1.0, -1, 1}}) {
    // Exactly 0.5 already counts as on for both settings, giving sign -1 and enabled 1, while
    // 0.4999 gives 1 and 0.
    slot.setPhase(v);
    slot.setEnabled(v);
    EXPECT_EQ(slot.sign, sign) << v;
    EXPECT_EQ(slot.enabled, enabled) << v;
  }
}

struct DelayCase {
  double v;
  int expected;
};

class DelaySetting : public ::testing::TestWithParam<DelayCase> {};

TEST_P(DelaySetting, TruncatesAndLimits) {
  CabSlot slot;
  ASSERT_TRUE(slot.allocate(2048, kMaxDelay));
  slot.setDelay(GetParam().v);
  EXPECT_EQ(slot.delayLength, GetParam().expected);
  // The free function must agree with the setter when given the capacity the slot was allocated
  // with.
  EXPECT_EQ(cabDelaySamples(GetParam().v, kMaxDelay), GetParam().expected);
}

// Converting a double outside the range of int is undefined, so 1e300 and NaN have to be dealt
// with before the cast. NaN fails every ordered comparison and must end up as 0, like the negative
// value.
INSTANTIATE_TEST_SUITE_P(Cases, DelaySetting,
                         ::testing::Values(DelayCase{0.0, 0}, DelayCase{0.004, 0},  // 0.88
                                           DelayCase{0.005, 1},                     // 1.1
                                           DelayCase{0.5, 110}, DelayCase{0.999, 219},  // 219.78
                                           DelayCase{1.0, kMaxDelay}, DelayCase{1.5, kMaxDelay},
                                           DelayCase{1e300, kMaxDelay}, DelayCase{-0.2, 0},
                                           DelayCase{std::numeric_limits<double>::quiet_NaN(), 0}));

}  // namespace
