// The family's second-order filter record and its shared high-pass and
// low-pass designs (bilinear transform with prewarping).
#pragma once

#include <cmath>

// Converts Hz to radians per second in every filter design of the family.
// Deliberately not 2*pi (6.283185307...): it is about 1.23 ppm larger, and
// the plug-ins' responses are defined with this value.
inline constexpr double kFilterTwoPi = 6.28319304;

// Highest cut-off (or centre) of every second-order design, as a fraction of
// the rate. Towards half the rate the prewarp's tangent runs to its pole
// (kFilterTwoPi is a little above 2*pi, so 0.5 itself is already past it)
// and beyond it turns negative, which puts the poles outside the unit
// circle; a host running at a low rate reaches that with ordinary settings.
inline constexpr double kMaxCutoffFraction = 0.49;

// A rate a design can be made for: finite and above 0. For any other a
// design is the pass-through y = x.
inline bool isDesignRate(double fs) { return std::isfinite(fs) && fs > 0.0; }

// The cut-off a design uses: f, held at kMaxCutoffFraction of fs (a design
// rate). Cut-offs below the hold, and a NaN, pass unchanged.
inline double limitCutoff(double f, double fs) {
  const double highest = kMaxCutoffFraction * fs;
  return f > highest ? highest : f;
}

// The prewarped tan(f * kFilterTwoPi / fs * 0.5) of every design, f limited
// as above; fs must be a design rate.
inline double prewarp(double f, double fs) {
  return std::tan(limitCutoff(f, fs) * kFilterTwoPi / fs * 0.5);
}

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

  // Coefficients of y = x; the histories stay.
  void setPassThrough() {
    norm = 1.0;
    a1 = a2 = 0.0;
    b0 = 1.0;
    b1 = b2 = 0.0;
  }
};

// Per-sample designs: recompute only when f differs exactly from the cached
// cut-off (a NaN always differs); Q and fs of later calls are then ignored.
// The cut-off is held at kMaxCutoffFraction of fs, and a rate that is not a
// design rate gives the pass-through, so no rate makes a section unstable.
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
