// The DSP records of one Sindra channel: the three triode stages and the
// half-band converters, whose states survive a redesign, and the filters
// and networks that every design sets up afresh.
#pragma once

#include "amp/polyphase_halfband.h"
#include "amp/triode_stage.h"
#include "core/biquad.h"
#include "sindra/dsp/peaking_eq.h"
#include "sindra/dsp/pot_network.h"
#include "sindra/dsp/preamp_sections.h"
#include "sindra/dsp/presence_tone_stack.h"

// Everything a design writes and resets; one complete copy of it travels
// from the designing thread to the audio thread.
struct ChannelFilters {
  PotNetwork driveVintageModern, driveRaw;
  OnePoleLowPass lowPassA, lowPassB, lowPassC;
  RcHighPass couplingHp1, couplingHp2, couplingHp3;
  InductorSection inductorSection;
  PresenceToneStack toneRedModern, toneRedRawVintage, toneOrangeRawVintage, toneOrangeModern;
  PeakingEq peakRedRaw, peakRedVintage, peakOrangeRaw, peakOrangeVintage;
  PeakingEq resonanceRed, resonanceOrange;
  Biquad shelfRedRaw, shelfRedVintage, shelfRedModern;
  Biquad shelfOrangeRaw, shelfOrangeVintage1, shelfOrangeVintage2, shelfOrangeModern1,
      shelfOrangeModern2;
  Biquad outputHighPass;
};

struct ChannelBlock {
  TriodeStage stageV1, stageV2;  // 14-coefficient variant
  TriodeStage stageV3;           // 21-coefficient variant
  ChannelFilters filters;
  PolyphaseHalfband12 up1, down1;  // 1x <-> 2x
  PolyphaseHalfband4 up2, down2;   // 2x <-> 4x
  PolyphaseHalfband4 up3, down3;   // 4x <-> 8x
};
