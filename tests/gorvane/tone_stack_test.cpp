// Tone stack: the digital response against a nodal analysis of the network
// (a reference that knows nothing of the coefficient formulas), the lazy
// redesign, and bad knob values and samples.
#include "gorvane/dsp/tone_stack.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <tuple>
#include <vector>

namespace {

using cplx = std::complex<double>;
constexpr double kPi = std::numbers::pi;
// Capacitances in farads and resistances in ohms. The reference network and the stack under test
// take the same constants, so both describe one circuit.
constexpr double C1 = 4.7e-10, C2 = 2.2e-8, C3 = 2.2e-8;
constexpr double R1 = 250000, R2 = 1000000, R3 = 25000, R4 = 66000;

// V(OUT)/V(IN) of the network at complex frequency s, by nodal analysis.
// Zero resistances (pot ends, Contour 0) merge their nodes.
cplx networkResponse(double low, double mid, double high, double contour, cplx s) {
  // GND and IN come first because a merge keeps the lower number, which leaves the two nodes of
  // known voltage as representatives of their classes.
  enum { GND, IN, T, OUT, B, S, M, W, kNodes };
  struct Element {
    int a, b;
    bool capacitor;
    double value;
  };
  // Exponential taper of the Low knob: 0, 0.5 and 1 give about 0.00995, 0.0995 and 0.995. The
  // resistance from B to M therefore never reaches zero; its least value is about 9954 ohms.
  const double l = std::pow(10.0, 2.0 * (low - 1.001));
  // High and Mid each split one resistance in two around OUT and W, so at either end of the knob
  // one part is exactly zero. Contour only scales the resistor between IN and S.
  const std::vector<Element> elements = {
      {IN, T, true, C1},           {T, OUT, false, (1 - high) * R1}, {OUT, B, false, high * R1},
      {IN, S, false, contour * R4}, {S, B, true, C2},                 {B, M, false, l * R2},
      {M, W, false, (1 - mid) * R3}, {W, GND, false, mid * R3},      {S, W, true, C3},
  };
  std::array<int, kNodes> rep{};
  for (int i = 0; i < kNodes; ++i) rep[i] = i;
  // Follows the links until a node represents itself, so it gives the right class even after
  // several merges.
  auto find = [&](int i) {
    while (rep[i] != i) i = rep[i];
    return i;
  };
  // Merging must finish before the matrix is sized and filled, since a zero resistance has no
  // finite admittance. With Mid at 0, for example, W joins GND.
  for (const Element& e : elements) {
    if (!e.capacitor && e.value == 0.0) {
      int a = find(e.a), b = find(e.b);
      if (a > b) std::swap(a, b);  // keep GND / IN as representatives
      rep[b] = a;
    }
  }
  // Unknown node classes get matrix rows.
  std::array<int, kNodes> row{};
  int n = 0;
  // Only classes of unknown voltage are numbered. With no zero resistance there are six; High, Mid
  // and Contour all at 0 leave three: T, OUT and M.
  for (int i = 0; i < kNodes; ++i) row[i] = (find(i) == i && i != GND && i != IN) ? n++ : -1;
  // Driving IN with 1 V makes the voltage found at OUT the transfer ratio itself. For an unknown
  // class v is left untouched.
  auto known = [&](int cls, cplx& v) {
    if (cls == GND) return v = 0.0, true;
    if (cls == IN) return v = 1.0, true;
    return false;
  };
  std::vector<std::vector<cplx>> A(n, std::vector<cplx>(n + 1, 0.0));
  for (const Element& e : elements) {
    const int a = find(e.a), b = find(e.b);
    // Both ends are at the same voltage, so no current flows; this also skips the zero resistances
    // before the division below.
    if (a == b) continue;
    const cplx y = e.capacitor ? s * e.value : cplx(1.0 / e.value);
    // Kirchhoff's current law, written once for each end of the element. An end of known voltage
    // needs no equation, and a known neighbour moves to the right-hand column n.
    for (auto [p, q] : {std::pair{a, b}, std::pair{b, a}}) {
      if (row[p] < 0) continue;
      A[row[p]][row[p]] += y;
      cplx vq;
      if (known(q, vq)) A[row[p]][n] += y * vq;
      else A[row[p]][row[q]] -= y;
    }
  }
  // Gaussian elimination with partial pivoting.
  for (int c = 0; c < n; ++c) {
    // Taking the largest entry as pivot limits rounding error, as the admittances of capacitors
    // and resistors can differ by orders of magnitude.
    int piv = c;
    for (int r = c + 1; r < n; ++r)
      if (std::abs(A[r][c]) > std::abs(A[piv][c])) piv = r;
    std::swap(A[c], A[piv]);
    // The column is cleared above the pivot as well as below, so no back substitution is needed.
    // Rows are not scaled, which is why the result is divided by its diagonal entry.
    for (int r = 0; r < n; ++r) {
      if (r == c) continue;
      const cplx f = A[r][c] / A[c][c];
      for (int k = c; k <= n; ++k) A[r][k] -= f * A[c][k];
    }
  }
  // OUT may have been merged: with High at 1 it belongs to the class of T, so its row must be
  // looked up through the representative.
  const int out = find(OUT);
  cplx v;
  if (known(out, v)) return v;
  return A[row[out]][n] / A[row[out]][row[out]];
}

// Evaluates the transfer function on the unit circle by nested multiplication in z^-1. The
// denominator starts with 1 and adds the A terms, so their signs matter to anyone changing the
// stack's convention.
cplx digitalResponse(const ToneStack& t, double f, double rate) {
  const cplx zi = std::polar(1.0, -2.0 * kPi * f / rate);
  const cplx num = t.B0 + zi * (t.B1 + zi * (t.B2 + zi * t.B3));
  const cplx den = 1.0 + zi * (t.A1 + zi * (t.A2 + zi * t.A3));
  return num / den;
}

// Set-up alone does not compute the response for these knobs; the first processed sample does.
// That sample is 0, so the design is obtained without exciting the filter.
ToneStack designedStack(double low, double mid, double high, double contour, double rate) {
  ToneStack t;
  t.setup(C1, C2, C3, R1, R2, R3, R4, rate);
  double x = 0.0;
  t.process(low, mid, high, contour, x);
  return t;
}

using KnobsAndRate = std::tuple<double, double, double, double, double>;
class ToneStackResponse : public ::testing::TestWithParam<KnobsAndRate> {};

// The bilinear transform without prewarping maps the digital frequency f to
// the analog 2*rate*tan(pi*f/rate); there the two responses must agree.
TEST_P(ToneStackResponse, MatchesTheNetworkAtPrewarpedFrequencies) {
  const auto [low, mid, high, contour, rate] = GetParam();
  const ToneStack t = designedStack(low, mid, high, contour, rate);
  // Third-octave steps give 30 frequencies, the last about 16255 Hz, all well below Nyquist, where
  // the tangent grows without bound. At 176.4 kHz that last one maps to about 105100 rad/s instead
  // of 102100.
  for (double f = 20.0; f <= 20000.0; f *= std::pow(2.0, 1.0 / 3.0)) {
    const double warped = 2.0 * rate * std::tan(kPi * f / rate);
    const double want = std::abs(networkResponse(low, mid, high, contour, cplx(0, warped)));
    const double got = std::abs(digitalResponse(t, f, rate));
    ASSERT_NEAR(got, want, 1e-6 * want + 1e-9) << "f = " << f;
  }
  // Exactly 0 in exact arithmetic; the coefficients cancel to rounding.
  EXPECT_LT(std::abs(digitalResponse(t, 0.0, rate)), 1e-6) << "no DC path (below -120 dB)";
}

// Three values for each of five parameters make 243 cases. The knob ends matter most, as they
// produce the zero resistances that the reference has to merge.
INSTANTIATE_TEST_SUITE_P(KnobGrid, ToneStackResponse,
                         ::testing::Combine(::testing::Values(0.0, 0.5, 1.0),
                                            ::testing::Values(0.0, 0.3, 1.0),
                                            ::testing::Values(0.0, 0.6, 1.0),
                                            ::testing::Values(0.0, 0.5, 1.0),
                                            ::testing::Values(4 * 44100.0, 8 * 44100.0,
                                                              2 * 96000.0)));

// End to end through process(): a sine's settled amplitude.
double measuredGain(double low, double mid, double high, double contour, double f, double rate) {
  ToneStack t;
  t.setup(C1, C2, C3, R1, R2, R3, R4, rate);
  // One second is run and only its second half measured, so the start transient has time to die
  // away.
  const int total = static_cast<int>(rate), from = total / 2;
  double cc = 0, ss = 0, yc = 0, ys = 0;
  for (int n = 0; n < total; ++n) {
    double x = std::sin(2 * kPi * f * n / rate);
    t.process(low, mid, high, contour, x);
    if (n >= from) {
      const double c = std::cos(2 * kPi * f * n / rate), s = std::sin(2 * kPi * f * n / rate);
      cc += c * c;
      ss += s * s;
      yc += x * c;
      ys += x * s;
    }
  }
  // The sine and cosine parts are fitted separately, without a cross term. That holds because half
  // a second contains whole cycles of the test tones, 50 of them at 100 Hz; a frequency that does
  // not fit would need the full fit.
  return std::hypot(yc / cc, ys / ss);
}

struct GainCase {
  double contour, f, approx, tolerance;
};
class ToneStackGain : public ::testing::TestWithParam<GainCase> {};

// The tight check compares process() with the network, and the loose one compares it with fixed
// figures. The second is needed because a changed component constant would alter both sides of the
// first alike.
TEST_P(ToneStackGain, SineThroughProcessHasTheNetworksGain) {
  const GainCase c = GetParam();
  const double rate = 4 * 44100.0;
  const double got = measuredGain(0.5, 0.5, 0.5, c.contour, c.f, rate);
  const double warped = 2.0 * rate * std::tan(kPi * c.f / rate);
  EXPECT_NEAR(got, std::abs(networkResponse(0.5, 0.5, 0.5, c.contour, cplx(0, warped))), 1e-4);
  EXPECT_NEAR(got, c.approx, c.tolerance);
}

// Contour 0.5: a mid scoop (about 0.69, 0.43, 0.63); Contour 0: almost flat.
INSTANTIATE_TEST_SUITE_P(KnobsAtHalf, ToneStackGain,
                         ::testing::Values(GainCase{0.5, 100, 0.69, 0.01},
                                           GainCase{0.5, 1000, 0.43, 0.01},
                                           GainCase{0.5, 5000, 0.63, 0.01},
                                           GainCase{0.0, 100, 1.0, 0.05},
                                           GainCase{0.0, 1000, 1.0, 0.05},
                                           GainCase{0.0, 5000, 1.0, 0.05}));

// Redesign happens exactly when a knob value changes: a sentinel written into
// the coefficients survives a call with equal knobs and is replaced when any
// single knob moves by one ulp.
class ToneStackRedesign : public ::testing::TestWithParam<int> {};

TEST_P(ToneStackRedesign, OnlyWhenAValueChanges) {
  // All four values lie strictly inside 0 to 1, so the one-ulp step towards 1 below remains a
  // valid knob value.
  std::array<double, 4> knobs = {0.3, 0.6, 0.2, 0.8};
  ToneStack t;
  t.setup(C1, C2, C3, R1, R2, R3, R4, 4 * 44100.0);
  // The cached value after set-up lies outside the knob range, so no valid Low setting can match
  // it and the first sample has to design.
  EXPECT_EQ(t.cachedLow, 10.0);
  double x = 0.1;
  t.process(knobs[0], knobs[1], knobs[2], knobs[3], x);
  const double designedB0 = t.B0;
  ASSERT_NE(designedB0, 0.0) << "first sample after set-up designs";
  t.B0 = 42.0;
  t.process(knobs[0], knobs[1], knobs[2], knobs[3], x);
  EXPECT_EQ(t.B0, 42.0) << "equal knobs keep the design";
  knobs[GetParam()] = std::nextafter(knobs[GetParam()], 1.0);
  // Must be read before the call, which may change it; the last check needs the value that the
  // sample starts from.
  const double s1 = t.s1;
  double in = 0.5;
  t.process(knobs[0], knobs[1], knobs[2], knobs[3], in);
  EXPECT_NE(t.B0, 42.0) << "knob " << GetParam() << " changed";
  // One ulp of knob travel barely moves the coefficient, so the redesigned value is recognised by
  // its closeness to the first design.
  EXPECT_NEAR(t.B0, designedB0, 1e-9);
  EXPECT_EQ(in, t.B0 * 0.5 + s1) << "states carry over the redesign";
}

INSTANTIATE_TEST_SUITE_P(Knob, ToneStackRedesign, ::testing::Values(0, 1, 2, 3));

TEST(ToneStackRedesign, SetupForcesTheNextSampleToDesign) {
  ToneStack t;
  t.setup(C1, C2, C3, R1, R2, R3, R4, 4 * 44100.0);
  double x = 1.0;
  t.process(0.5, 0.5, 0.5, 0.5, x);
  t.B0 = 42.0;
  // Same components, rate and knobs as before: only the repeated set-up can cause the redesign.
  // Without it, a set-up at another rate with unmoved knobs would keep the old coefficients.
  t.setup(C1, C2, C3, R1, R2, R3, R4, 4 * 44100.0);
  EXPECT_EQ(t.s1, 0.0);
  EXPECT_EQ(t.s2, 0.0);
  EXPECT_EQ(t.s3, 0.0);
  x = 1.0;
  t.process(0.5, 0.5, 0.5, 0.5, x);
  EXPECT_NE(t.B0, 42.0);
}

// Knob values outside 0..1 (NaN as 0) act as the nearest valid value.
struct BadKnobCase {
  double given, actsAs;
};
class ToneStackBadKnob : public ::testing::TestWithParam<BadKnobCase> {};

TEST_P(ToneStackBadKnob, ActsAsTheLimitedValue) {
  const BadKnobCase c = GetParam();
  // One knob at a time is out of range while the others stay at 0.5, so a failure names the knob
  // whose limiting differs.
  for (int knob = 0; knob < 4; ++knob) {
    std::array<double, 4> bad = {0.5, 0.5, 0.5, 0.5}, good = bad;
    bad[knob] = c.given;
    good[knob] = c.actsAs;
    ToneStack a, b;
    a.setup(C1, C2, C3, R1, R2, R3, R4, 4 * 44100.0);
    b.setup(C1, C2, C3, R1, R2, R3, R4, 4 * 44100.0);
    // Running 50 samples lets a difference in coefficients show through the filter's memory as
    // well; exact equality requires identical designs.
    for (int n = 0; n < 50; ++n) {
      double xa = std::sin(0.05 * n), xb = xa;
      a.process(bad[0], bad[1], bad[2], bad[3], xa);
      b.process(good[0], good[1], good[2], good[3], xb);
      ASSERT_EQ(xa, xb) << "knob " << knob;
    }
  }
}

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
INSTANTIATE_TEST_SUITE_P(Values, ToneStackBadKnob,
                         ::testing::Values(BadKnobCase{kNan, 0.0}, BadKnobCase{kInf, 1.0},
                                           BadKnobCase{-kInf, 0.0}, BadKnobCase{1.5, 1.0},
                                           BadKnobCase{-0.2, 0.0}));

class ToneStackBadSample : public ::testing::TestWithParam<double> {};

TEST_P(ToneStackBadSample, OutputsSilenceAndStartsAfresh) {
  ToneStack t, fresh;
  t.setup(C1, C2, C3, R1, R2, R3, R4, 4 * 44100.0);
  fresh.setup(C1, C2, C3, R1, R2, R3, R4, 4 * 44100.0);
  // An ordinary sample first gives the stack a design and some history, so the later comparison
  // proves that the history was dropped.
  double x = 0.7;
  t.process(0.5, 0.5, 0.5, 0.5, x);
  x = GetParam();
  t.process(0.5, 0.5, 0.5, 0.5, x);
  EXPECT_EQ(x, 0.0);
  // The fresh stack designs on its first sample here, while the other keeps or renews its design.
  // Bitwise equal outputs need equal coefficients and no trace of 0.7 or of the bad sample.
  for (int n = 0; n < 50; ++n) {
    double a = std::sin(0.1 * n), b = a;
    t.process(0.5, 0.5, 0.5, 0.5, a);
    fresh.process(0.5, 0.5, 0.5, 0.5, b);
    ASSERT_EQ(a, b);
  }
}

INSTANTIATE_TEST_SUITE_P(Samples, ToneStackBadSample, ::testing::Values(kNan, kInf, -kInf));

}  // namespace
