// Tumbra: the six-slot cabinet simulator effect.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "core/biquad.h"
#include "core/cab_slot.h"
#include "core/design_exchange.h"
#include "core/impulse_preparation.h"
#include "core/program_bank_effect.h"
#include "core/real_fft.h"
#include "core/relaxed.h"
#include "platform/win32/windows_stub.h"
#include "tumbra/tumbra_buffers.h"
#include "tumbra/tumbra_editor_link.h"
#include "tumbra/tumbra_program.h"
#include "tumbra/tumbra_reload.h"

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
  // The shell's chunk copy and program change as one step for the other
  // host threads.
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
  // 1 while a reload request waits for the audio thread.
  int reloadPending() const {
    return requestedReload_.load(std::memory_order_acquire) != installedReload_.load(std::memory_order_acquire);
  }
  // Impulse files the loader has read since construction.
  unsigned impulseFileReads() const { return impulseFileReads_.load(std::memory_order_relaxed); }
  const TumbraBuffers& buffers() const { return buf; }
  const CabSlot& slot(int index) const { return slots[index]; }  // index 0..5
  // processReplacing calls that found stateMutex held (a host thread
  // replacing or clearing slot buffers) and output silence.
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
  bool slotWasEnabled[kTumbraSlots] = {};  // the switch as the last call found it

  // B, blockPos, N and the buffers change only under stateMutex (the audio
  // thread holds it for its whole call).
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
  // - The shell's programMutex is the host threads' lock, never taken by
  //   the audio thread: it guards curProgram and the records, the loader
  //   (its buffers and transforms), the host's account of the slots'
  //   impulses and the building of reload requests. Recursive: setProgram
  //   applies parameters through setParameter.
  // - stateMutex guards the slot and input buffers, B, blockPos and N. The
  //   audio thread holds it for its whole call, taken by try_lock; a host
  //   thread takes it only for short copies and clears (a load's copy into
  //   a slot, a clear on disable, the buffer swap of an N change), never
  //   for file work. A call that finds it held outputs silence and counts
  //   the block in skippedCalls.
  // - Order: programMutex before stateMutex; nothing holding stateMutex
  //   waits for programMutex.
  // - The deferred reload: the thread that requests it prepares every
  //   spectrum it needs (files read there, or spectra the slots already
  //   hold reused) and publishes the finished request; the first
  //   processReplacing call that finds it installs it (block length, the
  //   cleared blocks and slots, the transformed impulses) before its first frame. A
  //   program change touches no slot buffer at all: its loads, clears and
  //   reset reach the audio thread as the one request that ends it.
  std::recursive_mutex stateMutex;
  std::atomic<unsigned> skippedCalls_{0};

  // programMutex held: asks for a reload of all impulses at the next call
  // (a latency change, an N change, the end of every program change).
  void requestReload();
  // programMutex held: builds the pending request from the current program,
  // rate and N and publishes it (deferred to the end of a program change).
  void publishReload();

  RealFft2048 loaderFft2048;
  RealFft4096 loaderFft4096;

 private:
  static int initialBlockLength(int fftSize);
  // B for a Latency value: 64, 128, 256 or 512.
  static int blockLengthForLatency(float latency);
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
  // stateMutex held: block length b, the input blocks and every slot's
  // output cleared, collection from the block's start (a reload's reset).
  void restartBlocksLocked(int b);
  // Audio thread, stateMutex held: installs an adopted request once.
  void installReload(const TumbraReload& r);
  // programMutex held: the prepared spectrum of path at the current rate and
  // N; read from the file, or taken from what this program change has
  // already read. ok: the file was read. Valid until the next call.
  const double* preparedSpectrum(const std::string& path, bool& ok);
  // programMutex held: reads and prepares path into the loader's buffers.
  PreparedImpulse prepareLocked(const char* path);
  // stateMutex held: clears the input blocks and the slot, stores spectrum.
  void storeSpectrumLocked(int slot, const double* spectrum);
  // programMutex held: what slot k (0..5) will hold once the pending
  // request is installed.
  void noteSlotImpulse(int k, const std::string& path, bool read, const double* spectrum);

  // What a slot's spectrum was prepared from, and a copy of it: a reload
  // finds here the transformed impulses it need not read again (programMutex).
  struct SlotImpulse {
    std::string path;
    float rate = 0.0f;
    int fftSize = 0;
    bool read = false;  // prepared from a file that could be read
    std::vector<double> spectrum;
  };
  SlotImpulse slotImpulse[kTumbraSlots];
  // The files a program change has read so far, each read once
  // (programMutex; kept while programChangeDepth > 0).
  struct PreparedFile {
    std::string path;
    bool ok = false;
    std::vector<double> spectrum;
  };
  std::vector<PreparedFile> programChangeFiles;
  int programChangeDepth = 0;
  bool programChangeCache = false;  // programChangeFiles is in use
  bool reloadPublishDeferred = false;

  DesignExchange<TumbraReload> reloads;
  std::uint32_t reloadGeneration = 0;  // programMutex
  std::atomic<std::uint32_t> requestedReload_{0};
  std::atomic<std::uint32_t> installedReload_{0};
  std::atomic<unsigned> impulseFileReads_{0};
};
