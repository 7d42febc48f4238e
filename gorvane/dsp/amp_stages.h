// The component values of Gorvane's six triode stages: A, B, C make the
// clean channel, D, E, F the lead channel. Left and right channels differ
// only in the plate voltage at which stage D's operating-point search starts.
#pragma once

#include <array>

#include "amp/triode_stage.h"

struct TriodeStageValues {
  double Rg, Rk, Ck;  // ohm, ohm, farad
  double supply;      // V
  double Rp;          // ohm
  double startPlate[2];  // V, left and right channel
  double Ra, Rb, Cout;   // ohm, ohm, farad
  const std::array<double, 13>* curve;
};

inline constexpr int kAmpStages = 6;
enum AmpStage : int { kStageA = 0, kStageB, kStageC, kStageD, kStageE, kStageF };

inline constexpr TriodeStageValues kGorvaneStages[kAmpStages] = {
    {68000, 820, 0.00033, 273.79, 100000, {200, 200}, 0, 1000000, 2.2e-8, &kTriodeCurveS1},
    {68000, 820, 6.8e-7, 273.79, 100000, {200, 200}, 0, 1000000, 2.2e-8, &kTriodeCurveS1},
    {68000, 820, 6.8e-7, 273.79, 100000, {170, 170}, 0, 1000000, 2.2e-8, &kTriodeCurveS1},
    {68000, 2700, 6.8e-7, 278, 100000, {213.46, 215}, 470000, 1000000, 2.2e-8, &kTriodeCurveS2},
    {68000, 10000, 8e-10, 278, 100000, {251.8, 251.8}, 470000, 470000, 2.2e-8, &kTriodeCurveS2},
    {68000, 820, 4e-9, 278, 100000, {162.5, 162.5}, 0, 1000000, 2.2e-8, &kTriodeCurveS2},
};

// Sets stage up with the values of one stage for channel side (0 left,
// 1 right) at the oversampled rate; returns the operating plate voltage.
inline double setupGorvaneStage(TriodeStage& stage, const TriodeStageValues& v, int side, double rate) {
  return stage.setup(v.Rg, v.Rk, v.Ck, v.supply, v.Rp, v.startPlate[side], v.Ra, v.Rb, v.Cout, rate,
                     *v.curve, kGorvaneTriodeModel);
}
