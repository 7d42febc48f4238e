/*
 * Counts initialisations per thread and keeps a process-wide tally of calls with nothing to undo.
 */
#include "platform/win32/ole_stub.h"

#include <atomic>

namespace {
thread_local int initialised = 0;
std::atomic<long> unbalanced{0};
}  // namespace

HRESULT OleInitialize(void* reserved) {
  if (reserved) return E_UNEXPECTED;
  // The count before the increment decides: 0 gives S_OK, 1 or more S_FALSE.
  return initialised++ == 0 ? S_OK : S_FALSE;
}

void OleUninitialize() {
  if (initialised == 0) {
    unbalanced.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  --initialised;
}

namespace ole_stub {
int initCount() { return initialised; }
long unbalancedUninitCount() { return unbalanced.load(std::memory_order_relaxed); }
}  // namespace ole_stub
