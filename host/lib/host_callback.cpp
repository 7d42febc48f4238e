/*
 * Routes plug-in callbacks to the right HostCallback object. A static callback looks the
 * descriptor up in a process-wide map, falls back to the object creating a plug-in on the current
 * thread, and passes the call to answer(). One mutex guards the map and each object has another
 * for its automation list.
 */
#include "host/lib/host_callback.h"

#include <unordered_map>

namespace {

// A function-local static is built on first use, whatever the order of static initialisation, and
// that is thread-safe.
std::mutex& registryMutex() {
  static std::mutex mutex;
  return mutex;
}

std::unordered_map<const AEffect*, HostCallback*>& registry() {
  static std::unordered_map<const AEffect*, HostCallback*> map;
  return map;
}

// The HostCallback whose plug-in entry is running on this thread.
thread_local HostCallback* creating = nullptr;

// A registered descriptor wins; a null or unknown one gets the creating object, which is null
// outside an entry call.
HostCallback* lookup(const AEffect* effect) {
  if (effect) {
    std::lock_guard lock(registryMutex());
    auto it = registry().find(effect);
    if (it != registry().end()) return it->second;
  }
  return creating;
}

}  // namespace

HostCallback::~HostCallback() { bind(nullptr); }

void HostCallback::bind(AEffect* effect) {
  std::lock_guard lock(registryMutex());
  // The old entry goes first, so an object has at most one descriptor registered.
  if (effect_) registry().erase(effect_);
  effect_ = effect;
  if (effect_) registry()[effect_] = this;
}

AEffect* HostCallback::createThrough(AEffect*(VSTCALLBACK* entry)(audioMasterCallback)) {
  // Saved and restored so that an entry which itself creates another plug-in on this thread gets
  // its own host back afterwards.
  HostCallback* outer = creating;
  creating = this;
  AEffect* effect = entry(&HostCallback::callback);
  creating = outer;
  if (effect) bind(effect);
  return effect;
}

VstIntPtr VSTCALLBACK HostCallback::callback(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                             VstIntPtr /*value*/, void* /*ptr*/, float opt) {
  if (HostCallback* host = lookup(effect)) return host->answer(opcode, index, opt);
  // A call we cannot attribute still learns the version, so a plug-in
  // probing the host from an odd place does not conclude there is none.
  return opcode == audioMasterVersion ? kVstVersion : 0;
}

VstIntPtr HostCallback::answer(VstInt32 opcode, VstInt32 index, float opt) {
  switch (opcode) {
    case audioMasterVersion:
      return kVstVersion;
    case audioMasterAutomate: {
      std::lock_guard lock(mutex_);
      automation_.push_back({index, opt});
      return 0;
    }
    default:
      return 0;
  }
}

std::vector<AutomationEvent> HostCallback::automation() const {
  // Returns a copy made under the lock, so callers can walk it while new events arrive.
  std::lock_guard lock(mutex_);
  return automation_;
}

void HostCallback::clearAutomation() {
  std::lock_guard lock(mutex_);
  automation_.clear();
}
