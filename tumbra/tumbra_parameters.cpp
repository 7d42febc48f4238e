#include "tumbra/tumbra.h"

void Tumbra::setParameter(VstInt32 /*index*/, float /*value*/) {}

float Tumbra::getParameter(VstInt32 /*index*/) { return 0.0f; }

void Tumbra::getParameterLabel(VstInt32 /*index*/, char* label) { *label = 0; }
void Tumbra::getParameterDisplay(VstInt32 /*index*/, char* text) { *text = 0; }
void Tumbra::getParameterName(VstInt32 /*index*/, char* text) { *text = 0; }
