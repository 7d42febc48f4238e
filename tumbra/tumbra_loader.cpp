#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "core/impulse_preparation.h"
#include "tumbra/tumbra.h"
#include "tumbra/tumbra_parameter_index.h"

namespace {

int blockLengthForLatency(float v) {
  if (v < 0.25f) return 64;
  if (v < 0.5f) return 128;
  if (v < 0.75f) return 256;
  return 512;
}

// Fewer characters than this in a file name: the slot has no file.
constexpr std::size_t kMinFileNameChars = 3;
// The private index that tells the editor to list a slot's folder again.
constexpr VstInt32 kSyncCabMenuIndex = 7777;

// The full path of slot k's file in a program, or empty when it has none.
// The fields may come from a chunk without terminators.
std::string slotFilePath(const TumbraProgram& p, int k) {
  const std::size_t fileChars = strnlen(p.fileName[k], kTumbraFileField);
  if (fileChars < kMinFileNameChars) return {};
  std::string path(p.folder[k], strnlen(p.folder[k], kTumbraFolderField));
  path.append(p.fileName[k], fileChars);
  return path;
}

}  // namespace

void Tumbra::prepareLocked(const char* path) {
  const ImpulseWorkspace ws{buf.impulseBuffer.get(),       buf.loaderSpectrum.get(),
                            buf.normalizedSpectrum.get(),  buf.normalizeScratch[0].get(),
                            buf.normalizeScratch[1].get(), &loaderFft2048,
                            &loaderFft4096};
  // The outcome needs no branch: a failed read leaves a zero spectrum,
  // which silences the slot.
  prepareImpulse(ws, path, sampleRate, buf.fftSize, kTumbraTrimThreshold, impulseCap,
                 kTumbraNormalizeGuard);
}

void Tumbra::storeSpectrumLocked(int slot, const double* spectrum) {
  std::memset(buf.inputBlock[0].get(), 0, sizeof(double) * static_cast<std::size_t>(fftSize));
  std::memset(buf.inputBlock[1].get(), 0, sizeof(double) * static_cast<std::size_t>(fftSize));
  if (slot < 1 || slot > kTumbraSlots) return;
  CabSlot& s = slots[slot - 1];
  s.clear();
  std::memcpy(s.impulseSpectrum(), spectrum, sizeof(double) * static_cast<std::size_t>(fftSize));
}

void Tumbra::loadImpulse(int slot, const char* path) {
  // File I/O and preparation under the loader's lock only; the slot takes
  // a copy under stateMutex, so processing waits at most for that copy.
  std::vector<double> staged;
  int stagedLength = 0;
  {
    std::lock_guard<std::recursive_mutex> loader(loaderMutex);
    prepareLocked(path);
    stagedLength = buf.fftSize;
    try {
      staged.assign(buf.normalizedSpectrum.get(), buf.normalizedSpectrum.get() + stagedLength);
    } catch (const std::bad_alloc&) {
      return;  // nothing stored; failures are silent
    }
  }
  std::lock_guard<std::recursive_mutex> state(stateMutex);
  // An N change in between replaced every buffer and requested a reload,
  // which loads the slot again at the new length.
  if (stagedLength != fftSize) return;
  storeSpectrumLocked(slot, staged.data());
}

void Tumbra::resetForReloadLocked() {
  blockLength = blockLengthForLatency(latencyValue);
  latencySamples = static_cast<float>(blockLength);
  impulseCap = fftSize / 2;
  std::memset(buf.inputBlock[0].get(), 0, sizeof(double) * static_cast<std::size_t>(fftSize));
  std::memset(buf.inputBlock[1].get(), 0, sizeof(double) * static_cast<std::size_t>(fftSize));
  for (CabSlot& s : slots) s.clear();
  blockPos = 0;
  reloadFlag = 0;
}

void Tumbra::reloadImpulsesLocked() {
  resetForReloadLocked();
  const TumbraProgram& p = programs[curProgram];
  for (int k = 0; k < kTumbraSlots; ++k) {
    const std::string path = slotFilePath(p, k);
    if (path.empty()) continue;  // keeps its spectrum
    prepareLocked(path.c_str());
    storeSpectrumLocked(k + 1, buf.normalizedSpectrum.get());
    setParameter(kSyncCabMenuIndex, static_cast<float>(k + 1));
  }
  // The latency label shows the block length just taken.
  if (editorLink) editorLink->setParameter(tumbra_param::kLatency, 0.0f);
}

void Tumbra::reloadImpulses() {
  // Host thread: the reset under stateMutex, then each slot through the
  // ordinary load, which holds stateMutex only for its copy.
  std::string paths[kTumbraSlots];
  {
    std::lock_guard<std::recursive_mutex> state(stateMutex);
    std::lock_guard<std::recursive_mutex> loader(loaderMutex);  // impulseCap
    resetForReloadLocked();
    for (int k = 0; k < kTumbraSlots; ++k) paths[k] = slotFilePath(programs[curProgram], k);
  }
  for (int k = 0; k < kTumbraSlots; ++k) {
    if (paths[k].empty()) continue;
    loadImpulse(k + 1, paths[k].c_str());
    setParameter(kSyncCabMenuIndex, static_cast<float>(k + 1));
  }
  if (editorLink) editorLink->setParameter(tumbra_param::kLatency, 0.0f);
}
