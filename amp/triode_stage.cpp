#include "amp/triode_stage.h"

#include <algorithm>
#include <cmath>

namespace {

// Keeps zero resistances and grid factors from dividing by zero.
constexpr double kTiny = 1e-20;

// Grid drive is limited to +-1 MV before it reaches the square root and the
// curve: far beyond any real drive, and small enough that 4*h*x cannot
// overflow. NaN drive is taken as 0 V (a silent grid).
constexpr double kMaxGridDrive = 1e6;

template <int Count>
double curveFixed(const double* t, double v) {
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

double triodePlateCurve(const double* t, int count, double v) {
  // The fixed sizes unroll; other counts take the general loop.
  switch (count) {
    case 13: return curveFixed<13>(t, v);
    case 14: return curveFixed<14>(t, v);
    case 21: return curveFixed<21>(t, v);
    default: return curveAny(t, std::clamp(count, 1, kTriodeMaxCoefs), v);
  }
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

void TriodeStage::process(double& sample, double rate) {
  double x = sample;
  if (std::isnan(x)) x = 0.0;
  x = std::clamp(x, -kMaxGridDrive, kMaxGridDrive);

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
