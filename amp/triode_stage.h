// Triode gain stage: grid resistor with square-law grid conduction, a fitted
// rational plate curve, a cathode resistor with bypass capacitor (backward
// Euler) and, optionally, a coupling-capacitor high-pass on the plate.
//
// The stage is one record type; everything that differs between the amplifier
// variants is data in a TriodeModel, so a new variant is a new TriodeModel
// constant plus its curve tables, with no change to this code.
//
// Threading: setup() and setRate() run on the thread that designs the
// plug-in (constructor, sample-rate change); process() runs on the audio
// thread and never allocates, locks or does I/O. All arithmetic is double.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

// Largest plate-curve table any variant uses (numerator and denominator of
// degree 10, interleaved).
inline constexpr int kTriodeMaxCoefs = 21;

// The constants of one triode variant.
struct TriodeModel {
  int coefCount;      // plate-curve coefficients t0..t(coefCount-1): 13, 14 or 21
  double gridFactor;  // grid current = gridFactor * (Vg - Vk)^2, A/V^2
  double cutoff;      // grid-to-cathode voltage (V) below which the stage is cut off
  // true: set-up replaces the supply by F(cutoff), the curve at the cut-off
  // threshold, so the cut-off plate-to-cathode voltage is continuous.
  bool supplyFromCurve;
  bool limitPlate;      // true: plate voltage limited to supply + Vk
  bool couplingOutput;  // true: output is the coupling high-pass of the plate
                        // voltage; false: the plate voltage itself
  double relaxFactor;   // operating-point search: step size...
  int relaxSteps;       // ...and number of steps
};

// Gorvane's stages: 13 coefficients, supply from the set-up argument, plate
// limited, AC-coupled output.
inline constexpr TriodeModel kGorvaneTriodeModel{
    13, 0.00375, -8.8, false, true, true, 0.25, 20};

// Gorvane's two plate curves (t0 first): stages on a 273.79 V supply and
// stages on a 278 V supply.
inline constexpr std::array<double, 13> kTriodeCurveS1 = {
    91.16591958343261,     0.1029393252178504,   -61.78065426148469,
    0.2087821929158114,    21.1264527595891,     0.04596619818001289,
    -2.692014417231092,    0.01393224656816381,  0.2634849660615173,
    0.001344483031666339,  -0.007861390405233967, 5.379248947885268e-05,
    0.0001393420332268739};
inline constexpr std::array<double, 13> kTriodeCurveS2 = {
    92.5817535389297,      0.07224083259162377,  -64.53953262034481,
    0.2049067276401282,    22.45500270956209,    0.04574771514593597,
    -2.962115923952139,    0.0144639618223571,   0.2948218509201928,
    0.00139057968288856,   -0.009300157705428844, 5.57257101761762e-05,
    0.0001677997695190292};

// F(v) = N(v) / D(v) with interleaved coefficients: t0, t2, t4, ... are the
// numerator's v^0, v^1, v^2, ...; t1, t3, t5, ... the denominator's v^1, v^2,
// ...; the denominator's constant term is 1. Horner from the top down.
// count is clamped to 1..kTriodeMaxCoefs.
double triodePlateCurveAny(const double* t, int count, double v);

template <int Count>
inline double triodePlateCurveFixed(const double* t, double v) {
  constexpr int top = Count - 1;
  constexpr int evenTop = top - (top & 1);
  constexpr int oddTop = (top & 1) ? top : top - 1;
  double n = t[evenTop];
  for (int i = evenTop - 2; i >= 0; i -= 2) n = n * v + t[i];
  double d = t[oddTop];
  for (int i = oddTop - 2; i >= 1; i -= 2) d = d * v + t[i];
  d = d * v + 1.0;
  return n / d;
}

// Inline so that the per-sample chain that calls it can interleave the
// stages of both channels; the fixed sizes unroll, other counts take the
// general loop.
inline double triodePlateCurve(const double* t, int count, double v) {
  switch (count) {
    case 13: return triodePlateCurveFixed<13>(t, v);
    case 14: return triodePlateCurveFixed<14>(t, v);
    case 21: return triodePlateCurveFixed<21>(t, v);
    default: return triodePlateCurveAny(t, count, v);
  }
}

// Grid drive is limited to +-1 MV before it reaches the square root and the
// curve: far beyond any real drive, and small enough that 4*h*x cannot
// overflow. NaN drive is taken as 0 V (a silent grid).
inline constexpr double kTriodeMaxGridDrive = 1e6;

struct TriodeStage {
  // Components (ohm, farad, volt).
  double Rg = 0, Rk = 0, Ck = 0;
  double supply = 0;  // supply of the plate curve (replaced when supplyFromCurve)
  double Rp = 0;
  // Per-sample state.
  double Ip = 0;   // plate current of the last sample (A)
  double Ig = 0;   // grid current of the last sample (A)
  double Vg = 0;   // grid voltage after conduction, last sample (V)
  double Vk = 0;   // cathode voltage (V)
  double Vp = 0;   // plate voltage (V)
  double out = 0;  // coupling high-pass output (V)
  // Coupling network (ohm, farad).
  double Ra = 0, Rb = 0, Cout = 0;
  // Derived at set-up.
  double h = 0;  // Rg * gridFactor + 1e-20
  std::array<double, kTriodeMaxCoefs> curve{};
  double invRg = 0, invRp = 0, inv2h = 0;
  // Rate-dependent (setRate); 0 until a valid rate was given, which keeps the
  // cathode at 0 V and the coupled output at 0.
  double kc = 0;  // T*Rk / (T + Rk*Ck)
  double ko = 0;  // (Ra+Rb)*Cout / ((Ra+Rb)*Cout + T)
  TriodeModel model = kGorvaneTriodeModel;

  // Stores the components and the curve (model.coefCount values of table,
  // missing ones taken as 0), finds the DC operating point with the model's
  // relaxation search starting from startPlate, clears Vg, Ig and out and
  // computes the rate coefficients. Returns the operating plate voltage.
  double setup(double Rg, double Rk, double Ck, double supply, double Rp,
               double startPlate, double Ra, double Rb, double Cout, double rate,
               std::span<const double> table, const TriodeModel& model);

  // Recomputes kc and ko for a new oversampled rate (Hz); states carry over.
  // A rate that is not finite and positive leaves them as they are.
  void setRate(double rate);

  // The plate-to-cathode voltage for grid-to-cathode voltage v.
  double plateCurve(double v) const { return triodePlateCurve(curve.data(), model.coefCount, v); }

  // One sample in place: sample is the grid drive voltage on entry and the
  // stage output on return. rate is the current oversampled rate (Hz).
  void process(double& sample, double rate);
};

inline void TriodeStage::process(double& sample, double rate) {
  double x = sample;
  if (std::isnan(x)) x = 0.0;
  x = std::clamp(x, -kTriodeMaxGridDrive, kTriodeMaxGridDrive);

  // Grid conduction: solves x - Vg = h * (Vg - Vk)^2 for Vg; the radicand is
  // at least 1 on this branch.
  if (x - Vk >= 0.0) {
    Vg = (std::sqrt(1.0 - 4.0 * h * Vk + 4.0 * h * x) + 2.0 * h * Vk - 1.0) * inv2h;
  } else {
    Vg = x;
  }
  Ig = (x - Vg) * invRg;

  const double v = Vg - Vk;
  double plateToCathode = (v < model.cutoff) ? supply : plateCurve(v);
  // A curve evaluated at a root of its denominator behaves as cut off.
  if (!std::isfinite(plateToCathode)) plateToCathode = supply;

  double plate = plateToCathode + Vk;
  if (model.limitPlate && plate > supply + Vk) plate = supply + Vk;
  Ip = (supply - plate) * invRp;

  if (model.couplingOutput) {
    out = ko * (out + plate - Vp);
    if (!std::isfinite(out)) out = 0.0;  // recover instead of staying NaN
    sample = out;
  } else {
    sample = plate;
  }

  // Backward Euler of Ck*dVk/dt = Ip + Ig - Vk/Rk. The cathode never goes
  // below 0 V; a non-finite result (a bad rate) restarts it from 0 as well.
  double vk = kc * (Ck * rate * Vk + Ip + Ig);
  if (!(vk > 0.0) || !std::isfinite(vk)) vk = 0.0;
  Vk = vk;
  Vp = plate;
}
