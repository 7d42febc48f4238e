/*
 * One relaxed atomic holds the mode, since no other data is published with it.
 */
#include "platform/gui/knob_mode.h"

#include <atomic>

namespace {
std::atomic<int> globalKnobMode{kCircularMode};
}

void setGlobalKnobMode(int mode) { globalKnobMode.store(mode, std::memory_order_relaxed); }
int getGlobalKnobMode() { return globalKnobMode.load(std::memory_order_relaxed); }
