// The family's second-order filter record and its shared high-pass and
// low-pass designs (bilinear transform with prewarping).
#pragma once

#include <cmath>

// Converts Hz to radians per second in every filter design of the family.
// Deliberately not 2*pi (6.283185307...): it is about 1.23 ppm larger, and
// the plug-ins' responses are defined with this value.
inline constexpr double kFilterTwoPi = 6.28319304;

// Coefficients are stored unnormalised; the output is multiplied by norm.
// A record starts all zero (its owner clears it). Designs of other blocks
// append their own cache fields after these ten by embedding this record
// first.
struct Biquad {
  double norm = 0;  // 1/a0
  double a1 = 0, a2 = 0;
  double b0 = 0, b1 = 0, b2 = 0;
  double x1 = 0, x2 = 0;  // previous inputs, x1 the most recent
  double y1 = 0, y2 = 0;  // previous outputs, y1 the most recent
  double cutoff = 0;      // Hz of the last high-/low-pass design (cache key)

  // The difference equation on one sample; coefficients as they stand.
  // A non-finite result (a NaN or infinite input, or a blown-up design)
  // restarts the section from silence instead of poisoning it for good.
  double step(double x) {
    const double y = (b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2) * norm;
    if (!std::isfinite(y)) {
      x1 = x2 = y1 = y2 = 0.0;
      return 0.0;
    }
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
  }
};

// Per-sample designs: recompute only when f differs exactly from the cached
// cut-off (a NaN always differs); Q and fs of later calls are then ignored.
// designCoefficients writes norm, a1, a2, b0, b1, b2 for f, q and fs and
// nothing else (histories and cached cut-off stay), for set-ups that run a
// section with fixed coefficients.
struct BiquadHighPass {
  static void designCoefficients(double f, double q, double fs, Biquad& record);
  static void process(double f, double q, double fs, Biquad& record, double* sample);
};

struct BiquadLowPass {
  static void designCoefficients(double f, double q, double fs, Biquad& record);
  static void process(double f, double q, double fs, Biquad& record, double* sample);
};
