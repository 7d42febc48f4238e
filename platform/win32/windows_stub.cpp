/*
 * Keeps the foreground window and the disabled state of windows in process memory, so queries
 * answer from what callers set here.
 */
#include "windows_stub.h"

#include <atomic>
#include <mutex>
#include <unordered_map>

namespace {

std::atomic<HWND> foreground{nullptr};

struct EnableTable {
  std::mutex lock;  // window calls come from the UI thread; the lock only guards the map
  std::unordered_map<HWND, bool> disabled;
};

EnableTable& table() {
  static EnableTable t;
  return t;
}

}  // namespace

namespace win32_stub {
void setForegroundWindow(HWND window) { foreground.store(window); }
}  // namespace win32_stub

HWND GetForegroundWindow() { return foreground.load(); }

HWND GetAncestor(HWND window, unsigned /*flags*/) { return window; }

BOOL EnableWindow(HWND window, BOOL enable) {
  if (!window) return 0;
  EnableTable& t = table();
  std::lock_guard<std::mutex> guard(t.lock);
  // A window seen for the first time gets a false entry here, so that call returns 0; the result
  // is the earlier state, not success.
  bool wasDisabled = t.disabled[window];
  t.disabled[window] = !enable;
  return wasDisabled ? 1 : 0;
}

BOOL IsWindowEnabled(HWND window) {
  if (!window) return 0;
  EnableTable& t = table();
  std::lock_guard<std::mutex> guard(t.lock);
  auto it = t.disabled.find(window);
  // A window without an entry counts as enabled.
  return (it == t.disabled.end() || !it->second) ? 1 : 0;
}
