// The buffers and transforms an impulse preparation works in, owned by the
// test, every buffer filled with `prefill` first.
#pragma once

#include <string>
#include <vector>

#include "core/impulse_preparation.h"

struct ImpulseLoader {
  explicit ImpulseLoader(int n, double prefill = 0.0)
      : fftSize(n), time(n, prefill), raw(n, prefill), normalized(n, prefill), mags(n, prefill), ratios(n, prefill) {
    ws.time = time.data();
    ws.rawSpectrum = raw.data();
    ws.normalizedSpectrum = normalized.data();
    ws.magnitudes = mags.data();
    ws.ratios = ratios.data();
    ws.fft2048 = &fft2048;
    ws.fft4096 = &fft4096;
  }
  PreparedImpulse run(const std::string& path, float hostRate, double threshold = kTumbraTrimThreshold,
                      double epsilon = kTumbraNormalizeGuard) {
    return prepareImpulse(ws, path.c_str(), hostRate, fftSize, threshold, fftSize / 2, epsilon);
  }
  int fftSize;
  std::vector<double> time, raw, normalized, mags, ratios;
  RealFft2048 fft2048;
  RealFft4096 fft4096;
  ImpulseWorkspace ws;
};
