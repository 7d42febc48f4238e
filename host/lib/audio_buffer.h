// Planar float audio: one vector per channel, all of equal length.
#pragma once

#include <cstddef>
#include <vector>

struct AudioBuffer {
  double sampleRate = 44100.0;
  std::vector<std::vector<float>> channels;

  AudioBuffer() = default;
  AudioBuffer(std::size_t numChannels, std::size_t frames, double rate)
      : sampleRate(rate), channels(numChannels, std::vector<float>(frames, 0.0f)) {}

  std::size_t numChannels() const { return channels.size(); }
  std::size_t frames() const { return channels.empty() ? 0 : channels.front().size(); }
};
