#include "sindra/dsp/pot_network.h"

#include <cmath>

#include "sindra/dsp/bilinear4.h"
#include "sindra/dsp/input_guards.h"

namespace {

struct DriveComponents {
  double C1, C2, C3, C4, R1, R2, R3, R4;
};

// Digital denominator and numerator (D0..D4, N0..N4) at pot position x.
void digitalCoefficients(const DriveComponents& k, double x, const double cp[5],
                         double out[10]) {
  const double C1 = k.C1, C2 = k.C2, C3 = k.C3, C4 = k.C4;
  const double R1 = k.R1, R2 = k.R2, R4 = k.R4;
  const double C1C2 = C1 * C2, C1C3 = C1 * C3, C1C4 = C1 * C4;
  const double C2C3 = C2 * C3, C2C4 = C2 * C4, C3C4 = C3 * C4;
  const double C1C2C3 = C1C2 * C3, C1C3C4 = C1C3 * C4, C2C3C4 = C2C3 * C4;
  const double Phi = (1.0 - x) * k.R3;
  const double Plo = x * k.R3;

  // The network's exact polynomials, term by term; b0 = b4 = 0.
  const double a0 = Phi + Plo + R1 + R2;
  const double a1 = C1 * (R1*Phi + R1*Plo + R1*R2) + C2 * (Phi*Plo + R1*Phi + R2*Phi)
      + C3 * (Phi*Plo + Phi*R4 + Plo*R4 + R1*Plo + R1*R4 + R2*Plo + R2*R4) + C4 * (R1*R2
      + R2*Phi + R2*Plo);
  const double a2 = C1C2 * (R1*Phi*Plo + R1*R2*Phi) + C1C3 * (R1*Phi*Plo + R1*Phi*R4 + R1*Plo*R4
      + R1*R2*Plo + R1*R2*R4) + C1C4 * (R1*R2*Phi + R1*R2*Plo) + C2C3 * (Phi*Plo*R4 + R1*Phi*Plo
      + R1*Phi*R4 + R2*Phi*Plo + R2*Phi*R4) + C2C4 * (R1*R2*Phi + R2*Phi*Plo)
      + C3C4 * (R1*R2*Plo + R1*R2*R4 + R2*Phi*Plo + R2*Phi*R4 + R2*Plo*R4);
  const double a3 = C1C2C3 * (R1*Phi*Plo*R4 + R1*R2*Phi*Plo + R1*R2*Phi*R4)
      + C1*C2*C4*R1*R2*Phi*Plo + C1C3C4 * (R1*R2*Phi*Plo + R1*R2*Phi*R4 + R1*R2*Plo*R4)
      + C2C3C4 * (R1*R2*Phi*Plo + R1*R2*Phi*R4 + R2*Phi*Plo*R4);
  const double a4 = C1*C2*C3*C4*R1*R2*Phi*Plo*R4;
  const double b1 = C4*R2*Plo;
  const double b2 = C1*C4*R1*R2*Plo + C2*C4*R2*Phi*Plo;
  const double b3 = C1*C2*C4*R1*R2*Phi*Plo;

  const double analogDen[5] = {a0, a1, a2, a3, a4};
  const double analogNum[5] = {0.0, b1, b2, b3, 0.0};
  bilinearFourthOrder(analogDen, cp, out);
  bilinearFourthOrder(analogNum, cp, out + 5);
}

}  // namespace

void PotNetwork::setup(double C1, double C2, double C3, double R1, double R2, double R3,
                       double R4, double rate, double C4, double initialInput) {
  c = 2.0 * sanitizeRate(rate);
  c2 = c * c;
  c3 = c2 * c;
  c4 = c3 * c;
  const double cp[5] = {1.0, c, c2, c3, c4};
  const DriveComponents parts{C1, C2, C3, C4, R1, R2, R3, R4};
  // Every coefficient is a quadratic in x (Phi and Plo are linear in it and
  // meet at most once per term), so three positions determine it exactly.
  double at0[10], atHalf[10], at1[10];
  digitalCoefficients(parts, 0.0, cp, at0);
  digitalCoefficients(parts, 0.5, cp, atHalf);
  digitalCoefficients(parts, 1.0, cp, at1);
  for (int j = 0; j < 10; ++j) {
    k0[j] = at0[j];
    k2[j] = 2.0 * (at1[j] - 2.0 * atHalf[j] + at0[j]);
    k1[j] = at1[j] - at0[j] - k2[j];
  }
  cachedPot = 10.0;
  D0 = D1 = D2 = D3 = D4 = 0.0;
  N0 = N1 = N2 = N3 = N4 = 0.0;
  norm = 0.0;
  restInput = std::isfinite(initialInput) ? initialInput : 0.0;
  x1 = x2 = x3 = x4 = restInput;
  y1 = y2 = y3 = y4 = 0.0;
}

void PotNetwork::prepare(double x) {
  // Clamped before the cache test: outside 0..1 a pot part turns negative and
  // D0 can pass through zero.
  x = clampUnit(x);
  if (x != cachedPot) {
    cachedPot = x;
    const double x2nd = x * x;
    double* coef[10] = {&D0, &D1, &D2, &D3, &D4, &N0, &N1, &N2, &N3, &N4};
    for (int j = 0; j < 10; ++j) *coef[j] = k0[j] + k1[j] * x + k2[j] * x2nd;
    // D0 >= R1 + R2 + R3 > 0 for x in 0..1.
    norm = 1.0 / D0;
  }
}

void PotNetwork::process(double x, double* sample) {
  prepare(x);
  const double u = *sample;
  const double y = (N0 * u + N1 * x1 + N2 * x2 + N3 * x3 + N4 * x4 - D1 * y1 - D2 * y2 -
                    D3 * y3 - D4 * y4) *
                   norm;
  if (!std::isfinite(y)) {
    // A NaN or overflowing sample would otherwise stay in the histories.
    x1 = x2 = x3 = x4 = restInput;
    y1 = y2 = y3 = y4 = 0.0;
    *sample = 0.0;
    return;
  }
  x4 = x3;
  x3 = x2;
  x2 = x1;
  x1 = u;
  y4 = y3;
  y3 = y2;
  y2 = y1;
  y1 = y;
  *sample = y;
}
