#include "tumbra/tumbra.h"

// Until the slots sound: pass through when off, silence when on (every slot
// of the Init program is off).
void Tumbra::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) {
  if (reloadFlag) reloadImpulses();
  for (VstInt32 i = 0; i < sampleFrames; ++i) {
    const float inL = inputs[0][i];
    const float inR = inputs[1][i];
    outputs[0][i] = powerOn ? 0.0f : inL;
    outputs[1][i] = powerOn ? 0.0f : inR;
  }
}
