#include "sindra/oskel_design.h"

#include "sindra/dsp/sindra_triode.h"
#include "sindra/oskel_chunk.h"

namespace {

// Time constants of the Vintage/Modern low-passes (s).
constexpr double kTauLowPassA = 7.125e-5;
constexpr double kTauLowPassB = 4.8e-5;
constexpr double kTauLowPassC = 4.5e-5;
// Coupling high-passes (RC, s).
constexpr double kRcCoupling1 = 0.030000000000000002;
constexpr double kRcCoupling2 = 0.00737;
constexpr double kRcCoupling3 = 0.0159;
// The output high-pass.
constexpr double kOutputHighPassHz = 60.0;
constexpr double kOutputHighPassQ = 0.7;
// The Resonance peaks' set-up gain; their first process call replaces it.
constexpr double kResonanceSetupGain = 4.467;
constexpr double kResonanceQ = 4.5;

struct DriveParts {
  double C1, C2, C3, R1, R2, R3, R4, C4;
};
constexpr DriveParts kDriveVintageModern{2.082e-9, 1e-9, 2e-11, 519000, 2200000, 1000000, 475000, 2e-8};
constexpr DriveParts kDriveRaw{8.2e-11, 1e-9, 2e-11, 2200000, 2200000, 250000, 475000, 2e-8};

struct ToneParts {
  double C1, C2, C3, C4, R1, R2, R3, R4, R5, R6, R7;
};
constexpr ToneParts kToneRedModern{5e-10, 2.2e-8, 2.2e-8, 3e-9, 47000, 250000, 1000000, 25000, 22000, 100000, 1000000};
constexpr ToneParts kToneRedRawVintage{6.8e-10, 2.2e-8, 2.2e-8, 3e-9, 47000, 250000, 1000000, 25000, 22000, 100000, 1000000};
constexpr ToneParts kToneOrangeRawVintage{5e-10, 2.2e-8, 2.2e-8, 3e-9, 47000, 250000, 1000000, 25000, 33000, 25000, 1000000};
constexpr ToneParts kToneOrangeModern{3e-10, 2.2e-8, 2.2e-8, 3e-9, 47000, 250000, 1000000, 25000, 33000, 25000, 1000000};

void setupDrive(PotNetwork& n, const DriveParts& p, double rate, double initialInput) {
  n.setup(p.C1, p.C2, p.C3, p.R1, p.R2, p.R3, p.R4, rate, p.C4, initialInput);
}

void setupTone(PresenceToneStack& t, const ToneParts& p, double rate) {
  t.setup(p.C1, p.C2, p.C3, p.C4, p.R1, p.R2, p.R3, p.R4, p.R5, p.R6, p.R7, rate);
}

// Rk T / (Ck Rk + T): the stage's backward-Euler cathode coefficient.
double cathodeCoefficient(const SindraStageValues& stage, double T) {
  return stage.Rk * T / (stage.Ck * stage.Rk + T);
}

}  // namespace

void buildOskelDesign(OskelDesign& d, float hostRate, int oversampling,
                      const OskelOperatingPoints& points) {
  d.hostRate = hostRate;
  d.oversampling = oversampling;
  // The factor in single precision, the product in double.
  const double R = static_cast<double>(static_cast<float>(oversampling)) * static_cast<double>(hostRate);
  const double T = 1.0 / R;
  d.period = T;
  d.rate = 1.0 / T;
  d.kc[0] = cathodeCoefficient(kSindraStageV1, T);
  d.kc[1] = cathodeCoefficient(kSindraStageV2, T);
  d.kc[2] = cathodeCoefficient(kSindraStageV3, T);

  ChannelFilters& f = d.filters;
  setupDrive(f.driveVintageModern, kDriveVintageModern, R, points.v1);
  setupDrive(f.driveRaw, kDriveRaw, R, points.v1);
  f.lowPassA.design(T, kTauLowPassA);
  f.lowPassB.design(T, kTauLowPassB);
  f.lowPassC.design(T, kTauLowPassC);
  f.inductorSection.design(R);
  f.couplingHp1.design(T, kRcCoupling1, points.v2);
  f.couplingHp2.design(T, kRcCoupling2, 0.0);
  setupTone(f.toneRedModern, kToneRedModern, R);
  setupTone(f.toneRedRawVintage, kToneRedRawVintage, R);
  setupTone(f.toneOrangeRawVintage, kToneOrangeRawVintage, R);
  setupTone(f.toneOrangeModern, kToneOrangeModern, R);
  f.couplingHp3.design(T, kRcCoupling3, points.v3);

  f.outputHighPass = Biquad{};
  BiquadHighPass::designCoefficients(kOutputHighPassHz, kOutputHighPassQ, R, f.outputHighPass);

  f.peakRedRaw.setup(1.585, 550, 0.95, R);
  designFirstOrderShelf(f.shelfRedRaw, 5e-10, 149289, 100000, R);
  f.peakRedVintage.setup(1.585, 500, 0.7, R);
  designFirstOrderShelf(f.shelfRedVintage, 1e-8, 10000, 100000, R);
  f.resonanceRed.setup(kResonanceSetupGain, oskel_chain::kResonanceHz, kResonanceQ, R);
  designFirstOrderShelf(f.shelfRedModern, 1.8e-9, 137137, 100000, R);
  f.peakOrangeRaw.setup(1.413, 700, 0.85, R);
  designFirstOrderShelf(f.shelfOrangeRaw, 2.4e-10, 216228, 80000, R);
  f.peakOrangeVintage.setup(1.259, 640, 1, R);
  designFirstOrderShelf(f.shelfOrangeVintage1, 7e-9, 78062, 100000, R);
  designFirstOrderShelf(f.shelfOrangeVintage2, 1.15e-9, 30000, 100000, R);
  f.resonanceOrange.setup(kResonanceSetupGain, oskel_chain::kResonanceHz, kResonanceQ, R);
  designFirstOrderShelf(f.shelfOrangeModern1, 2.24e-9, 130000, 100000, R);
  designFirstOrderShelf(f.shelfOrangeModern2, 7e-10, 35000, 100000, R);
}
