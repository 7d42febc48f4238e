#include "amp/triode_stage.h"

#include <algorithm>
#include <cmath>

namespace {

// Keeps zero resistances and grid factors from dividing by zero.
constexpr double kTiny = 1e-20;

// Grid drive is limited to +-1 MV before it reaches the square root and the
// curve: far beyond any real drive, and small enough that 4*h*x cannot
// overflow. NaN drive is taken as 0 V (a silent grid).

double curveAny(const double* t, int count, double v) {
  const int top = count - 1;
  const int evenTop = top - (top & 1);
  double n = t[evenTop];
  for (int i = evenTop - 2; i >= 0; i -= 2) n = n * v + t[i];
  if (top < 1) return n;  // no denominator terms: D = 1
  const int oddTop = (top & 1) ? top : top - 1;
  double d = t[oddTop];
  for (int i = oddTop - 2; i >= 1; i -= 2) d = d * v + t[i];
  d = d * v + 1.0;
  return n / d;
}

}  // namespace

double triodePlateCurveAny(const double* t, int count, double v) {
  return curveAny(t, std::clamp(count, 1, kTriodeMaxCoefs), v);
}

double TriodeStage::setup(double rg, double rk, double ck, double supplyVolts, double rp,
                          double startPlate, double ra, double rb, double cout, double rate,
                          std::span<const double> table, const TriodeModel& m) {
  model = m;
  model.coefCount = std::clamp(m.coefCount, 1, kTriodeMaxCoefs);
  Rg = rg;
  Rk = rk;
  Ck = ck;
  supply = supplyVolts;
  Rp = rp;
  Ra = ra;
  Rb = rb;
  Cout = cout;
  Vp = startPlate;
  curve.fill(0.0);
  const std::size_t n = std::min<std::size_t>(table.size(), static_cast<std::size_t>(model.coefCount));
  std::copy_n(table.begin(), n, curve.begin());

  h = Rg * model.gridFactor + kTiny;
  inv2h = 1.0 / (2.0 * h);
  if (model.supplyFromCurve) supply = plateCurve(model.cutoff);

  // Relaxation towards the DC point with the grid at 0 V and no grid current.
  // The cut-off test is deliberately not applied; after the last step Vk is
  // the one computed from the plate voltage before that step's update.
  for (int i = 0; i < model.relaxSteps; ++i) {
    Ip = (supply - Vp) / (Rp + kTiny);
    Vk = Rk * Ip;
    Vp = Vp + model.relaxFactor * (plateCurve(-Vk) + Vk - Vp);
  }

  Vg = 0.0;
  Ig = 0.0;
  out = 0.0;
  invRg = 1.0 / (Rg + kTiny);
  invRp = 1.0 / (Rp + kTiny);
  setRate(rate);
  return Vp;
}

void TriodeStage::setRate(double rate) {
  if (!(rate > 0.0) || !std::isfinite(rate)) return;
  const double T = 1.0 / rate;
  kc = T * Rk / (T + Rk * Ck);
  const double rc = (Ra + Rb) * Cout;
  ko = rc / (rc + T);
}
