// Each plug-in library supplies this factory; the shared entry calls it.
#pragma once

#include "audio_effect.h"

// Returns null when the effect cannot be created.
AudioEffect* createEffectInstance(audioMasterCallback audioMaster);
