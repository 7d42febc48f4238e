// Gorvane's state after construction and its sample-rate design: the
// oversampling factor, the cabinet sizes, the triode stage coefficients and
// the amplifier sections against their closed forms, and bad rates.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <limits>

#include "gorvane_test_support.h"

namespace {

using gorvane_test::GorvaneProbe;
namespace gp = gorvane_param;

// |H| of a record at f Hz for rate fs: y·(1 + norm·a1 z⁻¹ + norm·a2 z⁻²) =
// norm·(b0 + b1 z⁻¹ + b2 z⁻²)·x.
double magnitude(const Biquad& r, double f, double fs) {
  // This is z⁻¹ on the unit circle at f: 1 at DC and −1 at Nyquist, so checks at those two ends
  // reduce to plain and alternating sums of the coefficients.
  const std::complex<double> z1 = std::polar(1.0, -2.0 * M_PI * f / fs);
  const std::complex<double> z2 = z1 * z1;
  const auto num = r.norm * (r.b0 + r.b1 * z1 + r.b2 * z2);
  // The record keeps a1 and a2 unscaled, so norm has to multiply the feedback terms as well as the
  // numerator; the leading 1 stays as it is.
  const auto den = 1.0 + r.norm * r.a1 * z1 + r.norm * r.a2 * z2;
  return std::abs(num / den);
}

// The designs prewarp with the filter constant instead of 2π: the
// analogue corner f lands at this digital frequency.
double warped(double f) { return f * kFilterTwoPi / (2.0 * M_PI); }

// No rate is set and no block is run, so these are the constructor's own results: 4 × 44100 =
// 176400 Hz inside, and a longest delay of 220 frames, which is 5 ms at 44100 Hz (220.5)
// truncated.
TEST(GorvaneObject, StateAfterConstruction) {
  GorvaneProbe g;
  EXPECT_EQ(g.oversamplingValue(), 4);
  EXPECT_EQ(g.audioOversampling(), 4);
  EXPECT_DOUBLE_EQ(g.overRateValue(), 4.0 * 44100.0);
  EXPECT_EQ(g.fftSizeValue(), 2048);
  EXPECT_EQ(g.halfSizeValue(), 1024);
  EXPECT_EQ(g.blockLengthValue(), 200);
  EXPECT_EQ(g.maxDelayValue(), 220);
  // The audio side must already hold the same sizes, without adoptNow or a processed block.
  EXPECT_EQ(g.audioFftSize(), 2048);
  EXPECT_EQ(g.audioBlockLength(), 200);
  EXPECT_EQ(g.audioMaxDelay(), 220);
  for (int c = 0; c < 2; ++c) {
    EXPECT_EQ(g.cabEnabled(c), 1) << c;
    EXPECT_EQ(g.cabLoaded(c), 0) << c;
    EXPECT_EQ(g.cabHighPassOn(c), 0) << c;
    EXPECT_EQ(g.cabLowPassOn(c), 0) << c;
    EXPECT_STREQ(g.cabNameText(c), "Empty");
  }
  char name[32] = {};
  g.getProgramName(name);
  EXPECT_STREQ(name, "Init");
  EXPECT_EQ(g.getParameter(gp::kMonoStereo), 0.0f);
}

// Rebuilds each stage alone from its table values and compares the operating point with the one in
// the constructed effect. The start voltage is an input of that search, so it has to be picked by
// side.
TEST(GorvaneObject, StageDStartsItsSearchAtItsOwnVoltagePerSide) {
  GorvaneProbe g;
  const double rate = 4.0 * 44100.0;
  for (int side = 0; side < 2; ++side) {
    for (int k = 0; k < kAmpStages; ++k) {
      TriodeStage fresh;
      const TriodeStageValues& v = kGorvaneStages[k];
      fresh.setup(v.Rg, v.Rk, v.Ck, v.supply, v.Rp, v.startPlate[side], v.Ra, v.Rb, v.Cout, rate, *v.curve,
                  kGorvaneTriodeModel);
      const TriodeStage& s = g.ampChannel(side).stages[k];
      EXPECT_DOUBLE_EQ(s.Vp, fresh.Vp) << "side " << side << " stage " << k;
      EXPECT_DOUBLE_EQ(s.Vk, fresh.Vk) << "side " << side << " stage " << k;
    }
  }
  EXPECT_EQ(kGorvaneStages[kStageD].startPlate[0], 213.46);
  EXPECT_EQ(kGorvaneStages[kStageD].startPlate[1], 215.0);
  // The 20-step search has not converged, so the sides differ.
  EXPECT_NE(g.ampChannel(0).stages[kStageD].Vp, g.ampChannel(1).stages[kStageD].Vp);
  // Stage E is set up from its own values, so the difference in stage D does not carry over into
  // its plate voltage.
  EXPECT_EQ(g.ampChannel(0).stages[kStageE].Vp, g.ampChannel(1).stages[kStageE].Vp);
}

// One row of expected sizes. In the table highQ doubles the oversampling factor of a rate, while
// the other three sizes follow the host rate alone.
struct RateCase {
  float rate;
  bool highQ;
  int oversampling, fftSize, blockLength, maxDelay;
};

class GorvaneDesignTable : public ::testing::TestWithParam<RateCase> {};

TEST_P(GorvaneDesignTable, SizesAndCoefficients) {
  const RateCase c = GetParam();
  GorvaneProbe g;
  g.setParameter(gp::kLowHighQ, c.highQ ? 1.0f : 0.0f);
  g.setSampleRate(c.rate);
  g.adoptNow();
  const GorvaneDesign& d = g.activeDesign();
  // The sizes are read from the effect's own fields, the design and the audio side, so a design
  // that is computed but not taken over fails here.
  EXPECT_EQ(g.oversamplingValue(), c.oversampling);
  EXPECT_EQ(d.oversampling, c.oversampling);
  EXPECT_EQ(g.fftSizeValue(), c.fftSize);
  EXPECT_EQ(g.halfSizeValue(), c.fftSize / 2);
  EXPECT_EQ(g.blockLengthValue(), c.blockLength);
  EXPECT_EQ(g.maxDelayValue(), c.maxDelay);
  EXPECT_EQ(g.audioFftSize(), c.fftSize);
  EXPECT_EQ(g.audioBlockLength(), c.blockLength);
  EXPECT_EQ(g.audioMaxDelay(), c.maxDelay);
  // For example 96000 × 2 = 192000 Hz. The tolerance is relative because the rows span 600 Hz to
  // 384000 Hz.
  const double fs = static_cast<double>(c.rate) * c.oversampling;
  EXPECT_NEAR(d.overRate, fs, fs * 1e-12);
  const double t = 1.0 / fs;
  for (int side = 0; side < 2; ++side) {
    const AmpFilters& f = d.amp[side];
    for (int k = 0; k < kAmpStages; ++k) {
      const TriodeStageValues& v = kGorvaneStages[k];
      const double rc = (v.Ra + v.Rb) * v.Cout;
      // The expected kc is Rk in parallel with Ck, the capacitor counting as a resistance t / Ck
      // over one step: Rk · (t / Ck) / (Rk + t / Ck). It is itself a resistance, so the tolerance
      // scales with Rk.
      EXPECT_NEAR(f.kc[k], t * v.Rk / (t + v.Rk * v.Ck), 1e-12 * v.Rk) << k;
      // A one-pole high-pass coefficient, close to 1 when the time constant rc is long against the
      // step t.
      EXPECT_NEAR(f.ko[k], rc / (rc + t), 1e-12) << k;
      // The running stages take the design's coefficients.
      EXPECT_EQ(g.ampChannel(side).stages[k].kc, f.kc[k]);
    }
    // Low-passes: 1 at DC, Q at the (warped) corner; shelves: their gain at
    // DC and 1 at Nyquist; the DC blocker: 0 at DC.
    const double nyquist = fs / 2;
    if (fs > 2 * 10000) {  // at a rate of 150 Hz the corners lie beyond Nyquist
      EXPECT_NEAR(magnitude(f.cleanLowPass, 0, fs), 1.0, 1e-9);
      EXPECT_NEAR(magnitude(f.cleanLowPass, warped(10000), fs), 0.7, 1e-6);
      EXPECT_NEAR(magnitude(f.leadLowPass1, warped(6000), fs), 0.7, 1e-6);
      EXPECT_NEAR(magnitude(f.leadLowPass2, warped(6000), fs), 0.7, 1e-6);
    }
    EXPECT_NEAR(magnitude(f.cleanShelf, 0, fs), 0.3, 1e-9);
    EXPECT_NEAR(magnitude(f.cleanShelf, nyquist, fs), 1.0, 1e-9);
    EXPECT_NEAR(magnitude(f.leadShelf1, 0, fs), 0.68, 1e-9);
    EXPECT_NEAR(magnitude(f.leadShelf2, 0, fs), 0.5, 1e-9);
    EXPECT_NEAR(magnitude(f.leadShelf2, nyquist, fs), 1.0, 1e-9);
    EXPECT_NEAR(magnitude(f.dcBlocker, 0, fs), 0.0, 1e-12);
    // At high rates a 2 Hz corner lies so close to DC that numerator and denominator both nearly
    // cancel; rounding weighs more and the tolerance is wider.
    EXPECT_NEAR(magnitude(f.dcBlocker, warped(2.0), fs), 0.7, 1e-4);
    // This is the bilinear transform's 2 / T, taken at the oversampled rate.
    EXPECT_DOUBLE_EQ(f.toneStack.c, 2.0 * fs);
    // The cabinet sections at the host rate: low-pass set-up at 10 kHz.
    if (c.rate > 2 * 10000) {
      EXPECT_NEAR(magnitude(d.cabLowPass[1][side], warped(10000), c.rate), 0.7, 1e-6);
    }
  }
  // The filters hold the table values as float, so the same narrowing on the expected side allows
  // an exact comparison. The result must not vary with the rate.
  for (int k = 0; k < 12; ++k) EXPECT_EQ(g.ampChannel(1).up12.coefs[k], static_cast<float>(kHalfbandCoefs12[k]));
  for (int k = 0; k < 4; ++k) EXPECT_EQ(g.ampChannel(0).down4.coefs[k], static_cast<float>(kHalfbandCoefs4[k]));
}

INSTANTIATE_TEST_SUITE_P(
    Rates, GorvaneDesignTable,
    ::testing::Values(RateCase{44100, false, 4, 2048, 200, 220}, RateCase{44100, true, 8, 2048, 200, 220},
                      RateCase{48000, false, 4, 2048, 200, 240}, RateCase{48000, true, 8, 2048, 200, 240},
                      RateCase{50000, false, 2, 2048, 200, 250}, RateCase{50000, true, 4, 2048, 200, 250},
                      RateCase{50001, false, 2, 4096, 400, 250}, RateCase{50001, true, 4, 4096, 400, 250},
                      RateCase{96000, false, 2, 4096, 400, 480}, RateCase{96000, true, 4, 4096, 400, 480},
                      RateCase{150, false, 4, 2048, 200, 0}, RateCase{150, true, 8, 2048, 200, 0}));

// With no rate set, the step is 1 / 176400 s, about 5.67 µs; a different default rate or factor
// would move both coefficients.
TEST(GorvaneDesign, StageAAt44100MatchesItsWorkedValues) {
  GorvaneProbe g;
  const AmpFilters& f = g.activeDesign().amp[0];
  EXPECT_NEAR(f.kc[kStageA], 0.0172, 1e-4);
  EXPECT_NEAR(f.ko[kStageA], 1.0, 3e-4);
}

TEST(GorvaneDesign, BadRatesKeepThePreviousDesign) {
  GorvaneProbe g;
  // Moves away from the default first: a longest delay of 240 below then proves that the previous
  // design survived, where a fall back to the constructed state would give 220.
  g.setSampleRate(48000);
  g.adoptNow();
  for (float bad : {0.0f, -44100.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                    -std::numeric_limits<float>::infinity()}) {
    g.setSampleRate(bad);
    // Adopting after the refused rate would bring in a wrongly built design, so the checks below
    // would see it.
    g.adoptNow();
    EXPECT_EQ(g.getSampleRate(), 48000.0f) << bad;
    EXPECT_EQ(g.lastRateValue(), 48000.0f);
    EXPECT_EQ(g.maxDelayValue(), 240);
    EXPECT_EQ(g.oversamplingValue(), 4);
    EXPECT_TRUE(std::isfinite(g.activeDesign().amp[0].cleanLowPass.norm));
    EXPECT_EQ(g.audioFftSize(), 2048);
  }
}

TEST(GorvaneDesign, SameRateAndHighQKeepTheCabinetBuffers) {
  GorvaneProbe g;
  const auto spectrum = gorvane_test::unitSpectrum(2048);
  g.setCabSpectrumForTest(0, spectrum.data(), static_cast<int>(spectrum.size()));
  // 300 frames run past a block length of 200, so the block has already been refilled once when it
  // is captured.
  const auto in = gorvane_test::sine(300, 440, 0.3, 44100);
  gorvane_test::run(g, in, in, 64);
  const double* block = g.inputBlockOf(0);
  const std::vector<double> before(block, block + 2048);
  const int pos = g.blockPosValue();
  // Step 0 repeats the current rate; step 1 doubles the factor from 4 to 8 but leaves the FFT size
  // at 2048. Neither is a reason to reallocate or clear the cabinet input.
  for (int step = 0; step < 2; ++step) {
    if (step == 0) g.setSampleRate(44100);
    if (step == 1) g.setParameter(gp::kLowHighQ, 1.0f);
    g.adoptNow();
    EXPECT_EQ(g.inputBlockOf(0), block);
    // adoptNow ran one frame: the block holds one more sample.
    EXPECT_EQ(g.blockPosValue(), pos + step + 1);
    // Just the first pos samples are compared, because the frames run by adoptNow write from pos
    // onwards.
    EXPECT_EQ(0, std::memcmp(before.data(), block, sizeof(double) * static_cast<std::size_t>(pos)));
  }
  // Shows that the HighQ design really was adopted, so the buffers did not survive merely because
  // nothing changed.
  EXPECT_EQ(g.audioOversampling(), 8);
}

TEST(GorvaneDesign, RateChangesResizeAndKeepDelaysInsideTheLines) {
  GorvaneProbe g;
  g.setSampleRate(96000);
  g.setParameter(gp::kDelay1, 1.0f);
  g.setParameter(gp::kDelay2, 0.9f);
  // The length follows the new rate at once, before audio has run: 1.0 × 480.
  EXPECT_EQ(g.cabDelayLength(0), 480);
  auto in = gorvane_test::sine(5000, 440, 0.3, 96000);
  gorvane_test::run(g, in, in, 512);
  // The longest delay goes from 480 to 220, 0, 480 and 110 frames, so the lines shrink below the
  // delays in use, vanish and grow again.
  for (float rate : {44100.0f, 150.0f, 96000.0f, 22050.0f}) {
    g.setSampleRate(rate);
    // Checked before the next block runs, so setSampleRate itself has to bring the delay settings
    // within the new limit.
    EXPECT_LE(g.cabDelayLength(0), g.maxDelayValue()) << rate;
    EXPECT_LE(g.cabDelayLength(1), g.maxDelayValue()) << rate;
    const auto out = gorvane_test::run(g, in, in, 333);
    for (float v : out.left) ASSERT_TRUE(std::isfinite(v));
    // No adoptNow here: processing alone must have taken the new design.
    EXPECT_EQ(g.audioMaxDelay(), g.maxDelayValue());
    // At 150 Hz the longest delay is 0 and the bound becomes 1.
    EXPECT_LE(g.cabSlot(0, 0).delayIndex, std::max(g.audioMaxDelay(), 1));
  }
}

}  // namespace
