// One complete Gorvane design, built on a host thread and adopted by the
// audio thread at the top of a call (core/design_exchange.h).
//
// A design always carries what the audio thread needs to run at its rate:
// the amplifier designs of both channels, the cabinet sections at the host
// rate and both cabinets' prepared spectra. Work that must happen once on
// the audio thread (new buffers for another transform length, a cabinet's
// spectrum taken live and its convolution state cleared, all cabinet
// buffers cleared) is keyed by serial numbers: the audio thread acts when a
// serial differs from the one it last acted on, so a newer design that
// replaces one never adopted still carries the request.
#pragma once

#include <memory>

#include "core/biquad.h"
#include "core/cab_slot.h"
#include "core/frequency_delay_line.h"
#include "gorvane/dsp/amp_chain.h"
#include "gorvane/gorvane_program.h"

inline constexpr int kGorvaneSides = 2;  // left, right

// The cabinet stage's buffers for one transform length N and delay
// capacity D: per cabinet and side a CabSlot's N-buffers and its delay line,
// and per side the input block and its spectrum.
struct GorvaneCabLayout {
  CabSlotBuffers slot[kGorvaneCabinets][kGorvaneSides];
  std::unique_ptr<double[]> delayLine[kGorvaneCabinets][kGorvaneSides];
  std::unique_ptr<double[]> inputBlock[kGorvaneSides];
  // Each side's last blocks, transformed, read by both cabinets of that side.
  FrequencyDelayLine inputLine[kGorvaneSides];
  int fftSize = 0;
  int delayLength = 0;  // elements of each delay line (at least 1)

  // All zeroed. All or nothing: on failure returns false and holds nothing.
  bool allocate(int n, int maxDelay) noexcept;
  // Zeroes every buffer it holds.
  void zero() noexcept;
  bool valid() const noexcept { return fftSize > 0; }
  void release() noexcept { *this = GorvaneCabLayout{}; }
};

struct GorvaneDesign {
  // Rate and sizes this design is for.
  double rate = 0.0;
  int oversampling = 0;
  double overRate = 0.0;
  double period = 0.0;
  int fftSize = 0;      // N
  int blockLength = 0;  // K
  int maxDelay = 0;     // D

  // Taken by the audio thread only when designSerial changed (a sample-rate
  // design ran): a refresh or clear alone leaves the running sections and
  // their states alone.
  unsigned designSerial = 0;
  AmpFilters amp[kGorvaneSides];
  // Cabinet sections at the host rate, [cabinet][side].
  Biquad cabLowPass[kGorvaneCabinets][kGorvaneSides];
  Biquad cabHighPass[kGorvaneCabinets][kGorvaneSides];

  // The prepared spectra of both cabinets, elements 0..N-1.
  double spectrum[kGorvaneCabinets][kGorvaneImpulseField] = {};

  // The test tone's sin(toneStep * k) for the frame counts k of the calls
  // so far. Audio thread only, in the record it runs with: filled as calls
  // need it and kept while the step stays (a record reused for another
  // design starts again where the step differs).
  static constexpr int kToneCacheFrames = 4096;
  double toneStep = 0.0;
  int toneFilled = 0;
  double toneSin[kToneCacheFrames];

  unsigned layoutSerial = 0;  // buffers for this N and D
  bool hasLayout = false;     // layout holds them (the audio thread may lack them)
  GorvaneCabLayout layout;
  unsigned cabSerial[kGorvaneCabinets] = {};  // take spectrum live, clear the cabinet
  unsigned clearSerial = 0;                   // clear every cabinet buffer
  unsigned inputClearSerial = 0;              // zero both input blocks (a load)
};
