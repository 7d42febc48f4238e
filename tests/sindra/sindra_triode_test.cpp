#include "sindra/dsp/sindra_triode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr double kRate = 4 * 44100.0;

struct StageCase {
  const char* name;
  const SindraStageValues* values;
  double plate, cathode;  // documented operating point, to +-1 V and +-0.1 V
};

void PrintTo(const StageCase& c, std::ostream* os) { *os << c.name; }

const StageCase kStages[] = {
    {"V1", &kSindraStageV1, 190.0, 1.3},
    {"V2", &kSindraStageV2, 277.0, 2.1},
    {"V3", &kSindraStageV3, 281.0, 2.5},
};

// The plate curve from plain power sums: numerator sum t[2i] v^i over
// 1 + sum t[2i+1] v^(i+1).
double curve(std::span<const double> t, double v) {
  double num = 0.0, den = 1.0;
  for (std::size_t i = 0; i < t.size(); ++i) {
    const double k = static_cast<double>(i / 2);
    if (i % 2 == 0) {
      num += t[i] * std::pow(v, k);
    } else {
      den += t[i] * std::pow(v, k + 1.0);
    }
  }
  return num / den;
}

double cutoffSupply(const SindraStageValues& s) { return curve(s.curve, -10.0); }

// Bisection of f on [lo, hi], f changing sign across it.
template <typename F>
double bisect(F f, double lo, double hi) {
  const bool loPositive = f(lo) > 0.0;
  for (int i = 0; i < 200; ++i) {
    const double mid = 0.5 * (lo + hi);
    if ((f(mid) > 0.0) == loPositive) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return 0.5 * (lo + hi);
}

// DC point: the plate voltage Vp at which the curve at the grid-to-cathode
// voltage -Vk, Vk = Rk (supply - Vp) / Rp, gives back Vp - Vk.
double dcPlate(const SindraStageValues& s) {
  const double supply = cutoffSupply(s);
  const auto mismatch = [&](double vp) {
    const double vk = s.Rk * (supply - vp) / s.Rp;
    return curve(s.curve, -vk) + vk - vp;
  };
  return bisect(mismatch, 0.0, supply);
}

class SindraStageOperatingPoint : public ::testing::TestWithParam<StageCase> {};

// The relaxation (200 steps of 0.2) converges fully: its result agrees with
// the bisection to 1e-9 V.
TEST_P(SindraStageOperatingPoint, AgreesWithBisectionOfDcEquation) {
  const StageCase c = GetParam();
  TriodeStage stage;
  const double vp = setupSindraStage(stage, *c.values, kRate);
  const double want = dcPlate(*c.values);
  EXPECT_NEAR(vp, want, 1e-9);
  EXPECT_EQ(stage.Vp, vp);
  const double supply = cutoffSupply(*c.values);
  EXPECT_NEAR(stage.supply, supply, 1e-12 * supply);
  EXPECT_NEAR(stage.Vk, c.values->Rk * (supply - want) / c.values->Rp, 1e-9);
  EXPECT_NEAR(vp, c.plate, 1.0);
  EXPECT_NEAR(stage.Vk, c.cathode, 0.1);
  EXPECT_EQ(stage.Vg, 0.0);
  EXPECT_EQ(stage.Ig, 0.0);
}

// Neither Ck nor the rate enters the search.
TEST_P(SindraStageOperatingPoint, IndependentOfRateAndCathodeCapacitor) {
  const StageCase c = GetParam();
  TriodeStage a, b;
  SindraStageValues other = *c.values;
  other.Ck = 1e-5;
  EXPECT_EQ(setupSindraStage(a, *c.values, 2 * 44100.0), setupSindraStage(b, other, 8 * 48000.0));
}

// Fed zeros, the stage holds its operating plate voltage (1e-9 V over 0.1 s).
TEST_P(SindraStageOperatingPoint, ZeroInputHoldsOperatingPoint) {
  const StageCase c = GetParam();
  TriodeStage stage;
  const double vp = setupSindraStage(stage, *c.values, kRate);
  for (int i = 0; i < 17640; ++i) {
    double x = 0.0;
    stage.process(x, kRate);
    ASSERT_NEAR(x, vp, 1e-9) << "sample " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Stages, SindraStageOperatingPoint, ::testing::ValuesIn(kStages),
                         [](const auto& info) { return std::string(info.param.name); });

// The stage's equations written out for one sample: grid conduction solved
// by bisection of x - Vg = h (Vg - Vk)^2, the curve by power sums, the
// cathode by backward Euler with its clamp at 0.
struct ReferenceStage {
  const SindraStageValues& s;
  double supply, h;
  double Vk, Vp, Vg = 0.0, Ig = 0.0, Ip = 0.0;

  double step(double x, double rate) {
    if (x - Vk > 0.0) {
      Vg = bisect([&](double vg) { return x - vg - h * (vg - Vk) * (vg - Vk); }, Vk, x);
    } else {
      Vg = x;
    }
    Ig = (x - Vg) / s.Rg;
    const double v = Vg - Vk;
    const double plate = (v < -10.0 ? supply : curve(s.curve, v)) + Vk;
    Ip = (supply - plate) / s.Rp;
    Vk = std::max(0.0, (s.Ck * rate * Vk + Ip + Ig) / (s.Ck * rate + 1.0 / s.Rk));
    Vp = plate;
    return plate;
  }
};

struct Drive {
  const char* name;
  std::vector<double> inputs;
};

void PrintTo(const Drive& d, std::ostream* os) { *os << d.name; }

const Drive kDrives[] = {
    {"LargeNegative", {-15.0}},
    {"SmallPositive", {0.1}},
    {"GridConduction", {5.0}},
    {"Sequence", {-15.0, 0.1, 5.0, 12.0, 0.0, -3.0, 40.0, 0.0, 0.0, -60.0, 2.0, 0.5}},
};

class SindraStageStep : public ::testing::TestWithParam<std::tuple<StageCase, Drive>> {};

// Plate voltage and currents agree with the written-out equations to 1e-9
// relative (the bisected grid voltage against the closed form).
TEST_P(SindraStageStep, FollowsStageEquations) {
  const auto [c, drive] = GetParam();
  TriodeStage stage;
  setupSindraStage(stage, *c.values, kRate);
  ReferenceStage ref{*c.values, cutoffSupply(*c.values),
                     c.values->Rg * 3.75e-4, stage.Vk, stage.Vp};
  for (std::size_t i = 0; i < drive.inputs.size(); ++i) {
    double x = drive.inputs[i];
    stage.process(x, kRate);
    const double want = ref.step(drive.inputs[i], kRate);
    const auto tol = [](double v) { return 1e-9 * std::max(1.0, std::abs(v)); };
    ASSERT_NEAR(x, want, tol(want)) << "sample " << i;
    ASSERT_NEAR(stage.Vg, ref.Vg, tol(ref.Vg)) << "sample " << i;
    ASSERT_NEAR(stage.Ig, ref.Ig, 1e-9 * std::max(1e-6, std::abs(ref.Ig))) << "sample " << i;
    ASSERT_NEAR(stage.Ip, ref.Ip, 1e-9 * std::max(1e-3, std::abs(ref.Ip))) << "sample " << i;
    ASSERT_NEAR(stage.Vk, ref.Vk, tol(ref.Vk)) << "sample " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Stages, SindraStageStep,
                         ::testing::Combine(::testing::ValuesIn(kStages),
                                            ::testing::ValuesIn(kDrives)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  std::get<1>(info.param).name;
                         });

// Documented single-sample behaviours of a fresh stage.
TEST(SindraStage, CutOffGivesSupplyPlusCathode) {
  TriodeStage stage;
  setupSindraStage(stage, kSindraStageV3, kRate);
  const double vk = stage.Vk;
  double x = -15.0;
  stage.process(x, kRate);
  EXPECT_NEAR(x, stage.supply + vk, 1e-12 * x);
  EXPECT_NEAR(stage.Ip, -vk / kSindraStageV3.Rp, 1e-15);
  EXPECT_NEAR(stage.supply, 420.0, 1.0);
}

TEST(SindraStage, BelowCathodeTheGridDoesNotConduct) {
  TriodeStage stage;
  setupSindraStage(stage, kSindraStageV1, kRate);
  double x = 1.0;
  stage.process(x, kRate);
  EXPECT_EQ(stage.Vg, 1.0);
  EXPECT_EQ(stage.Ig, 0.0);
  EXPECT_NEAR(x, 118.0, 1.0);
}

// Bad drive (a NaN sample, infinities, an absurd level) or a bad rate leaves
// the stage finite, and 1 s of silence brings it back to its operating point.
struct BadDrive {
  const char* name;
  double sample, rate;
};

void PrintTo(const BadDrive& b, std::ostream* os) { *os << b.name; }

class SindraStageBadInput
    : public ::testing::TestWithParam<std::tuple<StageCase, BadDrive>> {};

TEST_P(SindraStageBadInput, StaysFiniteAndRecovers) {
  const auto [c, bad] = GetParam();
  TriodeStage stage;
  const double vp = setupSindraStage(stage, *c.values, kRate);
  double x = bad.sample;
  stage.process(x, bad.rate);
  EXPECT_TRUE(std::isfinite(x));
  for (int i = 0; i < 176400; ++i) {
    x = 0.0;
    stage.process(x, kRate);
    ASSERT_TRUE(std::isfinite(x)) << "sample " << i;
  }
  EXPECT_NEAR(x, vp, 1e-6);
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Cases, SindraStageBadInput,
    ::testing::Combine(::testing::ValuesIn(kStages),
                       ::testing::Values(BadDrive{"NaN", kNaN, kRate},
                                         BadDrive{"PlusInf", kInf, kRate},
                                         BadDrive{"MinusInf", -kInf, kRate},
                                         BadDrive{"Huge", 1e300, kRate},
                                         BadDrive{"RateNaN", 1.0, kNaN},
                                         BadDrive{"RateZero", 1.0, 0.0})),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

}  // namespace
