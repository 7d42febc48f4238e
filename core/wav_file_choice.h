// The family's choice of one WAV impulse file: the host's window is
// disabled, the toolkit's file selector runs an open-file dialog for WAV
// files (and any file), and a confirmed choice is handed to the caller.
#pragma once

#include <functional>

#include "platform/gui/c_file_selector.h"
#include "platform/win32/windows_stub.h"

// Called while the host window is still disabled, with the chosen full path
// (terminated, at most 1023 characters) and the selector, from which
// copyFileTitle takes the file's title.
using WavFileAction = std::function<void(const char* path, const CFileSelector& selector)>;

// Runs the dialog on the calling thread and blocks until it closes.
// initialFolder: the folder the dialog opens on (at most 1023 characters
// are used), or null for the dialog's default. onChosen runs only when a
// file is confirmed. hostWindow is enabled again in every outcome.
void chooseWavFile(HWND hostWindow, const char* initialFolder, const WavFileAction& onChosen);

// Copies the selector's file title with its terminator into destination,
// which holds at least kFileTitleSize (64) bytes.
void copyFileTitle(const CFileSelector& selector, char* destination);
