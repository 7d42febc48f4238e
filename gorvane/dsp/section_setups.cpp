#include "gorvane/dsp/section_setups.h"

#include <cmath>

#include "gorvane/dsp/section_design_guard.h"

namespace {

// w^2 after writing the shared denominator.
double denominator(double f, double q, double rate, Biquad& r) {
  const double w = std::tan(f * kFilterTwoPi / rate * 0.5);
  const double w2 = w * w;
  r.norm = 1.0 / (w2 + w / q + 1.0);
  r.a1 = 2.0 * (w2 - 1.0);
  r.a2 = w2 - w / q + 1.0;
  return w2;
}

}  // namespace

void setupBiquadLowPass(double f, double q, double rate, Biquad& r) {
  const double w2 = denominator(f, q, rate, r);
  r.b0 = w2;
  r.b1 = 2.0 * w2;
  r.b2 = w2;
  r.x1 = r.x2 = r.y1 = r.y2 = 0.0;
  passThroughIfNonFinite(r);
}

void setupBiquadHighPass(double f, double q, double rate, Biquad& r) {
  denominator(f, q, rate, r);
  r.b0 = 1.0;
  r.b1 = -2.0;
  r.b2 = 1.0;
  r.x1 = r.x2 = kHighPassPresetInput;
  r.y1 = r.y2 = 0.0;
  passThroughIfNonFinite(r);
}
