// What shows an open-file dialog for CFileSelector. The platform supplies
// one (the desktop's own dialog where it can); tests replace it so that no
// real dialog ever opens.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct FileDialogFilter {
  std::string name;                   // "Wave File"
  std::vector<std::string> patterns;  // "*.wav", "*.WAV"; "*" for any file
};

struct FileDialogRequest {
  std::string caption;
  // Empty: the dialog's own default folder.
  std::string initialFolder;
  // In the order offered; the first is preselected.
  std::vector<FileDialogFilter> filters;
};

class FileDialogBackend {
 public:
  virtual ~FileDialogBackend() = default;
  // Blocks until the dialog closes. The chosen file's full path, or nullopt
  // when the user cancels or no dialog can be shown. Any thread.
  virtual std::optional<std::string> openFile(const FileDialogRequest& request) = 0;
};

// The platform's own back end (platform/gui/<platform>/).
FileDialogBackend& platformFileDialogBackend();

// Makes backend the one every CFileSelector uses from now on; null restores
// the platform's own. Returns the previous replacement (null if none). Set
// it before selectors run; a selector already running keeps its back end.
FileDialogBackend* replaceFileDialogBackend(FileDialogBackend* backend);

// The back end in use now.
FileDialogBackend& currentFileDialogBackend();
