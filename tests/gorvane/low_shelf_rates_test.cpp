// The low shelf over the host rates, with shelf frequencies that at the low
// rates lie past half the rate: the design holds them at 0.49 of the rate,
// as every core design does, and stays stable at any rate.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>

#include "gorvane/dsp/low_shelf.h"

namespace {

using cplx = std::complex<double>;

// The analog shelf (s^2 + sqrt(2g) s + g) / (s^2 + s/q + 1) through the
// prewarped bilinear transform: s = j tan(pi f / rate) / w, with w the
// tangent of the held shelf frequency (family constant for 2 pi).
cplx closedForm(double f0, double q, double g, double rate, double f) {
  const double held = std::min(f0, 0.49 * rate);
  const double w = std::tan(held * 6.28319304 / rate * 0.5);
  const cplx s(0.0, std::tan(std::numbers::pi * f / rate) / w);
  return (s * s + std::sqrt(2.0 * g) * s + g) / (s * s + s / q + 1.0);
}

// DFT of the section's impulse response at f.
cplx response(Biquad r, double rate, double f) {
  cplx acc = 0.0;
  for (int i = 0; i < (1 << 16); ++i) {
    acc += r.step(i == 0 ? 1.0 : 0.0) * std::polar(1.0, -2.0 * std::numbers::pi * f / rate * i);
  }
  return acc;
}

TEST(LowShelfOverRates, MatchesClosedFormOfTheHeldFrequency) {
  for (double rate : {8000.0, 11025.0, 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0}) {
    for (double f0 : {150.0, 720.0, 1000.0, 0.6 * rate, 2.0 * rate}) {
      for (double g : {0.3, 0.68}) {
        Biquad r;
        LowShelf::setup(f0, 0.7, g, rate, r);
        for (double fraction : {0.0, 0.001, 0.05, 0.2, 0.45, 0.5}) {
          const double f = fraction * rate;
          const cplx want = closedForm(f0, 0.7, g, rate, f);
          EXPECT_LT(std::abs(response(r, rate, f) - want), 1e-9 * std::abs(want))
              << f0 << " Hz, gain " << g << " at " << rate << ", f = " << f;
        }
      }
    }
  }
}

// Poles inside the unit circle (z^2 + c1 z + c2: |c2| < 1, |c1| < 1 + c2)
// for every rate; rates that are no rates give the pass-through.
TEST(LowShelfOverRates, StableAtAnyRate) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  for (double rate : {1.0, 100.0, 8000.0, 22050.0, 0.0, -1.0, -44100.0, nan, inf}) {
    for (double f0 : {150.0, 1000.0, 11450.0}) {
      Biquad r;
      LowShelf::setup(f0, 0.7, 0.3, rate, r);
      const double c1 = r.a1 * r.norm, c2 = r.a2 * r.norm;
      EXPECT_TRUE(std::isfinite(c1) && std::isfinite(c2)) << f0 << " Hz at " << rate;
      EXPECT_LT(std::fabs(c2), 1.0) << f0 << " Hz at " << rate;
      EXPECT_LT(std::fabs(c1), 1.0 + c2) << f0 << " Hz at " << rate;
      if (!(rate > 0.0 && std::isfinite(rate))) {
        for (double x : {0.5, -1.0}) EXPECT_EQ(r.step(x), x);
      }
    }
  }
}

}  // namespace
