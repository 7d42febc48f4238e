/*
 * Computes one low-shelf section's coefficients and clears its histories, ending in a pass-through
 * when no finite design results.
 */
#include "gorvane/dsp/low_shelf.h"

#include <cmath>

#include "gorvane/dsp/section_design_guard.h"

void LowShelf::setup(double f, double q, double g, double rate, Biquad& r) {
  if (!isDesignRate(rate)) {
    r.setPassThrough();
    r.x1 = r.x2 = r.y1 = r.y2 = 0.0;
    return;
  }
  const double w = prewarp(f, rate);
  const double w2 = w * w;
  const double root = std::sqrt(2.0 * g);
  r.norm = 1.0 / (w2 + w / q + 1.0);
  r.a1 = 2.0 * (w2 - 1.0);
  r.a2 = w2 - w / q + 1.0;
  // At DC the b terms sum to 4*g*w2 and the denominator to 4*w2, giving g.
  r.b0 = g * w2 + root * w + 1.0;
  r.b1 = 2.0 * (g * w2 - 1.0);
  r.b2 = g * w2 - root * w + 1.0;
  r.x1 = r.x2 = r.y1 = r.y2 = 0.0;
  passThroughIfNonFinite(r);
}
