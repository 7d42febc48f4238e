#include "core/biquad.h"

#include <cmath>

namespace {

// Shared denominator of both designs; returns w^2 for the low-pass numerator.
double designDenominator(double f, double q, double fs, Biquad& r) {
  const double w = prewarp(f, fs);
  const double w2 = w * w;
  r.norm = 1.0 / (w2 + w / q + 1.0);
  r.a1 = 2.0 * (w2 - 1.0);
  r.a2 = w2 - w / q + 1.0;
  return w2;
}

}  // namespace

void BiquadHighPass::designCoefficients(double f, double q, double fs, Biquad& r) {
  if (!isDesignRate(fs)) {
    r.setPassThrough();
    return;
  }
  designDenominator(f, q, fs, r);
  r.b0 = 1.0;
  r.b1 = -2.0;
  r.b2 = 1.0;
}

void BiquadLowPass::designCoefficients(double f, double q, double fs, Biquad& r) {
  if (!isDesignRate(fs)) {
    r.setPassThrough();
    return;
  }
  const double w2 = designDenominator(f, q, fs, r);
  r.b0 = w2;
  r.b1 = 2.0 * w2;
  r.b2 = w2;
}

void BiquadHighPass::process(double f, double q, double fs, Biquad& r, double* sample) {
  // A cleared record caches 0, so f = 0 skips the design and its zero norm gives silence.
  if (!(f == r.cutoff)) {
    r.cutoff = f;
    designCoefficients(f, q, fs, r);
  }
  *sample = r.step(*sample);
}

void BiquadLowPass::process(double f, double q, double fs, Biquad& r, double* sample) {
  if (!(f == r.cutoff)) {
    r.cutoff = f;
    designCoefficients(f, q, fs, r);
  }
  *sample = r.step(*sample);
}
