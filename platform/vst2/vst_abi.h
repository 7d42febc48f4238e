// The VST 2.4 binary interface between a host and a plug-in: the descriptor
// record, the callback types, opcodes and flags. Written for the layout that
// Linux x86-64 hosts use (and, with the cdecl convention, 32-bit Windows).
#pragma once

#include <cstdint>

#if defined(_WIN32) && !defined(_WIN64)
// Host and plug-in call each other through raw function pointers, so both sides must agree on who
// clears the stack; 32-bit Windows has several conventions.
#define VSTCALLBACK __cdecl
#else
#define VSTCALLBACK
#endif

using VstInt32 = std::int32_t;
using VstInt16 = std::int16_t;
using VstIntPtr = std::intptr_t;

// Declared early because the callback types take a pointer to the record and the record in turn
// holds those types.
struct AEffect;

using audioMasterCallback = VstIntPtr(VSTCALLBACK*)(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                                    VstIntPtr value, void* ptr, float opt);
using AEffectDispatcherProc = VstIntPtr(VSTCALLBACK*)(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                                      VstIntPtr value, void* ptr, float opt);
using AEffectProcessProc = void(VSTCALLBACK*)(AEffect* effect, float** inputs, float** outputs,
                                              VstInt32 sampleFrames);
using AEffectProcessDoubleProc = void(VSTCALLBACK*)(AEffect* effect, double** inputs, double** outputs,
                                                    VstInt32 sampleFrames);
using AEffectSetParameterProc = void(VSTCALLBACK*)(AEffect* effect, VstInt32 index, float parameter);
using AEffectGetParameterProc = float(VSTCALLBACK*)(AEffect* effect, VstInt32 index);

// Four characters packed big-endian: the first character in the top byte.
constexpr VstInt32 fourCharCode(const char (&c)[5]) {
  // Going through unsigned char keeps a character above 0x7f from sign-extending into the higher
  // bytes, and the unsigned 32-bit shift avoids signed overflow in the top byte. "VstP" gives
  // 0x56, 0x73, 0x74, 0x50, so 0x56737450.
  return static_cast<VstInt32>((static_cast<std::uint32_t>(static_cast<unsigned char>(c[0])) << 24) |
                               (static_cast<std::uint32_t>(static_cast<unsigned char>(c[1])) << 16) |
                               (static_cast<std::uint32_t>(static_cast<unsigned char>(c[2])) << 8) |
                               static_cast<std::uint32_t>(static_cast<unsigned char>(c[3])));
}

constexpr VstInt32 kEffectMagic = fourCharCode("VstP");

#if defined(_WIN32) && !defined(_WIN64)
#pragma pack(push, 8)
#endif
// Hosts read this record by offset, so the order, types and size of the fields must not change. On
// x86-64 the compiler pads after magic and after flags: dispatcher is at 8, resvd1 at 64, object
// at 96, processReplacing at 120, and the whole takes 192 bytes.
struct AEffect {
  VstInt32 magic;
  AEffectDispatcherProc dispatcher;
  AEffectProcessProc process;  // deprecated accumulating process
  AEffectSetParameterProc setParameter;
  AEffectGetParameterProc getParameter;
  VstInt32 numPrograms;
  VstInt32 numParams;
  VstInt32 numInputs;
  VstInt32 numOutputs;
  VstInt32 flags;
  VstIntPtr resvd1;
  VstIntPtr resvd2;
  VstInt32 initialDelay;
  VstInt32 realQualities;
  VstInt32 offQualities;
  float ioRatio;
  // Belongs to the plug-in: AudioEffect keeps its own address here and the trampolines read it
  // back.
  void* object;
  void* user;
  VstInt32 uniqueID;
  VstInt32 version;
  AEffectProcessProc processReplacing;
  AEffectProcessDoubleProc processDoubleReplacing;
  char future[56];
};

// Edges, not sizes: top 0, left 0, bottom 300, right 400 is 400 wide and 300 high. Each edge is a
// signed 16-bit number, so the largest is 32767.
struct ERect {
  VstInt16 top;
  VstInt16 left;
  VstInt16 bottom;
  VstInt16 right;
};
#if defined(_WIN32) && !defined(_WIN64)
#pragma pack(pop)
#endif

// Separate bits that AudioEffect::setFlag turns on and off; they are combined in AEffect::flags,
// 0x11 being an editor plus processReplacing.
enum VstAEffectFlags : VstInt32 {
  effFlagsHasEditor = 1 << 0,
  effFlagsCanReplacing = 1 << 4,
  effFlagsProgramChunks = 1 << 5,
  effFlagsIsSynth = 1 << 8,
  effFlagsNoSoundInStop = 1 << 9,
  effFlagsCanDoubleReplacing = 1 << 12,
};

// Opcodes the host sends to the plug-in's dispatcher.
enum AEffectOpcodes : VstInt32 {
  // The values count up from 0 in this order, so inserting or removing an entry renumbers all that
  // follow; the deprecated ones hold their places. effEditGetRect is 13, effGetChunk 23 and
  // effVendorSpecific 50.
  effOpen = 0,
  effClose,
  effSetProgram,
  effGetProgram,
  effSetProgramName,
  effGetProgramName,
  effGetParamLabel,
  effGetParamDisplay,
  effGetParamName,
  effGetVu,  // deprecated
  effSetSampleRate,
  effSetBlockSize,
  effMainsChanged,
  effEditGetRect,
  effEditOpen,
  effEditClose,
  effEditDraw,   // deprecated
  effEditMouse,  // deprecated
  effEditKey,    // deprecated
  effEditIdle,
  effEditTop,    // deprecated
  effEditSleep,  // deprecated
  effIdentify,   // deprecated
  effGetChunk,
  effSetChunk,
  // The base classes have no case for this, so it answers 0 unless a derived dispatcher takes it.
  effProcessEvents,
  effCanBeAutomated,
  effString2Parameter,
  effGetNumProgramCategories,  // deprecated
  effGetProgramNameIndexed,
  effCopyProgram,  // deprecated
  effConnectInput,
  effConnectOutput,
  effGetInputProperties,
  effGetOutputProperties,
  effGetPlugCategory,
  effGetCurrentPosition,     // deprecated
  effGetDestinationBuffer,   // deprecated
  effOfflineNotify,
  effOfflinePrepare,
  effOfflineRun,
  effProcessVarIo,
  effSetSpeakerArrangement,
  effSetBlockSizeAndSampleRate,  // deprecated
  effSetBypass,
  effGetEffectName,
  effGetErrorText,  // deprecated
  effGetVendorString,
  effGetProductString,
  effGetVendorVersion,
  effVendorSpecific,
  effCanDo,
  effGetTailSize,
  effIdle,  // deprecated
  effGetIcon,
  effSetViewPosition,
  effGetParameterProperties,
  effKeysRequired,
  effGetVstVersion,
  effEditKeyDown,
  effEditKeyUp,
  effSetEditKnobMode,
  effGetMidiProgramName,
  effGetCurrentMidiProgram,
  effGetMidiProgramCategory,
  effHasMidiProgramsChanged,
  effGetMidiKeyName,
  effBeginSetProgram,
  effEndSetProgram,
  effGetSpeakerArrangement,
  effShellGetNextPlugin,
  effStartProcess,
  effStopProcess,
  effSetTotalSampleToProcess,
  effSetPanLaw,
  effBeginLoadBank,
  effBeginLoadProgram,
  effSetProcessPrecision,
  effGetNumMidiInputChannels,
  effGetNumMidiOutputChannels,
};

// Opcodes the plug-in sends to the host's callback.
enum AudioMasterOpcodes : VstInt32 {
  // Numbered one by one because the list has gaps, such as 4 and 5; a new entry needs its explicit
  // number.
  audioMasterAutomate = 0,
  audioMasterVersion = 1,
  audioMasterCurrentId = 2,
  audioMasterIdle = 3,
  audioMasterWantMidi = 6,  // deprecated
  audioMasterGetTime = 7,
  audioMasterProcessEvents = 8,
  audioMasterIOChanged = 13,
  audioMasterSizeWindow = 15,
  audioMasterGetSampleRate = 16,
  audioMasterGetBlockSize = 17,
  audioMasterGetInputLatency = 18,
  audioMasterGetOutputLatency = 19,
  audioMasterGetCurrentProcessLevel = 23,
  audioMasterGetAutomationState = 24,
  audioMasterGetVendorString = 32,
  audioMasterGetProductString = 33,
  audioMasterGetVendorVersion = 34,
  audioMasterVendorSpecific = 35,
  audioMasterCanDo = 37,
  audioMasterGetLanguage = 38,
  audioMasterGetDirectory = 41,
  audioMasterUpdateDisplay = 42,
  audioMasterBeginEdit = 43,
  audioMasterEndEdit = 44,
};

// The dispatcher receives text buffers as bare pointers without a size, so code that fills them
// has to keep to these limits itself.
enum VstStringConstants {
  kVstMaxProgNameLen = 24,
  kVstMaxParamStrLen = 8,
  kVstMaxVendorStrLen = 64,
  kVstMaxProductStrLen = 64,
  kVstMaxEffectNameLen = 32,
};

enum VstPlugCategory : VstInt32 {
  kPlugCategUnknown = 0,
  kPlugCategEffect,
  kPlugCategSynth,
};

// Version 2.4 times 1000; getVstVersion reports it by default.
constexpr VstInt32 kVstVersion = 2400;
