#include <new>

#include "platform/vst2/plugin_factory.h"
#include "sindra/oskel.h"

AudioEffect* createEffectInstance(audioMasterCallback audioMaster) {
  try {
    return new Oskel(audioMaster);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
