// Two two-lane triode stages of the same curve length as one four-lane
// stage (lanes 0 and 1 the first, 2 and 3 the second), and back: per lane
// the same coefficients and states, so the four-lane stage runs each of
// them exactly as its own stage would.
//
// For files built for AVX only (see amp/lanes_four_wide.h).
#pragma once

#include "amp/lanes_four_wide.h"
#include "amp/triode_stage_lanes.h"

namespace {

template <int Count>
void joinStages(TriodeStageLanes<LaneQuad, Count>& q, const TriodeStageLanes<LanePair, Count>& a,
                const TriodeStageLanes<LanePair, Count>& b) {
  for (int k = 0; k < Count; ++k) q.curve[k] = joinLanes(a.curve[k], b.curve[k]);
  q.h4 = joinLanes(a.h4, b.h4);
  q.h2 = joinLanes(a.h2, b.h2);
  q.inv2h = joinLanes(a.inv2h, b.inv2h);
  q.invRg = joinLanes(a.invRg, b.invRg);
  q.invRp = joinLanes(a.invRp, b.invRp);
  q.supply = joinLanes(a.supply, b.supply);
  q.cutoff = joinLanes(a.cutoff, b.cutoff);
  q.ckRate = joinLanes(a.ckRate, b.ckRate);
  q.kc = joinLanes(a.kc, b.kc);
  q.ko = joinLanes(a.ko, b.ko);
  q.Ip = joinLanes(a.Ip, b.Ip);
  q.Ig = joinLanes(a.Ig, b.Ig);
  q.Vg = joinLanes(a.Vg, b.Vg);
  q.Vk = joinLanes(a.Vk, b.Vk);
  q.Vp = joinLanes(a.Vp, b.Vp);
  q.out = joinLanes(a.out, b.out);
  // Both stages must share the model's flags.
  q.limitPlate = a.limitPlate;
  q.couplingOutput = a.couplingOutput;
}

// The running states back; the coefficients did not change.
template <int Count>
void splitStages(const TriodeStageLanes<LaneQuad, Count>& q, TriodeStageLanes<LanePair, Count>& a,
                 TriodeStageLanes<LanePair, Count>& b) {
  a.Ip = lowLanes(q.Ip);
  b.Ip = highLanes(q.Ip);
  a.Ig = lowLanes(q.Ig);
  b.Ig = highLanes(q.Ig);
  a.Vg = lowLanes(q.Vg);
  b.Vg = highLanes(q.Vg);
  a.Vk = lowLanes(q.Vk);
  b.Vk = highLanes(q.Vk);
  a.Vp = lowLanes(q.Vp);
  b.Vp = highLanes(q.Vp);
  a.out = lowLanes(q.out);
  b.out = highLanes(q.out);
}

}  // namespace
