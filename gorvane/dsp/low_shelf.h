// Second-order low shelf on the shared Biquad record: gain g at DC, 1 at
// Nyquist (prewarped bilinear transform).
#pragma once

#include "core/biquad.h"

struct LowShelf {
  // f (Hz), q, g (linear gain below the shelf), rate (Hz). Writes the
  // coefficients and clears the four histories; the cached cut-off is left
  // alone. The cut-off is held as in every core design (core/biquad.h); a
  // rate that is not a design rate, or a design that comes out non-finite
  // (g < 0, a NaN), makes the record a plain pass-through.
  static void setup(double f, double q, double g, double rate, Biquad& record);
};
