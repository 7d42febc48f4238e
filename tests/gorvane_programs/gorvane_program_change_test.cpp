// Gorvane's program change: the stored spectra at the stored rate, the
// stored impulses resampled at another rate, empty cabinets, and records
// from a damaged or hostile chunk.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "tests/gorvane_effect/gorvane_test_support.h"
#include "tests/gorvane_programs/gorvane_programs_support.h"

namespace {

namespace gt = gorvane_test;
using gt::GorvaneProbe;

// The rate is set before any record arrives, so setChunk already knows which rate to compare with
// the record's impulseRate.
std::unique_ptr<GorvaneProbe> gorvaneAt(float rate) {
  auto g = std::make_unique<GorvaneProbe>();
  g->setSampleRate(rate);
  return g;
}

// Copies what the cabinet's slot 0 convolves with at this moment. Call adoptNow after a program
// change and before this, so that the new design is the one read.
std::vector<double> liveSpectrum(const Gorvane& g, int cab) {
  const CabSlot& s = g.cabSlot(cab, 0);
  return std::vector<double>(s.impulseSpectrum(), s.impulseSpectrum() + s.fftSize());
}

// A record holding both cabinets: impulses at rate with their prepared
// spectra for the transform length of that rate.
GorvaneProgram recordWithCabinets(const GorvaneProgram& init, float rate, int length1, int length2) {
  GorvaneProgram r = init;
  // 44100 and 48000 Hz give 2048 points, 96000 Hz gives 4096. The spectrum field holds 4096
  // doubles, so at 2048 its upper half stays zero.
  const int fftSize = rate > 50000.0f ? 4096 : 2048;
  r.impulseRate = rate;
  const int lengths[2] = {length1, length2};
  for (int c = 0; c < 2; ++c) {
    // Seeds 20 and 21 make the two cabinets differ, so mixing them up would show in the
    // comparisons. A length must not exceed the field's 4096 samples, because the copy below is
    // unchecked.
    const std::vector<double> h = gt::cabinetImpulse(lengths[c], 20 + c);
    std::memset(r.impulse[c], 0, sizeof r.impulse[c]);
    std::memcpy(r.impulse[c], h.data(), sizeof(double) * h.size());
    r.impulseLength[c] = lengths[c];
    const std::vector<double> s = gt::preparedSpectrum(h, fftSize);
    std::memset(r.spectrum[c], 0, sizeof r.spectrum[c]);
    std::memcpy(r.spectrum[c], s.data(), sizeof(double) * s.size());
    // Any name other than "Empty" will do: that name marks a cabinet as not loaded, whatever its
    // impulse holds.
    std::snprintf(r.cabName[c], sizeof r.cabName[c], "cab %d", c + 1);
  }
  return r;
}

// The final true passes a single program; a whole bank is passed with false.
bool setPreset(Gorvane& g, GorvaneProgram& r) {
  return g.setChunk(&r, static_cast<VstInt32>(sizeof r), true) == 1;
}

TEST(GorvaneProgramChange, AtTheStoredRateTheStoredSpectraGoLiveBitForBit) {
  auto g = gorvaneAt(44100.0f);
  // 1024 samples is half the 2048-point transform, the longest impulse that a resampled record
  // keeps; 333 is an ordinary shorter one.
  GorvaneProgram r = recordWithCabinets(g->program(0), 44100.0f, 1024, 333);
  ASSERT_TRUE(setPreset(*g, r));
  g->adoptNow();
  for (int c = 0; c < 2; ++c) {
    // Equality without tolerance, in size as well as values: a spectrum recomputed from the
    // impulse would be likely to differ in its last bits.
    EXPECT_EQ(liveSpectrum(*g, c), std::vector<double>(r.spectrum[c], r.spectrum[c] + 2048));
    EXPECT_EQ(g->cabLoaded(c), 1);
  }
  EXPECT_EQ(std::memcmp(&r, &g->program(0), sizeof r), 0);  // nothing rewritten
}

TEST(GorvaneProgramChange, AtAnotherRateTheLiveSpectraAreTheRewrittenRecordsOnes) {
  for (float rate : {48000.0f, 96000.0f}) {
    SCOPED_TRACE(rate);
    const int fftSize = rate > 50000.0f ? 4096 : 2048;
    auto g = gorvaneAt(rate);
    GorvaneProgram r = recordWithCabinets(g->program(0), 44100.0f, 1024, 64);
    ASSERT_TRUE(setPreset(*g, r));
    g->adoptNow();
    const GorvaneProgram& after = g->program(0);
    EXPECT_EQ(after.impulseRate, rate);
    for (int c = 0; c < 2; ++c) {
      const std::vector<double> h(r.impulse[c], r.impulse[c] + r.impulseLength[c]);
      std::vector<double> expected = gt::hermiteResample(h, rate, 44100.0);
      // Resampling can outgrow half the transform. 1024 samples give ceil(48000 * 1023 / 44100) =
      // 1114, cut to 1024, and at 96 kHz 2227, cut to 2048. The 64-sample impulse gives 69 and 138
      // and is not cut.
      if (expected.size() > static_cast<std::size_t>(fftSize / 2)) expected.resize(fftSize / 2);
      ASSERT_EQ(after.impulseLength[c], static_cast<int>(expected.size()));
      const std::vector<double> live = liveSpectrum(*g, c);
      // Live and stored spectra must match exactly, while the independent reference below sums
      // directly and rounds differently, hence its 1e-9.
      EXPECT_EQ(live, std::vector<double>(after.spectrum[c], after.spectrum[c] + fftSize));
      EXPECT_LT(gt::maxAbsDifference(live, gt::preparedSpectrum(expected, fftSize)), 1e-9);
    }
  }
}

TEST(GorvaneProgramChange, EmptyCabinetsAreNotLoadedAndTheEditorFlagStays) {
  auto g = gorvaneAt(44100.0f);
  g->setParameter(gt::gp::kEditorOpen, 1.0f);
  GorvaneProgram r = recordWithCabinets(g->program(0), 44100.0f, 100, 100);
  // Only the names change; both 100-sample impulses and their spectra stay in the record, so the
  // name alone must keep them from loading.
  std::strcpy(r.cabName[0], "Empty");
  std::strcpy(r.cabName[1], "Empty");
  // The record says closed while the editor is open; applying a program must not overwrite the
  // open state.
  r.editorOpen = 0.0f;
  ASSERT_TRUE(setPreset(*g, r));
  EXPECT_EQ(g->cabLoaded(0), 0);
  EXPECT_EQ(g->cabLoaded(1), 0);
  EXPECT_EQ(g->editorOpenValue(), 1);
  const std::vector<float> in = gt::sine(4000, 200.0, 0.3, 44100.0);
  const gt::Stereo out = gt::run(*g, in, in, 128);
  for (std::size_t i = 0; i < in.size(); ++i) ASSERT_EQ(out.left[i] == 0.0f && out.right[i] == 0.0f, true) << i;
}

// Damaged records: lengths beyond the field or the transform, unusable
// rates, impulses too short to resample, non-finite and huge values. Each
// must leave finite spectra inside the arrays and a record that is applied
// the same way again.
TEST(GorvaneProgramChange, DamagedRecordsStayInsideTheirFieldsAndFinite) {
  struct Case {
    const char* what;
    float rate;
    std::int32_t length;
    double sample;    // written into the first samples
    double spectrum;  // written into every spectrum element
    // Length in the record after setChunk. From 48 kHz, 1024 samples become ceil(44100 * 1023 /
    // 48000) = 940. Where the rate is unusable or fewer than two samples would come out, the
    // stored length stays: two samples from 96 kHz would give ceil(0.46) = 1, so 2 is kept.
    int expectedLength;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const float fnan = std::numeric_limits<float>::quiet_NaN();
  const float finf = std::numeric_limits<float>::infinity();
  const Case cases[] = {
      {"length above the field", 48000.0f, 1 << 30, 0.5, 0.0, 1024},
      {"negative length", 48000.0f, -7, 0.5, 0.0, 0},
      {"length above N at the stored rate", 44100.0f, 4096, 0.5, 0.25, 4096},
      {"zero rate", 0.0f, 1024, 0.5, 0.25, 1024},
      {"negative rate", -48000.0f, 1024, 0.5, 0.25, 1024},
      {"NaN rate", fnan, 1024, 0.5, 0.25, 1024},
      {"infinite rate", finf, 1024, 0.5, 0.25, 1024},
      {"tiny rate", 1e-30f, 1024, 0.5, 0.0, 1024},
      {"huge rate: one output sample", 1e30f, 1024, 0.5, 0.0, 1024},
      {"two samples from 96 kHz", 96000.0f, 2, 0.5, 0.0, 2},
      {"one sample from 48 kHz", 48000.0f, 1, 0.5, 0.0, 1},
      {"NaN samples", 48000.0f, 1024, nan, 0.0, 940},
      {"huge samples", 48000.0f, 1024, 1e300, 0.0, 940},
      {"NaN spectrum", 44100.0f, 1024, 0.5, nan, 1024},
      {"infinite spectrum", 44100.0f, 1024, 0.5, inf, 1024},
      {"huge spectrum", 44100.0f, 1024, 0.5, 1e300, 1024},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto g = gorvaneAt(44100.0f);
    GorvaneProgram r = recordWithCabinets(g->program(0), 44100.0f, 1024, 1024);
    r.impulseRate = c.rate;
    // Only cabinet 0 gets the bad length, samples and spectrum; cabinet 1 shares just the rate,
    // and its output is checked too.
    r.impulseLength[0] = c.length;
    for (int i = 0; i < 1024; i += 3) r.impulse[0][i] = c.sample;
    // Zero means keep the prepared spectrum. NaN compares unequal to zero, so the NaN case is
    // written as well.
    if (c.spectrum != 0.0)
      for (double& v : r.spectrum[0]) v = c.spectrum;
    ASSERT_TRUE(setPreset(*g, r));
    // Read before adoptNow: the record must already be corrected when setChunk returns.
    const GorvaneProgram& after = g->program(0);
    EXPECT_EQ(after.impulseRate, 44100.0f);
    EXPECT_EQ(after.impulseLength[0], c.expectedLength);
    g->adoptNow();
    for (int cab = 0; cab < 2; ++cab) {
      for (double v : liveSpectrum(*g, cab)) {
        ASSERT_TRUE(std::isfinite(v));
        // Preparation scales the largest bin magnitude to 1, so no real or imaginary part may
        // exceed 1 beyond rounding. This also catches a stored 1e300, which is finite.
        ASSERT_LE(std::fabs(v), 1.0 + 1e-9);
      }
    }
    const std::vector<float> in = gt::sine(3000, 150.0, 0.5, 44100.0);
    const gt::Stereo out = gt::run(*g, in, in, 512);
    for (std::size_t i = 0; i < in.size(); ++i) ASSERT_TRUE(std::isfinite(out.left[i]) && std::isfinite(out.right[i]));
  }
}

TEST(GorvaneProgramChange, TextsWithoutTerminatorsAreReadWithinTheirFields) {
  auto g = gorvaneAt(44100.0f);
  GorvaneProgram r = recordWithCabinets(g->program(0), 44100.0f, 100, 100);
  std::memset(r.name, 'N', sizeof r.name);
  // Fills both names at once. They lie back to back with the paths behind them, so an unbounded
  // read of the first would run on through the rest.
  std::memset(r.cabName, 'C', sizeof r.cabName);
  std::memset(r.cabPath, 'P', sizeof r.cabPath);
  ASSERT_TRUE(setPreset(*g, r));
  // The field has 64 bytes, and the last is given up for the terminator.
  EXPECT_EQ(std::string(g->cabNameText(0)), std::string(63, 'C'));
  EXPECT_EQ(std::string(g->cabNameText(1)), std::string(63, 'C'));
  char name[kVstMaxProgNameLen + 1] = {};
  g->getProgramName(name);
  // The name field has 25 bytes, but the host gets at most 23 characters plus the terminator.
  EXPECT_EQ(std::string(name), std::string(23, 'N'));
}

}  // namespace
