// Gorvane's programs: the "Init" record and the program change, which
// applies a record's values and rebuilds both cabinets' spectra for the
// host rate (resampling the stored impulses when they were stored at
// another one).
//
// Records come from host projects and may be damaged or hostile: lengths
// are used only within the impulse field and the transform length, a rate
// that is not a positive number counts as the host rate, texts are read
// only within their fields, and a stored spectrum goes live only within the
// bounds of a prepared one.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

#include "core/bounded_text.h"
#include "core/impulse_preparation.h"
#include "core/impulse_resampler.h"
#include "core/peak_normalize.h"
#include "gorvane/gorvane.h"
#include "gorvane/gorvane_record_guards.h"

namespace gp = gorvane_param;

namespace {

// Added to the stored rate in the resampled length, as the divisor guard.
constexpr double kRateGuard = 1e-20;
constexpr int kInitImpulseLength = 1024;

void zero(double* buffer, std::size_t count) {
  if (buffer != nullptr && count > 0) std::memset(buffer, 0, sizeof(double) * count);
}

// The samples of a stored impulse that may be used: within the field and
// the transform length.
int usableLength(std::int32_t stored, int fftSize) {
  return std::clamp<std::int32_t>(stored, 0, std::min(kGorvaneImpulseField, fftSize));
}

}  // namespace

void Gorvane::initPrograms() {
  for (GorvaneProgram& p : programs) {
    std::memset(&p, 0, sizeof p);
    std::strcpy(p.name, "Init");
    for (int c = 0; c < kGorvaneCabinets; ++c) {
      std::strcpy(p.cabName[c], kGorvaneEmptyCab);
      std::strcpy(p.cabPath[c], kGorvaneEmptyCab);
      p.impulseLength[c] = kInitImpulseLength;
      p.volume[c] = 0.5f;
      p.freqLowPass[c] = 1.0f;
      p.bypass[c] = 1.0f;
      p.savedVolume[c] = 0.5f;
    }
    p.impulseRate = sampleRate;
    p.pan[0] = 0.0f;
    p.pan[1] = 1.0f;
    p.savedPan[0] = 0.0f;
    p.savedPan[1] = 1.0f;
    p.editorOpen = static_cast<float>(editorOpen.load());
    p.linkedVolume1 = 0.5f;
    p.reserved1 = 0.5f;
    p.input = 0.5f;
    p.drive1 = 0.5f;
    p.mixPls = 0.5f;
    p.low = p.mid = p.high = p.contour = 0.5f;
    p.volumeMain = 0.5f;
    p.powerAmp = 0.5f;
    for (ChannelMemory& m : p.memory) {
      for (double& v : m.value) v = 0.5;
    }
  }
}

VstInt32 Gorvane::getChunk(void** data, bool isPreset) {
  std::lock_guard<std::recursive_mutex> lock(hostMutex);
  return ProgramBankEffect<GorvaneProgram>::getChunk(data, isPreset);
}

void Gorvane::prepareWorkSpectrum(int cab) {
  double* raw = normOutput[cab].get();
  if (fftSize == RealFft4096::kSize) {
    loaderFft4096.forward(impulseWork[cab].get(), raw);
  } else {
    loaderFft2048.forward(impulseWork[cab].get(), raw);
  }
  normalizeSpectrumPeak(raw, preparedSpectrum[cab].get(), kGorvaneNormalizeGuard, fftSize,
                        normMagnitudes[cab].get(), normRatios[cab].get());
}

void Gorvane::resampleStoredCab(GorvaneProgram& r, int cab, float fromRate) {
  const int n = fftSize;
  const float toRate = sampleRate;
  double* work = impulseWork[cab].get();
  zero(work, static_cast<std::size_t>(n));
  const int length = usableLength(r.impulseLength[cab], n);
  // A non-finite sample would make the whole spectrum non-finite.
  for (int i = 0; i < length; ++i) work[i] = std::isfinite(r.impulse[cab][i]) ? r.impulse[cab][i] : 0.0;

  int kept = length;
  if (length >= 2) {
    // ceil((L − 1) / rate × fs), at most N/2; the resampler computes only
    // the samples kept. Fewer than two output samples: nothing to
    // interpolate, the impulse stays as it is.
    const double exactLength =
        std::ceil(static_cast<double>(length - 1) / (static_cast<double>(fromRate) + kRateGuard) * toRate);
    const int limit = static_cast<int>(std::min(exactLength, static_cast<double>(halfSize)));
    const std::vector<double> out = resampleImpulse(work, length, toRate, fromRate, limit);
    if (!out.empty()) {
      kept = std::min(limit, static_cast<int>(out.size()));
      zero(work, static_cast<std::size_t>(n));
      std::memcpy(work, out.data(), sizeof(double) * static_cast<std::size_t>(kept));
    }
  }
  prepareWorkSpectrum(cab);
  // Huge stored samples can overflow the transform.
  limitPreparedSpectrum(preparedSpectrum[cab].get(), n);

  zero(r.impulse[cab], kGorvaneImpulseField);
  std::memcpy(r.impulse[cab], work, sizeof(double) * static_cast<std::size_t>(kept));
  r.impulseLength[cab] = kept;
  zero(r.spectrum[cab], kGorvaneImpulseField);
  std::memcpy(r.spectrum[cab], preparedSpectrum[cab].get(), sizeof(double) * static_cast<std::size_t>(n));
}

void Gorvane::setProgram(VstInt32 index) {
  if (index < 0 || index >= kNumPrograms) return;
  std::lock_guard<std::recursive_mutex> lock(hostMutex);
  std::lock_guard<std::recursive_mutex> records(programMutex);
  // setSampleRate leaves the transformed impulses to this change when it runs inside it.
  const bool outer = !applyingProgram;
  applyingProgram = true;
  curProgram = index;
  GorvaneProgram& r = programs[index];
  liveChannelMemory[0] = r.memory[0];
  liveChannelMemory[1] = r.memory[1];
  // Each value is read from the record when it is applied: earlier steps
  // (the channel recall, the link rule) may have rewritten it.
  static constexpr int kOrder[] = {gp::kChannel, gp::kMixPls, gp::kMonoStereo, gp::kLowHighQ, gp::kQtvBoost,
                                   gp::kVolume1, gp::kVolume2, gp::kLink,      gp::kPhase1,   gp::kPhase2,
                                   gp::kPan1,    gp::kPan2,    gp::kFreqHp1,   gp::kFreqHp2,  gp::kFreqLp1,
                                   gp::kFreqLp2, gp::kBypass1, gp::kBypass2,   gp::kDelay1,   gp::kDelay2};
  for (int i : kOrder) setParameter(i, *programField(r, i));
  for (int i = gp::kCabRefresh1; i <= gp::kEditorOpen; ++i) paramValue[i] = *programField(r, i);

  const std::size_t n = static_cast<std::size_t>(fftSize);
  for (int c = 0; c < kGorvaneCabinets; ++c) {
    for (auto* b : {&impulseWork[c], &preparedSpectrum[c], &normMagnitudes[c], &normRatios[c], &normOutput[c]}) {
      zero(b->get(), n);
    }
  }
  requestClearAll();

  for (int c = 0; c < kGorvaneCabinets; ++c) {
    copyBounded(cabName[c], kGorvaneCabNameField, r.cabName[c], kGorvaneCabNameField);
  }
  // The work buffers exist together, from the first rate design on;
  // without them the cabinets stay silent.
  if (impulseWork[0] && impulseWork[1]) {
    const float rate = r.impulseRate;
    const float hostRate = sampleRate;
    if (!usableImpulseRate(rate) || rate / hostRate == 1.0f) {
      for (int c = 0; c < kGorvaneCabinets; ++c) {
        std::memcpy(preparedSpectrum[c].get(), r.spectrum[c], sizeof(double) * n);
        limitPreparedSpectrum(preparedSpectrum[c].get(), fftSize);
      }
    } else {
      for (int c = 0; c < kGorvaneCabinets; ++c) resampleStoredCab(r, c, rate);
    }
    // An unusable rate was taken as the host rate; the record says so now.
    r.impulseRate = hostRate;
  }

  for (int c = 0; c < kGorvaneCabinets; ++c) loaded[c] = std::strcmp(cabName[c], kGorvaneEmptyCab) == 0 ? 0 : 1;
  setParameter(gp::kCabRefresh1, 1.0f);
  setParameter(gp::kCabRefresh2, 1.0f);
  if (outer) applyingProgram = false;
}
