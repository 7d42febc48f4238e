// Tumbra's value parameters: what setParameter stores and sets, what
// getParameter returns, and the names and value texts the host shows.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "core/bounded_text.h"
#include "core/clamp_unit.h"
#include "tumbra/tumbra.h"
#include "tumbra/tumbra_parameter_index.h"

namespace tp = tumbra_param;

namespace {

// Display texts stay within the interface's limit whatever the value.
constexpr std::size_t kDisplayChars = kVstMaxParamStrLen;

// A NaN or infinite value cannot mean anything here and would poison the
// smoothed values and the filters for good; it is taken as 0 (stored,
// shown and applied as 0).
float storable(float v) { return std::isfinite(v) ? v : 0.0f; }

// Passes kDisplayChars + 1 as the size of text, so the caller's buffer must hold that many
// characters.
void writeText(char* text, const char* s) { copyBounded(text, kDisplayChars + 1, s, kDisplayChars + 1); }

// The integer text of x truncated toward zero: digits without leading
// zeros, '-' before a negative number, nothing at all for 0.
void appendIntText(char* out, std::size_t size, double x) {
  // Outside this range the text is cut to the display limit anyway; the
  // bound keeps the conversion defined.
  constexpr double kLimit = 999999999.0;
  const double t = std::trunc(std::fmax(-kLimit, std::fmin(kLimit, x)));
  const long long n = static_cast<long long>(t);
  if (n == 0) return;
  // Appends at the existing terminator, so out must already hold a terminated string, even if an
  // empty one.
  const std::size_t used = std::strlen(out);
  std::snprintf(out + used, size - used, "%lld", n);
}

// Maps 0..1 to a distance from the centre: 0.25 gives 100 - 50, "50 %L", and 0.75 gives 150 - 100,
// "50 %R". Exactly 0.5 keeps "<C>". At most nine digits come before the suffix, so the strcat
// calls stay within s.
void panText(char* text, double p) {
  char s[32] = "<C>";
  if (p < 0.5) {
    s[0] = 0;
    appendIntText(s, sizeof s, 100.0 - 200.0 * p);
    std::strcat(s, " %L");
  } else if (p > 0.5) {
    s[0] = 0;
    appendIntText(s, sizeof s, 200.0 * p - 100.0);
    std::strcat(s, " %R");
  }
  writeText(text, s);
}

void formatted(char* text, const char* format, double x) {
  char s[64];
  std::snprintf(s, sizeof s, format, x);
  writeText(text, s);
}

// Indexed by index / 6 for parameters 0..47. The null entry is the load group, 18..23, whose names
// stay empty.
constexpr const char* kGroupNames[] = {
    "Phase", "Volume", "Pan", nullptr, "Freq HP", "Freq LP", "Bypass cab", "Delay",
};

}  // namespace

void Tumbra::setParameter(VstInt32 index, float value) {
  using tp::inGroup;
  const float v = storable(value);
  // The current record's field of a value parameter, written under
  // programMutex alone (released before any wait for stateMutex).
  auto storeScalar = [this](float TumbraProgram::*field, float x) {
    std::lock_guard<std::recursive_mutex> records(programMutex);
    programs[curProgram].*field = x;
  };
  auto record = [this](float (TumbraProgram::*field)[kTumbraSlots], int k, float x) {
    std::lock_guard<std::recursive_mutex> records(programMutex);
    (programs[curProgram].*field)[k] = x;
  };
  if (inGroup(index, tp::kPhase)) {
    const int k = index - tp::kPhase;
    record(&TumbraProgram::phase, k, v);
    phaseValue[k] = v;
    slots[k].setPhase(v);
  } else if (inGroup(index, tp::kVolume)) {
    const int k = index - tp::kVolume;
    record(&TumbraProgram::volume, k, v);
    volumeTarget[k] = v;
  } else if (inGroup(index, tp::kPan)) {
    const int k = index - tp::kPan;
    record(&TumbraProgram::pan, k, v);
    panTarget[k] = v;
  } else if (inGroup(index, tp::kLoad)) {
    loadButton(index - tp::kLoad + 1, value);
  } else if (inGroup(index, tp::kHighPass)) {
    const int k = index - tp::kHighPass;
    record(&TumbraProgram::freqHighPass, k, v);
    highPassValue[k] = v;
    slots[k].setHighPass(clampUnit(v));  // the cut-off within the knob's range
  } else if (inGroup(index, tp::kLowPass)) {
    const int k = index - tp::kLowPass;
    record(&TumbraProgram::freqLowPass, k, v);
    lowPassValue[k] = v;
    slots[k].setLowPass(clampUnit(v));
  } else if (inGroup(index, tp::kBypass)) {
    const int k = index - tp::kBypass;
    std::lock_guard<std::recursive_mutex> records(programMutex);
    record(&TumbraProgram::bypass, k, v);
    bypassValue[k] = v;
    if (programChangeDepth > 0) {
      // The change leaves the buffers to the audio thread, which clears a
      // slot it finds switched off, and to the reload that ends the change.
      slots[k].enabled.store(cabEnabled(v) ? 1 : 0, std::memory_order_relaxed);
    } else {
      // Disabling clears the slot's buffers, which the audio thread uses.
      std::lock_guard<std::recursive_mutex> state(stateMutex);
      slots[k].setEnabled(v);
    }
  } else if (inGroup(index, tp::kDelay)) {
    const int k = index - tp::kDelay;
    record(&TumbraProgram::delay, k, v);
    delayValue[k] = v;
    slots[k].setDelay(v);
  } else if (index == tp::kOutput) {
    storeScalar(&TumbraProgram::output, v);
    outputLevel = v;
  } else if (index == tp::kOnOff) {
    storeScalar(&TumbraProgram::onOff, v);
    powerValue = v;
    powerOn = v >= 0.5f ? 1 : 0;
  } else if (inGroup(index, tp::kFileMenu)) {
    menuChoice(index - tp::kFileMenu + 1);
  } else if (inGroup(index, tp::kPrevious)) {
    stepCab(index - tp::kPrevious + 1, false, value);
  } else if (inGroup(index, tp::kNext)) {
    stepCab(index - tp::kNext + 1, true, value);
  } else if (inGroup(index, tp::kChannel)) {
    const int k = index - tp::kChannel;
    record(&TumbraProgram::channel, k, v);
    channelValue[k] = v;
    const bool right = v >= 0.5f;
    leftSource[k] = right ? 0 : 1;
    rightSource[k] = right ? 2 : 0;
    slots[k].channel.store(right ? CabChannel::Right : CabChannel::Left, std::memory_order_relaxed);
  } else if (inGroup(index, tp::kSolo)) {
    const int k = index - tp::kSolo;
    record(&TumbraProgram::solo, k, v);
    soloValue[k] = v;
    soloChanged(k + 1, v);
  } else if (index == tp::kLatency) {
    latencyChanged(v);
  } else if (index >= tp::kLink && index < tp::kLink + kTumbraLinks) {
    const int pair = index - tp::kLink;
    {
      std::lock_guard<std::recursive_mutex> records(programMutex);
      programs[curProgram].link[pair] = v;
    }
    linkValue[pair] = v;
    linkChanged(pair, v);
  } else if (index == tp::kSyncCabMenu) {
    syncCabMenu(value);
  } else if (index == tp::kResetCabMenu) {
    resetCabMenu(value);
  } else if (index == tp::kSyncAllCabMenus) {
    syncAllCabMenus();
  }
  // The value as received, also for indices without a case.
  if (editorLink) editorLink->setParameter(index, value);
}

// Answers from the live copies, not the program record. Volume and pan come from their targets, so
// the host reads back a new setting at once, while the audio is still gliding to it.
float Tumbra::getParameter(VstInt32 index) {
  using tp::inGroup;
  if (inGroup(index, tp::kPhase)) return phaseValue[index - tp::kPhase];
  if (inGroup(index, tp::kVolume)) return volumeTarget[index - tp::kVolume];
  if (inGroup(index, tp::kPan)) return panTarget[index - tp::kPan];
  if (inGroup(index, tp::kHighPass)) return highPassValue[index - tp::kHighPass];
  if (inGroup(index, tp::kLowPass)) return lowPassValue[index - tp::kLowPass];
  if (inGroup(index, tp::kBypass)) return bypassValue[index - tp::kBypass];
  if (inGroup(index, tp::kDelay)) return delayValue[index - tp::kDelay];
  if (index == tp::kOutput) return outputLevel;
  if (index == tp::kOnOff) return powerValue;
  if (inGroup(index, tp::kChannel)) return channelValue[index - tp::kChannel];
  if (inGroup(index, tp::kSolo)) return soloValue[index - tp::kSolo];
  if (index == tp::kLatency) return latencyValue;
  if (index >= tp::kLink && index < tp::kLink + kTumbraLinks) return linkValue[index - tp::kLink];
  return 0.0f;  // the actions and anything outside 0..83
}

void Tumbra::getParameterLabel(VstInt32 /*index*/, char* label) {
  // The units are part of the value texts.
  *label = 0;
}

void Tumbra::getParameterName(VstInt32 index, char* text) {
  // Names are written whole (up to 13 characters): hosts give name
  // buffers larger than the 8 characters of the old limit.
  *text = 0;
  // Keeps index / 6 within the name table and index - kLink within 0..2 below; the private
  // commands from 7777 up get an empty name.
  if (index < 0 || index >= tp::kCount) return;
  const char* group = nullptr;
  int first = 0;
  if (index < tp::kOutput) {
    // Integer division finds the start of the group: 26 / 6 * 6 is 24, entry 4 of the table, and
    // 26 - 24 + 1 makes the name "Freq HP3".
    first = index / 6 * 6;
    group = kGroupNames[index / 6];
  } else if (index == tp::kOutput) {
    std::strcpy(text, "Output");
  } else if (index == tp::kOnOff) {
    std::strcpy(text, "On/Off");
  } else if (tp::inGroup(index, tp::kPrevious)) {
    group = "Previous cab";
    first = tp::kPrevious;
  } else if (tp::inGroup(index, tp::kNext)) {
    group = "Next cab";
    first = tp::kNext;
  } else if (tp::inGroup(index, tp::kChannel)) {
    group = "Channel cab";
    first = tp::kChannel;
  } else if (tp::inGroup(index, tp::kSolo)) {
    group = "Solo";
    first = tp::kSolo;
  } else if (index == tp::kLatency) {
    std::strcpy(text, "Latency");
  } else if (index >= tp::kLink) {
    static constexpr const char* kLinks[] = {"Link Ch1&2", "Link Ch3&4", "Link Ch5&6"};
    std::strcpy(text, kLinks[index - tp::kLink]);
  }
  // text must have room for 16 characters; the longest name, "Previous cab6", takes 14 with its
  // terminator. The file menu indices 50..55 match no branch, so group is null and their names
  // stay empty.
  if (group) std::snprintf(text, 16, "%s%d", group, index - first + 1);
}

void Tumbra::getParameterDisplay(VstInt32 index, char* text) {
  using tp::inGroup;
  *text = 0;
  if (inGroup(index, tp::kPhase)) {
    writeText(text, phaseValue[index - tp::kPhase] > 0.5f ? "INVERT" : "NORM");
  } else if (inGroup(index, tp::kVolume)) {
    formatted(text, "%4.3f", volumeTarget[index - tp::kVolume]);
  } else if (inGroup(index, tp::kPan)) {
    panText(text, panTarget[index - tp::kPan]);
  } else if (inGroup(index, tp::kHighPass)) {
    const int k = index - tp::kHighPass;
    // The bottom of the high-pass range reads as off; for the low-pass it is the top, 1.0, which
    // is also the value initPrograms gives it.
    if (highPassValue[k] <= 0.0f) {
      writeText(text, "OFF");
    } else {
      char s[32] = "";
      // Shows the cut-off being aimed at, not the smoothed one in use, and drops the fraction:
      // 80.9 becomes "80 Hz".
      appendIntText(s, sizeof s, slots[k].highPassHz.load(std::memory_order_relaxed));
      std::strcat(s, " Hz");
      writeText(text, s);
    }
  } else if (inGroup(index, tp::kLowPass)) {
    const int k = index - tp::kLowPass;
    if (lowPassValue[k] >= 1.0f) {
      writeText(text, "OFF");
    } else {
      formatted(text, "%4.1f kHz", slots[k].lowPassHz.load(std::memory_order_relaxed) * 0.001);
    }
  } else if (inGroup(index, tp::kDelay)) {
    const int samples = slots[index - tp::kDelay].delayLength.load(std::memory_order_relaxed);
    // Converts the delay length in whole samples to time: 441 samples at 44100 Hz show as "10.0
    // ms". The same setting can therefore read differently at another sample rate.
    formatted(text, "%4.1f ms", samples * 1000 / static_cast<double>(sampleRate));
  } else if (index == tp::kOutput) {
    formatted(text, "%4.3f", outputLevel);
  } else if (index == tp::kOnOff) {
    writeText(text, powerValue > 0.5f ? "ON" : "OFF");
  } else if (inGroup(index, tp::kChannel)) {
    writeText(text, channelValue[index - tp::kChannel] > 0.5f ? "RIGHT" : "LEFT");
  } else if (inGroup(index, tp::kSolo)) {
    writeText(text, soloValue[index - tp::kSolo] > 0.5f ? "ON" : "OFF");
  } else if (index == tp::kLatency) {
    // Uses the block length that resetForReloadLocked stored in latencySamples, not the 0..1
    // setting: 512 samples at 48000 Hz show as "10.7 ms". The reload functions notify the editor
    // afterwards because this text may have changed.
    formatted(text, "%4.1f ms", latencySamples * 1000.0 / static_cast<double>(sampleRate));
  }
}
