// Sindra's sample-rate design: every rate-dependent coefficient of a channel
// at the oversampled rate, with the states the design resets. Built on any
// thread into a plain record; the audio thread applies it to both blocks.
#pragma once

#include "sindra/channel_block.h"

// Operating plate voltages of the three stages, found once at construction.
struct OskelOperatingPoints {
  double v1 = 0, v2 = 0, v3 = 0;
};

struct OskelDesign {
  float hostRate = 44100.0f;
  int oversampling = 2;  // 2, 4 or 8
  double period = 0;     // T = 1 / (oversampling x host rate), seconds
  double rate = 0;       // R = 1 / T, Hz
  // Cathode coefficients of stages V1, V2, V3: Rk T / (Ck Rk + T).
  double kc[3] = {};
  ChannelFilters filters;
};

// hostRate finite and positive; oversampling 2, 4 or 8.
void buildOskelDesign(OskelDesign& d, float hostRate, int oversampling,
                      const OskelOperatingPoints& points);
