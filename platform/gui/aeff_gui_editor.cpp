/*
 * Links a plug-in's editor to the host in both directions: close, idle and snapshot requests act
 * on `frame`, while edit and idle notices go out through the effect's audio master callback.
 * `frame` may be null: idling then does nothing and snapshots are refused.
 */
#include "platform/gui/aeff_gui_editor.h"

#include <chrono>
#include <cstring>

#include "platform/gui/knob_mode.h"
#include "platform/vst2/audio_effect.h"
#include "platform/vst2/editor_extension.h"

// Milliseconds from a monotonic clock with an unspecified start, so only the difference between
// two readings has meaning.
unsigned long editorTickCount() {
  using namespace std::chrono;
  return static_cast<unsigned long>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

AEffGUIEditor::AEffGUIEditor(AudioEffect* effect) : AEffEditor(effect), lLastTicks(editorTickCount()) {
  if (effect) effect->setEditor(this);
  // The frame is a drop target; OLE must be up on this thread for that.
  oleResult_ = OleInitialize(nullptr);
}

AEffGUIEditor::~AEffGUIEditor() {
  // Only an initialisation that succeeded may be undone.
  if (SUCCEEDED(oleResult_)) OleUninitialize();
}

bool AEffGUIEditor::getRect(ERect** r) {
  *r = &rect;
  return true;
}

bool AEffGUIEditor::open(void* ptr) {
  systemWindow = ptr;
  return true;
}

void AEffGUIEditor::close() {
  CFrame* f = frame;
  frame = nullptr;  // first, so that nothing reaches the views being deleted
  delete f;
  systemWindow = nullptr;
}

void AEffGUIEditor::idle() {
  if (CFrame* f = frame) f->idle();
}

bool AEffGUIEditor::setKnobMode(VstInt32 mode) {
  setGlobalKnobMode(mode);
  return true;
}

VstIntPtr AEffGUIEditor::vendorSpecific(VstInt32 index, VstIntPtr value, void* ptr, float /*opt*/) {
  if (index != kEditorExtensionMagic || value != kEditorSnapshot || !ptr) return 0;
  CFrame* f = frame;
  if (!f) return 0;
  auto* snapshot = static_cast<EditorSnapshot*>(ptr);
  f->update();
  const PixelBuffer& pixels = f->pixels();
  // The size is filled in even when the copy is refused, so a caller can ask with null `pixels`,
  // allocate and ask again. A 400 by 300 frame needs a capacity of 120000, counted in pixels, not
  // bytes.
  snapshot->width = pixels.width();
  snapshot->height = pixels.height();
  long words = static_cast<long>(pixels.width()) * pixels.height();
  if (!snapshot->pixels || snapshot->capacity < words) return 0;
  // Forces the top byte to opaque: 0x00102030 is stored as 0xff102030.
  for (long i = 0; i < words; ++i) snapshot->pixels[i] = pixels.data()[i] | 0xff000000u;
  return 1;
}

// Does nothing without an effect or a callback, so the edit and idle notices need no checks of
// their own.
void AEffGUIEditor::tellHost(VstInt32 opcode, VstInt32 index) {
  if (!effect) return;
  audioMasterCallback master = effect->getAudioMaster();
  if (master) master(effect->getAeffect(), opcode, index, 0, nullptr, 0.0f);
}

void AEffGUIEditor::beginEdit(VstInt32 index) { tellHost(audioMasterBeginEdit, index); }
void AEffGUIEditor::endEdit(VstInt32 index) { tellHost(audioMasterEndEdit, index); }

void AEffGUIEditor::doIdleStuff() {
  idle();
  tellHost(audioMasterIdle, 0);
}
