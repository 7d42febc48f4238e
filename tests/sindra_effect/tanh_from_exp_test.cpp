// The (e - 1) / (e + 1) form of tanh that the limiter and the saturation use:
// the same values as tanh where the form is finite, and no NaN beyond.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "sindra/dsp/tanh_from_exp.h"

TEST(TanhFromExp, MatchesTanhAndSaturatesWithoutNaN) {
  for (double x = -30.0; x <= 30.0; x += 0.37) {
    EXPECT_NEAR(tanhFromExp(2 * x), std::tanh(x), 1e-15) << x;
  }
  // At the cap and past the point where exp overflows.
  const double inf = std::numeric_limits<double>::infinity();
  for (double twiceX : {40.0, 41.0, 709.0, 710.0, 1e6, 1e300, inf}) {
    EXPECT_EQ(tanhFromExp(twiceX), 1.0) << twiceX;
    EXPECT_EQ(tanhFromExp(-twiceX), -1.0) << twiceX;
  }
  // Just below the cap the uncapped form already gives 1.
  const double e = std::exp(39.9);
  EXPECT_EQ((e - 1) / (e + 1), 1.0);
  // The limiter's figures: 400 V leaves as 300 + 55 tanh(1.8).
  EXPECT_NEAR(300 + 55 * tanhFromExp(2 * 0.018 * 100), 300 + 55 * std::tanh(1.8), 1e-12);
}
