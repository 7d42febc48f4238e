// An amplifier written in the test from the chain's equations: the allpass
// sections of the half-band stages, the triode stage equations with their
// plate curve, the second-order sections from their closed-form designs,
// and the chain's own gains, clip and order. Only the tone stack and the
// shaper table come from their blocks, which their own tests check against
// the network's nodal solution and the table's generator.
#pragma once

#include <array>
#include <cmath>
#include <vector>

#include "amp/polyphase_halfband.h"
#include "amp/triode_stage.h"
#include "gorvane/dsp/table_shaper.h"
#include "gorvane/dsp/tone_stack.h"

namespace amp_ref {

// About 7.7e-6 above the true 2π. The section designs and the test tone both use it, so a more
// exact value would shift the reference's coefficients and its tone.
constexpr double kTwoPi = 6.28319304;

// y = c·(u − y₁) + x₁ per section; chain A takes even sections, chain B odd.
struct HalfBand {
  // Coefficient, last input and last output of each section, kept in single precision; the state
  // starts at zero.
  std::vector<float> c, x, y;
  template <std::size_t N>
  explicit HalfBand(const std::array<double, N>& coefs) : c(N), x(N, 0.0f), y(N, 0.0f) {
    for (std::size_t k = 0; k < N; ++k) c[k] = static_cast<float>(coefs[k]);
  }
  // Computes in double and rounds once to float on storing. With c = 0.5, the inputs 1, 0, 0 give
  // 0.5, 0.75, -0.375. A constant input settles to itself, so a section has unit gain at DC.
  float section(std::size_t k, float u) {
    const float o = static_cast<float>((static_cast<double>(u) - y[k]) * c[k] + x[k]);
    x[k] = u;
    y[k] = o;
    return o;
  }
  // Both chains get the same input and each yields one of the two output samples, so no zeros are
  // stuffed and no level is lost. Sections are taken in pairs, so their number must be even.
  void up(float in, float& first, float& second) {
    float a = in, b = in;
    for (std::size_t k = 0; k < c.size(); k += 2) {
      a = section(k, a);
      b = section(k + 1, b);
    }
    first = a;
    second = b;
  }
  // The later sample takes chain A and the earlier one chain B, the reverse of the order in which
  // up hands them out. This crossing lines up the delays of the two chains; swapping the arguments
  // would spoil the filter.
  float down(float earlier, float later) {
    float a = later, b = earlier;
    for (std::size_t k = 0; k < c.size(); k += 2) {
      a = section(k, a);
      b = section(k + 1, b);
    }
    return static_cast<float>(0.5 * (static_cast<double>(a) + b));
  }
};

// The Gorvane triode: grid conduction, plate curve N(v)/D(v), plate limit,
// coupling high-pass, backward-Euler cathode.
struct Triode {
  double Rg, Rk, Ck, supply, Rp, Ra, Rb, Cout;
  // Numerator and denominator coefficients interleaved: even places hold the numerator's powers 0
  // to 6, odd places the denominator's powers 1 to 6, whose constant term is 1.
  std::array<double, 13> t;
  // Vk, Vp and out carry over from sample to sample; h is fixed by setup, and kc and ko depend on
  // the rate.
  double h = 0, Vk = 0, Vp = 0, out = 0, kc = 0, ko = 0;

  double curve(double v) const {
    double num = 0, den = 1, p = 1;
    for (int i = 0; i < 7; ++i) {
      num += t[2 * i] * p;
      p *= v;
      if (i < 6) den += t[2 * i + 1] * p;
    }
    return num / den;
  }
  // Finds the resting point without input by twenty damped steps. The count is fixed, so the
  // starting plate voltage can still leave a trace in the result. The rate affects kc and ko
  // alone.
  void setup(double start, double rate) {
    h = Rg * 0.00375 + 1e-20;
    Vp = start;
    for (int i = 0; i < 20; ++i) {
      const double ip = (supply - Vp) / (Rp + 1e-20);
      Vk = Rk * ip;
      Vp = Vp + 0.25 * (curve(-Vk) + Vk - Vp);
    }
    out = 0;
    setRate(rate);
  }
  // Leaves Vk, Vp and out as they are, so a stage can move to another rate after setup and keep
  // its resting point.
  void setRate(double rate) {
    const double T = 1.0 / rate;
    kc = T * Rk / (T + Rk * Ck);
    ko = (Ra + Rb) * Cout / ((Ra + Rb) * Cout + T);
  }
  double run(double x, double rate) {
    // Above the cathode voltage the grid conducts, and vg solves h·(vg − Vk)² + (vg − Vk) = x −
    // Vk. With h = 255, Vk = 1 and x = 2, vg is about 1.06. At x = Vk both branches give Vk, so
    // there is no jump.
    const double vg = x - Vk >= 0 ? (std::sqrt(1 - 4 * h * Vk + 4 * h * x) + 2 * h * Vk - 1) / (2 * h) : x;
    const double ig = (x - vg) / (Rg + 1e-20);
    const double v = vg - Vk;
    double plate = (v < -8.8 ? supply : curve(v)) + Vk;
    if (plate > supply + Vk) plate = supply + Vk;
    const double ip = (supply - plate) / (Rp + 1e-20);
    // Needs the plate voltage of the previous sample, so Vp is replaced only after this line.
    out = ko * (out + plate - Vp);
    // Backward-Euler step of Rk parallel to Ck, fed by plate and grid current. The rate passed in
    // must be the one last given to setRate, as kc was computed from it.
    Vk = kc * (Ck * rate * Vk + ip + ig);
    if (Vk <= 0) Vk = 0;
    Vp = plate;
    return out;
  }
};

struct Section {
  double norm = 0, a1 = 0, a2 = 0, b0 = 0, b1 = 0, b2 = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  static double warp(double f, double fs) { return std::tan(f * kTwoPi / fs * 0.5); }
  // Shared by all the designs. The coefficients stay unnormalised and run multiplies by norm, so a
  // Section without a design puts out zero.
  void denominator(double w, double q) {
    norm = 1 / (w * w + w / q + 1);
    a1 = 2 * (w * w - 1);
    a2 = w * w - w / q + 1;
  }
  static Section lowPass(double f, double q, double fs) {
    Section s;
    const double w = warp(f, fs);
    s.denominator(w, q);
    s.b0 = w * w;
    s.b1 = 2 * w * w;
    s.b2 = w * w;
    return s;
  }
  // The preset fills the input history as if the input had long rested there: a first input equal
  // to it gives 0, since 1 − 2 + 1 cancels.
  static Section highPass(double f, double q, double fs, double preset) {
    Section s;
    s.denominator(warp(f, fs), q);
    s.b0 = 1;
    s.b1 = -2;
    s.b2 = 1;
    s.x1 = s.x2 = preset;
    return s;
  }
  // Gain is g at DC and 1 at the top of the band. q shapes the denominator alone; the numerator's
  // middle term uses sqrt(2g).
  static Section lowShelf(double f, double q, double g, double fs) {
    Section s;
    const double w = warp(f, fs);
    s.denominator(w, q);
    s.b0 = g * w * w + std::sqrt(2 * g) * w + 1;
    s.b1 = 2 * (g * w * w - 1);
    s.b2 = g * w * w - std::sqrt(2 * g) * w + 1;
    return s;
  }
  double run(double x) {
    const double y = (b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2) * norm;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
  }
};

// The tests fill this by position, so reordering the fields would silently change their voicings.
struct Knobs {
  double input = 0.5, drive1 = 0.5, mix = 0.5, low = 0.5, mid = 0.5, high = 0.5, contour = 0.5, power = 0.5;
  bool lead = false, boost = false;
};

// One channel of the amplifier at the given oversampling factor.
class Amp {
 public:
  Amp(double hostRate, int factor, int side)
      : rate_(hostRate * factor),
        factor_(factor),
        up12_(kHalfbandCoefs12), down12_(kHalfbandCoefs12), up8_(kHalfbandCoefs8), down8_(kHalfbandCoefs8),
        up4_(kHalfbandCoefs4), down4_(kHalfbandCoefs4) {
    // Rg Rk Ck supply Rp Ra Rb Cout, start plate (left/right)
    const double v[6][10] = {
        {68000, 820, 0.00033, 273.79, 100000, 0, 1000000, 2.2e-8, 200, 200},
        {68000, 820, 6.8e-7, 273.79, 100000, 0, 1000000, 2.2e-8, 200, 200},
        {68000, 820, 6.8e-7, 273.79, 100000, 0, 1000000, 2.2e-8, 170, 170},
        {68000, 2700, 6.8e-7, 278, 100000, 470000, 1000000, 2.2e-8, 213.46, 215},
        {68000, 10000, 8e-10, 278, 100000, 470000, 470000, 2.2e-8, 251.8, 251.8},
        {68000, 820, 4e-9, 278, 100000, 0, 1000000, 2.2e-8, 162.5, 162.5},
    };
    for (int k = 0; k < 6; ++k) {
      Triode& s = stage_[k];
      s.Rg = v[k][0];
      s.Rk = v[k][1];
      s.Ck = v[k][2];
      s.supply = v[k][3];
      s.Rp = v[k][4];
      s.Ra = v[k][5];
      s.Rb = v[k][6];
      s.Cout = v[k][7];
      // Stages 0 to 2 form the clean channel and 3 to 5 the lead channel, each group with its own
      // curve.
      s.t = k < 3 ? kTriodeCurveS1 : kTriodeCurveS2;
      // Set up at four times 44.1 kHz as the effect's constructor does,
      // then designed for the rate in use.
      s.setup(v[k][8 + side], 4 * 44100.0);
      s.setRate(rate_);
    }
    tone_.setup(4.7e-10, 2.2e-8, 2.2e-8, 250000, 1000000, 25000, 66000, rate_);
    cleanLow_ = Section::lowPass(10000, 0.7, rate_);
    leadLow1_ = Section::lowPass(6000, 0.7, rate_);
    leadLow2_ = Section::lowPass(6000, 0.7, rate_);
    cleanShelf_ = Section::lowShelf(1000, 0.7, 0.3, rate_);
    leadShelf1_ = Section::lowShelf(150, 0.7, 0.68, rate_);
    leadShelf2_ = Section::lowShelf(720, 0.7, 0.5, rate_);
    dc_ = Section::highPass(2, 0.7, rate_, 0.001348233);
  }

  float run(double x, const Knobs& k) {
    float s0, s1;
    up12_.up(static_cast<float>(x), s0, s1);
    // A gain of the chain itself, applied once whatever the factor; the inner up-samplers add
    // none.
    s0 *= 2;
    s1 *= 2;
    const float s[2] = {s0, s1};
    float w[2];
    if (factor_ == 2) {
      // Named results fix the order of the two calls. pair advances the filter states, and C++
      // leaves the evaluation order of function arguments open.
      const float y0 = pair(s0, k);
      const float y1 = pair(s1, k);
      return down12_.down(y0, y1);
    }
    for (int a = 0; a < 2; ++a) {
      float r0, r1;
      up8_.up(s[a], r0, r1);
      if (factor_ == 4) {
        const float y0 = pair(r0, k);
        const float y1 = pair(r1, k);
        w[a] = down8_.down(y0, y1);
      } else {
        const float r[2] = {r0, r1};
        float z[2];
        for (int b = 0; b < 2; ++b) {
          float q0, q1;
          up4_.up(r[b], q0, q1);
          const float y0 = pair(q0, k);
          const float y1 = pair(q1, k);
          z[b] = down4_.down(y0, y1);
        }
        w[a] = down8_.down(z[0], z[1]);
      }
    }
    return down12_.down(w[0], w[1]);
  }

 private:
  // One oversampled sample through the preamplifier and what follows.
  float pair(double e, const Knobs& k) {
    // Drive 0 gives 0.089, 0.5 gives 0.299 and 1 gives 1.000.
    const double drive = 0.9841 * k.drive1 * k.drive1 - 0.0732 * k.drive1 + 0.089125;
    double x = k.input * e;
    double y;
    if (k.lead) {
      x = stage_[3].run(2 * x, rate_) * drive * (k.boost ? 3 : 1);
      x = leadLow1_.run(leadShelf1_.run(x));
      x = leadLow2_.run(leadShelf2_.run(stage_[4].run(x, rate_)));
      y = stage_[5].run(x, rate_) * (k.boost ? 0.42 : 0.52);
    } else {
      // Both stages run whatever the mix, so their states stay current. The channel not selected
      // does not run and keeps its last state.
      const double sa = stage_[0].run(x, rate_);
      const double sb = cleanShelf_.run(stage_[1].run(x, rate_));
      y = stage_[2].run(cleanLow_.run((2.5 * k.mix * sb + (1 - k.mix) * sa) * drive), rate_);
    }
    // Bends positive values only: 1 becomes 0.9876 and the ceiling is 40. The slope at 0 is 40 ·
    // 0.025 = 1, so the curve joins the straight negative side smoothly.
    if (y > 0) y = 40 * (1 - std::exp(-0.025 * y));
    tone_.process(k.low, k.mid, k.high, k.contour, y);
    // At contour 0.5 this is 0.0404; power 0.5 then scales it by 0.55. The product sets how hard
    // the shaper below is driven.
    const double gc = (1.0298 * k.contour - 0.1077 * k.contour * k.contour + 0.5225) * 0.04;
    y = y * gc * (0.1 + 0.9 * k.power);
    TableShaper::process(y);
    return static_cast<float>(dc_.run(y));
  }

  double rate_;
  int factor_;
  HalfBand up12_, down12_, up8_, down8_, up4_, down4_;
  Triode stage_[6];
  ToneStack tone_;
  Section cleanLow_, leadLow1_, leadLow2_, cleanShelf_, leadShelf1_, leadShelf2_, dc_;
};

// The test tone of frame i of a call of `frames` frames.
inline double testTone(int i, int frames, double hostRate, int factor) {
  // The phase counts down to 0 at the call's last frame and starts afresh with each call. A step
  // is one oversampled period per host frame, so at 2x the tone is 500 Hz at the host rate.
  const double period = 1.0 / (hostRate * factor);
  return 1e-10 * std::sin(1000.0 * kTwoPi * period * static_cast<double>(frames - 1 - i));
}

}  // namespace amp_ref
