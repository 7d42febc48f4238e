// The peaking filter over the rates it may run at, with centres that at the
// low rates lie past half the rate: the centre is held at 0.49 of the rate,
// as in every core design, and the filter stays stable.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

#include "sindra/dsp/peaking_eq.h"

namespace {

using cplx = std::complex<double>;

// The analog peak (s^2 + s g/Q + 1) / (s^2 + s/Q + 1) with the centre at
// K = tan(held x 6.28319304 / rate / 2), evaluated at s = j tan(pi f / rate) / K.
cplx closedForm(double f0, double q, double g, double rate, double f) {
  const double held = std::min(f0, 0.49 * rate);
  const double K = std::tan(held * 6.28319304 / rate / 2.0);
  const cplx s(0.0, std::tan(std::numbers::pi * f / rate) / K);
  return (s * s + s * g / q + 1.0) / (s * s + s / q + 1.0);
}

// DFT at f of the impulse response of the running filter.
cplx response(PeakingEq& eq, double g, double f0, double rate, double f) {
  cplx acc = 0.0;
  for (int i = 0; i < (1 << 16); ++i) {
    double x = i == 0 ? 1.0 : 0.0;
    eq.process(g, f0, &x);
    acc += x * std::polar(1.0, -2.0 * std::numbers::pi * f / rate * i);
  }
  return acc;
}

TEST(PeakingEqOverRates, MatchesClosedFormOfTheHeldCentre) {
  for (double rate : {8000.0, 11025.0, 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0}) {
    for (double f0 : {550.0, 3000.0, 6500.0, 0.6 * rate}) {
      const double g = 1.585, q = 0.95;
      for (double fraction : {0.0, 0.01, 0.1, 0.3, 0.45, 0.5}) {
        const double f = fraction * rate;
        PeakingEq eq;
        eq.setup(g, f0, q, rate);
        const cplx got = response(eq, g, f0, rate, f);
        const cplx want = closedForm(f0, q, g, rate, f);
        EXPECT_LT(std::abs(got - want), 1e-9 * std::abs(want)) << f0 << " Hz at " << rate << ", f = " << f;
      }
      PeakingEq eq;
      eq.setup(g, f0, q, rate);
      const double c1 = eq.filter.a1 * eq.filter.norm, c2 = eq.filter.a2 * eq.filter.norm;
      EXPECT_LT(std::fabs(c2), 1.0);  // poles inside the unit circle
      EXPECT_LT(std::fabs(c1), 1.0 + c2);
    }
  }
}

}  // namespace
