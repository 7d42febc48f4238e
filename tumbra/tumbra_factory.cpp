#include <new>

#include "platform/vst2/plugin_factory.h"
#include "tumbra/tumbra.h"

AudioEffect* createEffectInstance(audioMasterCallback audioMaster) {
  try {
    return new Tumbra(audioMaster);
  } catch (const std::bad_alloc&) {
    // Construction unwound whatever it had obtained.
    return nullptr;
  }
}
