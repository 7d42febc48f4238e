// Shaper table: the known rows reproduced exactly, the filled rows monotone;
// the lookup against a Catmull-Rom evaluation found by search; bad input.
#include "gorvane/dsp/table_shaper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "gorvane/dsp/shaper_table.h"

namespace {

// The table is one flat array with x and y alternating, so row k sits at entries 2k and 2k + 1.
// Neither accessor checks k, so callers must keep it within 0 to kShaperRows - 1.
double tableX(int k) { return kShaperTable[2 * k]; }
double tableY(int k) { return kShaperTable[2 * k + 1]; }
// Rounds to the nearest tenth, because a product such as x * 10 can land just below the whole
// number and truncation would then pick the neighbouring row. For example -199.9 gives row 0,
// -198.7 row 12 and 186.5 row 3864.
int rowOf(double x) { return static_cast<int>(std::lround(x * 10.0)) + 1999; }

// The curve's known rows, transcribed independently of the generator.
const std::vector<std::pair<double, double>> kKnownRows = {
    {-199.9, 0.41458735},   {-199.8, 0.413706406},  {-199.7, 0.414011853},  {-199.6, 0.413912008},
    {-199.5, 0.413945302},  {-199.0, 0.413936968},  {-190.0, 0.413936643},  {-180.0, 0.413936235},
    {-150.0, 0.413935013},  {-100.0, 0.413932976},  {-50.0, 0.413930938},   {-20.0, 0.413929715},
    {-10.0, 0.413929307},   {-6.0, 0.413928912},    {-5.0, 0.413925389},    {-4.0, 0.413874066},
    {-3.0, 0.413267031},    {-2.5, 0.412076355},    {-2.0, 0.4095088},      {-1.9, 0.408736001},
    {-1.8, 0.40784095},     {-1.7, 0.406796801},    {-1.6, 0.405557379},    {-1.5, 0.403934749},
    {-1.4, 0.401868168},    {-1.3, 0.399281167},    {-1.2, 0.39597021},     {-1.1, 0.391601769},
    {-1.0, 0.385604632},    {-0.9, 0.376933646},    {-0.8, 0.363575359},    {-0.7, 0.341727691},
    {-0.6, 0.306025499},    {-0.5, 0.254750908},    {-0.4, 0.19486097},     {-0.3, 0.135846425},
    {-0.2, 0.083727749},    {-0.1, 0.03998617},     {0.0, 0.001348233},     {0.1, -0.038798192},
    {0.2, -0.087562953},    {0.3, -0.148712373},    {0.4, -0.219216745},    {0.5, -0.287433471},
    {0.6, -0.337232192},    {0.7, -0.36562355},     {0.8, -0.38131396},     {0.9, -0.390774763},
    {1.0, -0.397022777},    {1.1, -0.401443182},    {1.2, -0.404729249},    {1.3, -0.40642492},
    {1.4, -0.406731264},    {1.5, -0.406860787},    {1.6, -0.406989627},    {1.7, -0.407091969},
    {1.8, -0.407185109},    {1.9, -0.40726876},     {2.0, -0.407345927},    {2.5, -0.407666036},
    {3.0, -0.407920747},    {4.0, -0.408327693},    {5.0, -0.408655918},    {6.0, -0.408935902},
    {8.0, -0.409404075},    {10.0, -0.409792575},   {15.0, -0.410561678},   {20.0, -0.411159393},
    {30.0, -0.412073299},   {40.0, -0.412764481},   {50.0, -0.413314774},   {60.0, -0.413763044},
    {80.0, -0.414426681},   {100.0, -0.414829698},  {120.0, -0.415014875},  {150.0, -0.415081052},
    {170.0, -0.415087091},  {180.0, -0.415087796},  {190.0, -0.415087951},  {199.9, -0.415087845},
    {200.0, -0.415087843},
};

TEST(ShaperTable, GridIsTenthsFromMinus199Point9) {
  for (int k = 0; k < kShaperRows; ++k) {
    ASSERT_NEAR(tableX(k), -199.9 + 0.1 * k, 1e-9) << "row " << k;
  }
  // The sum in the loop reaches 0 only up to rounding, so the centre row is checked separately and
  // must hold an exact 0.
  EXPECT_EQ(tableX(1999), 0.0);
}

TEST(ShaperTable, EveryKnownRowIsReproducedExactly) {
  for (const auto& [x, y] : kKnownRows) {
    const int k = rowOf(x);
    EXPECT_EQ(tableX(k), x);
    EXPECT_EQ(tableY(k), y) << "x = " << x;
  }
}

TEST(ShaperTable, FallsStrictlyFromMinus198Point7To186Point5) {
  // The last pair compared is 186.4 and 186.5, since each step looks one row ahead.
  for (int k = rowOf(-198.7); k < rowOf(186.5); ++k) {
    ASSERT_LT(tableY(k + 1), tableY(k)) << "between x = " << tableX(k) << " and " << tableX(k + 1);
  }
}

TEST(ShaperTable, EndsWanderOnlySlightly) {
  const double lowRef = tableY(rowOf(-198.7)), highRef = tableY(rowOf(186.5));
  for (int k = 0; k < rowOf(-198.7); ++k) EXPECT_LT(std::abs(tableY(k) - lowRef), 0.0009);
  for (int k = rowOf(186.5); k < kShaperRows; ++k) EXPECT_LT(std::abs(tableY(k) - highRef), 2e-7);
}

// Catmull-Rom through the rows around x, the row found by linear search.
double referenceShape(double x) {
  // The search has no end check, so x must lie inside the table with one row before its interval
  // and two after it. For -179.95 it stops at row 199, x = -180.
  int k = 0;
  while (!(tableX(k) <= x && x < tableX(k + 1))) ++k;
  const double t = (x - tableX(k)) / (tableX(k + 1) - tableX(k));
  const double p0 = tableY(k - 1), p1 = tableY(k), p2 = tableY(k + 1), p3 = tableY(k + 2);
  // Hermite basis with Catmull-Rom tangents.
  const double m1 = 0.5 * (p2 - p0), m2 = 0.5 * (p3 - p1);
  const double t2 = t * t, t3 = t2 * t;
  // At t = 0 this is p1 and at t = 1 it is p2. Halfway the row weights are -1/16, 9/16, 9/16 and
  // -1/16, so an input of -0.05 gives about 0.020443 from the rows at -0.2 to 0.1.
  return (2 * t3 - 3 * t2 + 1) * p1 + (t3 - 2 * t2 + t) * m1 + (-2 * t3 + 3 * t2) * p2 +
         (t3 - t2) * m2;
}

class ShaperLookup : public ::testing::TestWithParam<double> {};

TEST_P(ShaperLookup, InterpolatesCatmullRomBetweenRows) {
  // The lookup overwrites its argument, so the reference takes the parameter afresh.
  double y = GetParam();
  TableShaper::process(y);
  EXPECT_NEAR(y, referenceShape(GetParam()), 1e-12);
}

// None of these inputs falls on a row, and the outermost two lie 0.05 inside the limits of +-180.
INSTANTIATE_TEST_SUITE_P(Inputs, ShaperLookup,
                         ::testing::Values(-179.95, -100.03, -2.05, -0.55, -0.05, 0.013, 0.37, 1.99,
                                           42.42, 179.95));

TEST(ShaperLookup, RowsAreHitExactly) {
  double zero = 0.0, minusPointOne = -0.1;
  TableShaper::process(zero);
  TableShaper::process(minusPointOne);
  EXPECT_EQ(zero, 0.001348233);
  EXPECT_NEAR(minusPointOne, 0.03998617, 1e-15);
}

// Beyond +-180 (and for infinities) the table's end values; NaN reads as 0.
class ShaperLimits : public ::testing::TestWithParam<std::pair<double, double>> {};

TEST_P(ShaperLimits, GiveTheEndValues) {
  // The limits themselves already count as outside: -180 must give 0.41458735, the value of the
  // first row, and not 0.413936235 from its own row.
  double y = GetParam().first;
  TableShaper::process(y);
  EXPECT_EQ(y, GetParam().second);
}

constexpr double kInf = std::numeric_limits<double>::infinity();
INSTANTIATE_TEST_SUITE_P(
    Inputs, ShaperLimits,
    ::testing::Values(std::pair{-180.0, 0.41458735}, std::pair{-1e9, 0.41458735},
                      std::pair{-kInf, 0.41458735}, std::pair{180.0, -0.415087843},
                      std::pair{1e300, -0.415087843}, std::pair{kInf, -0.415087843},
                      std::pair{std::numeric_limits<double>::quiet_NaN(), 0.001348233}));

// Right at the limits the row index comes from 10*x + 1999 with rounding;
// the lookup must stay inside the table and close to the neighbours.
TEST(ShaperLimits, JustInsideTheLimitsStaysInTheTable) {
  // These are the closest doubles inside the limits, and rowOf still rounds them to the rows of
  // +-180, 3799 and 199. At the negative limit the first row's value is about 0.00065 away, so the
  // tolerance also shows that the input was interpolated and not limited.
  for (double x : {std::nextafter(180.0, 0.0), std::nextafter(-180.0, 0.0)}) {
    double y = x;
    TableShaper::process(y);
    EXPECT_NEAR(y, tableY(rowOf(x)), 1e-6) << x;
  }
}

}  // namespace
