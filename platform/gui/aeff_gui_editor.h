// The editor base every plug-in editor derives from: keeps the effect, the
// host's parent window, the editor rectangle and the frame while it is
// open, and answers the host's editor opcodes. Host UI thread, except
// setParameter (see SDEditor) and getFrame, which may be read anywhere.
#pragma once

#include <atomic>

#include "platform/gui/c_frame.h"
#include "platform/vst2/aeff_editor.h"
#include "platform/vst2/vst_abi.h"
#include "platform/win32/ole_stub.h"

// The editor's frame pointer. Written on the UI thread only; read from any
// thread (a parameter change asks whether the window is open), hence atomic.
class FrameRef {
 public:
  FrameRef() = default;
  FrameRef(const FrameRef&) = delete;
  FrameRef& operator=(CFrame* f) {
    ptr_.store(f, std::memory_order_release);
    return *this;
  }
  operator CFrame*() const { return ptr_.load(std::memory_order_acquire); }
  CFrame* operator->() const { return *this; }

 private:
  std::atomic<CFrame*> ptr_{nullptr};
};

class AEffGUIEditor : public AEffEditor {
 public:
  // Registers the editor with the effect (which then reports an editor).
  explicit AEffGUIEditor(AudioEffect* effect);
  ~AEffGUIEditor() override;

  bool getRect(ERect** rect) override;
  // Keeps the parent window; the plug-in's open builds the frame.
  bool open(void* ptr) override;
  // Deletes the frame and the views it holds.
  void close() override;
  bool isOpen() const override { return frame != nullptr; }
  void idle() override;
  // Sets the library's knob mode to the host's wish.
  bool setKnobMode(VstInt32 mode) override;
  // Answers the snapshot request of editor_extension.h.
  VstIntPtr vendorSpecific(VstInt32 index, VstIntPtr value, void* ptr, float opt) override;

  // The effect tells the editor that a parameter changed.
  virtual void setParameter(VstInt32 /*index*/, float /*value*/) {}
  // Key and wheel input the host forwards; -1 / false: not used.
  virtual long onKeyDown(long /*key*/) { return -1; }
  virtual long onKeyUp(long /*key*/) { return -1; }
  virtual bool onWheel(float /*distance*/) { return false; }
  // Gesture brackets around a user's change, passed on to the host.
  virtual void beginEdit(VstInt32 index);
  virtual void endEdit(VstInt32 index);
  // Lets the host breathe during long work on the UI thread.
  virtual void doIdleStuff();

  CFrame* getFrame() const { return frame; }
  void* getSystemWindow() const { return systemWindow; }

 protected:
  ERect rect{};
  FrameRef frame;
  unsigned long lLastTicks = 0;

 private:
  void tellHost(VstInt32 opcode, VstInt32 index);

  // Paired with the uninitialisation in the destructor, on this thread.
  HRESULT oleResult_;
};

// Milliseconds from an arbitrary start, like the tick count of the idle logic.
unsigned long editorTickCount();
