// The Linux back end of CFileSelector: the desktop's own open-file dialog,
// shown by a desktop helper program (zenity or kdialog) when one is
// installed and a display is present. The helper is started directly with
// an argument vector, never through a shell, so no text of the request
// (caption, folder, filter) can change what runs.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/gui/file_dialog_backend.h"

enum class DesktopHelper { Zenity, KDialog };

struct DesktopHelperProgram {
  DesktopHelper kind;
  std::string path;  // absolute path of the executable
};

// True when an X11 or Wayland display is named in the environment.
bool desktopDisplayPresent();

// The first helper found as an executable in the folders of searchPath (a
// PATH-style list); kdialog is preferred on a KDE desktop (desktopName is
// XDG_CURRENT_DESKTOP, may be null), zenity elsewhere.
std::optional<DesktopHelperProgram> findDesktopHelper(const char* searchPath, const char* desktopName);

// The helper's argument vector, argv[0] first: the caption, the initial
// folder (only an absolute one; anything else could be read as an option,
// so the dialog then opens on its default) and the request's filters.
std::vector<std::string> desktopDialogArguments(const DesktopHelperProgram& helper,
                                                const FileDialogRequest& request);

struct HelperResult {
  bool started = false;
  int exitStatus = -1;  // the helper's exit code; -1 when it did not exit normally
  std::string output;   // what it wrote to its standard output (at most 64 KiB)
};

// Runs argv[0] with argv (no shell, no PATH search), standard input and
// error on /dev/null, and waits for it to end.
HelperResult runHelper(const std::vector<std::string>& argv);

// The chosen path from a helper's result: exit status 0 and one line of
// output (its final newline removed). nullopt otherwise (cancel, failure).
std::optional<std::string> chosenPathFrom(const HelperResult& result);

class DesktopFileDialog : public FileDialogBackend {
 public:
  std::optional<std::string> openFile(const FileDialogRequest& request) override;
};
