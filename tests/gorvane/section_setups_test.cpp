// Fixed-coefficient second-order set-ups (low shelf, low-pass, DC-blocking
// high-pass): responses against the closed-form analog prototypes, the
// histories they leave, and designs that cannot be made.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <numbers>

#include "core/biquad.h"
#include "gorvane/dsp/low_shelf.h"
#include "gorvane/dsp/section_setups.h"

namespace {

using cplx = std::complex<double>;
constexpr double kPi = std::numbers::pi;

cplx recordResponse(const Biquad& r, double f, double rate) {
  const cplx zi = std::polar(1.0, -2.0 * kPi * f / rate);
  return (r.b0 + zi * (r.b1 + zi * r.b2)) / (1.0 / r.norm + zi * (r.a1 + zi * r.a2));
}

enum class Kind { kShelf, kLowPass, kHighPass };

struct SectionCase {
  Kind kind;
  double f, q, g, rate;
};

// The analog prototype of each design in s normalised by the prewarped
// cut-off w, evaluated where the bilinear transform puts frequency f:
// s = j tan(pi f / rate). w uses the family's 6.28319304, the frequency axis
// the true pi.
cplx prototype(const SectionCase& c, double f) {
  const double w = std::tan(c.f * 6.28319304 / c.rate * 0.5);
  const cplx s(0.0, std::tan(kPi * f / c.rate));
  const cplx den = s * s + (w / c.q) * s + w * w;
  switch (c.kind) {
    case Kind::kShelf: return (s * s + std::sqrt(2.0 * c.g) * w * s + c.g * w * w) / den;
    case Kind::kLowPass: return w * w / den;
    case Kind::kHighPass: return s * s / den;
  }
  return 0.0;
}

void design(const SectionCase& c, Biquad& r) {
  switch (c.kind) {
    case Kind::kShelf: LowShelf::setup(c.f, c.q, c.g, c.rate, r); break;
    case Kind::kLowPass: setupBiquadLowPass(c.f, c.q, c.rate, r); break;
    case Kind::kHighPass: setupBiquadHighPass(c.f, c.q, c.rate, r); break;
  }
}

class SectionResponse : public ::testing::TestWithParam<SectionCase> {};

TEST_P(SectionResponse, MatchesTheClosedForm) {
  const SectionCase c = GetParam();
  Biquad r;
  design(c, r);
  for (double f = 10.0; f < 0.5 * c.rate; f *= 1.5) {
    const cplx want = prototype(c, f);
    ASSERT_NEAR(std::abs(recordResponse(r, f, c.rate)), std::abs(want), 1e-9 * std::abs(want) + 1e-12)
        << "f = " << f;
  }
  const double dc = std::abs(recordResponse(r, 0.0, c.rate));
  const double nyquist = std::abs(recordResponse(r, 0.5 * c.rate, c.rate));
  switch (c.kind) {
    case Kind::kShelf:
      EXPECT_NEAR(dc, c.g, 1e-9);
      EXPECT_NEAR(nyquist, 1.0, 1e-9);
      break;
    case Kind::kLowPass:
      EXPECT_NEAR(dc, 1.0, 1e-9);
      EXPECT_NEAR(nyquist, 0.0, 1e-12);
      break;
    case Kind::kHighPass:
      EXPECT_NEAR(dc, 0.0, 1e-12);
      EXPECT_NEAR(nyquist, 1.0, 1e-9);
      break;
  }
}

// The sections of the amplifier chain at 4x and 8x of 44.1 kHz, the cabinet
// low-pass at the host rate, and a shelf near Nyquist, which no amplifier
// setting uses.
INSTANTIATE_TEST_SUITE_P(
    Designs, SectionResponse,
    ::testing::Values(SectionCase{Kind::kShelf, 1000, 0.7, 0.3, 4 * 44100.0},
                      SectionCase{Kind::kShelf, 150, 0.7, 0.68, 4 * 44100.0},
                      SectionCase{Kind::kShelf, 720, 0.7, 0.5, 8 * 44100.0},
                      SectionCase{Kind::kShelf, 1000, 0.7, 0.3, 44100.0},
                      SectionCase{Kind::kLowPass, 10000, 0.7, 0, 4 * 44100.0},
                      SectionCase{Kind::kLowPass, 6000, 0.7, 0, 8 * 44100.0},
                      SectionCase{Kind::kLowPass, 10000, 0.7, 0, 44100.0},
                      SectionCase{Kind::kHighPass, 2, 0.7, 0, 4 * 44100.0},
                      SectionCase{Kind::kHighPass, 10, 0.7, 0, 48000.0}));

// Set-ups reset the histories and leave the cached cut-off as it was (the
// per-sample designs of the record compare against it).
class SectionHistories : public ::testing::TestWithParam<Kind> {};

TEST_P(SectionHistories, AreResetAndTheCutoffKept) {
  Biquad r;
  r.x1 = r.x2 = r.y1 = r.y2 = 3.0;
  r.cutoff = 1234.0;
  design(SectionCase{GetParam(), 1000, 0.7, 0.3, 176400}, r);
  EXPECT_EQ(r.cutoff, 1234.0);
  EXPECT_EQ(r.y1, 0.0);
  EXPECT_EQ(r.y2, 0.0);
  const double presetInput = GetParam() == Kind::kHighPass ? kHighPassPresetInput : 0.0;
  EXPECT_EQ(r.x1, presetInput);
  EXPECT_EQ(r.x2, presetInput);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SectionHistories,
                         ::testing::Values(Kind::kShelf, Kind::kLowPass, Kind::kHighPass));

// The DC blocker behind the shaper: a silent chain feeds it the shaper's
// output for 0, and it starts on that without a step; true silence instead
// shows the preset as a first output of -preset * norm.
TEST(DcBlocker, PresetHistoryAvoidsTheStartStep) {
  Biquad r;
  setupBiquadHighPass(2, 0.7, 4 * 44100.0, r);
  EXPECT_EQ(r.step(0.001348233), 0.0);
  for (int n = 0; n < 100; ++n) ASSERT_NEAR(r.step(0.001348233), 0.0, 1e-15);

  Biquad silent;
  setupBiquadHighPass(2, 0.7, 4 * 44100.0, silent);
  EXPECT_DOUBLE_EQ(silent.step(0.0), -0.001348233 * silent.norm);
}

// A design that cannot be made becomes a pass-through, never NaN.
struct BadDesign {
  const char* name;
  SectionCase c;
};
void PrintTo(const BadDesign& b, std::ostream* os) { *os << b.name; }

class SectionBadDesign : public ::testing::TestWithParam<BadDesign> {};

TEST_P(SectionBadDesign, BecomesAPassThrough) {
  for (Kind kind : {Kind::kShelf, Kind::kLowPass, Kind::kHighPass}) {
    SectionCase c = GetParam().c;
    c.kind = kind;
    if (kind != Kind::kShelf && c.g < 0) continue;  // gain only matters to the shelf
    Biquad r;
    design(c, r);
    for (double x : {0.5, -1.0, 0.25}) ASSERT_EQ(r.step(x), x) << int(kind);
  }
}

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
INSTANTIATE_TEST_SUITE_P(
    Cases, SectionBadDesign,
    ::testing::Values(BadDesign{"ZeroRate", {Kind::kShelf, 1000, 0.7, 0.3, 0.0}},
                      BadDesign{"NanRate", {Kind::kShelf, 1000, 0.7, 0.3, kNan}},
                      BadDesign{"NanFrequency", {Kind::kShelf, kNan, 0.7, 0.3, 44100}},
                      BadDesign{"ZeroQ", {Kind::kShelf, 1000, 0.0, 0.3, 44100}},
                      BadDesign{"NegativeShelfGain", {Kind::kShelf, 1000, 0.7, -1.0, 44100}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
