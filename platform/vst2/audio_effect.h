// The plug-in side base classes: AudioEffect owns the AEffect descriptor and
// routes the host's dispatcher calls to virtual operations; AudioEffectX adds
// the 2.x operations. Only what the plug-ins of this family rely on is here.
#pragma once

#include <atomic>

#include "aeff_editor.h"
#include "vst_abi.h"

class AudioEffect {
 public:
  AudioEffect(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams);
  virtual ~AudioEffect();

  AudioEffect(const AudioEffect&) = delete;
  AudioEffect& operator=(const AudioEffect&) = delete;

  AEffect* getAeffect() { return &cEffect; }

  // Routes one host opcode; rejects a program index outside 0..numPrograms-1.
  virtual VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);

  virtual void open() {}
  virtual void close() {}
  virtual void suspend() {}
  virtual void resume() {}

  virtual void setSampleRate(float rate) { sampleRate = rate; }
  virtual void setBlockSize(VstInt32 size) { blockSize = size; }

  virtual void processReplacing(float** /*inputs*/, float** /*outputs*/, VstInt32 /*sampleFrames*/) {}
  virtual void processDoubleReplacing(double** /*inputs*/, double** /*outputs*/, VstInt32 /*sampleFrames*/) {}

  virtual void setParameter(VstInt32 /*index*/, float /*value*/) {}
  virtual float getParameter(VstInt32 /*index*/) { return 0; }
  // Applies the value, then tells the host so it can record the automation.
  virtual void setParameterAutomated(VstInt32 index, float value);

  virtual VstInt32 getProgram() { return curProgram; }
  virtual void setProgram(VstInt32 program) { curProgram = program; }
  virtual void setProgramName(char* /*name*/) {}
  virtual void getProgramName(char* name) { *name = 0; }

  virtual void getParameterLabel(VstInt32 /*index*/, char* label) { *label = 0; }
  virtual void getParameterDisplay(VstInt32 /*index*/, char* text) { *text = 0; }
  virtual void getParameterName(VstInt32 /*index*/, char* text) { *text = 0; }

  virtual VstInt32 getChunk(void** data, bool /*isPreset*/ = false) {
    *data = nullptr;
    return 0;
  }
  virtual VstInt32 setChunk(void* /*data*/, VstInt32 /*byteSize*/, bool /*isPreset*/ = false) { return 0; }

  virtual void setEditor(AEffEditor* newEditor);
  AEffEditor* getEditor() const { return editor; }

  // Descriptor set-up, used by constructors.
  void setUniqueID(VstInt32 id) { cEffect.uniqueID = id; }
  void setNumInputs(VstInt32 n) { cEffect.numInputs = n; }
  void setNumOutputs(VstInt32 n) { cEffect.numOutputs = n; }
  void canProcessReplacing(bool state = true) { setFlag(effFlagsCanReplacing, state); }
  void programsAreChunks(bool state = true) { setFlag(effFlagsProgramChunks, state); }
  void setInitialDelay(VstInt32 delay) { cEffect.initialDelay = delay; }

  float getSampleRate() const { return sampleRate.load(std::memory_order_relaxed); }
  VstInt32 getBlockSize() const { return blockSize; }
  audioMasterCallback getAudioMaster() const { return audioMaster; }

 protected:
  void setFlag(VstInt32 flag, bool state) {
    if (state) cEffect.flags |= flag;
    else cEffect.flags &= ~flag;
  }

  // Written by setSampleRate on one host thread while others format
  // parameter texts or process with it: one atomic value.
  std::atomic<float> sampleRate{44100.0f};
  AEffEditor* editor = nullptr;
  audioMasterCallback audioMaster;
  VstInt32 numPrograms;
  VstInt32 numParams;
  VstInt32 curProgram = 0;
  VstInt32 blockSize = 1024;
  AEffect cEffect{};
};

class AudioEffectX : public AudioEffect {
 public:
  AudioEffectX(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams)
      : AudioEffect(audioMaster, numPrograms, numParams) {}

  VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) override;

  // Asks the host for MIDI only when the plug-in wants it.
  void resume() override;

  virtual bool getProgramNameIndexed(VstInt32 /*category*/, VstInt32 /*index*/, char* /*text*/) { return false; }
  virtual bool getEffectName(char* /*name*/) { return false; }
  virtual bool getVendorString(char* /*text*/) { return false; }
  virtual bool getProductString(char* /*text*/) { return false; }
  virtual VstInt32 getVendorVersion() { return 0; }
  virtual VstInt32 canDo(char* /*text*/) { return 0; }
  virtual bool canParameterBeAutomated(VstInt32 /*index*/) { return true; }
  virtual VstInt32 getPlugCategory();
  virtual VstInt32 getTailSize() { return 0; }
  virtual VstInt32 getVstVersion() { return kVstVersion; }
  virtual bool setBypass(bool /*onOff*/) { return false; }
  // Effects that answer requests of their own call this for the rest: the
  // editor gets what the effect does not know.
  virtual VstIntPtr vendorSpecific(VstInt32 index, VstIntPtr value, void* ptr, float opt) {
    return editor ? editor->vendorSpecific(index, value, ptr, opt) : 0;
  }

  bool isSynth() const { return (cEffect.flags & effFlagsIsSynth) != 0; }

 protected:
  VstIntPtr hostVersion();
};
