// Sindra's two triode-stage kinds: the shared TriodeStage with Sindra's model
// constants and plate curves, and the three preamp stages of a channel.
#pragma once

#include <array>
#include <span>

#include "amp/triode_stage.h"

// Sindra's stages: the supply is the curve's own value at the -10 V cut-off
// (so curve and cut-off meet), no plate limit, the output is the plate
// voltage, and a longer, gentler operating-point search.
inline constexpr TriodeModel kSindraTriodeModel14{14, 3.75e-4, -10.0, true, false, false,
                                                  0.2, 200};
inline constexpr TriodeModel kSindraTriodeModel21{21, 3.75e-4, -10.0, true, false, false,
                                                  0.2, 200};

// Plate curves (t0 first). V1 and V2: numerator degree 6 over denominator
// degree 7; V3: degree 10 over degree 10.
inline constexpr std::array<double, 14> kTriodeCurveV1 = {
    87.4286199394946,      0.2778166003677984,    -65.74001267697554,
    0.6365270273397347,    36.14824601528952,     0.2444553197887017,
    -5.586379679720875,    0.06017585709895543,   0.8707079173757489,
    0.006327963569339539,  -0.03661087814502557,  0.0003554213075384371,
    0.001129170328949917,  7.491752265577381e-06};
inline constexpr std::array<double, 14> kTriodeCurveV2 = {
    131.9116627262553,      -0.1360550137237371,    -90.56217167739497,
    -0.1634445817065137,    -12.20217049480007,     -0.04115511597386618,
    7.586918330515669,      -0.004831719011522613,  2.61273351591236,
    -0.0003255130260443152, 0.321741965435972,      -1.400630000954839e-06,
    0.02265921807186797,    -1.253141535772281e-06};
inline constexpr std::array<double, 21> kTriodeCurveV3 = {
    85.6665619146815,       -1.670773393951679,     -225.7871622384632,
    1.086868401377699,      232.9675748464225,      -0.06789196893594668,
    -93.23078622832318,     -0.0688839764521339,    -1.923269070353934,
    0.002045202157408487,   8.113255755148115,      0.003121208125835805,
    0.5996125569049522,     -1.651582057001785e-05, -0.4244702008069797,
    -0.0001076518179232398, -0.1013353879608394,    -1.390207450574723e-05,
    -0.009161296554364607,  -1.899704031014881e-07, -0.0001554309853862633};

// Set-up values of one preamp stage (ohm, farad, volt). The supply argument
// is replaced by the curve at cut-off; Ra, Rb and Cout are stored by the
// stage but unused, since the output is the plate voltage.
struct SindraStageValues {
  double Rg, Rk, Ck, supply, Rp, startPlate, Ra, Rb, Cout;
  std::span<const double> curve;
  const TriodeModel* model;
};

inline constexpr SindraStageValues kSindraStageV1{
    12000, 1820, 2.2e-6, 400, 220000, 200, 0, 9999999, 2e-8, kTriodeCurveV1,
    &kSindraTriodeModel14};
inline constexpr SindraStageValues kSindraStageV2{
    470000, 1820, 2.2e-6, 400, 100000, 280, 0, 1470000, 2e-8, kTriodeCurveV2,
    &kSindraTriodeModel14};
inline constexpr SindraStageValues kSindraStageV3{
    255000, 1820, 2.2e-6, 400, 100000, 200, 0, 9999999, 2e-8, kTriodeCurveV3,
    &kSindraTriodeModel21};

// Sets stage up with values at rate (the oversampled rate, Hz) and returns
// the operating plate voltage, which Sindra keeps to preset the histories of
// the networks after the stage. Not for the audio thread's hot path: the
// operating-point search runs 200 curve evaluations.
double setupSindraStage(TriodeStage& stage, const SindraStageValues& values, double rate);
