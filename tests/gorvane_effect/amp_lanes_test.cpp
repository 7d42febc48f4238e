// The shaper over lanes against the scalar shaper, bit for bit, where its
// index and its clamps have edges: the clamps themselves, the largest
// values inside them, rows that round up to the last row, NaN and
// infinities, each in either lane beside an ordinary value; then a sweep
// over the whole curve.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "gorvane/dsp/amp_chain_lanes.h"

namespace {

double scalarShaper(double x) {
  TableShaper::process(x);
  return x;
}

std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }

}  // namespace

TEST(GorvaneShaperLanes, EqualsTheScalarShaperAtItsEdges) {
  const double inf = std::numeric_limits<double>::infinity();
  const double edges[] = {-180.0, 180.0, std::nextafter(180.0, 0.0), std::nextafter(-180.0, 0.0),
                          179.95, -179.95, 179.99999, 0.0, -0.0, 0.05, 1e300, -1e300,
                          std::numeric_limits<double>::quiet_NaN(), inf, -inf, -199.9, 200.0};
  for (double a : edges) {
    for (double b : {a, 0.3, -inf, std::numeric_limits<double>::quiet_NaN()}) {
      const LanePair pair = tableShaperLanes(LanePair{a, b});
      EXPECT_EQ(bits(pair[0]), bits(scalarShaper(a))) << a << " beside " << b;
      EXPECT_EQ(bits(pair[1]), bits(scalarShaper(b))) << b << " beside " << a;
      EXPECT_EQ(bits(tableShaperLanes(a)), bits(scalarShaper(a))) << a;
    }
  }
}

TEST(GorvaneShaperLanes, EqualsTheScalarShaperOverTheCurve) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> u(-200.0, 200.0);
  for (int i = 0; i < 100000; ++i) {
    const double a = u(rng), b = u(rng);
    const LanePair pair = tableShaperLanes(LanePair{a, b});
    ASSERT_EQ(bits(pair[0]), bits(scalarShaper(a))) << a;
    ASSERT_EQ(bits(pair[1]), bits(scalarShaper(b))) << b;
  }
}
