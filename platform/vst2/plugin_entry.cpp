// The library entry a host looks up, exported as VSTPluginMain and as main.
#include <new>

#include "plugin_factory.h"

#if defined(_WIN32)
#define VARNEK_EXPORT __declspec(dllexport)
#else
#define VARNEK_EXPORT __attribute__((visibility("default")))
#endif

namespace {

AEffect* createPlugin(audioMasterCallback audioMaster) {
  if (!audioMaster) return nullptr;
  if (audioMaster(nullptr, audioMasterVersion, 0, 0, nullptr, 0) == 0) return nullptr;
  AudioEffect* effect = createEffectInstance(audioMaster);
  return effect ? effect->getAeffect() : nullptr;
}

}  // namespace

extern "C" {

VARNEK_EXPORT AEffect* VSTPluginMain(audioMasterCallback audioMaster) { return createPlugin(audioMaster); }

// Older hosts look the entry up as "main"; C++ reserves that name for the
// program's own main, so the symbol is given through an assembler label.
VARNEK_EXPORT AEffect* vstLegacyMain(audioMasterCallback audioMaster) __asm__("main");
VARNEK_EXPORT AEffect* vstLegacyMain(audioMasterCallback audioMaster) { return createPlugin(audioMaster); }
}
