#include <new>

#include "gorvane/gorvane.h"
#include "platform/vst2/plugin_factory.h"

AudioEffect* createEffectInstance(audioMasterCallback audioMaster) {
  try {
    return new Gorvane(audioMaster);
  } catch (const std::bad_alloc&) {
    // Construction unwound whatever it had obtained.
    return nullptr;
  }
}
