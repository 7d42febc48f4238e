#include "core/impulse_preparation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/impulse_resampler.h"
#include "core/peak_normalize.h"
#include "core/wav_reader.h"

namespace {

void zero(double* buffer, int count) {
  std::memset(buffer, 0, sizeof(double) * static_cast<std::size_t>(count));
}

// Decoded samples per read of the stream; the file is never held whole.
constexpr int kStreamBlockSamples = 1024;

// Takes the first channel of every frame into time, from the first sample
// above the threshold within the first searchFrames frames (negative: all)
// on, at most limit samples. Returns the count taken. Reads the stream only
// as far as that needs.
int takeFirstChannel(WavSampleStream& stream, double* time, double threshold, int limit,
                     int searchFrames) {
  const int channels = stream.getNumChannels();
  const int frames = stream.getSampleCount() / channels;
  const int searchEnd = searchFrames < 0 ? frames : std::min(frames, searchFrames);
  // Only whole frames count; a partial frame at the end is never read.
  std::int64_t unread = static_cast<std::int64_t>(frames) * channels;
  double block[kStreamBlockSamples];
  int n = 0;
  int frame = 0;
  int channel = 0;  // of the next sample
  while (unread > 0 && n < limit && !(n == 0 && frame >= searchEnd)) {
    const int want = static_cast<int>(std::min<std::int64_t>(kStreamBlockSamples, unread));
    const int got = stream.read(block, want);
    if (got <= 0) break;
    unread -= got;
    for (int i = 0; i < got && n < limit; ++i) {
      // Other channels of the frame are skipped, however many there are.
      if (channel == 0) {
        if (n == 0 && frame >= searchEnd) break;
        const double x = block[i];
        if (std::fabs(x) > threshold || n > 0) time[n++] = x;
      }
      if (++channel == channels) {
        channel = 0;
        ++frame;
      }
    }
  }
  return n;
}

}  // namespace

PreparedImpulse prepareImpulse(const ImpulseWorkspace& ws, const char* path, float hostRate,
                               int fftSize, double threshold, int limit, double epsilon,
                               int searchFrames) {
  PreparedImpulse result;
  const bool small = fftSize == RealFft2048::kSize && ws.fft2048 != nullptr;
  const bool large = fftSize == RealFft4096::kSize && ws.fft4096 != nullptr;
  if ((!small && !large) || ws.time == nullptr || ws.rawSpectrum == nullptr ||
      ws.normalizedSpectrum == nullptr || ws.magnitudes == nullptr || ws.ratios == nullptr) {
    return result;
  }
  if (limit < 0) limit = 0;
  if (limit > fftSize) limit = fftSize;

  zero(ws.time, fftSize);
  int n = 0;
  {
    int ok = 0;
    WavSampleStream stream(path, &ok);
    result.ok = ok != 0 && stream.getNumChannels() > 0;
    if (result.ok) {
      n = takeFirstChannel(stream, ws.time, threshold, limit, searchFrames);
      const float fileRate = static_cast<float>(stream.getSampleRate());
      // The rates are compared as the single-precision quotient, exactly.
      const float quotient = fileRate / hostRate;
      if (quotient != 1.0f) {
        // Fewer than two samples in or out: nothing to interpolate, the
        // taken samples stay as they are.
        const std::vector<double> out = resampleImpulse(ws.time, n, hostRate, fileRate, limit);
        if (!out.empty()) {
          zero(ws.time, fftSize);
          n = static_cast<int>(out.size());
          std::memcpy(ws.time, out.data(), sizeof(double) * out.size());
        }
      }
    }
  }
  result.n = n;

  if (small) {
    ws.fft2048->forward(ws.time, ws.rawSpectrum);
  } else {
    ws.fft4096->forward(ws.time, ws.rawSpectrum);
  }
  normalizeSpectrumPeak(ws.rawSpectrum, ws.normalizedSpectrum, epsilon, fftSize, ws.magnitudes,
                        ws.ratios);
  return result;
}
