// The effect shell every plug-in of the family derives from: ten program
// records whose raw image is the chunk, program names, and the plug-in's
// name, vendor and version answers.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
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

  // The host copies the image some time after this returns, while another
  // thread may be writing a record through setParameter. So it gets a
  // snapshot taken under programMutex, kept until the next getChunk; the
  // snapshot buffer is made by the first call. Returns 0 (and no image)
  // only when that buffer cannot be had.
  VstInt32 getChunk(void** data, bool isPreset) override {
    // Taken first, so that two threads asking at once make one buffer.
    std::lock_guard<std::recursive_mutex> records(programMutex);
    if (!chunkImage_) {
      chunkImage_.reset(new (std::nothrow) Program[kNumPrograms]);
      if (!chunkImage_) {
        *data = nullptr;
        return 0;
      }
    }
    *data = chunkImage_.get();
    if (isPreset) {
      std::memcpy(chunkImage_.get(), &programs[curProgram], kRecordSize);
      return kRecordSize;
    }
    std::memcpy(chunkImage_.get(), &programs[0], kBankSize);
    return kBankSize;
  }

  // Accepts exactly one record (preset) or ten (bank), then re-applies the
  // current program through the plug-in's setProgram. The copy is made
  // under programMutex, which is released before setProgram so that a
  // plug-in's setProgram may take its own locks first.
  VstInt32 setChunk(void* data, VstInt32 byteSize, bool isPreset) override {
    if (!data) return 0;
    {
      std::lock_guard<std::recursive_mutex> records(programMutex);
      if (isPreset) {
        if (byteSize != kRecordSize) return 0;
        std::memmove(&programs[curProgram], data, kRecordSize);
      } else {
        if (byteSize != kBankSize) return 0;
        std::memmove(&programs[0], data, kBankSize);
      }
    }
    setProgram(curProgram);
    return 1;
  }

  void setProgramName(char* name) override {
    std::lock_guard<std::recursive_mutex> records(programMutex);
    copyBoundedField(programs[curProgram].name, kNameField, name, kNameField - 1);
  }

  void getProgramName(char* name) override {
    std::lock_guard<std::recursive_mutex> records(programMutex);
    copyBounded(name, kVstMaxProgNameLen, programs[curProgram].name, kNameField);
  }

  bool getProgramNameIndexed(VstInt32 /*category*/, VstInt32 index, char* text) override {
    if (index < 0 || index >= kNumPrograms) return false;
    std::lock_guard<std::recursive_mutex> records(programMutex);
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
  // Host threads only, never the audio thread: guards curProgram and the
  // records between host threads (setParameter on one, setProgram, setChunk
  // or getChunk on another). Recursive: setProgram applies a record through
  // setParameter. A plug-in with locks of its own takes them before this
  // one, and a thread holding this one alone never waits for another.
  std::recursive_mutex programMutex;

 private:
  ShellIdentity identity_;
  std::unique_ptr<Program[]> chunkImage_;
};
