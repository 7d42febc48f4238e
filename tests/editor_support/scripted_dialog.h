// Stands in for the system's file selector: answers from a script and
// records what it was asked and whether the watched window was enabled
// meanwhile.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/gui/file_dialog_backend.h"
#include "platform/win32/windows_stub.h"

namespace editor_support {

class ScriptedDialog : public FileDialogBackend {
 public:
  explicit ScriptedDialog(HWND watched = nullptr) : watched_(watched) { previous_ = replaceFileDialogBackend(this); }
  ~ScriptedDialog() override { replaceFileDialogBackend(previous_); }
  ScriptedDialog(const ScriptedDialog&) = delete;
  ScriptedDialog& operator=(const ScriptedDialog&) = delete;

  std::optional<std::string> answer;  // nullopt: the user cancels
  std::vector<FileDialogRequest> requests;
  std::vector<bool> windowEnabledDuring;

  std::optional<std::string> openFile(const FileDialogRequest& request) override {
    requests.push_back(request);
    windowEnabledDuring.push_back(IsWindowEnabled(watched_) != 0);
    return answer;
  }

 private:
  HWND watched_;
  FileDialogBackend* previous_ = nullptr;
};

}  // namespace editor_support
