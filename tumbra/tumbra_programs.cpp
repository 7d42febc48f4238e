#include <cstring>

#include "tumbra/tumbra.h"

void Tumbra::initPrograms() {
  for (TumbraProgram& p : programs) {
    std::memset(&p, 0, sizeof p);
    std::strcpy(p.name, "Init");
    for (int k = 0; k < kTumbraSlots; ++k) {
      p.volume[k] = 0.5f;
      p.pan[k] = 0.5f;
      p.freqLowPass[k] = 1.0f;
    }
    p.output = 0.5f;
    p.onOff = 1.0f;
  }
}

// Minimal program application until the full parameter set lands: keeps the
// object's latency, reload and power state consistent with the record.
void Tumbra::setProgram(VstInt32 index) {
  if (index < 0 || index >= kNumPrograms) return;
  curProgram = index;
  const TumbraProgram& p = programs[index];
  latencyValue = p.latency;
  setSampleRate(sampleRate);
  reloadImpulses();
  outputLevel = p.output;
  powerValue = p.onOff;
  powerOn = p.onOff >= 0.5f ? 1 : 0;
  reloadFlag = 1;
}
