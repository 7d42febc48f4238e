/*
 * Turns four pot positions into one fourth-order recursive filter and runs samples through it.
 * setup stores the component values, the powers of the bilinear constant and the capacitor
 * products, then leaves the filter without a design. process calls prepare, which clamps the
 * positions and calls design only when one has changed; design expands the network's transfer
 * function in s, maps it to z^-1 and normalises it. The coefficients and the states s1..s4 are
 * shared by these calls, so setup must come first, and a redesign keeps the states.
 */
#include "sindra/dsp/presence_tone_stack.h"

#include <cmath>

#include "sindra/dsp/bilinear4.h"
#include "sindra/dsp/input_guards.h"

// Makes no coefficients itself: B0..B4 and A1..A4 stay 0 until prepare runs. Code that copies them
// out, as PresenceToneStackLanes::load does, therefore needs a prepare call after setup.
void PresenceToneStack::setup(double cap1, double cap2, double cap3, double cap4,
                              double res1, double res2, double res3, double res4,
                              double res5, double res6, double res7, double rate) {
  C1 = cap1;
  C2 = cap2;
  C3 = cap3;
  C4 = cap4;
  R1 = res1;
  R2 = res2;
  R3 = res3;
  R4 = res4;
  R5 = res5;
  R6 = res6;
  R7 = res7;
  c = 2.0 * sanitizeRate(rate);
  c2 = c * c;
  c3 = c2 * c;
  c4 = c3 * c;
  // These products depend on the components alone, so they are formed once here and a pot movement
  // only recomputes the resistor sums.
  C1C2 = C1 * C2;
  C1C3 = C1 * C3;
  C1C4 = C1 * C4;
  C2C3 = C2 * C3;
  C2C4 = C2 * C4;
  C3C4 = C3 * C4;
  C1C2C3 = C1C2 * C3;
  C1C2C4 = C1C2 * C4;
  C1C3C4 = C1C3 * C4;
  C2C3C4 = C2C3 * C4;
  C1C2C3C4 = C1C2C3 * C4;
  // A clamped position can never equal 10, so the first prepare after setup always designs.
  cachedPresence = cachedHigh = cachedMid = cachedLow = 10.0;
  B0 = B1 = B2 = B3 = B4 = 0.0;
  A1 = A2 = A3 = A4 = 0.0;
  s1 = s2 = s3 = s4 = 0.0;
}

// Expects positions already clamped by prepare, as it checks nothing itself.
void PresenceToneStack::design(double presence, double high, double mid, double low) {
  cachedPresence = presence;
  cachedHigh = high;
  cachedMid = mid;
  cachedLow = low;
  // Element values of the pots at these positions.
  const double Thi = (1.0 - high) * R2;
  // The two parts of a pot add up to its full value: high = 0.25 gives Thi = 0.75 R2 and Tlo =
  // 0.25 R2. At high = 1 Thi is 0 and the output sits directly on C1.
  const double Tlo = high * R2;
  const double Lr = low * R3;
  const double Mhi = (1.0 - mid) * R4;
  const double Mlo = mid * R4;
  // Presence 1 leaves only R5 in series with C4; presence 0 adds all of R6.
  const double Q = R5 + (1.0 - presence) * R6;

  // The network's exact polynomials, term by term; b0 = 0 (no DC path).
  const double a0 = Lr + Mhi + Mlo + R7 + Tlo;
  // Each bracket is a0 times the resistance its capacitor sees with the other three open. For C4
  // that is Q + R7 parallel (Tlo + Lr + R4), which multiplied by a0 gives the nine terms listed.
  const double a1 = C1 * (Lr*R7 + Mhi*R7 + Mlo*R7 + Thi*Lr + Thi*Mhi + Thi*Mlo + Thi*R7
      + Thi*Tlo + Tlo*R7) + C2 * (Lr*R7 + Mhi*R7 + Mlo*R7 + R1*Lr + R1*Mhi + R1*Mlo + R1*R7
      + R1*Tlo + Tlo*Lr + Tlo*Mhi + Tlo*Mlo) + C3 * (Lr*Mlo + Mhi*Mlo + Mlo*R7 + R1*Lr + R1*Mhi
      + R1*Mlo + R1*R7 + R1*Tlo + Tlo*Mlo) + C4 * (Lr*Q + Lr*R7 + Mhi*Q + Mhi*R7 + Mlo*Q
      + Mlo*R7 + Q*R7 + Tlo*Q + Tlo*R7);
  // A term with k capacitors carries k + 1 resistors, so after scaling by c^k all coefficients are
  // in ohms; this is a quick check when editing a term. Q appears only beside C4.
  const double a2 = C1C2 * (R1*Lr*R7 + R1*Mhi*R7 + R1*Mlo*R7 + R1*Thi*Lr + R1*Thi*Mhi
      + R1*Thi*Mlo + R1*Thi*R7 + R1*Thi*Tlo + R1*Tlo*R7 + Thi*Lr*R7 + Thi*Mhi*R7 + Thi*Mlo*R7
      + Thi*Tlo*Lr + Thi*Tlo*Mhi + Thi*Tlo*Mlo + Tlo*Lr*R7 + Tlo*Mhi*R7 + Tlo*Mlo*R7)
      + C1C3 * (Lr*Mlo*R7 + Mhi*Mlo*R7 + R1*Lr*R7 + R1*Mhi*R7 + R1*Mlo*R7 + R1*Thi*Lr
      + R1*Thi*Mhi + R1*Thi*Mlo + R1*Thi*R7 + R1*Thi*Tlo + R1*Tlo*R7 + Thi*Lr*Mlo + Thi*Mhi*Mlo
      + Thi*Mlo*R7 + Thi*Tlo*Mlo + Tlo*Mlo*R7) + C1C4 * (Lr*Q*R7 + Mhi*Q*R7 + Mlo*Q*R7
      + Thi*Lr*Q + Thi*Lr*R7 + Thi*Mhi*Q + Thi*Mhi*R7 + Thi*Mlo*Q + Thi*Mlo*R7 + Thi*Q*R7
      + Thi*Tlo*Q + Thi*Tlo*R7 + Tlo*Q*R7) + C2C3 * (Lr*Mlo*R7 + Mhi*Mlo*R7 + R1*Lr*Mlo
      + R1*Lr*R7 + R1*Mhi*Mlo + R1*Mhi*R7 + R1*Tlo*Lr + R1*Tlo*Mhi + Tlo*Lr*Mlo + Tlo*Mhi*Mlo)
      + C2C4 * (Lr*Q*R7 + Mhi*Q*R7 + Mlo*Q*R7 + R1*Lr*Q + R1*Lr*R7 + R1*Mhi*Q + R1*Mhi*R7
      + R1*Mlo*Q + R1*Mlo*R7 + R1*Q*R7 + R1*Tlo*Q + R1*Tlo*R7 + Tlo*Lr*Q + Tlo*Lr*R7 + Tlo*Mhi*Q
      + Tlo*Mhi*R7 + Tlo*Mlo*Q + Tlo*Mlo*R7) + C3C4 * (Lr*Mlo*Q + Lr*Mlo*R7 + Mhi*Mlo*Q
      + Mhi*Mlo*R7 + Mlo*Q*R7 + R1*Lr*Q + R1*Lr*R7 + R1*Mhi*Q + R1*Mhi*R7 + R1*Mlo*Q + R1*Mlo*R7
      + R1*Q*R7 + R1*Tlo*Q + R1*Tlo*R7 + Tlo*Mlo*Q + Tlo*Mlo*R7);
  const double a3 = C1C2C3 * (R1*Lr*Mlo*R7 + R1*Mhi*Mlo*R7 + R1*Thi*Lr*Mlo + R1*Thi*Lr*R7
      + R1*Thi*Mhi*Mlo + R1*Thi*Mhi*R7 + R1*Thi*Tlo*Lr + R1*Thi*Tlo*Mhi + R1*Tlo*Lr*R7
      + R1*Tlo*Mhi*R7 + Thi*Lr*Mlo*R7 + Thi*Mhi*Mlo*R7 + Thi*Tlo*Lr*Mlo + Thi*Tlo*Mhi*Mlo
      + Tlo*Lr*Mlo*R7 + Tlo*Mhi*Mlo*R7) + C1C2C4 * (R1*Lr*Q*R7 + R1*Mhi*Q*R7 + R1*Mlo*Q*R7
      + R1*Thi*Lr*Q + R1*Thi*Lr*R7 + R1*Thi*Mhi*Q + R1*Thi*Mhi*R7 + R1*Thi*Mlo*Q + R1*Thi*Mlo*R7
      + R1*Thi*Q*R7 + R1*Thi*Tlo*Q + R1*Thi*Tlo*R7 + R1*Tlo*Q*R7 + Thi*Lr*Q*R7 + Thi*Mhi*Q*R7
      + Thi*Mlo*Q*R7 + Thi*Tlo*Lr*Q + Thi*Tlo*Lr*R7 + Thi*Tlo*Mhi*Q + Thi*Tlo*Mhi*R7
      + Thi*Tlo*Mlo*Q + Thi*Tlo*Mlo*R7 + Tlo*Lr*Q*R7 + Tlo*Mhi*Q*R7 + Tlo*Mlo*Q*R7)
      + C1C3C4 * (Lr*Mlo*Q*R7 + Mhi*Mlo*Q*R7 + R1*Lr*Q*R7 + R1*Mhi*Q*R7 + R1*Mlo*Q*R7
      + R1*Thi*Lr*Q + R1*Thi*Lr*R7 + R1*Thi*Mhi*Q + R1*Thi*Mhi*R7 + R1*Thi*Mlo*Q + R1*Thi*Mlo*R7
      + R1*Thi*Q*R7 + R1*Thi*Tlo*Q + R1*Thi*Tlo*R7 + R1*Tlo*Q*R7 + Thi*Lr*Mlo*Q + Thi*Lr*Mlo*R7
      + Thi*Mhi*Mlo*Q + Thi*Mhi*Mlo*R7 + Thi*Mlo*Q*R7 + Thi*Tlo*Mlo*Q + Thi*Tlo*Mlo*R7
      + Tlo*Mlo*Q*R7) + C2C3C4 * (Lr*Mlo*Q*R7 + Mhi*Mlo*Q*R7 + R1*Lr*Mlo*Q + R1*Lr*Mlo*R7
      + R1*Lr*Q*R7 + R1*Mhi*Mlo*Q + R1*Mhi*Mlo*R7 + R1*Mhi*Q*R7 + R1*Tlo*Lr*Q + R1*Tlo*Lr*R7
      + R1*Tlo*Mhi*Q + R1*Tlo*Mhi*R7 + Tlo*Lr*Mlo*Q + Tlo*Lr*Mlo*R7 + Tlo*Mhi*Mlo*Q
      + Tlo*Mhi*Mlo*R7);
  // Lr or Mhi is a factor of each term here and in b4. With low = 0 and mid = 1 both are 0, C2 and
  // C3 lie in parallel, and the filter drops to third order without a special case.
  const double a4 = C1C2C3C4 * (R1*Lr*Mlo*Q*R7 + R1*Mhi*Mlo*Q*R7 + R1*Thi*Lr*Mlo*Q
      + R1*Thi*Lr*Mlo*R7 + R1*Thi*Lr*Q*R7 + R1*Thi*Mhi*Mlo*Q + R1*Thi*Mhi*Mlo*R7
      + R1*Thi*Mhi*Q*R7 + R1*Thi*Tlo*Lr*Q + R1*Thi*Tlo*Lr*R7 + R1*Thi*Tlo*Mhi*Q
      + R1*Thi*Tlo*Mhi*R7 + R1*Tlo*Lr*Q*R7 + R1*Tlo*Mhi*Q*R7 + Thi*Lr*Mlo*Q*R7
      + Thi*Mhi*Mlo*Q*R7 + Thi*Tlo*Lr*Mlo*Q + Thi*Tlo*Lr*Mlo*R7 + Thi*Tlo*Mhi*Mlo*Q
      + Thi*Tlo*Mhi*Mlo*R7 + Tlo*Lr*Mlo*Q*R7 + Tlo*Mhi*Mlo*Q*R7);
  // R7 is in all numerator terms, since the output is the voltage across it.
  const double b1 = C1 * (Lr*R7 + Mhi*R7 + Mlo*R7 + Tlo*R7) + C2 * (Lr*R7 + Mhi*R7 + Mlo*R7)
      + C3*Mlo*R7;
  const double b2 = C1C2 * (R1*Lr*R7 + R1*Mhi*R7 + R1*Mlo*R7 + R1*Tlo*R7 + Thi*Lr*R7
      + Thi*Mhi*R7 + Thi*Mlo*R7 + Tlo*Lr*R7 + Tlo*Mhi*R7 + Tlo*Mlo*R7) + C1C3 * (Lr*Mlo*R7
      + Mhi*Mlo*R7 + R1*Lr*R7 + R1*Mhi*R7 + R1*Mlo*R7 + R1*Tlo*R7 + Thi*Mlo*R7 + Tlo*Mlo*R7)
      + C1C4 * (Lr*Q*R7 + Mhi*Q*R7 + Mlo*Q*R7 + Tlo*Q*R7) + C2C3 * (Lr*Mlo*R7 + Mhi*Mlo*R7)
      + C2C4 * (Lr*Q*R7 + Mhi*Q*R7 + Mlo*Q*R7) + C3*C4*Mlo*Q*R7;
  const double b3 = C1C2C3 * (R1*Lr*Mlo*R7 + R1*Mhi*Mlo*R7 + R1*Tlo*Lr*R7 + R1*Tlo*Mhi*R7
      + Thi*Lr*Mlo*R7 + Thi*Mhi*Mlo*R7 + Tlo*Lr*Mlo*R7 + Tlo*Mhi*Mlo*R7) + C1C2C4 * (R1*Lr*Q*R7
      + R1*Mhi*Q*R7 + R1*Mlo*Q*R7 + R1*Tlo*Q*R7 + Thi*Lr*Q*R7 + Thi*Mhi*Q*R7 + Thi*Mlo*Q*R7
      + Tlo*Lr*Q*R7 + Tlo*Mhi*Q*R7 + Tlo*Mlo*Q*R7) + C1C3C4 * (Lr*Mlo*Q*R7 + Mhi*Mlo*Q*R7
      + R1*Lr*Q*R7 + R1*Mhi*Q*R7 + R1*Mlo*Q*R7 + R1*Tlo*Q*R7 + Thi*Mlo*Q*R7 + Tlo*Mlo*Q*R7)
      + C2C3C4 * (Lr*Mlo*Q*R7 + Mhi*Mlo*Q*R7);
  const double b4 = C1C2C3C4 * (R1*Lr*Mlo*Q*R7 + R1*Mhi*Mlo*Q*R7 + R1*Tlo*Lr*Q*R7
      + R1*Tlo*Mhi*Q*R7 + Thi*Lr*Mlo*Q*R7 + Thi*Mhi*Mlo*Q*R7 + Tlo*Lr*Mlo*Q*R7
      + Tlo*Mhi*Mlo*Q*R7);

  const double analogDen[5] = {a0, a1, a2, a3, a4};
  // The zero constant term makes N[0] + ... + N[4] cancel, so the gain at zero frequency is 0
  // apart from rounding: b1, for example, enters as 1, 2, 0, -2, -1 times b1 c.
  const double analogNum[5] = {0.0, b1, b2, b3, b4};
  const double cp[5] = {1.0, c, c2, c3, c4};
  double D[5];
  double N[5];
  // Both polynomials gain the same factor (1 + z^-1)^4, which cancels in their ratio.
  bilinearFourthOrder(analogDen, cp, D);
  bilinearFourthOrder(analogNum, cp, N);
  // D0 >= a0 >= R4 + R7 > 0 for positions in 0..1.
  const double inv = 1.0 / D[0];
  // Dividing by D[0] makes the leading denominator coefficient 1, so process needs no division per
  // sample.
  B0 = N[0] * inv;
  B1 = N[1] * inv;
  B2 = N[2] * inv;
  B3 = N[3] * inv;
  B4 = N[4] * inv;
  A1 = D[1] * inv;
  A2 = D[2] * inv;
  A3 = D[3] * inv;
  A4 = D[4] * inv;
}

void PresenceToneStack::prepare(double presence, double high, double mid, double low) {
  // Clamped before the cache test: out-of-range positions would make the
  // network non-physical (negative resistances, D0 through zero).
  presence = clampUnit(presence);
  high = clampUnit(high);
  mid = clampUnit(mid);
  low = clampUnit(low);
  // Exact comparison: the smallest change of a moving pot costs a full design, while a resting one
  // costs four compares.
  if (presence != cachedPresence || high != cachedHigh || mid != cachedMid ||
      low != cachedLow) {
    design(presence, high, mid, low);
  }
}

void PresenceToneStack::process(double presence, double high, double mid, double low,
                                double* sample) {
  prepare(presence, high, mid, low);
  const double x = *sample;
  const double y = B0 * x + s1;
  // The order matters: each state reads the next one before it is overwritten, so s2, s3 and s4
  // still hold the previous sample's values.
  s1 = B1 * x + s2 - A1 * y;
  s2 = B2 * x + s3 - A2 * y;
  s3 = B3 * x + s4 - A3 * y;
  s4 = B4 * x - A4 * y;
  if (!std::isfinite(y)) {
    // A NaN or overflowing sample would otherwise stay in the states forever.
    s1 = s2 = s3 = s4 = 0.0;
    *sample = 0.0;
    return;
  }
  *sample = y;
}
