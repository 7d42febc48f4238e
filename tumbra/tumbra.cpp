#include "tumbra/tumbra.h"

#include <cmath>
#include <new>

#include "tumbra/tumbra_editor.h"

namespace {

const ShellIdentity kTumbraIdentity{"Varnek_Tumbra2", "Varnek_Tumb2", kVendorString, 2000};

}  // namespace

int Tumbra::fftSizeFor(double rate) { return rate > kTumbraLongFftAboveHz ? 4096 : 2048; }

int Tumbra::initialBlockLength(int n) { return n == 4096 ? 200 : 100; }

Tumbra::Tumbra(audioMasterCallback audioMaster)
    : ProgramBankEffect<TumbraProgram>(audioMaster, kTumbraNumParams, kTumbraIdentity) {
  // The transform objects are members and exist at this point.
  cEffect.flags |= effFlagsCanReplacing | effFlagsProgramChunks;
  setNumInputs(2);
  setNumOutputs(2);
  setUniqueID(fourCharCode("QWX2"));

  for (int k = 0; k < kTumbraSlots; ++k) {
    route[k] = 0;
    active[k] = 1;
  }
  for (auto& l : linked) l = 0;
  blockPos = 0;

  maxDelay = static_cast<int>(std::floor(static_cast<double>(sampleRate) * kTumbraMaxDelaySeconds));

  fftSize = fftSizeFor(sampleRate);
  M = fftSize / 2;
  impulseCap = fftSize / 2;
  blockLength = initialBlockLength(fftSize);

  // Throws std::bad_alloc to the factory; the members already built unwind.
  buf = TumbraBuffers::create(fftSize);
  // Each slot starts zeroed with both sections on (CabSlot's defaults).
  for (CabSlot& s : slots) {
    if (!s.allocate(fftSize, maxDelay)) throw std::bad_alloc();
  }
  for (SlotImpulse& s : slotImpulse) s.spectrum.assign(static_cast<std::size_t>(fftSize), 0.0);

  initPrograms();
  setProgram(0);
  // No audio thread exists yet: the block length of program 0's pending
  // reload is the one in use from the start.
  blockLength = blockLengthForLatency(latencyValue);

  hostWindow = GetAncestor(GetForegroundWindow(), GA_ROOTOWNER);
  resume();
  new SDEditor(this);  // registers and attaches itself; the base deletes it
}

Tumbra::~Tumbra() {
  // Buffers first, then (as members) the transforms in reverse order of
  // construction; the base deletes the editor last.
  buf = TumbraBuffers{};
  for (CabSlot& s : slots) {
    s.buffers = CabSlotBuffers{};
    s.delayLine.reset();
  }
}

void Tumbra::setSampleRate(float rate) {
  // The loader reads the rate and N under the host lock; the audio thread
  // reads the buffers, B and N under stateMutex, taken here only for the
  // swap.
  std::lock_guard<std::recursive_mutex> host(programMutex);
  sampleRate = rate;
  const int n = fftSizeFor(rate);
  if (n == fftSize) {
    // A pending reload reads its files at the rate it is installed with.
    if (reloadPending()) publishReload();
    return;
  }
  // A complete new set first; on any failure the previous length stays
  // with all of its buffers, still consistent.
  TumbraBuffers fresh;
  CabSlotBuffers freshSlots[kTumbraSlots];
  std::vector<double> zeros;
  try {
    fresh = TumbraBuffers::create(n);
    zeros.assign(static_cast<std::size_t>(n), 0.0);
  } catch (const std::bad_alloc&) {
    return;
  }
  for (CabSlotBuffers& b : freshSlots) {
    if (!b.allocate(n)) return;
  }
  {
    std::lock_guard<std::recursive_mutex> state(stateMutex);
    std::swap(buf, fresh);  // the old set is released below, off the lock
    for (int k = 0; k < kTumbraSlots; ++k) slots[k].adoptBuffers(freshSlots[k]);
    fftSize = n;
    M = n / 2;
    impulseCap = n / 2;
    blockLength = initialBlockLength(n);
    blockPos = 0;
  }
  // The slots are silent until the reload, which prepares each program
  // file at the new length here, before the request is raised.
  for (SlotImpulse& s : slotImpulse) {
    s = SlotImpulse{};
    s.spectrum = zeros;
  }
  programChangeFiles.clear();
  requestReload();
}

VstInt32 Tumbra::setChunk(void* data, VstInt32 byteSize, bool isPreset) {
  std::lock_guard<std::recursive_mutex> host(programMutex);
  return ProgramBankEffect<TumbraProgram>::setChunk(data, byteSize, isPreset);
}
