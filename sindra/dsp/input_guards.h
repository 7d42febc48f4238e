// Mappings for values that reach a block from outside its contract (host
// automation, a foreign chunk, a broken sample rate). Finite values in range
// pass unchanged, so the blocks keep their exact behaviour there.
#pragma once

#include <cmath>

#include "core/clamp_unit.h"

// Oversampled rate at construction (2 x 44100 Hz); stands in for a rate that
// is zero, negative or not finite, so that no design divides by it.
inline constexpr double kFallbackRate = 88200.0;

inline double sanitizeRate(double rate) {
  return (std::isfinite(rate) && rate > 0.0) ? rate : kFallbackRate;
}
