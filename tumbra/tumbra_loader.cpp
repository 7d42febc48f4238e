// Tumbra's impulse loading: a load into one slot, the reload of all slots
// (requested on a host thread, installed by the audio thread) and the
// host's account of what every slot holds.
#include <cstring>
#include <mutex>
#include <string>

#include "core/impulse_preparation.h"
#include "tumbra/tumbra.h"
#include "tumbra/tumbra_parameter_index.h"

int Tumbra::blockLengthForLatency(float v) {
  if (v < 0.25f) return 64;
  if (v < 0.5f) return 128;
  if (v < 0.75f) return 256;
  return 512;
}

namespace {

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

PreparedImpulse Tumbra::prepareLocked(const char* path) {
  const ImpulseWorkspace ws{buf.impulseBuffer.get(),       buf.loaderSpectrum.get(),
                            buf.normalizedSpectrum.get(),  buf.normalizeScratch[0].get(),
                            buf.normalizeScratch[1].get(), &loaderFft2048,
                            &loaderFft4096};
  impulseFileReads_.fetch_add(1, std::memory_order_relaxed);
  // The outcome needs no branch: a failed read leaves a zero spectrum,
  // which silences the slot.
  return prepareImpulse(ws, path, sampleRate, buf.fftSize, kTumbraTrimThreshold, impulseCap,
                        kTumbraNormalizeGuard);
}

const double* Tumbra::preparedSpectrum(const std::string& path, bool& ok) {
  if (programChangeCache) {
    for (const PreparedFile& f : programChangeFiles) {
      if (f.path == path) {
        ok = f.ok;
        return f.spectrum.data();
      }
    }
  }
  ok = prepareLocked(path.c_str()).ok;
  const double* spectrum = buf.normalizedSpectrum.get();
  if (programChangeCache) {
    // One program change reads each distinct file once; the rate and N
    // stay as they are until it ends.
    programChangeFiles.push_back({path, ok, std::vector<double>(spectrum, spectrum + buf.fftSize)});
  }
  return spectrum;
}

void Tumbra::storeSpectrumLocked(int slot, const double* spectrum) {
  std::memset(buf.inputBlock[0].get(), 0, sizeof(double) * static_cast<std::size_t>(fftSize));
  std::memset(buf.inputBlock[1].get(), 0, sizeof(double) * static_cast<std::size_t>(fftSize));
  if (slot < 1 || slot > kTumbraSlots) return;
  CabSlot& s = slots[slot - 1];
  s.clear();
  std::memcpy(s.impulseSpectrum(), spectrum, sizeof(double) * static_cast<std::size_t>(fftSize));
}

void Tumbra::noteSlotImpulse(int k, const std::string& path, bool read, const double* spectrum) {
  SlotImpulse& s = slotImpulse[k];
  s.path = path;
  s.rate = sampleRate;
  s.fftSize = fftSize;
  s.read = read;
  s.spectrum.assign(spectrum, spectrum + buf.fftSize);
}

void Tumbra::loadImpulse(int slot, const char* path) {
  // The file work runs under the host lock alone; the slot takes a copy
  // under stateMutex, so processing waits at most for that copy. Within a
  // program change the slot is not touched at all: the change ends with a
  // reload request that installs every slot it loads.
  std::lock_guard<std::recursive_mutex> host(programMutex);
  const std::string file(path ? path : "");
  bool ok = false;
  const double* spectrum = preparedSpectrum(file, ok);
  if (programChangeDepth == 0) {
    std::lock_guard<std::recursive_mutex> state(stateMutex);
    storeSpectrumLocked(slot, spectrum);
  }
  if (slot >= 1 && slot <= kTumbraSlots) noteSlotImpulse(slot - 1, file, ok, spectrum);
  // A pending reload reads the program as it is when it is installed: it
  // is built again with this load taken into account.
  if (reloadPending()) publishReload();
}

void Tumbra::requestReload() {
  ++reloadGeneration;
  publishReload();
}

void Tumbra::publishReload() {
  if (programChangeDepth > 0) {
    reloadPublishDeferred = true;  // one request at the end of the change
    return;
  }
  const TumbraProgram& p = programs[curProgram];
  // Spectra depend on the file, the rate and N, not on B: a slot that
  // already holds its program's file at this rate and N is not read again.
  for (int k = 0; k < kTumbraSlots; ++k) {
    const std::string path = slotFilePath(p, k);
    if (path.empty()) continue;
    const SlotImpulse& s = slotImpulse[k];
    if (s.read && s.path == path && s.rate == static_cast<float>(sampleRate) && s.fftSize == fftSize) continue;
    bool ok = false;
    const double* spectrum = preparedSpectrum(path, ok);
    noteSlotImpulse(k, path, ok, spectrum);
  }
  const std::uint32_t generation = reloadGeneration;
  reloads.publish([&](TumbraReload& r) {
    r.generation = generation;
    r.fftSize = fftSize;
    r.blockLength = blockLengthForLatency(latencyValue);
    for (int k = 0; k < kTumbraSlots; ++k) {
      r.hasFile[k] = !slotFilePath(p, k).empty();
      if (r.hasFile[k]) {
        std::memcpy(r.spectrum[k].get(), slotImpulse[k].spectrum.data(),
                    sizeof(double) * static_cast<std::size_t>(fftSize));
      }
    }
  });
  requestedReload_.store(generation, std::memory_order_release);
}

void Tumbra::restartBlocksLocked(int b) {
  blockLength = b;
  const std::size_t bytes = sizeof(double) * static_cast<std::size_t>(fftSize);
  std::memset(buf.inputBlock[0].get(), 0, bytes);
  std::memset(buf.inputBlock[1].get(), 0, bytes);
  for (CabSlot& s : slots) s.clear();
  blockPos = 0;
}

void Tumbra::installReload(const TumbraReload& r) {
  // Requests up to the last one installed, or met by a reload on the host,
  // are done. One built for the other transform length predates the
  // latest N change, whose own request follows it.
  const auto ahead = static_cast<std::int32_t>(r.generation - installedReload_.load(std::memory_order_relaxed));
  if (ahead <= 0 || r.fftSize != fftSize) return;
  restartBlocksLocked(r.blockLength);
  latencySamples = static_cast<float>(blockLength);
  const std::size_t bytes = sizeof(double) * static_cast<std::size_t>(fftSize);
  for (int k = 0; k < kTumbraSlots; ++k) {
    if (r.hasFile[k]) std::memcpy(slots[k].impulseSpectrum(), r.spectrum[k].get(), bytes);
  }
  installedReload_.store(r.generation, std::memory_order_release);
  if (editorLink) {
    // The editor lists each reloaded slot's folder again and shows the
    // block length just taken, both at its next idle.
    for (int k = 0; k < kTumbraSlots; ++k)
      if (r.hasFile[k]) editorLink->refreshCabMenu(k + 1);
    editorLink->setParameter(tumbra_param::kLatency, 0.0f);
  }
}

void Tumbra::reloadImpulses() {
  // Host thread: B from the latency and every slot with a file loaded again
  // at once, which meets every request made so far. Within a program
  // change the loads go to the change's files and its closing request
  // alone, which installs all of it at the next call.
  std::lock_guard<std::recursive_mutex> host(programMutex);
  const int b = blockLengthForLatency(latencyValue);
  latencySamples = static_cast<float>(b);
  impulseCap = fftSize / 2;
  if (programChangeDepth == 0) {
    std::lock_guard<std::recursive_mutex> state(stateMutex);
    restartBlocksLocked(b);
    installedReload_.store(reloadGeneration, std::memory_order_release);
    requestedReload_.store(reloadGeneration, std::memory_order_release);
    reloadPublishDeferred = false;
  }
  for (int k = 0; k < kTumbraSlots; ++k) {
    const std::string path = slotFilePath(programs[curProgram], k);
    if (path.empty()) continue;  // keeps its spectrum
    loadImpulse(k + 1, path.c_str());
    setParameter(kSyncCabMenuIndex, static_cast<float>(k + 1));
  }
  if (editorLink) editorLink->setParameter(tumbra_param::kLatency, 0.0f);
}
