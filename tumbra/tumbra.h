// Tumbra: the six-slot cabinet simulator effect.
#pragma once

#include <atomic>
#include <mutex>

#include "core/biquad.h"
#include "core/cab_slot.h"
#include "core/program_bank_effect.h"
#include "core/real_fft.h"
#include "core/relaxed.h"
#include "platform/win32/windows_stub.h"
#include "tumbra/tumbra_buffers.h"
#include "tumbra/tumbra_editor_link.h"
#include "tumbra/tumbra_program.h"

class CFileSelector;

inline constexpr VstInt32 kTumbraNumParams = 84;
inline constexpr int kTumbraLinks = 3;
// Rates above this use the 4096-point transform.
inline constexpr double kTumbraLongFftAboveHz = 50000.0;
inline constexpr double kTumbraMaxDelaySeconds = 0.005;

class Tumbra : public ProgramBankEffect<TumbraProgram> {
 public:
  explicit Tumbra(audioMasterCallback audioMaster);
  ~Tumbra() override;

  void setSampleRate(float rate) override;
  void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) override;
  void setParameter(VstInt32 index, float value) override;
  float getParameter(VstInt32 index) override;
  void setProgram(VstInt32 program) override;
  void getParameterLabel(VstInt32 index, char* label) override;
  void getParameterDisplay(VstInt32 index, char* text) override;
  void getParameterName(VstInt32 index, char* text) override;
  // The shell's chunk copy, under stateMutex: the audio thread's reload
  // reads the programs' file fields.
  VstInt32 setChunk(void* data, VstInt32 byteSize, bool isPreset) override;

  void initPrograms();
  void reloadImpulses();
  void loadImpulse(int slot, const char* path);

  // The editor's side of parameter changes and slot actions; null until the
  // editor attaches itself (set before the host starts its threads).
  void attachEditor(TumbraEditorLink* link) { editorLink = link; }

  // The transform length N for a rate: 4096 above 50 kHz, else 2048.
  static int fftSizeFor(double rate);

  // Read-only views for tests and the editor.
  int fftSizeValue() const { return fftSize; }
  int blockLengthValue() const { return blockLength; }
  int maxDelayValue() const { return maxDelay; }
  int reloadPending() const { return reloadFlag; }
  const TumbraBuffers& buffers() const { return buf; }
  const CabSlot& slot(int index) const { return slots[index]; }  // index 0..5
  // processReplacing calls that found stateMutex held and output silence.
  unsigned skippedCalls() const { return skippedCalls_.load(std::memory_order_relaxed); }
  const TumbraProgram& program(int index) const { return programs[index]; }

 protected:
  // Last host values of the value parameters.
  Relaxed<float> phaseValue[kTumbraSlots];
  Relaxed<float> volumeTarget[kTumbraSlots];
  Relaxed<float> panTarget[kTumbraSlots];
  Relaxed<float> soloValue[kTumbraSlots];
  Relaxed<float> highPassValue[kTumbraSlots];
  Relaxed<float> lowPassValue[kTumbraSlots];
  Relaxed<float> bypassValue[kTumbraSlots];
  Relaxed<float> delayValue[kTumbraSlots];
  Relaxed<float> channelValue[kTumbraSlots];
  Relaxed<float> linkValue[kTumbraLinks];
  Relaxed<float> outputLevel;
  Relaxed<float> powerValue;
  Relaxed<float> latencyValue;
  Relaxed<float> latencySamples;  // B as a number, for the latency text

  Relaxed<int> active[kTumbraSlots];  // 0: muted in the mix by another slot's solo
  Relaxed<int> powerOn;
  Relaxed<int> leftSource[kTumbraSlots];   // 1 for LEFT, else 0
  Relaxed<int> rightSource[kTumbraSlots];  // 2 for RIGHT, else 0
  Relaxed<int> linked[kTumbraLinks];

  // Audio thread only: the values in use, smoothed towards the targets
  // (the smoothed cut-offs live in each slot's highPassHzInUse/lowPassHzInUse).
  float pan[kTumbraSlots] = {};
  float volume[kTumbraSlots] = {};

  // Set by a latency change, an N change and every program change; the audio
  // thread examines it once at the start of each processReplacing call.
  Relaxed<int> reloadFlag;
  // B, blockPos, N and the buffers change only under stateMutex.
  int blockLength = 0;  // B
  int blockPos = 0;
  int maxDelay = 0;
  int impulseCap = 0;
  int fftSize = 0;  // N
  int M = 0;        // N/2
  int route[kTumbraSlots] = {};

  // The loader's and the input side's N-double buffers.
  TumbraBuffers buf;
  // The six cabinet slots: settings (atomics, written by setParameter),
  // filters, delay lines and their own N-double buffers.
  CabSlot slots[kTumbraSlots];

  HWND hostWindow = nullptr;
  TumbraEditorLink* editorLink = nullptr;

  // Hand-over between host threads and the audio thread:
  // - Scalar settings (targets, switches, the slots' settings) are atomics;
  //   the audio thread reads each once per frame or block.
  // - stateMutex guards everything processReplacing reads that is larger
  //   than one value: the slot and input buffers and spectra, B, blockPos,
  //   N, the programs' file fields. Host threads lock it for a load's copy
  //   into a slot, a clear on disable, setProgram/setChunk, an N change
  //   (recursive: setProgram applies parameters through setParameter).
  //   processReplacing only try_locks it; when a host thread holds it, the
  //   call outputs silence, counts the block in skippedCalls and returns.
  // - loaderMutex guards the loader's buffers (impulseBuffer,
  //   normalizeScratch, loaderSpectrum, normalizedSpectrum) and its
  //   transforms. A load reads and prepares the file under loaderMutex alone
  //   and takes stateMutex only to store the result, so a plain load never
  //   makes the audio thread wait out file I/O.
  // - Order: stateMutex before loaderMutex when both are held (an N change,
  //   a reload). loadImpulse never holds loaderMutex while waiting for
  //   stateMutex, so it may be called with or without stateMutex held.
  // - The deferred reload runs on the audio thread with both mutexes held by
  //   try_lock; when the loader is busy reloadFlag stays set for the next call.
  std::recursive_mutex stateMutex;
  std::recursive_mutex loaderMutex;
  // Host threads only, never the audio thread: guards curProgram and the
  // programs' parameter floats between host threads (setParameter on one,
  // setProgram or setChunk on another). Order: stateMutex before
  // programMutex; a thread holding programMutex alone never waits for
  // stateMutex.
  std::recursive_mutex programMutex;
  std::atomic<unsigned> skippedCalls_{0};

  RealFft2048 audioFft2048;
  RealFft4096 audioFft4096;
  RealFft2048 loaderFft2048;
  RealFft4096 loaderFft4096;

 private:
  static int initialBlockLength(int fftSize);
  // Slot actions, solo, link, latency and the editor sync commands
  // (tumbra_actions.cpp); k is the slot 1..6, pair 0..2.
  void loadButton(int k, float v);
  void storeChosenFile(int k, const char* path, const CFileSelector& selector);
  void menuChoice(int k);
  void stepCab(int k, bool forward, float v);
  void soloChanged(int k, float v);
  void latencyChanged(float v);
  void linkChanged(int pair, float v);
  void syncCabMenu(float slotValue);
  void resetCabMenu(float slotValue);
  void syncAllCabMenus();
  // The block and frame loop; caller holds stateMutex.
  void processFrames(float** inputs, float** outputs, VstInt32 sampleFrames);
  void runBlockStep();
  // Both mutexes held: B from the latency, blocks and slots cleared.
  void resetForReloadLocked();
  // Both mutexes held: the reload proper.
  void reloadImpulsesLocked();
  // loaderMutex held: reads and prepares path into the loader's buffers at N.
  void prepareLocked(const char* path);
  // stateMutex held: clears the input blocks and the slot, stores spectrum.
  void storeSpectrumLocked(int slot, const double* spectrum);
};
