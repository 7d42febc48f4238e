// Oskel's parameters: what setParameter stores and derives, the knob memory,
// and the names and value texts the host shows.
#include <cmath>
#include <cstdio>
#include <mutex>

#include "core/bounded_text.h"
#include "core/clamp_unit.h"
#include "sindra/oskel.h"

namespace op = oskel_param;

namespace {

constexpr const char* kNames[op::kCount] = {
    "Input", "Orange/Red", "Vintage/Raw/Modern", "Drive", "Low", "Mid", "High",
    "Presence", "Power Amp", "Volume", "Mono/Stereo", "2x/4x/8x", "Resonance"};

// Drive's pot position stays inside the network's working range.
constexpr double kDriveMin = 0.01;
constexpr double kDriveMax = 0.99;
// Input gain 2v + 0.0001 (never exactly silent), Resonance 3.5v + 1.
constexpr double kInputGainSpan = 2.0;
constexpr double kInputGainFloor = 0.0001;
constexpr double kResonanceSpan = 3.5;

// Mode switch bands (a value below a threshold falls into the lower band).
constexpr double kModeVintageBelow = 0.33;
constexpr double kModeRawBelow = 0.66;
// Knob-memory bands (a value at or below a threshold falls into the lower
// band). A mode value between the two sets of thresholds (host automation
// only: the editor sends 0, 0.5 and 1) files knobs into the neighbouring
// mode's set; stored programs were made that way, so it stays.
constexpr double kMemoryVintageUpTo = 0.333;
constexpr double kMemoryRawUpTo = 0.666;
// Oversampling bands.
constexpr double kTwiceBelow = 0.3;
constexpr double kEightAbove = 0.6;

// The value a block may use: non-finite to 0, the rest into 0..1. The record
// and getParameter keep the raw value.
double usable(float v) { return clampUnit(static_cast<double>(v)); }

void writeText(char* text, const char* s) {
  copyBounded(text, kVstMaxParamStrLen + 1, s, kVstMaxParamStrLen + 1);
}

}  // namespace

double Oskel::taper(double v) { return 1.1426 * v * v * v - 0.1662 * v * v + 0.0229 * v; }

void Oskel::storeKnob(OskelProgram& p, int index, float v) {
  // The set follows the stored switch values, not the running channel and
  // mode. Tested the way the switch tests it, so that a NaN (which both
  // tests would otherwise split, Orange running, Red filed) stays Orange.
  const int setChannel = p.param[op::kSlot[op::kChannel]] >= 0.5f ? kOskelRed : kOskelOrange;
  const double m = p.param[op::kSlot[op::kMode]];
  const int setMode = m <= kMemoryVintageUpTo ? kOskelVintage
                      : m <= kMemoryRawUpTo   ? kOskelRaw
                                              : kOskelModern;
  p.memory[3 * setChannel + setMode][op::kKnobPosition[index]] = v;
}

void Oskel::recallKnobs() {
  const int set = 3 * channel.load() + mode.load();
  for (int index : op::kRecallOrder) {
    setParameter(index, programs[curProgram].memory[set][op::kKnobPosition[index]]);
  }
}

void Oskel::setParameter(VstInt32 index, float v) {
  if (index >= 0 && index < op::kCount) {
    std::lock_guard<std::recursive_mutex> lock(programMutex);
    OskelProgram& p = programs[curProgram];
    const int slot = op::kSlot[index];
    p.param[slot] = v;
    paramValues[slot] = v;
    if (op::kKnobPosition[index] >= 0) storeKnob(p, index, v);

    const double u = usable(v);
    switch (index) {
      case op::kInput: inputGainTarget = kInputGainSpan * u + kInputGainFloor; break;
      case op::kDrive: {
        double x = taper(u);
        if (x < kDriveMin) x = kDriveMin;
        if (x > kDriveMax) x = kDriveMax;
        driveTaper = x;
        break;
      }
      case op::kLow: lowTaper = taper(u); break;
      case op::kMid: midValue = u; break;
      case op::kHigh: highValue = u; break;
      case op::kPresence: presenceKnob = 1.0 - u; break;
      case op::kPowerAmp: powerAmpTarget = u; break;
      case op::kVolume: break;  // the output stage reads the value itself
      case op::kResonance: resonanceGain = kResonanceSpan * u + 1.0; break;
      case op::kChannel:
        channel = v >= 0.5f ? kOskelRed : kOskelOrange;
        setParameter(op::kMode, p.param[op::kSlot[op::kMode]]);
        break;
      case op::kMode: {
        const double m = v;
        mode = m < kModeVintageBelow ? kOskelVintage : m < kModeRawBelow ? kOskelRaw : kOskelModern;
        recallKnobs();
        break;
      }
      case op::kStereo:
        stereo = v >= 0.5f ? 1 : 0;
        needsRedesign.store(1, std::memory_order_release);
        break;
      case op::kOversampling: {
        const double m = v;
        oversampling = m < kTwiceBelow ? 2 : m > kEightAbove ? 8 : 4;
        needsRedesign.store(1, std::memory_order_release);
        break;
      }
      default: break;
    }
  }
  if (editorLink) editorLink->setParameter(index, v);
}

float Oskel::getParameter(VstInt32 index) {
  if (index < 0 || index >= op::kCount) return 0.0f;
  return paramValues[op::kSlot[index]];
}

void Oskel::getParameterName(VstInt32 index, char* text) {
  // Written whole (up to 18 characters): hosts give name buffers larger
  // than the 8 characters of the old limit.
  *text = 0;
  if (index < 0 || index >= op::kCount) return;
  copyBounded(text, kVstMaxEffectNameLen, kNames[index], kVstMaxEffectNameLen);
}

void Oskel::getParameterLabel(VstInt32 /*index*/, char* label) { *label = 0; }

void Oskel::getParameterDisplay(VstInt32 index, char* text) {
  *text = 0;
  switch (index) {
    case op::kChannel: writeText(text, channel.load() == kOskelOrange ? "Orange" : "Red"); return;
    case op::kMode: {
      const int m = mode.load();
      writeText(text, m == kOskelRaw ? "Raw" : m == kOskelVintage ? "Vintage" : "Modern");
      return;
    }
    case op::kStereo: writeText(text, stereo.load() ? "Stereo" : "Mono"); return;
    case op::kOversampling: {
      const int f = oversampling.load();
      writeText(text, f < 3 ? "2x" : f < 7 ? "4x" : "8x");
      return;
    }
    default: break;
  }
  if (index < 0 || index >= op::kCount) return;
  // The raw value with six decimals, cut to the display's eight characters.
  char s[64];
  std::snprintf(s, sizeof s, "%f", static_cast<double>(getParameter(index)));
  writeText(text, s);
}
