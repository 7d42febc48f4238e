// Gorvane's parameters: what setParameter stores, switches and triggers,
// the channel memory and the cabinet link, and the texts the host reads.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/bounded_text.h"
#include "core/clamp_unit.h"
#include "gorvane/gorvane.h"
#include "platform/gui/aeff_gui_editor.h"

namespace gp = gorvane_param;

namespace {

// Turns a parameter index and value into stored state, derived switches and actions, and supplies
// the host's texts. setParameter is the centre: under hostMutex it writes the value to paramValue
// and the current program, then updates what depends on it. Channel and link changes call
// setParameter again for other indices, which works because the mutex is recursive. Knobs with a
// memory slot are also saved for the current channel, and recallChannel sends them back after a
// channel change.
constexpr std::size_t kDisplayChars = kVstMaxParamStrLen;
// Names reach hosts that give the customary larger buffers; the longest is
// 11 characters.
constexpr std::size_t kNameBytes = 16;

// Position is the parameter index, so a new name must go in at its own number.
constexpr const char* kNames[kGorvaneNumParams] = {
    "Input",    "Channel",  "Drive1",   "Mix PLS",  "Low",      "Mid",         "High",
    "Contour",  "Power Amp", "Volume",  "Mono/Stereo", "LowQ/HighQ", "QTV Boost", "Phase1",
    "Phase2",   "Volume1",  "Volume2",  "Pan1",     "Pan2",     "",            "",
    "Freq HP1", "Freq HP2", "Freq LP1", "Freq LP2", "Bypass cab1", "Bypass cab2", "",
    "",         "",         "",         "",         "",
};

// The memory slot of a memorised knob, or -1.
int memorySlotOf(int index) {
  // Slots follow the program record, not the parameter order: contour is index 7 but slot 2.
  switch (index) {
    case gp::kInput: return kMemInput;
    case gp::kDrive1: return kMemDrive1;
    case gp::kContour: return kMemContour;
    case gp::kLow: return kMemLow;
    case gp::kMid: return kMemMid;
    case gp::kHigh: return kMemHigh;
    case gp::kVolume: return kMemVolume;
    case gp::kPowerAmp: return kMemPowerAmp;
    default: return -1;
  }
}

// The order in which a channel change recalls its knobs.
constexpr int kRecallOrder[] = {gp::kInput, gp::kDrive1, gp::kLow,    gp::kMid,
                                gp::kHigh,  gp::kContour, gp::kVolume, gp::kPowerAmp};

// A value exactly at the threshold is on here; link, load and editor-open test with > and take it
// as off.
bool switchOn(float v) { return v >= kGorvaneSwitchAt; }

// The raw value as text: the usual six decimals, cut to the display width.
void floatText(float value, char* text) {
  // Room for any finite float: the longest takes 47 characters with sign, point and decimals.
  char s[64];
  std::snprintf(s, sizeof s, "%f", static_cast<double>(value));
  copyBounded(text, kDisplayChars + 1, s, sizeof s);
}

// 20·log10 of the raw value, "-oo" at 0 and below.
void decibelText(float value, char* text) {
  // Keeps log10 away from zero and negative values; 0.5 goes on to give -6.020600.
  if (value <= 0.0f) {
    copyBounded(text, kDisplayChars + 1, "-oo", 4);
    return;
  }
  char s[64];
  std::snprintf(s, sizeof s, "%f", 20.0 * std::log10(static_cast<double>(value)));
  copyBounded(text, kDisplayChars + 1, s, sizeof s);
}

}  // namespace

float* programField(GorvaneProgram& p, int index) {
  switch (index) {
    case gp::kInput: return &p.input;
    case gp::kChannel: return &p.channel;
    case gp::kDrive1: return &p.drive1;
    case gp::kMixPls: return &p.mixPls;
    case gp::kLow: return &p.low;
    case gp::kMid: return &p.mid;
    case gp::kHigh: return &p.high;
    case gp::kContour: return &p.contour;
    case gp::kPowerAmp: return &p.powerAmp;
    case gp::kVolume: return &p.volumeMain;
    case gp::kMonoStereo: return &p.monoStereo;
    case gp::kLowHighQ: return &p.lowHighQ;
    case gp::kQtvBoost: return &p.qtvBoost;
    // Subtracting the pair's first index gives the cabinet: 14 - 13 selects phase[1].
    case gp::kPhase1: case gp::kPhase2: return &p.phase[index - gp::kPhase1];
    case gp::kVolume1: case gp::kVolume2: return &p.volume[index - gp::kVolume1];
    case gp::kPan1: case gp::kPan2: return &p.pan[index - gp::kPan1];
    case gp::kFreqHp1: case gp::kFreqHp2: return &p.freqHighPass[index - gp::kFreqHp1];
    case gp::kFreqLp1: case gp::kFreqLp2: return &p.freqLowPass[index - gp::kFreqLp1];
    case gp::kBypass1: case gp::kBypass2: return &p.bypass[index - gp::kBypass1];
    case gp::kLink: return &p.link;
    case gp::kDelay1: case gp::kDelay2: return &p.delay[index - gp::kDelay1];
    case gp::kCabRefresh1: case gp::kCabRefresh2: return &p.cabRefresh[index - gp::kCabRefresh1];
    case gp::kEditorOpen: return &p.editorOpen;
    default: return nullptr;
  }
}

// Writes the playing value and the program's copy together, so a saved project matches what is
// heard.
void Gorvane::storeValue(int index, float v) {
  paramValue[index] = v;
  if (float* field = programField(programs[curProgram], index)) *field = v;
}

// Files the value under leadChannel, so a channel change must set that before any knob is stored.
void Gorvane::storeMemory(int slot, float v) {
  const int channel = leadChannel;
  liveChannelMemory[channel].value[slot] = v;
  programs[curProgram].memory[channel].value[slot] = v;
}

// Works from a copy, since each setParameter call writes its knob back into the memory being
// recalled.
void Gorvane::recallChannel() {
  const ChannelMemory memory = liveChannelMemory[leadChannel];
  for (int index : kRecallOrder) setParameter(index, static_cast<float>(memory.value[memorySlotOf(index)]));
}

void Gorvane::linkAction(float v) {
  // Set before the calls below, because their volume and pan branches test it. Resending volume 1
  // then makes volume 2 its complement.
  linked = v > kGorvaneSwitchAt ? 1 : 0;
  if (linked) {
    setParameter(gp::kPan1, 0.5f);
    setParameter(gp::kPan2, 0.5f);
    setParameter(gp::kVolume1, paramValue[gp::kVolume1]);
  } else {
    // Read before the calls below, which write these same saved fields once linked is 0.
    const GorvaneProgram& p = programs[curProgram];
    const float pan1 = p.savedPan[0], pan2 = p.savedPan[1];
    const float volume1 = p.savedVolume[0], volume2 = p.savedVolume[1];
    setParameter(gp::kPan1, pan1);
    setParameter(gp::kPan2, pan2);
    setParameter(gp::kVolume1, volume1);
    setParameter(gp::kVolume2, volume2);
  }
}

void Gorvane::setParameter(VstInt32 index, float value) {
  std::lock_guard<std::recursive_mutex> lock(hostMutex);
  const float v = value;  // stored as received; limited where it is used
  GorvaneProgram& p = programs[curProgram];
  // The link memory belongs to the record: a program change that applies
  // the record's values leaves it as stored, so a restored project hands
  // back the bytes it was given.
  struct LinkMemory {
    float* savedVolume;
    float* savedPan;
    float* linkedVolume1;
  };
  // Throwaway targets: while a program is being applied, the branches below write their link
  // memory here and it is dropped.
  float unusedVolume[2], unusedPan[2], unusedLinked;
  const LinkMemory linkMemory = applyingProgram ? LinkMemory{unusedVolume, unusedPan, &unusedLinked}
                                                : LinkMemory{p.savedVolume, p.savedPan, &p.linkedVolume1};
  const int memorySlot = memorySlotOf(index);
  if (memorySlot >= 0) {
    storeValue(index, v);
    storeMemory(memorySlot, v);
    if (index == gp::kDrive1) driveGain = driveGainOf(v);
  } else {
    switch (index) {
      case gp::kChannel:
        storeValue(index, v);
        leadChannel = switchOn(v) ? 1 : 0;
        recallChannel();
        break;
      case gp::kMixPls:
        storeValue(index, v);
        break;
      case gp::kMonoStereo:
        storeValue(index, v);
        stereoOn = switchOn(v) ? 1 : 0;
        break;
      case gp::kLowHighQ:
        storeValue(index, v);
        highQ = switchOn(v) ? 1 : 0;
        // Comes after highQ is set, so the call runs with the new setting although the rate is
        // unchanged.
        setSampleRate(sampleRate);
        break;
      case gp::kQtvBoost:
        storeValue(index, v);
        boostOn = switchOn(v) ? 1 : 0;
        break;
      case gp::kPhase1:
      case gp::kPhase2:
        storeValue(index, v);
        break;
      case gp::kVolume1:
        // Must precede the nested call, which reads volume 1 from paramValue: 0.7 here makes
        // volume 2 0.3.
        storeValue(index, v);
        if (linked) {
          setParameter(gp::kVolume2, 1.0f - v);
          *linkMemory.linkedVolume1 = v;
        } else {
          linkMemory.savedVolume[0] = v;
        }
        break;
      case gp::kVolume2:
        if (linked) {
          // While linked, the received value is ignored and volume 2 is worked out from volume 1.
          const float volume1 = paramValue[gp::kVolume1];
          storeValue(index, 1.0f - volume1);
          *linkMemory.linkedVolume1 = volume1;
        } else {
          storeValue(index, v);
          linkMemory.savedVolume[1] = v;
        }
        break;
      case gp::kPan1:
      case gp::kPan2:
        // Linked mono pins the pan to the centre and leaves savedPan alone, so unlinking can
        // restore it.
        if (linked && !stereoOn) {
          storeValue(index, 0.5f);
        } else {
          storeValue(index, v);
          linkMemory.savedPan[index - gp::kPan1] = v;
        }
        break;
      case gp::kLoad1:
      case gp::kLoad2:
        if (v > kGorvaneSwitchAt) loadImpulse(index - gp::kLoad1);
        break;
      case gp::kFreqHp1:
      case gp::kFreqHp2:
        storeValue(index, v);
        // Only the left slot is set; processFrames copies its filter settings to the right one.
        // The stored value stays unclamped.
        audio.slot[index - gp::kFreqHp1][0].setHighPass(clampUnit(v));
        break;
      case gp::kFreqLp1:
      case gp::kFreqLp2:
        storeValue(index, v);
        audio.slot[index - gp::kFreqLp1][0].setLowPass(clampUnit(v));
        break;
      case gp::kBypass1:
      case gp::kBypass2:
        storeValue(index, v);
        // The audio thread clears the cabinet on the falling edge.
        enabledSetting[index - gp::kBypass1] = ::cabEnabled(v) ? 1 : 0;
        break;
      case gp::kLink:
        storeValue(index, v);
        linkAction(v);
        break;
      case gp::kDelay1:
      case gp::kDelay2:
        storeValue(index, v);
        delaySetting[index - gp::kDelay1] = cabDelaySamples(v, maxDelay);
        break;
      case gp::kCabRefresh1:
      case gp::kCabRefresh2:
        // The received value does not matter: refreshCab stores 1 and requests the refresh.
        refreshCab(index - gp::kCabRefresh1);
        break;
      case gp::kEditorOpen:
        paramValue[index] = v;
        // Written to every program, so switching programs finds the same editor state.
        for (GorvaneProgram& record : programs) record.editorOpen = v;
        editorOpen = v > kGorvaneSwitchAt ? 1 : 0;
        break;
      default:
        break;
    }
  }
  // Nested calls pass here too, so knobs moved by a recall or the link are also reported to the
  // editor.
  if (guiEditor) guiEditor->setParameter(index, value);
}

float Gorvane::getParameter(VstInt32 index) {
  // The range test comes before the array access; load, refresh and editor-open indices read as 0.
  if (index < 0 || index > gp::kDelay2 || index == gp::kLoad1 || index == gp::kLoad2) return 0.0f;
  return paramValue[index];
}

void Gorvane::getParameterName(VstInt32 index, char* text) {
  *text = 0;
  if (index < 0 || index >= kGorvaneNumParams) return;
  copyBounded(text, kNameBytes, kNames[index], kNameBytes);
}

void Gorvane::getParameterDisplay(VstInt32 index, char* text) {
  *text = 0;
  // Volume, index 9, is shown in decibels, so the raw-value ranges below stop at 8 and resume at
  // 10.
  if (index == gp::kVolume) {
    decibelText(paramValue[index], text);
  } else if ((index >= gp::kInput && index <= gp::kPowerAmp) || (index >= gp::kMonoStereo && index <= gp::kPan2) ||
             index == gp::kDelay1 || index == gp::kDelay2) {
    floatText(paramValue[index], text);
  }
}

void Gorvane::getParameterLabel(VstInt32 index, char* label) {
  *label = 0;
  if (index == gp::kVolume) copyBounded(label, kDisplayChars + 1, "dB", 3);
}
