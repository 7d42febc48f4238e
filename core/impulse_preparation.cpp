#include "core/impulse_preparation.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "core/impulse_resampler.h"
#include "core/peak_normalize.h"
#include "core/wav_reader.h"

namespace {

void zero(double* buffer, int count) {
  std::memset(buffer, 0, sizeof(double) * static_cast<std::size_t>(count));
}

// Takes the first channel of every frame into time, from the first sample
// above the threshold on, at most limit samples. Returns the count taken.
int takeFirstChannel(const WavReader& reader, double* time, double threshold, int limit) {
  const int channels = reader.getNumChannels();
  const int frames = reader.getSampleCount() / channels;
  const double* samples = reader.samples();
  int n = 0;
  for (int frame = 0; frame < frames && n < limit; ++frame) {
    // Other channels of the frame are skipped, however many there are.
    const double x = samples[static_cast<std::size_t>(frame) * channels];
    if (std::fabs(x) > threshold || n > 0) time[n++] = x;
  }
  return n;
}

}  // namespace

PreparedImpulse prepareImpulse(const ImpulseWorkspace& ws, const char* path, float hostRate,
                               int fftSize, double threshold, int limit, double epsilon) {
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
    const WavReader reader(path, &ok);
    result.ok = ok != 0 && reader.getNumChannels() > 0;
    if (result.ok) {
      n = takeFirstChannel(reader, ws.time, threshold, limit);
      const float fileRate = static_cast<float>(reader.getSampleRate());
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
