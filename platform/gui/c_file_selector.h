// The toolkit's file selector: runs an open-file dialog for a VstFileSelect
// request and keeps the chosen file's title.
//
// Created with a null effect it never asks the host for a selector of its
// own and always shows the toolkit's dialog (currentFileDialogBackend()).
// A non-null effect is accepted and treated the same way: this toolkit has
// no host-provided selector path.
#pragma once

#include <cstddef>

#include "platform/vst2/vst_file_select.h"

class AudioEffect;

// Longest title the selector keeps: 63 characters and a terminator.
inline constexpr std::size_t kFileTitleSize = 64;

class CFileSelector {
 public:
  explicit CFileSelector(AudioEffect* effect);
  ~CFileSelector();

  CFileSelector(const CFileSelector&) = delete;
  CFileSelector& operator=(const CFileSelector&) = delete;

  // Runs the dialog for request and blocks until it closes. Supports
  // command kVstFileLoad with type kVstFileType; other requests return 0
  // without a dialog. On a confirmed file writes its full path, terminated,
  // into request->returnPath (sizeReturnPath bytes, or
  // kVstFileSelectPathSize when that is 0), sets nbReturnPath to 1 and
  // returns 1. Returns 0 on cancel, when no dialog can be shown, when
  // returnPath is null, and for a file that cannot be handed over whole: a
  // path that does not fit the return buffer or a title (the name after
  // the last '/') longer than 63 characters, since a cut name would not
  // lead back to the file.
  long run(VstFileSelect* request);

  // The title of the last confirmed file: its name with extension and
  // without folder, terminated; empty before a file was confirmed.
  const char* fileTitle() const { return title_; }

 private:
  AudioEffect* effect_;
  char title_[kFileTitleSize] = {};
};
