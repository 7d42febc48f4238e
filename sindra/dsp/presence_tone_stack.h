// Sindra's passive tone network with presence, treble, middle and bass pots,
// run as one fourth-order filter (bilinear transform, transposed direct form).
#pragma once

// The network: an ideal source drives IN, the output is the voltage at OUT.
//   C1 IN-T; treble pot R2 from T to B with its wiper at OUT;
//   R1 IN-S; C2 S-B; bass pot R3 as a variable resistor B-M;
//   middle pot R4 from M to ground with its wiper at W; C3 S-W;
//   load R7 OUT-ground; presence branch C4 in series with R5 + (1 - p) R6,
//   OUT-ground.
// Audio thread only (process); setup must not overlap process.
struct PresenceToneStack {
  // Components: farad and ohm, in setup's argument order.
  double C1 = 0, C2 = 0, C3 = 0, C4 = 0;
  double R1 = 0, R2 = 0, R3 = 0, R4 = 0, R5 = 0, R6 = 0, R7 = 0;
  // Bilinear constant 2 x rate and its powers (no pre-warping).
  double c = 0, c2 = 0, c3 = 0, c4 = 0;
  // Capacitor products that multiply the resistor terms of the expansion.
  double C1C2 = 0, C1C3 = 0, C1C4 = 0, C2C3 = 0, C2C4 = 0, C3C4 = 0;
  double C1C2C3 = 0, C1C2C4 = 0, C1C3C4 = 0, C2C3C4 = 0, C1C2C3C4 = 0;
  // Pot positions of the last design; 10 (outside 0..1) forces the next one.
  double cachedPresence = 10, cachedHigh = 10, cachedMid = 10, cachedLow = 10;
  // Normalised coefficients, A0 = 1.
  double B0 = 0, B1 = 0, B2 = 0, B3 = 0, B4 = 0;
  double A1 = 0, A2 = 0, A3 = 0, A4 = 0;
  double s1 = 0, s2 = 0, s3 = 0, s4 = 0;

  // rate: the oversampled rate in Hz. Resets the states and forces a design
  // on the next process call.
  void setup(double C1, double C2, double C3, double C4, double R1, double R2, double R3,
             double R4, double R5, double R6, double R7, double rate);

  // Pot positions 0..1 (presence: 1 = most resistance in the presence branch).
  // Redesigns only when a position differs exactly from the last design; the
  // states carry over. sample is filtered in place.
  // Outside the contract: positions are clamped to 0..1, NaN to 0; a sample
  // that drives the output non-finite resets the states and gives 0.
  void process(double presence, double high, double mid, double low, double* sample);
  // process's redesign alone: positions clamped, a design when one differs
  // exactly from the last.
  void prepare(double presence, double high, double mid, double low);

  void design(double presence, double high, double mid, double low);
};
