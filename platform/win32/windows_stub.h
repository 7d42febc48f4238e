// The few Win32 window calls the effects make, for platforms without Win32.
// The host window here is a token; its enable state is tracked so that the
// file dialog's disable/enable pairing can be observed.
#pragma once

using HWND = void*;
using BOOL = int;

constexpr unsigned GA_PARENT = 1;
constexpr unsigned GA_ROOT = 2;
constexpr unsigned GA_ROOTOWNER = 3;

HWND GetForegroundWindow();
HWND GetAncestor(HWND window, unsigned flags);
// Returns nonzero when the window was disabled before the call, as Win32 does.
BOOL EnableWindow(HWND window, BOOL enable);
BOOL IsWindowEnabled(HWND window);

namespace win32_stub {
// Which window GetForegroundWindow reports (null: none). Tests and hosts set it.
void setForegroundWindow(HWND window);
}  // namespace win32_stub
