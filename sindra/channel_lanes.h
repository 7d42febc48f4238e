// The oversampled section of Sindra's channels over a lane type: double
// for the left channel alone (mono), LanePair for left and right side by
// side (stereo). The states and coefficients in use are loaded from the
// channel blocks, a whole chunk of samples runs, and the states go back to
// the blocks; per lane every block sees the operations of its scalar step
// in the order the chain gives them, so the results equal a per-sample run
// of the blocks bit for bit.
//
// The preamp over a chunk is skewed: each pass of the loop runs the first
// triode and its network on sample t, the second on t - 1, the third on
// t - 2. The three triode stages' recurrences are long and independent of
// each other; run side by side, their operations interleaved, the
// processor overlaps them instead of waiting for each in turn. The rest
// runs in passes over the chunk, the exponentials in passes of their own
// so that no library call sits inside a filter loop.
//
// Audio thread only; no allocation.
#pragma once

#include "amp/biquad_lanes.h"
#include "amp/halfband_lanes.h"
#include "amp/lanes.h"
#include "amp/triode_stage_lanes.h"
#include "sindra/channel_block.h"
#include "sindra/dsp/section_lanes.h"
#include "sindra/dsp/sindra_triode.h"
#include "sindra/oskel_chunk.h"
#include "sindra/oskel_parameters.h"

static_assert(kSindraTriodeModel14.coefCount == 14 && kSindraTriodeModel21.coefCount == 21,
              "the lanes' curve lengths");

namespace oskel_chain {
namespace {

template <typename V>
struct ChainLanes {
  using L = Lanes<V>;
  static constexpr int kMaxVoicingSections = 3;

  TriodeStageLanes<V, 14> v1, v2;
  TriodeStageLanes<V, 21> v3;
  PotNetworkLanes<V> drive;
  OnePoleLowPassLanes<V> lowPassA, lowPassB, lowPassC;
  RcHighPassLanes<V> couplingHp1, couplingHp2, couplingHp3;
  InductorSectionLanes<V> inductor;
  PresenceToneStackLanes<V> tone;
  // The voicing's second-order sections in signal order: `before` of them
  // ahead of the saturation, the rest after it.
  BiquadLanes<V> voicing[kMaxVoicingSections];
  int voicingCount = 0, before = 0;
  double outputFactor = 1.0;
  BiquadLanes<V> outputHighPass;

  // Designs what the knobs in s ask for in every block, then loads.
  void load(ChannelBlock* const* b, const ChainSettings& s, double rate) {
    constexpr int n = L::kCount;
    TriodeStage* st[n];
    ChannelFilters* f[n];
    for (int c = 0; c < n; ++c) f[c] = &b[c]->filters;
    for (int c = 0; c < n; ++c) st[c] = &b[c]->stageV1;
    v1.load(st, rate);
    for (int c = 0; c < n; ++c) st[c] = &b[c]->stageV2;
    v2.load(st, rate);
    for (int c = 0; c < n; ++c) st[c] = &b[c]->stageV3;
    v3.load(st, rate);
    forEach(f, s, [](auto& lanes, auto* const* records) { lanes.load(records); });
  }

  void store(ChannelBlock* const* b, const ChainSettings& s) {
    constexpr int n = L::kCount;
    TriodeStage* st[n];
    ChannelFilters* f[n];
    for (int c = 0; c < n; ++c) f[c] = &b[c]->filters;
    for (int c = 0; c < n; ++c) st[c] = &b[c]->stageV1;
    v1.store(st);
    for (int c = 0; c < n; ++c) st[c] = &b[c]->stageV2;
    v2.store(st);
    for (int c = 0; c < n; ++c) st[c] = &b[c]->stageV3;
    v3.store(st);
    forEach(f, s, [](auto& lanes, auto* const* records) { lanes.store(records); });
  }

  // Up to the first triode's drive network (and its low-pass).
  template <bool Raw>
  V groupA(V x) {
    return afterV1<Raw>(v1.process(x));
  }
  template <bool Raw>
  V afterV1(V x) {
    x = drive.step(x);
    if constexpr (!Raw) x = lowPassA.step(x);
    return x;
  }
  // The second triode and the coupling to the third.
  template <bool Raw>
  V groupB(V x) {
    return afterV2<Raw>(v2.process(x));
  }
  template <bool Raw>
  V afterV2(V x) {
    x = couplingHp1.step(x) * L::splat(kAfterCoupling1);
    if constexpr (!Raw) x = lowPassB.step(x);
    x = x * L::splat(kPhaseInvertingGain);
    x = inductor.step(couplingHp2.step(x));
    if constexpr (!Raw) x = lowPassC.step(x);
    return x;
  }
  // The third triode's soft limit.
  static V limit(V x) {
    const auto over = L::lt(L::splat(kLimitKnee), x);
    if (L::any(over)) {
      for (int c = 0; c < L::kCount; ++c) {
        if (L::lane(over, c)) L::set(x, c, limitPlate(L::get(x, c)));
      }
    }
    return x;
  }

  // The chunk's passes after the preamp: the coupling, tone stack and the
  // voicing up to the saturation's exponent (capped as tanhFromExp caps
  // it); then, after the exponentials, the quotient, the rest of the
  // voicing and the output high-pass, rounded to float.
  template <int Before>
  V toExponent(V x, double fourK) {
    x = tone.step(couplingHp3.step(x));
    for (int i = 0; i < Before; ++i) x = voicing[i].step(x);
    const V twiceX = L::splat(fourK) * x;
    const V cap = L::splat(kTanhExponentCap);
    return L::select(L::lt(cap, twiceX), cap, twiceX);
  }
  template <int Before, int Count>
  V fromExponential(V e) {
    const V one = L::splat(1.0);
    V x = (e - one) / (e + one);
    for (int i = Before; i < Count; ++i) x = voicing[i].step(x);
    return L::toFloat(outputHighPass.step(x * L::splat(outputFactor)));
  }

 private:
  // Every filter the settings use, with its lanes; designs the ones that
  // follow knobs first (PotNetwork, tone stack, resonance peak).
  template <typename F>
  void forEach(ChannelFilters* const* f, const ChainSettings& s, F&& each) {
    constexpr int n = L::kCount;
    const bool raw = s.mode == kOskelRaw;
    const bool orange = s.channel == kOskelOrange;
    {
      PotNetwork* r[n];
      for (int c = 0; c < n; ++c) {
        r[c] = raw ? &f[c]->driveRaw : &f[c]->driveVintageModern;
        r[c]->prepare(s.drive);
      }
      each(drive, r);
    }
    pick(f, &ChannelFilters::lowPassA, lowPassA, each);
    pick(f, &ChannelFilters::lowPassB, lowPassB, each);
    pick(f, &ChannelFilters::lowPassC, lowPassC, each);
    pick(f, &ChannelFilters::couplingHp1, couplingHp1, each);
    pick(f, &ChannelFilters::couplingHp2, couplingHp2, each);
    pick(f, &ChannelFilters::couplingHp3, couplingHp3, each);
    pick(f, &ChannelFilters::inductorSection, inductor, each);
    {
      PresenceToneStack ChannelFilters::*which =
          orange ? (s.mode == kOskelModern ? &ChannelFilters::toneOrangeModern
                                           : &ChannelFilters::toneOrangeRawVintage)
                 : (s.mode == kOskelModern ? &ChannelFilters::toneRedModern
                                           : &ChannelFilters::toneRedRawVintage);
      PresenceToneStack* r[n];
      for (int c = 0; c < n; ++c) {
        r[c] = &(f[c]->*which);
        r[c]->prepare(s.presence, s.high, s.mid, s.low);
      }
      each(tone, r);
    }
    Biquad* sections[n][kMaxVoicingSections];
    for (int c = 0; c < n; ++c) voicingOf(*f[c], s, sections[c]);
    for (int i = 0; i < voicingCount; ++i) {
      Biquad* r[n];
      for (int c = 0; c < n; ++c) r[c] = sections[c][i];
      each(voicing[i], r);
    }
    pick(f, &ChannelFilters::outputHighPass, outputHighPass, each);
  }

  template <typename Record, typename Lanes_, typename F>
  static void pick(ChannelFilters* const* f, Record ChannelFilters::*member, Lanes_& lanes, F& each) {
    Record* r[L::kCount];
    for (int c = 0; c < L::kCount; ++c) r[c] = &(f[c]->*member);
    each(lanes, r);
  }

  // The voicing sections of channel and mode in order; sets voicingCount,
  // before and outputFactor. The Modern peaks are designed for the
  // Resonance gain here.
  void voicingOf(ChannelFilters& f, const ChainSettings& s, Biquad* (&out)[kMaxVoicingSections]) {
    auto set = [&](int b, double factor, std::initializer_list<Biquad*> list) {
      before = b;
      outputFactor = factor;
      voicingCount = 0;
      for (Biquad* q : list) out[voicingCount++] = q;
    };
    if (s.channel == kOskelOrange) {
      switch (s.mode) {
        case kOskelRaw:
          set(2, kOrangeRawOut, {&f.peakOrangeRaw.filter, &f.shelfOrangeRaw});
          break;
        case kOskelVintage:
          set(3, kOrangeVintageOut,
              {&f.peakOrangeVintage.filter, &f.shelfOrangeVintage1, &f.shelfOrangeVintage2});
          break;
        default:
          f.resonanceOrange.prepare(s.resonanceGain, kResonanceHz);
          set(0, kOrangeModernOut,
              {&f.resonanceOrange.filter, &f.shelfOrangeModern1, &f.shelfOrangeModern2});
          break;
      }
    } else {
      switch (s.mode) {
        case kOskelRaw:
          set(2, kRedRawOut, {&f.peakRedRaw.filter, &f.shelfRedRaw});
          break;
        case kOskelVintage:
          set(2, kRedVintageOut, {&f.peakRedVintage.filter, &f.shelfRedVintage});
          break;
        default:
          f.resonanceRed.prepare(s.resonanceGain, kResonanceHz);
          set(0, kRedModernOut, {&f.resonanceRed.filter, &f.shelfRedModern});
          break;
      }
    }
  }
};

// The preamp on n oversampled samples in place, skewed, the three triode
// stages' operations interleaved; the third stage's output is left for the
// limiter pass.
struct SkewedPreamp {
  template <bool Raw, typename V>
  static void run(ChainLanes<V>& k, V* __restrict x, int n) {
    for (int t = 0; t < n + 2; ++t) {
      if (t >= 2 && t < n) {
        V a = x[t], b = x[t - 1], c = x[t - 2];
        processInterleaved(k.v1, a, k.v2, b, k.v3, c);
        x[t] = k.template afterV1<Raw>(a);
        x[t - 1] = k.template afterV2<Raw>(b);
        x[t - 2] = c;
      } else {
        if (t < n) x[t] = k.template groupA<Raw>(x[t]);
        if (t >= 1 && t <= n) x[t - 1] = k.template groupB<Raw>(x[t - 1]);
        if (t >= 2 && t <= n + 1) x[t - 2] = k.v3.process(x[t - 2]);
      }
    }
  }
};

// The chain on n oversampled samples in place; fourK[i >> factorShift] is
// the saturation factor of sample i's host frame. Preamp runs the preamp
// (SkewedPreamp or a wider form of it).
template <typename Preamp, typename V, bool Raw, int Before, int Count>
void runChainSkewed(ChainLanes<V>& k, V* __restrict x, int n, const double* fourK, int factorShift) {
  Preamp::template run<Raw>(k, x, n);
  // The passes that call exp run apart from the filters, so that no call
  // sits inside a filter loop.
  for (int t = 0; t < n; ++t) x[t] = ChainLanes<V>::limit(x[t]);
  for (int t = 0; t < n; ++t) x[t] = k.template toExponent<Before>(x[t], fourK[t >> factorShift]);
  for (int t = 0; t < n; ++t) {
    for (int c = 0; c < Lanes<V>::kCount; ++c) Lanes<V>::set(x[t], c, std::exp(Lanes<V>::get(x[t], c)));
  }
  for (int t = 0; t < n; ++t) x[t] = k.template fromExponential<Before, Count>(x[t]);
}

template <typename V, typename Preamp = SkewedPreamp>
void runChain(ChainLanes<V>& k, const ChainSettings& s, V* x, int n, const double* fourK,
              int factorShift) {
  if (s.mode == kOskelRaw) {
    runChainSkewed<Preamp, V, true, 2, 2>(k, x, n, fourK, factorShift);
  } else if (s.mode == kOskelVintage) {
    if (k.voicingCount == 3) {
      runChainSkewed<Preamp, V, false, 3, 3>(k, x, n, fourK, factorShift);
    } else {
      runChainSkewed<Preamp, V, false, 2, 2>(k, x, n, fourK, factorShift);
    }
  } else if (k.voicingCount == 3) {
    runChainSkewed<Preamp, V, false, 0, 3>(k, x, n, fourK, factorShift);
  } else {
    runChainSkewed<Preamp, V, false, 0, 2>(k, x, n, fourK, factorShift);
  }
}

}  // namespace
}  // namespace oskel_chain
