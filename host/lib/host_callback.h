// The host side of the plug-in's callback. The callback carries no user
// pointer, so each descriptor is mapped to its HostCallback in a registry;
// calls made before the descriptor is known (inside the entry) go to the
// HostCallback that is creating the plug-in on that thread.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/vst2/vst_abi.h"

struct AutomationEvent {
  std::int32_t index;
  float value;
};

class HostCallback {
 public:
  HostCallback() = default;
  // Unregisters the descriptor, if any.
  ~HostCallback();

  HostCallback(const HostCallback&) = delete;
  HostCallback& operator=(const HostCallback&) = delete;

  // The function handed to the plug-in's entry. Answers version 2400,
  // records audioMasterAutomate, answers 0 to everything else. Any thread.
  static VstIntPtr VSTCALLBACK callback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                        void* ptr, float opt);

  // Runs `entry(callback)` so that calls the plug-in makes from inside its
  // entry reach this object, then binds the returned descriptor to it.
  // Returns what the entry returned. Any thread.
  AEffect* createThrough(AEffect* (VSTCALLBACK* entry)(audioMasterCallback));

  // Binds a descriptor so its calls reach this object (null unbinds).
  void bind(AEffect* effect);

  // The automation notifications so far, in arrival order. Any thread.
  std::vector<AutomationEvent> automation() const;
  void clearAutomation();

 private:
  VstIntPtr answer(VstInt32 opcode, VstInt32 index, float opt);

  mutable std::mutex mutex_;
  std::vector<AutomationEvent> automation_;
  AEffect* effect_ = nullptr;
};
