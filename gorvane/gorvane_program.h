// Gorvane's program record. Its raw image is the chunk a host stores in its
// projects (both cabinet impulses travel inside it), so the layout is a file
// format: every offset is fixed.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr int kGorvaneCabinets = 2;
inline constexpr std::size_t kGorvaneNameField = 25;
inline constexpr std::size_t kGorvaneCabNameField = 64;
inline constexpr std::size_t kGorvaneCabPathField = 1024;
// The longest transform: a 2048-point program keeps its values in the first
// half of each field.
inline constexpr int kGorvaneImpulseField = 4096;
inline constexpr const char* kGorvaneEmptyCab = "Empty";

// Slots of a channel's knob memory.
enum ChannelMemorySlot : int {
  kMemInput = 0,
  kMemDrive1,
  kMemContour,
  kMemLow,
  kMemMid,
  kMemHigh,
  kMemVolume,
  kMemPowerAmp,
  kMemSlots
};

// One amplifier channel's memorised knobs, as host values (0..1).
struct ChannelMemory {
  double value[kMemSlots];
};

struct GorvaneProgram {
  char name[kGorvaneNameField];
  char cabName[kGorvaneCabinets][kGorvaneCabNameField];  // "Empty": not loaded
  char cabPath[kGorvaneCabinets][kGorvaneCabPathField];  // dialog's initial path
  std::uint8_t reserved0[3];
  float impulseRate;  // Hz of both stored impulses and spectra
  std::int32_t impulseLength[kGorvaneCabinets];
  double impulse[kGorvaneCabinets][kGorvaneImpulseField];   // time domain
  double spectrum[kGorvaneCabinets][kGorvaneImpulseField];  // prepared, packed
  float phase[kGorvaneCabinets];    // 13, 14
  float volume[kGorvaneCabinets];   // 15, 16
  float pan[kGorvaneCabinets];      // 17, 18
  float reservedLoad[2];            // the places of 19 and 20
  float freqHighPass[kGorvaneCabinets];  // 21, 22
  float freqLowPass[kGorvaneCabinets];   // 23, 24
  float bypass[kGorvaneCabinets];        // 25, 26
  float link;                            // 27
  float delay[kGorvaneCabinets];         // 28, 29
  float cabRefresh[kGorvaneCabinets];    // 30, 31
  float editorOpen;                      // 32
  float savedVolume[kGorvaneCabinets];
  float savedPan[kGorvaneCabinets];
  float linkedVolume1;
  float reserved1;
  std::uint8_t reserved2[8];
  float input;       // 0
  float channel;     // 1
  float drive1;      // 2
  float mixPls;      // 3
  float low;         // 4
  float mid;         // 5
  float high;        // 6
  float contour;     // 7
  float volumeMain;  // 9
  float monoStereo;  // 10
  float lowHighQ;    // 11
  float powerAmp;    // 8
  float qtvBoost;    // 12
  std::uint8_t reserved3[4];
  ChannelMemory memory[2];  // [0] clean, [1] lead
};

static_assert(sizeof(GorvaneProgram) == 133584, "the chunk format fixes the record size");
static_assert(offsetof(GorvaneProgram, cabName) == 25);
static_assert(offsetof(GorvaneProgram, cabName) + kGorvaneCabNameField == 89);
static_assert(offsetof(GorvaneProgram, cabPath) == 153);
static_assert(offsetof(GorvaneProgram, cabPath) + kGorvaneCabPathField == 1177);
static_assert(offsetof(GorvaneProgram, reserved0) == 2201);
static_assert(offsetof(GorvaneProgram, impulseRate) == 2204);
static_assert(offsetof(GorvaneProgram, impulseLength) == 2208);
static_assert(offsetof(GorvaneProgram, impulse) == 2216);
static_assert(offsetof(GorvaneProgram, impulse) + sizeof(double) * kGorvaneImpulseField == 34984);
static_assert(offsetof(GorvaneProgram, spectrum) == 67752);
static_assert(offsetof(GorvaneProgram, spectrum) + sizeof(double) * kGorvaneImpulseField == 100520);
static_assert(offsetof(GorvaneProgram, phase) == 133288);
static_assert(offsetof(GorvaneProgram, volume) == 133296);
static_assert(offsetof(GorvaneProgram, pan) == 133304);
static_assert(offsetof(GorvaneProgram, reservedLoad) == 133312);
static_assert(offsetof(GorvaneProgram, freqHighPass) == 133320);
static_assert(offsetof(GorvaneProgram, freqLowPass) == 133328);
static_assert(offsetof(GorvaneProgram, bypass) == 133336);
static_assert(offsetof(GorvaneProgram, link) == 133344);
static_assert(offsetof(GorvaneProgram, delay) == 133348);
static_assert(offsetof(GorvaneProgram, cabRefresh) == 133356);
static_assert(offsetof(GorvaneProgram, editorOpen) == 133364);
static_assert(offsetof(GorvaneProgram, savedVolume) == 133368);
static_assert(offsetof(GorvaneProgram, savedPan) == 133376);
static_assert(offsetof(GorvaneProgram, linkedVolume1) == 133384);
static_assert(offsetof(GorvaneProgram, reserved1) == 133388);
static_assert(offsetof(GorvaneProgram, reserved2) == 133392);
static_assert(offsetof(GorvaneProgram, input) == 133400);
static_assert(offsetof(GorvaneProgram, volumeMain) == 133432);
static_assert(offsetof(GorvaneProgram, monoStereo) == 133436);
static_assert(offsetof(GorvaneProgram, lowHighQ) == 133440);
static_assert(offsetof(GorvaneProgram, powerAmp) == 133444);
static_assert(offsetof(GorvaneProgram, qtvBoost) == 133448);
static_assert(offsetof(GorvaneProgram, reserved3) == 133452);
static_assert(offsetof(GorvaneProgram, memory) == 133456);
static_assert(offsetof(GorvaneProgram, memory) + sizeof(ChannelMemory) == 133520);

// The record's float of parameter index (0..32), or null for the load
// actions 19 and 20 and any index outside the range.
float* programField(GorvaneProgram& p, int index);
