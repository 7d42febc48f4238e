/*
 * Each set-up designs, then writes the histories, and checks for finite values last, so that the
 * pass-through fallback also clears the preset input history.
 */
#include "gorvane/dsp/section_setups.h"

#include "gorvane/dsp/section_design_guard.h"

void setupBiquadLowPass(double f, double q, double rate, Biquad& r) {
  BiquadLowPass::designCoefficients(f, q, rate, r);
  r.x1 = r.x2 = r.y1 = r.y2 = 0.0;
  passThroughIfNonFinite(r);
}

void setupBiquadHighPass(double f, double q, double rate, Biquad& r) {
  BiquadHighPass::designCoefficients(f, q, rate, r);
  r.x1 = r.x2 = kHighPassPresetInput;
  r.y1 = r.y2 = 0.0;
  passThroughIfNonFinite(r);
}
