// The file-selection records of the VST 2 interface: what a plug-in asks a
// file selector for (one file to open, of given types) and where the
// selector puts the answer.
#pragma once

#include "platform/vst2/vst_abi.h"

// VstFileSelect::command
enum VstFileSelectCommand : VstInt32 {
  kVstFileLoad = 0,           // open one file
  kVstFileSave = 1,           // save one file
  kVstMultipleFilesLoad = 2,  // open several files
  kVstDirectorySelect = 3,    // choose a folder
};

// VstFileSelect::type
enum VstFileSelectType : VstInt32 {
  kVstFileType = 0,  // a file, not a folder
};

// Size of the path buffers a caller hands over when sizeReturnPath is 0.
inline constexpr int kVstFileSelectPathSize = 1024;

// One file type the selector offers. Every text is terminated inside its
// field.
struct VstFileType {
  char name[128];      // shown to the user, "Wave File"
  char macType[8];     // "WAVE"
  char dosType[8];     // the extension without dot, "wav"
  char unixType[8];    // "wav"
  char mimeType1[128];  // "audio/wav"
  char mimeType2[128];  // "audio/x-wav"
};

struct VstFileSelect {
  VstInt32 command;         // VstFileSelectCommand
  VstInt32 type;            // VstFileSelectType
  VstInt32 macCreator;      // 0
  VstInt32 nbFileTypes;     // entries of fileTypes
  VstFileType* fileTypes;   // nbFileTypes records, owned by the caller
  char title[1024];         // the dialog's caption
  char* initialPath;        // null, or a terminated folder the dialog opens on
  char* returnPath;         // caller's buffer for the chosen full path
  VstInt32 sizeReturnPath;  // its size in bytes; 0 means kVstFileSelectPathSize
  char** returnMultiplePaths;
  VstInt32 nbReturnPath;    // set by the selector: the number of paths chosen
  VstIntPtr reserved;
  char future[116];
};
