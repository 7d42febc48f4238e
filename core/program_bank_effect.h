// The effect shell every plug-in of the family derives from: ten program
// records whose raw image is the chunk, program names, and the plug-in's
// name, vendor and version answers.
#pragma once

#include <cstddef>
#include <cstring>
#include <type_traits>

#include "core/bounded_text.h"
#include "platform/vst2/audio_effect.h"

struct ShellIdentity {
  const char* effectName;
  const char* productString;
  const char* vendorString;
  VstInt32 vendorVersion;
};

inline constexpr int kNumPrograms = 10;
inline constexpr const char* kVendorString = "Brisko Rederid";

// Program must be a plain record whose first field is `char name[W]`.
template <typename Program>
class ProgramBankEffect : public AudioEffectX {
  static_assert(std::is_trivially_copyable_v<Program>, "the record is its own chunk image");
  static_assert(std::is_standard_layout_v<Program>, "the name field must lie at offset 0");

 public:
  static constexpr VstInt32 kRecordSize = static_cast<VstInt32>(sizeof(Program));
  static constexpr VstInt32 kBankSize = kRecordSize * kNumPrograms;
  static constexpr std::size_t kNameField = sizeof(Program::name);

  ProgramBankEffect(audioMasterCallback audioMaster, VstInt32 numParams, const ShellIdentity& identity)
      : AudioEffectX(audioMaster, kNumPrograms, numParams), identity_(identity) {}

  // The host reads the image in place; nothing is copied.
  VstInt32 getChunk(void** data, bool isPreset) override {
    if (isPreset) {
      *data = &programs[curProgram];
      return kRecordSize;
    }
    *data = &programs[0];
    return kBankSize;
  }

  // Accepts exactly one record (preset) or ten (bank), then re-applies the
  // current program through the plug-in's setProgram.
  VstInt32 setChunk(void* data, VstInt32 byteSize, bool isPreset) override {
    if (!data) return 0;
    if (isPreset) {
      if (byteSize != kRecordSize) return 0;
      std::memmove(&programs[curProgram], data, kRecordSize);
    } else {
      if (byteSize != kBankSize) return 0;
      std::memmove(&programs[0], data, kBankSize);
    }
    setProgram(curProgram);
    return 1;
  }

  void setProgramName(char* name) override {
    copyBoundedField(programs[curProgram].name, kNameField, name, kNameField - 1);
  }

  void getProgramName(char* name) override {
    copyBounded(name, kVstMaxProgNameLen, programs[curProgram].name, kNameField);
  }

  bool getProgramNameIndexed(VstInt32 /*category*/, VstInt32 index, char* text) override {
    if (index < 0 || index >= kNumPrograms) return false;
    copyBounded(text, kVstMaxProgNameLen, programs[index].name, kNameField);
    return true;
  }

  bool getEffectName(char* name) override {
    copyBounded(name, kVstMaxEffectNameLen, identity_.effectName, kVstMaxEffectNameLen);
    return true;
  }
  bool getVendorString(char* text) override {
    copyBounded(text, kVstMaxVendorStrLen, identity_.vendorString, kVstMaxVendorStrLen);
    return true;
  }
  bool getProductString(char* text) override {
    copyBounded(text, kVstMaxProductStrLen, identity_.productString, kVstMaxProductStrLen);
    return true;
  }
  VstInt32 getVendorVersion() override { return identity_.vendorVersion; }

  VstInt32 currentProgram() const { return curProgram; }

 protected:
  Program programs[kNumPrograms];

 private:
  ShellIdentity identity_;
};
