// Set-ups for second-order sections that run with fixed coefficients (the
// amplifier's low-passes and DC blocker, the cabinets' sections after a
// sample-rate design). Same formulas as the per-sample designs in
// core/biquad.h, but they also reset the histories and leave the cached
// cut-off untouched.
#pragma once

#include "core/biquad.h"

// The DC blocker's preset input history: the shaper's output for input 0,
// which a silent chain feeds the high-pass, so it starts without a step.
inline constexpr double kHighPassPresetInput = 0.001348233;

// Low-pass at f (Hz), q, rate (Hz); all four histories 0.
void setupBiquadLowPass(double f, double q, double rate, Biquad& record);

// High-pass at f (Hz), q, rate (Hz); x1 = x2 = kHighPassPresetInput,
// y1 = y2 = 0.
void setupBiquadHighPass(double f, double q, double rate, Biquad& record);

// The core designs hold the cut-off below half the rate and pass through at
// a rate that is not a design rate; a design that still comes out non-finite
// (a NaN cut-off, Q 0) turns the record into a plain pass-through instead of
// a filter that would fill its histories with NaN.
