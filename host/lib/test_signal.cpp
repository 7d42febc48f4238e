#include "host/lib/test_signal.h"

#include <algorithm>
#include <cmath>

namespace {

// A fixed generator instead of <random>: the standard distributions may
// differ between library versions, and the signal must not.
class NoiseSource {
 public:
  explicit NoiseSource(std::uint32_t seed) : state_(seed ? seed : 0x9e3779b9u) {}
  // Uniform in [-1, 1).
  float next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(static_cast<double>(state_) / 2147483648.0 - 1.0);
  }

 private:
  std::uint32_t state_;
};

void addNote(AudioBuffer& out, const PluckedNote& note, NoiseSource& noise) {
  const double rate = out.sampleRate;
  const auto total = static_cast<long>(out.frames());
  const long start = std::lround(note.startSeconds * rate);
  if (start >= total || note.frequencyHz <= 0.0) return;
  // The two-point average in the loop delays by half a sample more.
  const auto period = static_cast<std::size_t>(std::max(2L, std::lround(rate / note.frequencyHz - 0.5)));

  // Excitation: a burst of noise, low-passed so the pluck is not harsh, with
  // its mean removed so the string does not ring with an offset.
  std::vector<float> loop(period);
  float smooth = 0.0f;
  for (auto& s : loop) {
    smooth += 0.5f * (noise.next() - smooth);
    s = smooth;
  }
  float mean = 0.0f;
  for (float s : loop) mean += s;
  mean /= static_cast<float>(period);
  for (auto& s : loop) s -= mean;

  const float angle = (std::clamp(note.pan, -1.0f, 1.0f) + 1.0f) * 0.25f * 3.14159265f;
  const float gainLeft = std::cos(angle);
  const float gainRight = std::sin(angle);
  const long ringing = std::lround(note.lengthSeconds * rate);
  const long damping = std::lround(0.03 * rate);
  const float loss = 0.996f;

  std::size_t pos = 0;
  float previous = loop[period - 1];
  for (long n = 0; n < ringing + damping && start + n < total; ++n) {
    const float current = loop[pos];
    const float envelope =
        n < ringing ? 1.0f : 1.0f - static_cast<float>(n - ringing) / static_cast<float>(damping);
    const auto at = static_cast<std::size_t>(start + n);
    out.channels[0][at] += gainLeft * envelope * current;
    out.channels[1][at] += gainRight * envelope * current;
    loop[pos] = loss * 0.5f * (current + previous);
    previous = current;
    pos = pos + 1 == period ? 0 : pos + 1;
  }
}

}  // namespace

const std::vector<PluckedNote>& defaultPhrase() {
  // An A-minor figure, a turn back down, and a closing chord.
  static const std::vector<PluckedNote> notes = {
      {0.00, 110.00, 1.6, -0.4f}, {0.35, 164.81, 1.3, -0.2f}, {0.70, 220.00, 1.2, 0.0f},
      {1.05, 261.63, 1.0, 0.2f},  {1.40, 329.63, 1.0, 0.4f},  {1.75, 261.63, 0.8, 0.2f},
      {2.10, 220.00, 0.8, 0.0f},  {2.45, 196.00, 0.8, -0.2f}, {2.80, 110.00, 1.2, -0.5f},
      {2.83, 220.00, 1.2, 0.0f},  {2.86, 329.63, 1.1, 0.5f},
  };
  return notes;
}

AudioBuffer pluckedPhrase(double sampleRate, double seconds, std::uint32_t seed,
                          const std::vector<PluckedNote>& notes) {
  const auto frames = static_cast<std::size_t>(std::max(0L, std::lround(seconds * sampleRate)));
  AudioBuffer out(2, frames, sampleRate);
  NoiseSource noise(seed);
  for (const auto& note : notes) addNote(out, note, noise);

  float peak = 0.0f;
  for (const auto& channel : out.channels)
    for (float s : channel) peak = std::max(peak, std::fabs(s));
  if (peak > 0.0f) {
    const float scale = 0.5f / peak;
    for (auto& channel : out.channels)
      for (auto& s : channel) s *= scale;
  }
  return out;
}
