/*
 * Filters samples through a third-order section whose coefficients follow four knobs. The work is
 * split by how often it changes: setup() reduces the components to products once per rate,
 * design() combines these with the knob values, and process() runs the recursion on each sample.
 * setup() has to come first, since design() reads its products and powers of c. The filter states
 * survive a knob change; only setup() or a non-finite output clears them.
 */
#include "gorvane/dsp/tone_stack.h"

#include <algorithm>
#include <cmath>

#include "core/clamp_unit.h"

namespace {

// Low taper: l = 10^(2*(Low - 1.001)), just under 0.01 .. 1.
constexpr double kTaperDecades = 2.0;
constexpr double kTaperOffset = 1.001;

}  // namespace

void ToneStack::setup(double C1, double C2, double C3, double R1, double R2, double R3, double R4,
                      double rate) {
  c = 2.0 * rate;
  c2 = c * c;
  c3 = c2 * c;

  const double C12 = C1 * C2, C13 = C1 * C3, C23 = C2 * C3, C123 = C1 * C2 * C3;
  const double R33 = R3 * R3;
  p.b1t = C1 * R1;
  p.b1m = C3 * R3;
  p.b1l = (C1 + C2) * R2;
  p.b10 = (C1 + C2) * R3;

  p.b2mm = -(C13 + C23) * R33;
  p.b2m = C13 * R1 * R3 + (C13 + C23) * R33;
  p.b2l = C12 * R1 * R2;
  p.b2lm = (C13 + C23) * R2 * R3;
  p.b20 = C12 * R1 * R3;
  p.b2rt = (C12 + C13) * R1 * R4;
  p.b2rl = (C12 + C13) * R2 * R4;
  p.b2r0 = (C12 + C13) * R3 * R4;

  p.b3lm = C123 * R1 * R2 * R3;
  // This and the next product differ only in sign, so together they contribute m - m*m: zero at
  // both ends of Mid, 0.25 of the product at m = 0.5.
  p.b3mm = -C123 * R1 * R33;
  p.b3m = C123 * R1 * R33;
  p.b3rlm = C123 * R2 * R3 * R4;
  p.b3rmm = -C123 * R33 * R4;
  p.b3rm = C123 * R33 * R4;
  p.b3rt = C123 * R1 * R3 * R4;
  p.b3rtm = -C123 * R1 * R3 * R4;
  p.b3rtl = C123 * R1 * R2 * R4;

  p.a10 = C1 * R1 + C1 * R3 + C2 * R3;
  p.a1m = C3 * R3;
  p.a1l = (C1 + C2) * R2;
  p.a1r0 = (C2 + C3) * R4;

  p.a2m = C13 * R1 * R3 + (C13 + C23) * R33;
  p.a2lm = (C13 + C23) * R2 * R3;
  p.a2mm = -(C13 + C23) * R33;
  p.a2l = C12 * R1 * R2;
  p.a20 = C12 * R1 * R3;
  p.a2rm = -C23 * R3 * R4;
  p.a2rl = (C12 + C13 + C23) * R2 * R4;
  p.a2r0 = (C12 + C13) * R1 * R4 + (C12 + C13 + C23) * R3 * R4;

  p.a3lm = C123 * R1 * R2 * R3;
  p.a3mm = -C123 * R1 * R33;
  p.a3m = C123 * R1 * R33;
  p.a3rlm = C123 * R2 * R3 * R4;
  p.a3rmm = -C123 * R33 * R4;
  // Two circuit terms share the monomial k*m, so this field turns negative when R1 exceeds R3.
  p.a3rm = C123 * (R33 * R4 - R1 * R3 * R4);
  p.a3rl = C123 * R1 * R2 * R4;
  p.a3r0 = C123 * R1 * R3 * R4;

  cachedLow = cachedMid = cachedHigh = cachedContour = 10.0;
  s1 = s2 = s3 = 0.0;
}

void ToneStack::design(double low, double mid, double high, double contour) {
  // Low = 0 gives 10^-2.002, about 0.00995, so l stays above zero.
  const double l = std::pow(10.0, kTaperDecades * (low - kTaperOffset));
  const double m = mid, t = high, k = contour;
  const double mm = m * m, lm = l * m;

  const double b1 = t * p.b1t + m * p.b1m + l * p.b1l + p.b10;
  const double b2 = mm * p.b2mm + m * p.b2m + l * p.b2l + lm * p.b2lm + p.b20 +
                    k * (t * p.b2rt + l * p.b2rl + p.b2r0);
  const double b3 = lm * p.b3lm + mm * p.b3mm + m * p.b3m +
                    k * (lm * p.b3rlm + mm * p.b3rmm + m * p.b3rm + t * p.b3rt + t * m * p.b3rtm +
                         t * l * p.b3rtl);
  const double a1 = p.a10 + m * p.a1m + l * p.a1l + k * p.a1r0;
  const double a2 = m * p.a2m + lm * p.a2lm + mm * p.a2mm + l * p.a2l + p.a20 +
                    k * (m * p.a2rm + l * p.a2rl + p.a2r0);
  const double a3 = lm * p.a3lm + mm * p.a3mm + m * p.a3m +
                    k * (lm * p.a3rlm + mm * p.a3rmm + m * p.a3rm + l * p.a3rl + p.a3r0);

  // Substituting s = c*(1 - z^-1)/(1 + z^-1) and multiplying by (1 + z^-1)^3 gives these sums. The
  // a1 signs + + - - come from (1 - z^-1)*(1 + z^-1)^2, and the factors 1, -3, 3, -1 on a3 from (1
  // - z^-1)^3.
  const double D0 = 1.0 + a1 * c + a2 * c2 + a3 * c3;
  const double D1 = 3.0 + a1 * c - a2 * c2 - 3.0 * a3 * c3;
  const double D2 = 3.0 - a1 * c - a2 * c2 + 3.0 * a3 * c3;
  const double D3 = 1.0 - a1 * c + a2 * c2 - a3 * c3;
  // With no constant term in the numerator, N0 to N3 add up to zero, which blocks DC.
  const double N0 = b1 * c + b2 * c2 + b3 * c3;
  const double N1 = b1 * c - b2 * c2 - 3.0 * b3 * c3;
  const double N2 = -b1 * c - b2 * c2 + 3.0 * b3 * c3;
  const double N3 = -b1 * c + b2 * c2 - b3 * c3;

  B0 = N0 / D0;
  B1 = N1 / D0;
  B2 = N2 / D0;
  B3 = N3 / D0;
  A1 = D1 / D0;
  A2 = D2 / D0;
  A3 = D3 / D0;
}

void ToneStack::prepare(double low, double mid, double high, double contour) {
  low = clampUnit(low);
  mid = clampUnit(mid);
  high = clampUnit(high);
  contour = clampUnit(contour);
  // The values must be limited before this test: a NaN compares unequal to everything and would
  // force a new design on each call.
  if (low != cachedLow || mid != cachedMid || high != cachedHigh || contour != cachedContour) {
    design(low, mid, high, contour);
    cachedLow = low;
    cachedMid = mid;
    cachedHigh = high;
    cachedContour = contour;
  }
}

void ToneStack::process(double low, double mid, double high, double contour, double& sample) {
  prepare(low, mid, high, contour);

  const double x = sample;
  const double y = B0 * x + s1;
  // Each state reads the next one's value from the previous sample, so s1, s2, s3 must be updated
  // in this order.
  s1 = B1 * x + s2 - A1 * y;
  s2 = B2 * x + s3 - A2 * y;
  s3 = B3 * x - A3 * y;
  // By now the bad y has already entered the states through the A terms; left there, it would
  // spoil all later output.
  if (!std::isfinite(y)) {
    s1 = s2 = s3 = 0.0;
    sample = 0.0;
    return;
  }
  sample = y;
}
