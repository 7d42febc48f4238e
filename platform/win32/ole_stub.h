// The OLE start-up calls the editor makes for drag and drop, for platforms
// without OLE. Like the real ones they count per thread: each successful
// OleInitialize (S_OK or S_FALSE) must be matched by one OleUninitialize on
// the same thread.
#pragma once

using HRESULT = long;

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFL);

inline constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }

HRESULT OleInitialize(void* reserved);
void OleUninitialize();

namespace ole_stub {
// Initialisations not yet undone on the calling thread.
int initCount();
// OleUninitialize calls that had no initialisation to undo, in the process.
long unbalancedUninitCount();
}  // namespace ole_stub
