// Passive three-band tone stack with a Contour control that scales the slope
// resistor: the exact ratio V(OUT)/V(IN) of the network (third order, no DC
// path), discretised by the bilinear transform without prewarping.
//
// Threading: setup() in the sample-rate design; process() on the audio
// thread. The coefficients are recomputed inside process() only on the sample
// after a knob value changed, so the audio thread never reads a half-written
// design.
#pragma once

struct ToneStack {
  // Bilinear constant c = 2 * rate and its powers.
  double c = 0, c2 = 0, c3 = 0;

  // Component products of the coefficient formulas, split into the terms
  // without R4' and the terms proportional to R4' (stored with R4, so that
  // Contour only multiplies them). Names: coefficient, then the knob
  // monomial (t, m, mm = m^2, l, lm, tm, tl; 0 = none); "r" marks an R4' term.
  struct Products {
    double b1t, b1m, b1l, b10;
    double b2mm, b2m, b2l, b2lm, b20, b2rt, b2rl, b2r0;
    double b3lm, b3mm, b3m, b3rlm, b3rmm, b3rm, b3rt, b3rtm, b3rtl;
    double a10, a1m, a1l, a1r0;
    double a2m, a2lm, a2mm, a2l, a20, a2rm, a2rl, a2r0;
    double a3lm, a3mm, a3m, a3rlm, a3rmm, a3rm, a3rl, a3r0;
  } p{};

  // Knob values of the last design; 10 (outside every knob's range) after
  // setup(), so the first sample designs.
  double cachedLow = 10, cachedMid = 10, cachedHigh = 10, cachedContour = 10;

  // Normalised coefficients (A0 = 1) and transposed direct-form states.
  double B0 = 0, B1 = 0, B2 = 0, B3 = 0;
  double A1 = 0, A2 = 0, A3 = 0;
  double s1 = 0, s2 = 0, s3 = 0;

  // Capacitors in farad, resistors in ohm, rate in Hz. Resets the states and
  // forces the next process() to design.
  void setup(double C1, double C2, double C3, double R1, double R2, double R3, double R4,
             double rate);

  // Knobs are the raw parameter values 0..1; the sample is filtered in place.
  // Knob values are first limited to 0..1 (NaN reads as 0) so that a bad
  // automation value cannot make the denominator vanish; the exact-change
  // test then runs on the limited values. A non-finite result (NaN input)
  // clears the states and outputs 0.
  void process(double low, double mid, double high, double contour, double& sample);

  // The knob handling of process() alone: limits the values and designs
  // when one changed. A caller that runs many samples with the same knobs
  // calls it once and then filters with the coefficients as they stand.
  void prepare(double low, double mid, double high, double contour);

  // The design for the given (already limited) knob values; prepare() calls
  // it when a value changed.
  void design(double low, double mid, double high, double contour);
};
