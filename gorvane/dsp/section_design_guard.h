// Shared by the fixed-section set-ups: a record whose design is not finite
// becomes y = x with cleared histories.
#pragma once

#include <cmath>

#include "core/biquad.h"

inline void passThroughIfNonFinite(Biquad& r) {
  if (std::isfinite(r.norm) && std::isfinite(r.a1) && std::isfinite(r.a2) &&
      std::isfinite(r.b0) && std::isfinite(r.b1) && std::isfinite(r.b2)) {
    return;
  }
  r.norm = 1.0;
  r.a1 = r.a2 = 0.0;
  r.b0 = 1.0;
  r.b1 = r.b2 = 0.0;
  r.x1 = r.x2 = r.y1 = r.y2 = 0.0;
}
