// Oskel: the Sindra tube-amplifier effect (two channels, three modes, 2x to
// 8x oversampling, no cabinet).
#pragma once

#include <atomic>
#include <mutex>

#include "core/design_exchange.h"
#include "core/program_bank_effect.h"
#include "core/relaxed.h"
#include "sindra/channel_block.h"
#include "sindra/oskel_chunk.h"
#include "sindra/oskel_design.h"
#include "sindra/oskel_editor_link.h"
#include "sindra/oskel_parameters.h"
#include "sindra/oskel_program.h"

class Oskel : public ProgramBankEffect<OskelProgram> {
 public:
  explicit Oskel(audioMasterCallback audioMaster);

  void setSampleRate(float rate) override;
  void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) override;
  void setParameter(VstInt32 index, float value) override;
  float getParameter(VstInt32 index) override;
  void setProgram(VstInt32 program) override;
  void getParameterLabel(VstInt32 index, char* label) override;
  void getParameterDisplay(VstInt32 index, char* text) override;
  void getParameterName(VstInt32 index, char* text) override;
  // The shell's chunk operations under programMutex.
  VstInt32 getChunk(void** data, bool isPreset) override;
  VstInt32 setChunk(void* data, VstInt32 byteSize, bool isPreset) override;

  void initPrograms();

  // Null until the editor attaches itself (before the host starts its threads).
  void attachEditor(OskelEditorLink* link) { editorLink = link; }

  // taper(v) = 1.1426 v^3 - 0.1662 v^2 + 0.0229 v, the pots' curve.
  static double taper(double v);

  const OskelProgram& program(int index) const { return programs[index]; }
  int redesignPending() const { return needsRedesign.load(std::memory_order_relaxed); }

 protected:
  // Host side: written by setParameter, read by the audio thread once per
  // call (re-read after a redesign within the call).
  Relaxed<float> paramValues[kOskelNumParams];  // raw values, storage order
  Relaxed<int> stereo{0};
  Relaxed<int> channel{kOskelOrange};
  Relaxed<int> mode{kOskelRaw};
  Relaxed<int> oversampling{2};
  Relaxed<double> inputGainTarget{0.5};
  Relaxed<double> driveTaper{0.5};
  Relaxed<double> powerAmpTarget{0.5};
  Relaxed<double> lowTaper{0.0};
  Relaxed<double> midValue{0.5};
  Relaxed<double> highValue{0.5};
  Relaxed<double> presenceKnob{0.5};
  Relaxed<double> resonanceGain{1.0};
  // Raised (release) after the value it stands for is written; taken with
  // an exchange before a design reads the settings, so no change is lost.
  std::atomic<int> needsRedesign{0};

  // Fixed at construction.
  OskelOperatingPoints operatingPoints;

  // Audio thread only (and the constructor, before any audio runs).
  double inputGain = 0.5;
  double powerAmp = 0.5;
  int activeOversampling = 2;
  float activeHostRate = 44100.0f;
  double period = 0;  // T of the design in use
  double rate = 0;    // R of the design in use
  ChannelBlock left, right;
  // Chunks run the AVX build of the cascade where the CPU has AVX.
  bool cascadeAvx = oskel_chain::avxCascadeAvailable();
  // The anti-denormal tone by frame counter for the period it was made
  // with: a host repeats its block size, so each value is computed once.
  // NaN marks a value not computed yet.
  static constexpr int kToneTableLength = 4096;
  double toneTable[kToneTableLength];
  double tonePeriod = -1.0;
  OskelDesign localDesign;  // the deferred redesign builds here, no allocation

  // Designs from host threads (setSampleRate, setProgram, setChunk); the
  // audio thread adopts the newest at the top of its next call.
  DesignExchange<OskelDesign> designs;
  // The shell's programMutex guards programs, curProgram and the host rate
  // on host threads (sampleRate is also read under the exchange's writer
  // lock).
  OskelEditorLink* editorLink = nullptr;

  // Audio thread: adopts a published design; true when the settings moved
  // on since it was built and a redesign is due.
  bool adoptPublishedDesign();
  void applyDesign(const OskelDesign& d);
  void redesignOnAudioThread();

  // The host settings one stretch of processing uses: the chain's knobs and
  // what the frame pass reads around them.
  struct Settings : oskel_chain::ChainSettings {
    int stereo;
    double inputGainTarget, powerAmpTarget;
    double volume;  // 0..1
  };
  Settings loadSettings() const;

 private:
  void publishDesign(const float* newHostRate);
  void storeKnob(OskelProgram& p, int index, float v);
  void recallKnobs();
};
