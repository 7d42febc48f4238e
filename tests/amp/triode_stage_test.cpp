// Triode stage: operating point against an independent root search, the
// per-sample response against the stage's equations solved step by step
// here, a second variant through TriodeModel alone, and bad input.
#include "amp/triode_stage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

constexpr double kRate = 4 * 44100.0;

// The plate curve written as plain power sums, not Horner.
double refCurve(const std::vector<double>& t, double v) {
  double n = 0, d = 1;
  for (std::size_t i = 0; i < t.size(); ++i) {
    const double power = std::pow(v, double(i / 2 + (i % 2)));
    if (i % 2 == 0) n += t[i] * power;
    else d += t[i] * power;
  }
  return n / d;
}

std::vector<double> asVector(std::span<const double> s) { return {s.begin(), s.end()}; }

// DC with the grid at 0 V: Vk = Rk * (supply - Vp) / Rp and Vp = F(-Vk) + Vk.
// Bisection on the plate voltage between 0 and the supply.
double dcPlateByBisection(const std::vector<double>& t, double Rk, double supply, double Rp) {
  auto g = [&](double vp) {
    const double vk = Rk * (supply - vp) / Rp;
    return refCurve(t, -vk) + vk - vp;
  };
  double lo = 0.0, hi = supply;
  EXPECT_GT(g(lo) * 1.0, 0.0);
  EXPECT_LT(g(hi), 0.0);
  for (int i = 0; i < 200; ++i) {
    const double mid = 0.5 * (lo + hi);
    (g(mid) > 0 ? lo : hi) = mid;
  }
  return 0.5 * (lo + hi);
}

struct GorvaneStageCase {
  const char* name;
  double Rk, Ck, supply, start, Ra, Rb;
  const std::array<double, 13>* curve;
  double approxPlate;  // what the stage is known to settle at, +-1 V
};

void PrintTo(const GorvaneStageCase& c, std::ostream* os) { *os << c.name; }

// Gorvane's six stage kinds (Rg 68000, Rp 100000, Cout 2.2e-8 throughout).
const GorvaneStageCase kGorvaneStages[] = {
    {"A", 820, 0.00033, 273.79, 200, 0, 1e6, &kTriodeCurveS1, 161},
    {"B", 820, 6.8e-7, 273.79, 200, 0, 1e6, &kTriodeCurveS1, 161},
    {"C", 820, 6.8e-7, 273.79, 170, 0, 1e6, &kTriodeCurveS1, 161},
    {"D", 2700, 6.8e-7, 278, 213.46, 470000, 1e6, &kTriodeCurveS2, 214},
    {"E", 10000, 8e-10, 278, 251.8, 470000, 470000, &kTriodeCurveS2, 252},
    {"F", 820, 4e-9, 278, 162.5, 0, 1e6, &kTriodeCurveS2, 163},
};

class GorvaneOperatingPoint : public ::testing::TestWithParam<GorvaneStageCase> {};

TEST_P(GorvaneOperatingPoint, AgreesWithBisectionOfTheDcEquation) {
  const GorvaneStageCase& c = GetParam();
  TriodeStage s;
  const double vp = s.setup(68000, c.Rk, c.Ck, c.supply, 100000, c.start, c.Ra, c.Rb, 2.2e-8,
                            kRate, *c.curve, kGorvaneTriodeModel);
  const double root = dcPlateByBisection(asVector(*c.curve), c.Rk, c.supply, 100000);
  // 20 relaxation steps of 0.25 stop short of the fixed point; from these
  // starts the remaining distance is below 0.05 V.
  EXPECT_NEAR(vp, root, 0.05);
  EXPECT_NEAR(vp, c.approxPlate, 1.0);
  EXPECT_EQ(s.Vp, vp);
  // Vk is the last step's, computed from the plate voltage before its update.
  EXPECT_NEAR(s.Vk, c.Rk * (c.supply - root) / 100000, 0.01);
  EXPECT_EQ(s.Vg, 0.0);
  EXPECT_EQ(s.Ig, 0.0);
  EXPECT_EQ(s.out, 0.0);
}

INSTANTIATE_TEST_SUITE_P(Stages, GorvaneOperatingPoint, ::testing::ValuesIn(kGorvaneStages),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GorvaneOperatingPoint, DependsOnlySlightlyOnTheStart) {
  TriodeStage a, b;
  const double from200 = a.setup(68000, 820, 0.00033, 273.79, 100000, 200, 0, 1e6, 2.2e-8, kRate,
                                 kTriodeCurveS1, kGorvaneTriodeModel);
  const double from170 = b.setup(68000, 820, 0.00033, 273.79, 100000, 170, 0, 1e6, 2.2e-8, kRate,
                                 kTriodeCurveS1, kGorvaneTriodeModel);
  EXPECT_NE(from200, from170);
  EXPECT_NEAR(from200, from170, 0.01);
}

TEST(TriodeCurve, GorvaneCurvesMeetTheirSupplyAtCutoff) {
  EXPECT_NEAR(triodePlateCurve(kTriodeCurveS1.data(), 13, -8.8), 273.79, 0.1);
  EXPECT_NEAR(triodePlateCurve(kTriodeCurveS2.data(), 13, -8.8), 278.0, 0.1);
  EXPECT_EQ(triodePlateCurve(kTriodeCurveS1.data(), 13, 0.0), kTriodeCurveS1[0]);
  EXPECT_NEAR(triodePlateCurve(kTriodeCurveS1.data(), 13, 1.0), 35.0, 0.1);
  EXPECT_NEAR(triodePlateCurve(kTriodeCurveS2.data(), 13, 1.0), 35.7, 0.1);
}

// The interleaving (numerator even, denominator odd) for every table size a
// variant uses, against the power sums on random tables.
class TriodeCurveSizes : public ::testing::TestWithParam<int> {};

TEST_P(TriodeCurveSizes, MatchesThePowerSums) {
  const int count = GetParam();
  std::mt19937 rng(1234u + count);
  std::uniform_real_distribution<double> coef(0.01, 1.0);
  std::vector<double> t(count);
  for (double& x : t) x = coef(rng);
  for (double v = -3.0; v <= 3.0; v += 0.25) {
    const double want = refCurve(t, v);
    EXPECT_NEAR(triodePlateCurve(t.data(), count, v), want, 1e-12 * std::max(1.0, std::abs(want)))
        << "v = " << v;
  }
}

INSTANTIATE_TEST_SUITE_P(Counts, TriodeCurveSizes, ::testing::Values(1, 2, 13, 14, 21));

// The stage's equations evaluated here step by step, with the grid equation
// x - Vg = h (Vg - Vk)^2 solved by bisection instead of the closed form.
struct ReferenceStage {
  std::vector<double> t;
  double Rg, Rk, Ck, supply, Rp, Ra, Rb, Cout, rate;
  double Vk, Vp, out = 0;
  double Vg = 0, Ig = 0, Ip = 0;

  double step(double x) {
    const double h = Rg * 0.00375;
    if (x >= Vk) {
      double lo = Vk, hi = x;  // x - Vg - h(Vg - Vk)^2 falls from >= 0 to <= 0
      for (int i = 0; i < 200; ++i) {
        const double mid = 0.5 * (lo + hi);
        (x - mid - h * (mid - Vk) * (mid - Vk) > 0 ? lo : hi) = mid;
      }
      Vg = 0.5 * (lo + hi);
    } else {
      Vg = x;
    }
    Ig = (x - Vg) / Rg;
    const double v = Vg - Vk;
    const double plate = std::min((v < -8.8 ? supply : refCurve(t, v)) + Vk, supply + Vk);
    Ip = (supply - plate) / Rp;
    const double T = 1.0 / rate;
    const double tauOut = (Ra + Rb) * Cout;
    out = tauOut / (tauOut + T) * (out + plate - Vp);
    // Ck dVk/dt = Ip + Ig - Vk/Rk, backward Euler, cathode not below 0 V.
    Vk = std::max(0.0, (Ck * Vk / T + Ip + Ig) / (Ck / T + 1.0 / Rk));
    Vp = plate;
    return out;
  }
};

class StageA : public ::testing::Test {
 protected:
  void SetUp() override {
    s.setup(68000, 820, 0.00033, 273.79, 100000, 200, 0, 1e6, 2.2e-8, kRate, kTriodeCurveS1,
            kGorvaneTriodeModel);
    ref = ReferenceStage{asVector(kTriodeCurveS1), 68000, 820, 0.00033, 273.79, 100000, 0, 1e6,
                         2.2e-8, kRate, s.Vk, s.Vp};
  }
  double run(double x) {
    s.process(x, kRate);
    return x;
  }
  TriodeStage s;
  ReferenceStage ref;
};

struct ResponseCase {
  const char* name;
  std::vector<double> inputs;
};
void PrintTo(const ResponseCase& c, std::ostream* os) { *os << c.name; }

class StageAResponse : public StageA, public ::testing::WithParamInterface<ResponseCase> {};

TEST_P(StageAResponse, FollowsTheEquationsStepByStep) {
  for (double x : GetParam().inputs) {
    const double got = run(x);
    const double want = ref.step(x);
    ASSERT_NEAR(got, want, 1e-7 * std::max(1.0, std::abs(want))) << "input " << x;
    ASSERT_NEAR(s.Vg, ref.Vg, 1e-9);
    ASSERT_NEAR(s.Ig, ref.Ig, 1e-12);
    ASSERT_NEAR(s.Vk, ref.Vk, 1e-9);
    ASSERT_NEAR(s.Vp, ref.Vp, 1e-7);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, StageAResponse,
    ::testing::Values(ResponseCase{"LargeNegative", {-20, -20, -5}},
                      ResponseCase{"SmallPositive", {0.1, 0.1, 0.05}},
                      ResponseCase{"GridConduction", {1, 2.5, 5}},
                      ResponseCase{"Mixed", {-20, 0.1, 1, 3, -2, 0.5, -9, 0, 0, 12, -0.3}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StageA, FarBelowCutoffThePlateGoesToSupplyPlusCathode) {
  const double vk = s.Vk, vp = s.Vp;
  const double y = run(-20);
  EXPECT_EQ(s.Vp, 273.79 + vk);
  EXPECT_DOUBLE_EQ(y, s.ko * (273.79 + vk - vp));
  EXPECT_NEAR(y, 114, 1);
}

TEST_F(StageA, SmallPositiveInputStaysBelowTheCathode) {
  run(0.1);
  EXPECT_EQ(s.Vg, 0.1);
  EXPECT_EQ(s.Ig, 0.0);
}

TEST_F(StageA, GridConductsAtPlusOneVolt) {
  const double y = run(1.0);
  EXPECT_LT(s.Vg, 1.0);
  EXPECT_GT(s.Vg, 0.9);
  EXPECT_GT(s.Ig, 1e-7);
  EXPECT_LT(s.Ig, 1e-5);
  EXPECT_NEAR(y, -70, 1);
}

TEST_F(StageA, SilenceKeepsTheOperatingPoint) {
  double previous = std::numeric_limits<double>::infinity();
  for (int n = 0; n < 2000; ++n) {
    const double y = run(0.0);
    ASSERT_LT(std::abs(y), 0.003);
    ASSERT_LE(std::abs(y), previous);
    previous = std::abs(y);
  }
}

TEST_F(StageA, RateChangeKeepsStatesAndUsesTheNewCoefficients) {
  run(0.5);
  const double vk = s.Vk, vp = s.Vp, out = s.out;
  s.setRate(8 * 44100.0);
  EXPECT_EQ(s.Vk, vk);
  EXPECT_EQ(s.Vp, vp);
  EXPECT_EQ(s.out, out);
  const double T = 1.0 / (8 * 44100.0);
  EXPECT_DOUBLE_EQ(s.kc, 1.0 / (0.00033 / T + 1.0 / 820));
  EXPECT_DOUBLE_EQ(s.ko, 1e6 * 2.2e-8 / (1e6 * 2.2e-8 + T));
}

// A variant is a TriodeModel plus tables: supply from the curve at cut-off,
// no plate limit, the plate voltage as output, a longer search. The tables
// here are the other amplifier's, used as test data.
constexpr TriodeModel kVariantModel14{14, 3.75e-4, -10.0, true, false, false, 0.2, 200};
constexpr TriodeModel kVariantModel21{21, 3.75e-4, -10.0, true, false, false, 0.2, 200};
const std::vector<double> kCurveV1 = {
    87.4286199394946,     0.2778166003677984,   -65.74001267697554,   0.6365270273397347,
    36.14824601528952,    0.2444553197887017,   -5.586379679720875,   0.06017585709895543,
    0.8707079173757489,   0.006327963569339539, -0.03661087814502557, 0.0003554213075384371,
    0.001129170328949917, 7.491752265577381e-06};
const std::vector<double> kCurveV3 = {
    85.6665619146815,      -1.670773393951679,     -225.7871622384632,   1.086868401377699,
    232.9675748464225,     -0.06789196893594668,   -93.23078622832318,   -0.0688839764521339,
    -1.923269070353934,    0.002045202157408487,   8.113255755148115,    0.003121208125835805,
    0.5996125569049522,    -1.651582057001785e-05, -0.4244702008069797,  -0.0001076518179232398,
    -0.1013353879608394,   -1.390207450574723e-05, -0.009161296554364607, -1.899704031014881e-07,
    -0.0001554309853862633};

TEST(TriodeVariant, PlugsInThroughTheModelAlone) {
  TriodeStage v1;
  const double vp = v1.setup(12000, 1820, 2.2e-6, 400, 220000, 200, 0, 9999999, 2e-8, 2 * 44100.0,
                             kCurveV1, kVariantModel14);
  EXPECT_NEAR(v1.supply, refCurve(kCurveV1, -10.0), 1e-9);
  EXPECT_NEAR(v1.supply, 351, 1);
  // 200 steps of 0.2 converge: the independent root, not just "about".
  EXPECT_NEAR(vp, dcPlateByBisection(kCurveV1, 1820, v1.supply, 220000), 1e-6);
  EXPECT_NEAR(vp, 190, 1);
  TriodeStage fed = v1;
  for (int n = 0; n < 100; ++n) {
    double x = 0.0;
    fed.process(x, 2 * 44100.0);
    ASSERT_NEAR(x, vp, 1e-6);
  }
  double x = 1.0;
  v1.process(x, 2 * 44100.0);
  EXPECT_EQ(v1.Vg, 1.0);
  EXPECT_EQ(v1.Ig, 0.0);
  EXPECT_NEAR(x, 118, 1);
}

TEST(TriodeVariant, CutOffGivesSupplyPlusCathodeWithoutLimit) {
  TriodeStage v3;
  v3.setup(255000, 1820, 2.2e-6, 400, 100000, 200, 0, 9999999, 2e-8, 2 * 44100.0, kCurveV3,
           kVariantModel21);
  EXPECT_NEAR(v3.supply, 420, 1);
  const double vk = v3.Vk;
  double x = -15.0;
  v3.process(x, 2 * 44100.0);
  EXPECT_EQ(x, v3.supply + vk);
  EXPECT_NEAR(v3.Ip, -vk / 100000, 1e-15);
}

TEST(TriodeCathode, AComputedVoltageAtOrBelowZeroIsStoredAsZero) {
  // A flat curve above the supply drives the plate current negative; with a
  // negligible bypass capacitor the cathode update goes below 0.
  const std::vector<double> flat = {500.0};
  const TriodeModel model{1, 0.00375, -8.8, false, false, true, 0.25, 20};
  TriodeStage s;
  s.setup(68000, 820, 1e-15, 300, 100000, 200, 0, 1e6, 2.2e-8, kRate, flat, model);
  double x = 0.0;
  s.process(x, kRate);
  EXPECT_LT(s.Ip, 0.0);
  EXPECT_EQ(s.Vk, 0.0);
}

// Bad input must leave the stage defined and able to go on.
class TriodeBadInput : public StageA, public ::testing::WithParamInterface<double> {};

TEST_P(TriodeBadInput, DriveStaysFiniteAndTheStageGoesOn) {
  const double y = run(GetParam());
  EXPECT_TRUE(std::isfinite(y));
  for (double v : {s.Vg, s.Ig, s.Vk, s.Vp, s.out, s.Ip}) EXPECT_TRUE(std::isfinite(v));
  for (int n = 0; n < 100; ++n) ASSERT_TRUE(std::isfinite(run(0.2 * std::sin(0.1 * n))));
}

INSTANTIATE_TEST_SUITE_P(Drive, TriodeBadInput,
                         ::testing::Values(std::numeric_limits<double>::quiet_NaN(),
                                           std::numeric_limits<double>::infinity(),
                                           -std::numeric_limits<double>::infinity(), 1e300,
                                           -1e300, std::numeric_limits<double>::max()));

TEST_F(StageA, NanDriveIsASilentGrid) {
  TriodeStage twin = s;
  double nan = std::numeric_limits<double>::quiet_NaN(), zero = 0.0;
  s.process(nan, kRate);
  twin.process(zero, kRate);
  EXPECT_EQ(nan, zero);
}

class TriodeBadRate : public StageA, public ::testing::WithParamInterface<double> {};

TEST_P(TriodeBadRate, ProcessRecoversAndSetRateIgnoresIt) {
  const double kc = s.kc, ko = s.ko;
  s.setRate(GetParam());
  EXPECT_EQ(s.kc, kc);
  EXPECT_EQ(s.ko, ko);
  double x = 1.0;
  s.process(x, GetParam());
  EXPECT_TRUE(std::isfinite(x));
  EXPECT_TRUE(std::isfinite(s.Vk));
  for (int n = 0; n < 100; ++n) ASSERT_TRUE(std::isfinite(run(0.3)));
}

INSTANTIATE_TEST_SUITE_P(Rates, TriodeBadRate,
                         ::testing::Values(std::numeric_limits<double>::quiet_NaN(),
                                           std::numeric_limits<double>::infinity(), 0.0, -44100.0));

TEST(TriodeBadSetup, ABadRateAtSetUpLeavesAMutedButDefinedStage) {
  TriodeStage s;
  s.setup(68000, 820, 0.00033, 273.79, 100000, 200, 0, 1e6, 2.2e-8, 0.0, kTriodeCurveS1,
          kGorvaneTriodeModel);
  EXPECT_EQ(s.kc, 0.0);
  EXPECT_EQ(s.ko, 0.0);
  double x = 1.0;
  s.process(x, 0.0);
  EXPECT_EQ(x, 0.0);
}

}  // namespace
