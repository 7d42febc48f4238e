// Interface of a plug-in editor as the host drives it through the dispatcher.
#pragma once

#include "vst_abi.h"

class AudioEffect;

class AEffEditor {
 public:
  explicit AEffEditor(AudioEffect* effect = nullptr) : effect(effect) {}
  virtual ~AEffEditor() = default;

  // Host UI thread only.
  virtual bool getRect(ERect** rect) {
    *rect = nullptr;
    return false;
  }
  virtual bool open(void* parentWindow) {
    systemWindow = parentWindow;
    return false;
  }
  virtual void close() { systemWindow = nullptr; }
  virtual bool isOpen() const { return systemWindow != nullptr; }
  virtual void idle() {}
  virtual bool setKnobMode(VstInt32 /*mode*/) { return false; }
  // Private requests of this family's hosts (see editor_extension.h); 0 when
  // the request is not known.
  virtual VstIntPtr vendorSpecific(VstInt32 /*index*/, VstIntPtr /*value*/, void* /*ptr*/, float /*opt*/) {
    return 0;
  }

  AudioEffect* getEffect() const { return effect; }

 protected:
  AudioEffect* effect;
  void* systemWindow = nullptr;
};
