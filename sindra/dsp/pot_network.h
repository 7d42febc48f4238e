// The coupling network between Sindra's first and second preamp triodes, with
// the Drive pot inside it: a fourth-order filter whose coefficients are
// quadratic in the pot position.
#pragma once

// The network: an ideal source drives IN, the output is the voltage at OUT.
//   C4 IN-N; R2 N-ground; R1 parallel C1, N-P;
//   upper pot part (1 - x) R3 parallel C2, P-W; lower pot part x R3, W-ground;
//   R4 W-OUT; C3 OUT-ground.
// Audio thread only (process); setup must not overlap process.
struct PotNetwork {
  // Bilinear constant 2 x rate and its powers (no pre-warping).
  double c = 0, c2 = 0, c3 = 0, c4 = 0;
  // Digital coefficient j (D0..D4, then N0..N4) = k0[j] + k1[j] x + k2[j] x^2.
  double k0[10] = {}, k1[10] = {}, k2[10] = {};
  // Pot position of the last design; 10 (outside 0..1) forces the next one.
  double cachedPot = 10;
  double D0 = 0, D1 = 0, D2 = 0, D3 = 0, D4 = 0;
  double N0 = 0, N1 = 0, N2 = 0, N3 = 0, N4 = 0;
  double norm = 0;  // 1 / D0
  // Direct form I histories, 1 the most recent.
  double x1 = 0, x2 = 0, x3 = 0, x4 = 0;
  double y1 = 0, y2 = 0, y3 = 0, y4 = 0;
  // The preset of the input histories, restored when a bad sample is dropped.
  double restInput = 0;

  // Farad and ohm; rate the oversampled rate in Hz. initialInput presets the
  // input histories: the DC level at the network's input (the first triode's
  // operating plate voltage), so that a steady input starts at output 0.
  void setup(double C1, double C2, double C3, double R1, double R2, double R3, double R4,
             double rate, double C4, double initialInput);

  // x: pot position 0..1. Redesigns only when x differs exactly from the last
  // design; the histories carry over. sample is filtered in place.
  // Outside the contract: x is clamped to 0..1, NaN to 0; a sample that
  // drives the output non-finite restores the set-up histories and gives 0.
  void process(double x, double* sample);
  // process's redesign alone: x clamped, coefficients made when it differs
  // exactly from the last design.
  void prepare(double x);
};
