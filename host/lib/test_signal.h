// The built-in test signal: a short phrase of plucked strings, stereo,
// made by Karplus-Strong synthesis. The same arguments give the same
// samples on every run.
#pragma once

#include <cstdint>
#include <vector>

#include "host/lib/audio_buffer.h"

struct PluckedNote {
  double startSeconds;
  double frequencyHz;
  double lengthSeconds;  // then damped out over a few milliseconds
  float pan;             // -1 left .. 1 right
};

// The notes of the default phrase, in start order.
const std::vector<PluckedNote>& defaultPhrase();

// Renders `notes` into a stereo buffer of `seconds` at `sampleRate`, each
// note excited by noise from `seed`, the whole scaled to a peak of 0.5.
AudioBuffer pluckedPhrase(double sampleRate = 44100.0, double seconds = 4.0, std::uint32_t seed = 1,
                          const std::vector<PluckedNote>& notes = defaultPhrase());
