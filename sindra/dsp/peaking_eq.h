// Second-order peaking filter on the family's Biquad record: gain g at the
// centre frequency, 1 at zero frequency and at Nyquist, bandwidth set by Q.
#pragma once

#include "core/biquad.h"

// Audio thread only (process); setup must not overlap process.
struct PeakingEq {
  Biquad filter;  // coefficients and histories; its cut-off field is unused
  double lastGain = 10, lastFreq = 10;  // key of the last process redesign
  double w = 0;                         // centre angle, radians per sample
  double K = 0, K2 = 0;                 // tan(w / 2) and its square
  double Q = 0;
  double rate = 0;  // Hz, the rate the filter runs at

  // Designs for gain (linear) at freq (Hz) with q at rate (Hz), clears the
  // histories and sets the cache to 10, so that the first process call
  // redesigns with its own values. Fixed peaks then run by filter.step.
  void setup(double gain, double freq, double q, double rate);

  // Redesigns when g or f differs exactly from the last process call (Q and
  // rate stay those of setup), then filters sample in place.
  // Outside the contract: a non-finite g acts as 1; f is held in
  // 1 Hz..0.49 x rate (NaN to 1 Hz): at or past Nyquist tan(w/2) turns
  // negative and the poles leave the unit circle, at 0 Hz they sit on it.
  // A sample that drives the output non-finite clears the histories and
  // gives 0. setup maps its gain and frequency the same way and raises a Q
  // below 1e-3 (or NaN) to 1e-3.
  void process(double g, double f, double* sample);
  // process's redesign alone: g and f mapped, a design when either differs
  // exactly from the last process call.
  void prepare(double g, double f);

  void design(double g, double f);
};
