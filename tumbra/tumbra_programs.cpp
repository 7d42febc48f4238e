#include <cstring>
#include <mutex>
#include <new>
#include <string>

#include "core/bounded_text.h"
#include "tumbra/tumbra.h"
#include "tumbra/tumbra_parameter_index.h"

namespace tp = tumbra_param;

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

// The order is part of how stored projects sound: files are loaded before
// the enable states are applied, and links come last so that they override
// the stored enable state of both slots of a pair. The final latency
// leaves a reload request for the next processReplacing call.
void Tumbra::setProgram(VstInt32 index) {
  if (index < 0 || index >= kNumPrograms) return;
  // One step for the other host threads. The audio thread goes on playing
  // meanwhile; the reload request that ends the change is published once,
  // at its end, and every file the change names is read once.
  std::lock_guard<std::recursive_mutex> host(programMutex);
  struct ChangeScope {
    Tumbra& t;
    explicit ChangeScope(Tumbra& owner) : t(owner) {
      if (t.programChangeDepth++ == 0) t.programChangeCache = true;
    }
    ~ChangeScope() {
      if (--t.programChangeDepth > 0) return;
      if (t.reloadPublishDeferred) {
        t.reloadPublishDeferred = false;
        try {
          t.publishReload();  // may still take a failed file from the cache
        } catch (const std::bad_alloc&) {
          // No memory for the path texts: the slots keep what they play.
        }
      }
      t.programChangeCache = false;
      t.programChangeFiles.clear();
    }
  } scope(*this);
  curProgram = index;
  const TumbraProgram& p = programs[index];
  auto applyGroup = [this](VstInt32 first, const float* values) {
    for (int k = 0; k < kTumbraSlots; ++k) setParameter(first + k, values[k]);
  };

  setParameter(tp::kLatency, p.latency);
  setSampleRate(sampleRate);
  reloadImpulses();
  applyGroup(tp::kVolume, p.volume);
  applyGroup(tp::kSolo, p.solo);
  applyGroup(tp::kChannel, p.channel);
  applyGroup(tp::kPhase, p.phase);
  applyGroup(tp::kPan, p.pan);
  applyGroup(tp::kHighPass, p.freqHighPass);
  applyGroup(tp::kLowPass, p.freqLowPass);
  applyGroup(tp::kDelay, p.delay);
  setParameter(tp::kOutput, p.output);
  setParameter(tp::kOnOff, p.onOff);
  setParameter(tp::kSyncAllCabMenus, 0.0f);
  for (int k = 0; k < kTumbraSlots; ++k) {
    // Texts of a record from a host are read only within their fields.
    const std::size_t nameChars = boundedLength(p.fileName[k], kTumbraFileField);
    if (nameChars >= 3) {
      std::string path(p.folder[k], boundedLength(p.folder[k], kTumbraFolderField));
      path.append(p.fileName[k], nameChars);
      loadImpulse(k + 1, path.c_str());
      setParameter(tp::kSyncCabMenu, static_cast<float>(k + 1));
    } else {
      setParameter(tp::kResetCabMenu, static_cast<float>(k + 1));
    }
  }
  applyGroup(tp::kBypass, p.bypass);
  for (int pair = 0; pair < kTumbraLinks; ++pair) setParameter(tp::kLink + pair, p.link[pair]);
  setParameter(tp::kLatency, p.latency);
}
