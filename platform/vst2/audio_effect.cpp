/*
 * Connects the C-style entry points a host calls to the virtual methods of a C++ effect object.
 * The constructor fills the AEffect record with the trampolines and stores the object in it; the
 * working trampolines get the object back from the record and forward the call. For an
 * AudioEffectX, opcodes go first to its own dispatcher, which takes the 2.x set and hands the rest
 * to AudioEffect::dispatcher, where unknown ones answer 0. The object lives until the host sends
 * effClose, and the record, being one of its members, ends with it.
 */
#include "audio_effect.h"

#include <cstring>

namespace {

AudioEffect* effectOf(AEffect* e) { return e ? static_cast<AudioEffect*>(e->object) : nullptr; }

VstIntPtr VSTCALLBACK dispatchTrampoline(AEffect* e, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                         float opt) {
  AudioEffect* effect = effectOf(e);
  if (!effect) return 0;
  if (opcode == effClose) {
    // The SDK contract: the close opcode ends the object's life.
    effect->dispatcher(opcode, index, value, ptr, opt);
    // close() has run by now, while the object was still whole, so overrides could use their own
    // state. e points into the object being deleted, so the host must not use the record again.
    delete effect;
    return 1;
  }
  return effect->dispatcher(opcode, index, value, ptr, opt);
}

// Fills the slot of the accumulating call with a function that leaves the buffers alone.
void VSTCALLBACK processTrampoline(AEffect*, float**, float**, VstInt32) {}

void VSTCALLBACK processReplacingTrampoline(AEffect* e, float** in, float** out, VstInt32 frames) {
  if (AudioEffect* effect = effectOf(e)) effect->processReplacing(in, out, frames);
}

void VSTCALLBACK processDoubleTrampoline(AEffect* e, double** in, double** out, VstInt32 frames) {
  if (AudioEffect* effect = effectOf(e)) effect->processDoubleReplacing(in, out, frames);
}

void VSTCALLBACK setParameterTrampoline(AEffect* e, VstInt32 index, float value) {
  if (AudioEffect* effect = effectOf(e)) effect->setParameter(index, value);
}

float VSTCALLBACK getParameterTrampoline(AEffect* e, VstInt32 index) {
  AudioEffect* effect = effectOf(e);
  return effect ? effect->getParameter(index) : 0.0f;
}

}  // namespace

AudioEffect::AudioEffect(audioMasterCallback master, VstInt32 programs, VstInt32 params)
    : audioMaster(master), numPrograms(programs), numParams(params) {
  cEffect.magic = kEffectMagic;
  cEffect.dispatcher = dispatchTrampoline;
  cEffect.process = processTrampoline;
  cEffect.setParameter = setParameterTrampoline;
  cEffect.getParameter = getParameterTrampoline;
  cEffect.numPrograms = programs;
  cEffect.numParams = params;
  cEffect.numInputs = 1;
  cEffect.numOutputs = 2;
  cEffect.flags = 0;
  cEffect.ioRatio = 1.0f;
  // Must be stored as AudioEffect*, the type effectOf casts the void pointer back to.
  cEffect.object = this;
  cEffect.uniqueID = fourCharCode("NoEf");
  cEffect.version = 1;
  cEffect.processReplacing = processReplacingTrampoline;
  cEffect.processDoubleReplacing = processDoubleTrampoline;
}

// The effect owns its editor. This runs after the derived destructors, so an editor's destructor
// must not rely on the derived effect.
AudioEffect::~AudioEffect() { delete editor; }

void AudioEffect::setEditor(AEffEditor* newEditor) {
  editor = newEditor;
  setFlag(effFlagsHasEditor, newEditor != nullptr);
}

void AudioEffect::setParameterAutomated(VstInt32 index, float value) {
  setParameter(index, value);
  if (audioMaster) audioMaster(&cEffect, audioMasterAutomate, index, 0, nullptr, value);
}

VstIntPtr AudioEffect::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  switch (opcode) {
    case effOpen:
      open();
      return 0;
    case effClose:
      close();
      return 0;
    case effSetProgram:
      // With 8 programs, 0 to 7 pass; -1 and 8 are dropped and the current program stays.
      if (value >= 0 && value < numPrograms) setProgram(static_cast<VstInt32>(value));
      return 0;
    case effGetProgram:
      return getProgram();
    case effSetProgramName:
      if (ptr) setProgramName(static_cast<char*>(ptr));
      return 0;
    case effGetProgramName:
      if (ptr) getProgramName(static_cast<char*>(ptr));
      return 0;
    case effGetParamLabel:
      if (ptr) getParameterLabel(index, static_cast<char*>(ptr));
      return 0;
    case effGetParamDisplay:
      if (ptr) getParameterDisplay(index, static_cast<char*>(ptr));
      return 0;
    case effGetParamName:
      if (ptr) getParameterName(index, static_cast<char*>(ptr));
      return 0;
    case effSetSampleRate:
      setSampleRate(opt);
      return 0;
    case effSetBlockSize:
      setBlockSize(static_cast<VstInt32>(value));
      return 0;
    case effMainsChanged:
      if (value) resume();
      else suspend();
      return 0;
    case effEditGetRect:
      if (editor && ptr) return editor->getRect(static_cast<ERect**>(ptr)) ? 1 : 0;
      return 0;
    case effEditOpen:
      // A null ptr is passed on, as it asks for an offscreen editor.
      return editor && editor->open(ptr) ? 1 : 0;
    case effEditClose:
      if (editor) editor->close();
      return 0;
    case effEditIdle:
      if (editor) editor->idle();
      return 0;
    case effGetChunk:
      if (!ptr) return 0;
      return getChunk(static_cast<void**>(ptr), index != 0);
    case effSetChunk:
      if (!ptr && value != 0) return 0;
      // Keeps the narrowing below exact: on a 64-bit platform a size of 0x100000001 would
      // otherwise become 1.
      if (value < 0 || value > 0x7fffffff) return 0;
      return setChunk(ptr, static_cast<VstInt32>(value), index != 0);
    default:
      return 0;
  }
}

VstIntPtr AudioEffectX::hostVersion() {
  return audioMaster ? audioMaster(&cEffect, audioMasterVersion, 0, 0, nullptr, 0) : 0;
}

void AudioEffectX::resume() {
  // Only an answer of exactly 1 counts as yes. The cast drops const from a literal, so canDo
  // overrides must not write to their argument. An override of resume must call this one to keep
  // the request.
  if (isSynth() || canDo(const_cast<char*>("receiveVstMidiEvent")) == 1)
    if (audioMaster) audioMaster(&cEffect, audioMasterWantMidi, 0, 1, nullptr, 0);
}

VstInt32 AudioEffectX::getPlugCategory() { return isSynth() ? kPlugCategSynth : kPlugCategUnknown; }

VstIntPtr AudioEffectX::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  switch (opcode) {
    case effGetProgramNameIndexed:
      // The host sends the category in value and the program in index, the reverse of the
      // parameter order.
      return ptr && getProgramNameIndexed(static_cast<VstInt32>(value), index, static_cast<char*>(ptr)) ? 1 : 0;
    case effCanBeAutomated:
      return canParameterBeAutomated(index) ? 1 : 0;
    case effGetPlugCategory:
      return getPlugCategory();
    case effGetEffectName:
      return ptr && getEffectName(static_cast<char*>(ptr)) ? 1 : 0;
    case effGetVendorString:
      return ptr && getVendorString(static_cast<char*>(ptr)) ? 1 : 0;
    case effGetProductString:
      return ptr && getProductString(static_cast<char*>(ptr)) ? 1 : 0;
    case effGetVendorVersion:
      return getVendorVersion();
    case effCanDo:
      // The number goes back unchanged, so a negative answer stays distinct from 0.
      return ptr ? canDo(static_cast<char*>(ptr)) : 0;
    case effGetTailSize:
      return getTailSize();
    case effGetVstVersion:
      return getVstVersion();
    case effSetBypass:
      return setBypass(value != 0) ? 1 : 0;
    case effVendorSpecific:
      return vendorSpecific(index, value, ptr, opt);
    case effSetEditKnobMode:
      return editor && editor->setKnobMode(static_cast<VstInt32>(value)) ? 1 : 0;
    default:
      return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
  }
}
