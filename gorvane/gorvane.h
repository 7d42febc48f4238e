// Gorvane: the tube-amplifier model with a clean and a lead channel and two
// convolution cabinets whose impulses travel inside its programs.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "core/cab_slot.h"
#include "core/design_exchange.h"
#include "core/program_bank_effect.h"
#include "core/real_fft.h"
#include "core/relaxed.h"
#include "gorvane/dsp/amp_chain.h"
#include "gorvane/gorvane_design.h"
#include "gorvane/gorvane_parameter_index.h"
#include "gorvane/gorvane_program.h"
#include "platform/win32/windows_stub.h"

class AEffGUIEditor;
class GorvaneLoadRoute;

inline constexpr VstInt32 kGorvaneNumParams = gorvane_param::kCount;
// Rates from this one on run the amplifier at half the factor.
inline constexpr double kGorvaneHalfFactorFromHz = 50000.0;
// Rates above this one use the 4096-point transform and 400-sample blocks.
inline constexpr double kGorvaneLongFftAboveHz = 50000.0;
inline constexpr double kGorvaneMaxDelaySeconds = 0.005;
inline constexpr int kGorvaneShortBlock = 200;
inline constexpr int kGorvaneLongBlock = 400;
inline constexpr double kGorvaneOutputGain = 5.0;  // × "Volume"
inline constexpr double kGorvaneSwitchAt = 0.5;

class Gorvane : public ProgramBankEffect<GorvaneProgram> {
 public:
  explicit Gorvane(audioMasterCallback audioMaster);
  ~Gorvane() override;

  void setSampleRate(float rate) override;
  void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) override;
  void setParameter(VstInt32 index, float value) override;
  float getParameter(VstInt32 index) override;
  void setProgram(VstInt32 program) override;
  void getParameterLabel(VstInt32 index, char* label) override;
  void getParameterDisplay(VstInt32 index, char* text) override;
  void getParameterName(VstInt32 index, char* text) override;
  // The shell's chunk copy, serialised with the other host-thread work.
  VstInt32 setChunk(void* data, VstInt32 byteSize, bool isPreset) override;
  // The shell's snapshot, under hostMutex too: setParameter writes into the
  // current record under that lock alone.
  VstInt32 getChunk(void** data, bool isPreset) override;

  void initPrograms();
  // Cabinets are 0 (cabinet 1) and 1 (cabinet 2).
  // The load action of parameters 19 and 20: the request goes to the
  // editor's next idle, where its UI thread opens the file dialog, while
  // its window is open; otherwise (and without an editor) it is ignored.
  void loadImpulse(int cab);
  // The dialog itself, on the calling thread: a confirmed file goes to
  // loadImpulseFile with its title.
  void chooseCabFile(int cab);
  // Reads path (title: the file's name with extension) into cabinet cab and
  // the current program and makes it sound. Host thread. An unreadable
  // file changes nothing and gives false.
  bool loadImpulseFile(int cab, const char* path, const char* title);
  void refreshCab(int cab);
  // The editor attaches it before the host starts its threads; null: no
  // editor, so load requests are ignored.
  void attachLoadRoute(GorvaneLoadRoute* route) { loadRoute = route; }

  // The editor attaches itself (before the host starts its threads); every
  // setParameter ends with its setParameter while one is attached.
  void attachEditor(AEffGUIEditor* e) { guiEditor = e; }
  AEffGUIEditor* attachedEditor() const { return guiEditor; }

  // Host-side view of the design (the one the next call adopts).
  int oversamplingValue() const { return oversampling; }
  double overRateValue() const { return overRate; }
  int fftSizeValue() const { return fftSize; }
  int halfSizeValue() const { return halfSize; }
  int blockLengthValue() const { return blockLength; }
  int maxDelayValue() const { return maxDelay; }
  int cabLoaded(int cab) const { return loaded[cab]; }
  int cabEnabled(int cab) const { return enabledSetting[cab]; }
  int cabHighPassOn(int cab) const;
  int cabLowPassOn(int cab) const;
  int cabDelayLength(int cab) const { return delaySetting[cab]; }
  double driveGainValue() const { return driveGain; }
  int editorOpenValue() const { return editorOpen; }
  const ChannelMemory& liveMemory(int channel) const { return liveChannelMemory[channel]; }
  const GorvaneProgram& program(int index) const { return programs[index]; }
  const char* cabNameText(int cab) const { return cabName[cab]; }

  // Audio-side view, for tests that run no audio concurrently.
  const AmpChannel& ampChannel(int side) const { return audio.amp[side]; }
  const CabSlot& cabSlot(int cab, int side) const { return audio.slot[cab][side]; }
  int audioFftSize() const { return audio.fftSize; }
  int audioBlockLength() const { return audio.blockLength; }
  int audioMaxDelay() const { return audio.maxDelay; }
  int audioOversampling() const { return exchange.active().oversampling; }
  // Lets a benchmark or test give a cabinet a spectrum directly: copies
  // min(length, N) elements into the cabinet's prepared spectrum (the rest
  // 0), marks it loaded and refreshes it; a negative length means N (the
  // caller then provides N elements). Host thread.
  void setCabSpectrumForTest(int cab, const double* spectrum, int length = -1);

 protected:
  // ---- Host side: every host-thread operation holds hostMutex (recursive:
  // setProgram applies parameters, parameter 11 re-runs setSampleRate). The
  // audio thread never takes it.
  std::recursive_mutex hostMutex;

  // Builds a complete design from the current settings and publishes it;
  // the audio thread adopts it at the top of its next call.
  void publishDesign();
  // The audio thread takes cabinet cab's prepared spectrum live and clears
  // its convolution state (both sides) with the next design.
  void requestCabRefresh(int cab);
  // The audio thread clears every cabinet buffer (input blocks, spectra,
  // overlaps, outputs, delay lines, live spectra) with the next design.
  void requestClearAll();

  // Parameter values as received (indices 19 and 20 keep none).
  Relaxed<float> paramValue[kGorvaneNumParams];
  Relaxed<int> leadChannel, stereoOn, highQ, boostOn, linked, editorOpen;
  Relaxed<double> driveGain{0.089125};
  ChannelMemory liveChannelMemory[2] = {};

  // Cabinet settings the audio thread reads once per call.
  Relaxed<int> loaded[kGorvaneCabinets];
  Relaxed<int> enabledSetting[kGorvaneCabinets];
  Relaxed<int> delaySetting[kGorvaneCabinets];  // trunc(v × maxDelay) when set

  // The design in force on the host side (Part of every published design).
  int oversampling = 4;
  double overRate = 0.0;
  double period = 0.0;
  int fftSize = 0;    // N
  int halfSize = 0;   // N/2
  int blockLength = 0;  // K
  int maxDelay = 0;   // D
  float lastRate = 0.0f;
  bool applyingProgram = false;
  unsigned designSerial = 0;
  unsigned layoutSerial = 0;
  unsigned cabSerial[kGorvaneCabinets] = {};
  unsigned clearSerial = 0;
  unsigned inputClearSerial = 0;

  // The loader's and the program change's N-double work buffers, per
  // cabinet; host threads only.
  std::unique_ptr<double[]> impulseWork[kGorvaneCabinets];
  std::unique_ptr<double[]> preparedSpectrum[kGorvaneCabinets];
  std::unique_ptr<double[]> normMagnitudes[kGorvaneCabinets];
  std::unique_ptr<double[]> normRatios[kGorvaneCabinets];
  std::unique_ptr<double[]> normOutput[kGorvaneCabinets];
  RealFft2048 loaderFft2048;
  RealFft4096 loaderFft4096;

  char cabName[kGorvaneCabinets][kGorvaneCabNameField] = {};
  char fileTitle[kGorvaneCabNameField] = {};
  HWND hostWindow = nullptr;
  GorvaneLoadRoute* loadRoute = nullptr;
  AEffGUIEditor* guiEditor = nullptr;

  // ---- Hand-over.
  DesignExchange<GorvaneDesign> exchange;
  // The layout serial the audio thread last adopted; a design carries new
  // buffers until this catches up.
  std::atomic<unsigned> adoptedLayoutSerial{0};

  // ---- Audio thread only: what a design keeps, and the cabinet stage.
  struct AudioState {
    AmpChannel amp[kGorvaneSides];
    AmpFilters ampFilters[kGorvaneSides];  // the running sections of the last design
    unsigned designSerial = 0;
    CabSlot slot[kGorvaneCabinets][kGorvaneSides];
    std::unique_ptr<double[]> inputBlock[kGorvaneSides];
    FrequencyDelayLine inputLine[kGorvaneSides];
    int fftSize = 0;
    int blockLength = 0;
    int blockPos = 0;
    int maxDelay = 0;
    unsigned layoutSerial = 0;
    unsigned cabSerial[kGorvaneCabinets] = {};
    unsigned clearSerial = 0;
    unsigned inputClearSerial = 0;
    int wasEnabled[kGorvaneCabinets] = {};
    bool rightCleared[kGorvaneCabinets] = {};
  } audio;

 private:
  void buildDesign(GorvaneDesign& d);
  // Audio thread: adopts a fresh design, if any, and acts on its requests.
  void adoptDesign();
  void takeLayout(GorvaneDesign& d);
  void clearAllCabinets();
  void processFrames(float** inputs, float** outputs, int frames);
  void runBlockStep(bool stereo);
  // Parameter helpers (gorvane_parameters.cpp).
  void storeValue(int index, float v);
  void storeMemory(int slot, float v);
  void recallChannel();
  void linkAction(float v);
  // Program and loader helpers (gorvane_programs.cpp, gorvane_loader.cpp);
  // hostMutex and programMutex held.
  // Resamples cabinet cab's stored impulse in r from fromRate to the host
  // rate, prepares its spectrum into preparedSpectrum[cab] and writes the
  // impulse, length and spectrum back into r.
  void resampleStoredCab(GorvaneProgram& r, int cab, float fromRate);
  // Forward transform of impulseWork[cab] and peak normalisation into
  // preparedSpectrum[cab], at the current N.
  void prepareWorkSpectrum(int cab);
};
