// The small fixed sections of Sindra's chain: one-pole low-passes, RC
// coupling high-passes, the inductor treble-cut section and the first-order
// voicing shelves. Designs reset the states; steps run on the audio thread.
#pragma once

#include "core/biquad.h"

struct OnePoleLowPass {
  double a = 0, oneMinusA = 0;
  double state = 0;  // previous output

  // period T and time constant tau in seconds.
  void design(double period, double tau) {
    a = period / (period + tau);
    oneMinusA = 1.0 - a;
    state = 0.0;
  }
  double step(double x) {
    const double y = a * x + oneMinusA * state;
    state = y;
    return y;
  }
};

struct RcHighPass {
  double coef = 0;
  double yPrev = 0, xPrev = 0;

  // xStart presets the input state: a steady input at that level gives 0.
  void design(double period, double rc, double xStart) {
    coef = rc / (rc + period);
    yPrev = 0.0;
    xPrev = xStart;
  }
  double step(double x) {
    const double y = coef * (x - xPrev) + coef * yPrev;
    xPrev = x;
    yPrev = y;
    return y;
  }
};

// H(s) = R2 (sL + R1) / (sL (R1 + R2) + R1 R2): gain 1 at DC, falling to
// R2 / (R1 + R2) at high frequencies. Bilinear, no pre-warping.
struct InductorSection {
  static constexpr double kHenry = 5.0;
  static constexpr double kR1 = 80000.0;
  static constexpr double kR2 = 100000.0;

  double norm = 0, a1 = 0, b0 = 0, b1 = 0;
  double x1 = 0, y1 = 0;

  void design(double rate) {
    const double K = 2.0 * rate;
    norm = 1.0 / (K * kHenry * (kR1 + kR2) + kR1 * kR2);
    a1 = kR1 * kR2 - K * kHenry * (kR1 + kR2);
    b0 = kR2 * (K * kHenry + kR1);
    b1 = kR2 * (kR1 - K * kHenry);
    x1 = y1 = 0.0;
  }
  double step(double x) {
    const double y = norm * (b0 * x + b1 * x1 - a1 * y1);
    x1 = x;
    y1 = y;
    return y;
  }
};

// H(s) = (sC + 1/R1) / (sC + 1/R1 + 1/R2) (C parallel to R1 in series, R2
// to ground) by backward Euler s = rate (1 - z^-1), in a Biquad record run by
// its plain step. Gain R2 / (R1 + R2) at DC, rising towards 1.
inline void designFirstOrderShelf(Biquad& r, double C, double R1, double R2, double rate) {
  const double c = C * rate;
  r.norm = 1.0 / (c + 1.0 / R1 + 1.0 / R2);
  r.a1 = -c;
  r.a2 = 0.0;
  r.b0 = c + 1.0 / R1;
  r.b1 = -c;
  r.b2 = 0.0;
  r.x1 = r.x2 = r.y1 = r.y2 = 0.0;
}
