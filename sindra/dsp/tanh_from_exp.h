// tanh(x) in the form the limiter and the saturation are defined with:
// (e - 1) / (e + 1), e = exp(2x).
#pragma once

#include <algorithm>
#include <cmath>

// exp's argument is capped at 40, where the quotient is already 1 in double;
// past about 709.8 it would be inf / inf. Every finite result stays the same.
inline constexpr double kTanhExponentCap = 40.0;

inline double tanhFromExp(double twiceX) {
  const double e = std::exp(std::min(twiceX, kTanhExponentCap));
  return (e - 1.0) / (e + 1.0);
}
