#include "sindra/oskel.h"

#include <cmath>
#include <cstring>

#include "sindra/dsp/sindra_triode.h"
#include "sindra/oskel_editor.h"

namespace {

const ShellIdentity kOskelIdentity{"Varnek_Sindra_v1", "Varnek_Sindra_v1", kVendorString, 1000};

constexpr float kDefaultValue = 0.5f;

}  // namespace

Oskel::Oskel(audioMasterCallback audioMaster)
    : ProgramBankEffect<OskelProgram>(audioMaster, kOskelNumParams, kOskelIdentity) {
  // The half-band histories start zeroed, the smoothed values at 0.5,
  // Orange Raw at 2x (member initialisers).
  initPrograms();
  cEffect.flags |= effFlagsCanReplacing | effFlagsProgramChunks;
  setNumInputs(2);
  setNumOutputs(2);
  setUniqueID(fourCharCode("JWPU"));
  new SDEditor(this);  // registers and attaches itself; the base deletes it

  // The operating points are searched once, at the construction rate; both
  // blocks get the same stages. The half-band coefficients are the same at
  // every rate and factor.
  const double setupRate = static_cast<double>(static_cast<float>(oversampling.load())) *
                           static_cast<double>(sampleRate);
  for (ChannelBlock* b : {&left, &right}) {
    operatingPoints.v1 = setupSindraStage(b->stageV1, kSindraStageV1, setupRate);
    operatingPoints.v2 = setupSindraStage(b->stageV2, kSindraStageV2, setupRate);
    operatingPoints.v3 = setupSindraStage(b->stageV3, kSindraStageV3, setupRate);
    b->up1.loadCoefficients(kHalfbandCoefs12);
    b->down1.loadCoefficients(kHalfbandCoefs12);
    for (PolyphaseHalfband4* h : {&b->up2, &b->down2, &b->up3, &b->down3}) {
      h->loadCoefficients(kHalfbandCoefs4);
    }
  }

  setProgram(0);
  // No audio runs yet: take the design over at once.
  adoptPublishedDesign();
  resume();
}

void Oskel::initPrograms() {
  for (OskelProgram& p : programs) {
    std::memset(&p, 0, sizeof p);
    std::strcpy(p.name, "Init");
    for (float& v : p.param) v = kDefaultValue;
    p.param[oskel_param::kSlot[oskel_param::kChannel]] = 0.0f;       // Orange
    p.param[oskel_param::kSlot[oskel_param::kStereo]] = 0.0f;        // Mono
    p.param[oskel_param::kSlot[oskel_param::kOversampling]] = 0.0f;  // 2x
    for (auto& set : p.memory) {
      for (float& v : set) v = kDefaultValue;
    }
  }
}

void Oskel::publishDesign(const float* newHostRate) {
  designs.publish([&](OskelDesign& d) {
    // Taken before the settings are read: a change raised after this point
    // keeps its flag and gets its own redesign on the audio thread.
    needsRedesign.exchange(0, std::memory_order_acq_rel);
    if (newHostRate) sampleRate = *newHostRate;
    buildOskelDesign(d, sampleRate, oversampling.load(), operatingPoints);
  });
}

void Oskel::setSampleRate(float newRate) {
  // A rate that is zero, negative or not finite would give NaN coefficients
  // and states that never reset: the previous design stays.
  if (!std::isfinite(newRate) || !(newRate > 0.0f)) return;
  publishDesign(&newRate);
}

void Oskel::setProgram(VstInt32 index) {
  if (index < 0 || index >= kNumPrograms) return;
  std::lock_guard<std::recursive_mutex> lock(programMutex);
  curProgram = index;
  for (int i : oskel_param::kProgramOrder) {
    setParameter(i, programs[curProgram].param[oskel_param::kSlot[i]]);
  }
  publishDesign(nullptr);
}

VstInt32 Oskel::getChunk(void** data, bool isPreset) {
  std::lock_guard<std::recursive_mutex> lock(programMutex);
  return ProgramBankEffect<OskelProgram>::getChunk(data, isPreset);
}

VstInt32 Oskel::setChunk(void* data, VstInt32 byteSize, bool isPreset) {
  std::lock_guard<std::recursive_mutex> lock(programMutex);
  return ProgramBankEffect<OskelProgram>::setChunk(data, byteSize, isPreset);
}

bool Oskel::adoptPublishedDesign() {
  if (!designs.adopt()) return false;
  const OskelDesign& d = designs.active();
  applyDesign(d);
  return d.oversampling != oversampling.load();
}

void Oskel::applyDesign(const OskelDesign& d) {
  activeHostRate = d.hostRate;
  activeOversampling = d.oversampling;
  period = d.period;
  rate = d.rate;
  for (ChannelBlock* b : {&left, &right}) {
    // The stages keep their operating points and states; only the cathode
    // coefficient follows the rate.
    b->stageV1.kc = d.kc[0];
    b->stageV2.kc = d.kc[1];
    b->stageV3.kc = d.kc[2];
    b->filters = d.filters;
    // The half-band converters keep their histories.
  }
}

void Oskel::redesignOnAudioThread() {
  needsRedesign.exchange(0, std::memory_order_acq_rel);
  buildOskelDesign(localDesign, activeHostRate, oversampling.load(), operatingPoints);
  applyDesign(localDesign);
}
