// A Gorvane with its editor, opened offscreen; what a host hears of it; a
// file dialog that answers as a test says; small WAV files to load.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gorvane/gorvane.h"
#include "gorvane/gorvane_editor.h"
#include "platform/gui/gui.h"
#include "platform/vst2/editor_extension.h"
#include "tests/editor_support/mono16_wav.h"
#include "tests/editor_support/open_editor.h"
#include "tests/editor_support/scripted_dialog.h"
#include "tests/editor_support/user_gesture.h"

namespace gorvane_editor_test {

using editor_support::automated;
using editor_support::recordingHost;

using editor_support::ScriptedDialog;

// A mono 16-bit 44.1 kHz WAV file with a decaying click, removed at the end.
class WavFile {
 public:
  explicit WavFile(const std::string& name) {
    dir_ = std::filesystem::temp_directory_path() / ("gorvane_editor_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    path_ = (dir_ / name).string();
    std::vector<std::int16_t> samples(256);
    for (std::size_t i = 0; i < samples.size(); ++i)
      samples[i] = static_cast<std::int16_t>(20000.0 * std::exp(-static_cast<double>(i) / 12.0) * (i % 2 ? -0.5 : 1.0));
    editor_support::writeMono16Wav(path_, samples);
  }
  ~WavFile() {
    std::error_code ec;
    std::filesystem::remove(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::filesystem::path dir_;
  std::string path_;
};

class OpenEditor : public editor_support::OpenEditor<Gorvane, SDEditor, 660, 500> {
 protected:
  void click(int x, int y) { editor_support::click(*editor->getFrame(), x, y); }
};

}  // namespace gorvane_editor_test
