// The Win32 directory search the effects list folders with, for platforms
// without Win32: FindFirstFileA, FindNextFileA and FindClose over a record
// shaped like WIN32_FIND_DATAA.
//
// The pattern is a folder followed by a file pattern ("/x/cabs/*.wav"); the
// folder part ends at the last '/' (none: the current folder). The file
// pattern knows '*' (any run, also empty) and '?' (one character) and
// compares letters without regard to case, as the Windows search does;
// "*.*" matches every name. Matches come in case-insensitive alphabetical
// order (names equal but for case in byte order), the order in which the
// Windows file system yields them. Directories that match are reported with
// FILE_ATTRIBUTE_DIRECTORY, like files; "." and ".." are never reported.
//
// Threads: any; a search handle belongs to the thread that uses it. The
// folder is read once, by FindFirstFileA: later changes to it are not seen.
#pragma once

#include <cstdint>

#include "platform/win32/windows_stub.h"

using HANDLE = void*;
using DWORD = std::uint32_t;

inline constexpr int MAX_PATH = 260;
inline const HANDLE INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1));

inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
inline constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;

struct WIN32_FIND_DATAA {
  DWORD dwFileAttributes;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  char cFileName[MAX_PATH];  // the name alone, terminated
  char cAlternateFileName[14];  // always empty: no short names here
};

// The first match and a handle for the rest, or INVALID_HANDLE_VALUE when
// the folder cannot be read or nothing matches (data then unchanged). A
// name too long for cFileName is skipped.
HANDLE FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* data);
// The next match; 0 when there is none left (data then unchanged).
BOOL FindNextFileA(HANDLE search, WIN32_FIND_DATAA* data);
// Ends a search that FindFirstFileA started; 0 for an invalid handle.
BOOL FindClose(HANDLE search);

namespace win32_stub {
// The pattern test of the search, for callers that filter names themselves.
bool matchesFilePattern(const char* pattern, const char* name);
}  // namespace win32_stub
