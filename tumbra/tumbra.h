// Tumbra: the six-slot cabinet simulator effect.
#pragma once

#include <atomic>
#include <mutex>

#include "core/biquad.h"
#include "core/program_bank_effect.h"
#include "core/real_fft.h"
#include "core/relaxed.h"
#include "platform/win32/windows_stub.h"
#include "tumbra/tumbra_buffers.h"
#include "tumbra/tumbra_program.h"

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

  void initPrograms();
  void reloadImpulses();
  void loadImpulse(int slot, const char* path);

  // The transform length N for a rate: 4096 above 50 kHz, else 2048.
  static int fftSizeFor(double rate);

  // Read-only views for tests and the editor.
  int fftSizeValue() const { return fftSize; }
  int blockLengthValue() const { return blockLength; }
  int maxDelayValue() const { return maxDelay; }
  int reloadPending() const { return reloadFlag; }
  const TumbraBuffers& buffers() const { return buf; }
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

  Relaxed<int> enabled[kTumbraSlots];
  Relaxed<int> active[kTumbraSlots];
  Relaxed<int> powerOn;
  Relaxed<int> highPassOn[kTumbraSlots];
  Relaxed<int> lowPassOn[kTumbraSlots];
  Relaxed<int> leftSource[kTumbraSlots];
  Relaxed<int> rightSource[kTumbraSlots];
  int delayIndex[kTumbraSlots] = {};
  Relaxed<int> linked[kTumbraLinks];

  Relaxed<double> highPassHz[kTumbraSlots];
  Relaxed<double> lowPassHz[kTumbraSlots];
  float pan[kTumbraSlots] = {};
  float highPassSmoothed[kTumbraSlots] = {};
  float lowPassSmoothed[kTumbraSlots] = {};
  float volume[kTumbraSlots] = {};
  Relaxed<int> sign[kTumbraSlots];

  // Set by a latency change, an N change and every program change; the audio
  // thread examines it once at the start of each processReplacing call.
  Relaxed<int> reloadFlag;
  int blockLength = 0;  // B
  int blockPos = 0;
  Relaxed<int> delayLength[kTumbraSlots];
  int maxDelay = 0;
  int impulseCap = 0;
  int fftSize = 0;  // N
  int M = 0;        // N/2
  int route[kTumbraSlots] = {};

  TumbraBuffers buf;
  TumbraDelayLines delayLines;

  Biquad lowPass[kTumbraSlots] = {};
  Biquad highPass[kTumbraSlots] = {};

  HWND hostWindow = nullptr;

  // Guards the slot buffers and spectra against replacement while the audio
  // thread uses them. Host threads lock it (recursively: setProgram applies
  // parameters through setParameter); processReplacing only tries it and
  // never waits.
  std::recursive_mutex stateMutex;

  RealFft2048 audioFft2048;
  RealFft4096 audioFft4096;
  RealFft2048 loaderFft2048;
  RealFft4096 loaderFft4096;

 private:
  static int initialBlockLength(int fftSize);
};
