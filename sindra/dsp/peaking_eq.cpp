#include "sindra/dsp/peaking_eq.h"

#include <cmath>

#include "sindra/dsp/input_guards.h"

namespace {

// Smallest Q accepted; Q <= 0 would divide by zero or push the poles out.
constexpr double kMinQ = 1e-3;

double sanitizeGain(double g) { return std::isfinite(g) ? g : 1.0; }

// Lowest centre frequency (Hz). At 0 Hz the design has a double pole on z = 1
// that only the zeros cancel, so rounding would accumulate without bound.
constexpr double kMinCentreHz = 1.0;

double sanitizeCentre(double f, double rate) {
  if (!(f >= kMinCentreHz)) return kMinCentreHz;  // also catches NaN
  return limitCutoff(f, rate);  // the hold of every core design
}

}  // namespace

void PeakingEq::design(double g, double f) {
  w = f * kFilterTwoPi / rate;
  K = std::tan(w / 2.0);
  K2 = K * K;
  filter.norm = 1.0 / (1.0 + K / Q + K2);
  filter.a1 = 2.0 * (K2 - 1.0);
  filter.a2 = 1.0 - K / Q + K2;
  filter.b0 = 1.0 + g * K / Q + K2;
  filter.b1 = 2.0 * (K2 - 1.0);
  filter.b2 = 1.0 - g * K / Q + K2;
}

void PeakingEq::setup(double gain, double freq, double q, double rateHz) {
  rate = sanitizeRate(rateHz);
  Q = q > kMinQ ? q : kMinQ;  // also catches NaN
  design(sanitizeGain(gain), sanitizeCentre(freq, rate));
  lastGain = 10.0;
  lastFreq = 10.0;
  filter.x1 = filter.x2 = filter.y1 = filter.y2 = 0.0;
}

void PeakingEq::prepare(double g, double f) {
  g = sanitizeGain(g);
  f = sanitizeCentre(f, rate);
  if (g != lastGain || f != lastFreq) {
    lastGain = g;
    lastFreq = f;
    design(g, f);
  }
}

void PeakingEq::process(double g, double f, double* sample) {
  prepare(g, f);
  const double y = filter.step(*sample);
  if (!std::isfinite(y)) {
    // A NaN or overflowing sample would otherwise stay in the histories.
    filter.x1 = filter.x2 = filter.y1 = filter.y2 = 0.0;
    *sample = 0.0;
    return;
  }
  *sample = y;
}
