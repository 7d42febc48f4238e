// Gorvane's programs: the "Init" record and the program change.
#include <cstring>

#include "core/bounded_text.h"
#include "gorvane/gorvane.h"

namespace gp = gorvane_param;

void Gorvane::initPrograms() {
  for (GorvaneProgram& p : programs) {
    std::memset(&p, 0, sizeof p);
    std::strcpy(p.name, "Init");
    for (int c = 0; c < kGorvaneCabinets; ++c) {
      std::strcpy(p.cabName[c], kGorvaneEmptyCab);
      std::strcpy(p.cabPath[c], kGorvaneEmptyCab);
      p.impulseLength[c] = 1024;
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

void Gorvane::setProgram(VstInt32 index) {
  if (index < 0 || index >= kNumPrograms) return;
  std::lock_guard<std::recursive_mutex> lock(hostMutex);
  // setSampleRate leaves the spectra to this change when it runs inside it.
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

  for (int c = 0; c < kGorvaneCabinets; ++c) {
    for (auto* b : {&impulseWork[c], &preparedSpectrum[c], &normMagnitudes[c], &normRatios[c], &normOutput[c]}) {
      if (*b) std::memset(b->get(), 0, sizeof(double) * static_cast<std::size_t>(fftSize));
    }
  }
  requestClearAll();

  for (int c = 0; c < kGorvaneCabinets; ++c) {
    copyBounded(cabName[c], kGorvaneCabNameField, r.cabName[c], kGorvaneCabNameField);
  }
  if (r.impulseRate / sampleRate == 1.0f) {
    for (int c = 0; c < kGorvaneCabinets; ++c) {
      std::memcpy(preparedSpectrum[c].get(), r.spectrum[c], sizeof(double) * static_cast<std::size_t>(fftSize));
    }
  }
  for (int c = 0; c < kGorvaneCabinets; ++c) loaded[c] = std::strcmp(cabName[c], kGorvaneEmptyCab) == 0 ? 0 : 1;
  setParameter(gp::kCabRefresh1, 1.0f);
  setParameter(gp::kCabRefresh2, 1.0f);
  if (outer) applyingProgram = false;
}
