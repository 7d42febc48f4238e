#include "gorvane/gorvane.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "gorvane/dsp/section_setups.h"
#include "gorvane/gorvane_editor.h"

namespace {

const ShellIdentity kGorvaneIdentity{"Varnek_Gorvane_Maxel_v1_0", "Varnek_Gorvane_Maxel_v1_0", kVendorString,
                                     1000};

// The cabinet sections' set-up at the host rate.
constexpr double kCabSetupLowPassHz = 10000.0;
constexpr double kCabSetupHighPassHz = 10.0;

std::unique_ptr<double[]> zeroedArray(int count) noexcept {
  std::unique_ptr<double[]> a(new (std::nothrow) double[static_cast<std::size_t>(count)]);
  if (a) std::memset(a.get(), 0, sizeof(double) * static_cast<std::size_t>(count));
  return a;
}

void zero(double* buffer, int count) noexcept {
  if (buffer != nullptr && count > 0) std::memset(buffer, 0, sizeof(double) * static_cast<std::size_t>(count));
}

// A slot's N-buffers (its partitions stay as they are).
void zeroSlotBuffers(CabSlotBuffers& b) noexcept {
  zero(b.impulseSpectrum.get(), b.fftSize);
  zero(b.timeBlock.get(), b.fftSize);
  zero(b.product.get(), b.fftSize);
  zero(b.overlap.get(), b.fftSize);
  zero(b.output.get(), b.fftSize);
}

int oversamplingFor(double rate, bool highQ) {
  const int factor = rate < kGorvaneHalfFactorFromHz ? 4 : 2;
  return highQ ? factor * 2 : factor;
}

}  // namespace

bool GorvaneCabLayout::allocate(int n, int maxDelay) noexcept {
  release();
  if (n != RealFft2048::kSize && n != RealFft4096::kSize) return false;
  const int lineLength = std::max(maxDelay, 1);
  GorvaneCabLayout fresh;
  for (auto& cab : fresh.slot) {
    for (CabSlotBuffers& b : cab) {
      if (!b.allocate(n)) return false;
    }
  }
  for (auto& cab : fresh.delayLine) {
    for (auto& line : cab) {
      line = zeroedArray(lineLength);
      if (!line) return false;
    }
  }
  for (int s = 0; s < kGorvaneSides; ++s) {
    fresh.inputBlock[s] = zeroedArray(n);
    if (!fresh.inputBlock[s]) return false;
    if (!fresh.inputLine[s].allocate(n)) return false;
  }
  fresh.fftSize = n;
  fresh.delayLength = lineLength;
  *this = std::move(fresh);
  return true;
}

void GorvaneCabLayout::zero() noexcept {
  if (!valid()) return;
  for (auto& cab : slot) {
    for (CabSlotBuffers& b : cab) zeroSlotBuffers(b);
  }
  for (auto& cab : delayLine) {
    for (auto& line : cab) ::zero(line.get(), delayLength);
  }
  for (int s = 0; s < kGorvaneSides; ++s) {
    ::zero(inputBlock[s].get(), fftSize);
  }
}

Gorvane::Gorvane(audioMasterCallback audioMaster)
    : ProgramBankEffect<GorvaneProgram>(audioMaster, kGorvaneNumParams, kGorvaneIdentity) {
  // The half-band objects (with their constant coefficient sets and zero
  // histories) and the transforms are members and exist at this point; no
  // cabinet buffer does, and lastRate is 0.
  editorOpen = 0;
  initPrograms();
  setProgram(0);

  cEffect.flags |= effFlagsCanReplacing;
  setNumInputs(2);
  setNumOutputs(2);
  setUniqueID(fourCharCode("RZKM"));
  new SDEditor(this);  // registers and attaches itself; the base deletes it
  resume();

  for (int c = 0; c < kGorvaneCabinets; ++c) {
    loaded[c] = 0;
    audio.slot[c][0].highPassOn.store(1, std::memory_order_relaxed);
    audio.slot[c][0].lowPassOn.store(1, std::memory_order_relaxed);
  }
  // No audio thread exists yet: the stages are set up in place.
  const double stageRate = static_cast<double>(oversampling) * static_cast<double>(sampleRate);
  for (int side = 0; side < kGorvaneSides; ++side) {
    for (int k = 0; k < kAmpStages; ++k) setupGorvaneStage(audio.amp[side].stages[k], kGorvaneStages[k], side, stageRate);
  }
  setProgram(0);

  cEffect.flags |= effFlagsProgramChunks;
  hostWindow = GetAncestor(GetForegroundWindow(), GA_ROOTOWNER);
  // Make the constructor's design live now, so that the state after
  // construction is the one the first call plays.
  adoptDesign();
}

Gorvane::~Gorvane() = default;

int Gorvane::cabHighPassOn(int cab) const { return audio.slot[cab][0].highPassOn.load(std::memory_order_relaxed); }
int Gorvane::cabLowPassOn(int cab) const { return audio.slot[cab][0].lowPassOn.load(std::memory_order_relaxed); }

void Gorvane::setSampleRate(float rate) {
  std::lock_guard<std::recursive_mutex> lock(hostMutex);
  // A rate that is not a positive number cannot size anything: keep the
  // previous design.
  if (!(std::isfinite(rate) && rate > 0.0f)) return;
  const double r = rate;
  const bool rateChanged = !(rate == lastRate);
  if (rateChanged) {
    const int n = r > kGorvaneLongFftAboveHz ? RealFft4096::kSize : RealFft2048::kSize;
    const int d = static_cast<int>(std::floor(r * kGorvaneMaxDelaySeconds));
    // The host side's work buffers first; on failure nothing changes.
    std::unique_ptr<double[]> fresh[5][kGorvaneCabinets];
    for (auto& group : fresh) {
      for (auto& b : group) {
        b = zeroedArray(n);
        if (!b) return;
      }
    }
    for (int c = 0; c < kGorvaneCabinets; ++c) {
      impulseWork[c] = std::move(fresh[0][c]);
      preparedSpectrum[c] = std::move(fresh[1][c]);
      normMagnitudes[c] = std::move(fresh[2][c]);
      normRatios[c] = std::move(fresh[3][c]);
      normOutput[c] = std::move(fresh[4][c]);
    }
    fftSize = n;
    halfSize = n / 2;
    blockLength = n == RealFft4096::kSize ? kGorvaneLongBlock : kGorvaneShortBlock;
    maxDelay = d;
    // Delays set at a larger capacity stay inside the new lines.
    for (auto& delay : delaySetting) delay = std::min<int>(delay, maxDelay);
    ++layoutSerial;
  }
  sampleRate = rate;
  oversampling = oversamplingFor(r, highQ != 0);
  period = 1.0 / (r * oversampling);
  overRate = 1.0 / period;
  lastRate = rate;
  ++designSerial;
  publishDesign();
  // The new buffers start with silent cabinets; the current program's
  // impulses are made live again for the new rate, as a program change
  // does. A program change in progress does this itself.
  if (rateChanged && !applyingProgram && layoutSerial > 1) setProgram(curProgram);
}

void Gorvane::buildDesign(GorvaneDesign& d) {
  const double rate = sampleRate;
  d.rate = rate;
  d.oversampling = oversampling;
  d.overRate = overRate;
  d.period = period;
  d.fftSize = fftSize;
  d.blockLength = blockLength;
  d.maxDelay = maxDelay;
  d.designSerial = designSerial;
  for (AmpFilters& f : d.amp) f.design(overRate);
  for (int c = 0; c < kGorvaneCabinets; ++c) {
    for (int s = 0; s < kGorvaneSides; ++s) {
      Biquad& low = d.cabLowPass[c][s];
      Biquad& high = d.cabHighPass[c][s];
      setupBiquadLowPass(kCabSetupLowPassHz, kCabFilterQ, rate, low);
      high = Biquad{};
      BiquadHighPass::designCoefficients(kCabSetupHighPassHz, kCabFilterQ, rate, high);
      // No remembered cut-off: the first block designs each section at its
      // knob's frequency for this rate instead of running the set-up's.
      low.cutoff = std::numeric_limits<double>::quiet_NaN();
      high.cutoff = std::numeric_limits<double>::quiet_NaN();
    }
    if (preparedSpectrum[c]) {
      std::memcpy(d.spectrum[c], preparedSpectrum[c].get(), sizeof(double) * static_cast<std::size_t>(fftSize));
    } else {
      std::memset(d.spectrum[c], 0, sizeof d.spectrum[c]);
    }
    d.cabSerial[c] = cabSerial[c];
  }
  d.clearSerial = clearSerial;
  d.inputClearSerial = inputClearSerial;
  d.layoutSerial = layoutSerial;
  if (adoptedLayoutSerial.load(std::memory_order_acquire) != layoutSerial) {
    // The audio thread still lacks buffers of this length: carry a set
    // (reusing the record's own when it has the right sizes).
    if (d.layout.fftSize == fftSize && d.layout.delayLength == std::max(maxDelay, 1)) {
      d.layout.zero();
    } else {
      d.layout.allocate(fftSize, maxDelay);
    }
    d.hasLayout = d.layout.valid();
  } else {
    // Whatever the audio thread handed back is freed here, off its thread.
    d.layout.release();
    d.hasLayout = false;
  }
}

void Gorvane::publishDesign() {
  std::lock_guard<std::recursive_mutex> lock(hostMutex);
  exchange.publish([this](GorvaneDesign& d) { buildDesign(d); });
}

void Gorvane::requestCabRefresh(int cab) {
  std::lock_guard<std::recursive_mutex> lock(hostMutex);
  if (cab < 0 || cab >= kGorvaneCabinets) return;
  ++cabSerial[cab];
  publishDesign();
}

void Gorvane::requestClearAll() {
  std::lock_guard<std::recursive_mutex> lock(hostMutex);
  ++clearSerial;
  publishDesign();
}

void Gorvane::setCabSpectrumForTest(int cab, const double* spectrum, int length) {
  std::lock_guard<std::recursive_mutex> lock(hostMutex);
  if (cab < 0 || cab >= kGorvaneCabinets || !preparedSpectrum[cab]) return;
  const int n = length < 0 ? fftSize : std::min(length, fftSize);
  std::memset(preparedSpectrum[cab].get(), 0, sizeof(double) * static_cast<std::size_t>(fftSize));
  std::memcpy(preparedSpectrum[cab].get(), spectrum, sizeof(double) * static_cast<std::size_t>(n));
  std::strcpy(cabName[cab], "Test");
  loaded[cab] = 1;
  requestCabRefresh(cab);
}

VstInt32 Gorvane::setChunk(void* data, VstInt32 byteSize, bool isPreset) {
  std::lock_guard<std::recursive_mutex> lock(hostMutex);
  return ProgramBankEffect<GorvaneProgram>::setChunk(data, byteSize, isPreset);
}

void Gorvane::takeLayout(GorvaneDesign& d) {
  GorvaneCabLayout& l = d.layout;
  // Swaps, so the old buffers go back with the record to be freed there.
  for (int c = 0; c < kGorvaneCabinets; ++c) {
    for (int s = 0; s < kGorvaneSides; ++s) {
      CabSlot& slot = audio.slot[c][s];
      slot.adoptBuffers(l.slot[c][s]);
      std::swap(slot.delayLine, l.delayLine[c][s]);
      slot.maxDelay = d.maxDelay;
      slot.delayIndex = 0;
    }
  }
  for (int s = 0; s < kGorvaneSides; ++s) {
    std::swap(audio.inputBlock[s], l.inputBlock[s]);
    std::swap(audio.inputLine[s], l.inputLine[s]);
  }
  l.fftSize = audio.fftSize;
  l.delayLength = std::max(audio.maxDelay, 1);
  audio.fftSize = d.fftSize;
  audio.blockLength = d.blockLength;
  audio.maxDelay = d.maxDelay;
  audio.blockPos = 0;
  d.hasLayout = false;
}

void Gorvane::clearAllCabinets() {
  const int n = audio.fftSize;
  for (int s = 0; s < kGorvaneSides; ++s) {
    zero(audio.inputBlock[s].get(), n);
  }
  for (auto& cab : audio.slot) {
    for (CabSlot& slot : cab) {
      zeroSlotBuffers(slot.buffers);
      zero(slot.delayLine.get(), std::max(slot.maxDelay, 1));
      // The block step keeps the impulse cut into partitions: have it cut
      // the zeroed one, or the old cabinet plays on until the refresh.
      slot.impulseChanged();
    }
  }
}

void Gorvane::adoptDesign() {
  if (!exchange.adopt()) return;
  GorvaneDesign& d = exchange.active();
  if (d.layoutSerial != audio.layoutSerial) {
    if (d.hasLayout) takeLayout(d);
    audio.layoutSerial = d.layoutSerial;
    adoptedLayoutSerial.store(d.layoutSerial, std::memory_order_release);
  }
  if (d.designSerial != audio.designSerial) {
    // A sample-rate design: new coefficients, the states its set-ups reset.
    audio.designSerial = d.designSerial;
    for (int s = 0; s < kGorvaneSides; ++s) {
      audio.ampFilters[s] = d.amp[s];
      audio.amp[s].adopt(d.amp[s]);
    }
    for (int c = 0; c < kGorvaneCabinets; ++c) {
      for (int s = 0; s < kGorvaneSides; ++s) {
        audio.slot[c][s].lowPass = d.cabLowPass[c][s];
        audio.slot[c][s].highPass = d.cabHighPass[c][s];
      }
    }
  }
  const bool cabsMatch = audio.fftSize == d.fftSize;
  if (d.clearSerial != audio.clearSerial) {
    clearAllCabinets();
    audio.clearSerial = d.clearSerial;
  }
  if (d.inputClearSerial != audio.inputClearSerial) {
    // A load starts both sides' blocks from silence, as it always has.
    audio.inputClearSerial = d.inputClearSerial;
    for (int s = 0; s < kGorvaneSides; ++s) zero(audio.inputBlock[s].get(), audio.fftSize);
  }
  for (int c = 0; c < kGorvaneCabinets; ++c) {
    if (d.cabSerial[c] == audio.cabSerial[c]) continue;
    audio.cabSerial[c] = d.cabSerial[c];
    for (CabSlot& slot : audio.slot[c]) {
      if (cabsMatch && slot.impulseSpectrum() != nullptr) {
        std::memcpy(slot.impulseSpectrum(), d.spectrum[c], sizeof(double) * static_cast<std::size_t>(d.fftSize));
      }
      slot.clear();
    }
    audio.rightCleared[c] = true;
  }
}
