// How knobs turn a drag into a value, for the whole library.
#pragma once

enum CKnobMode {
  kCircularMode = 0,
  kRelativCircularMode = 1,
  kLinearMode = 2,
};

// Any thread (an atomic); knobs read it when a drag starts.
void setGlobalKnobMode(int mode);
int getGlobalKnobMode();
