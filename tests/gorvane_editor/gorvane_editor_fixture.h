// A Gorvane with its editor, opened offscreen; what a host hears of it; a
// file dialog that answers as a test says; small WAV files to load.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gorvane/gorvane.h"
#include "gorvane/gorvane_editor.h"
#include "platform/gui/file_dialog_backend.h"
#include "platform/gui/gui.h"
#include "platform/vst2/editor_extension.h"

namespace gorvane_editor_test {

inline std::vector<std::pair<int, float>>& automated() {
  static std::vector<std::pair<int, float>> calls;
  return calls;
}

inline VstIntPtr VSTCALLBACK recordingHost(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr, void*, float opt) {
  if (opcode == audioMasterVersion) return 2400;
  if (opcode == audioMasterAutomate) automated().emplace_back(index, opt);
  return 0;
}

// Answers every open-file request with answer (nullopt: the user cancels).
class ScriptedDialog : public FileDialogBackend {
 public:
  ScriptedDialog() { previous_ = replaceFileDialogBackend(this); }
  ~ScriptedDialog() override { replaceFileDialogBackend(previous_); }
  ScriptedDialog(const ScriptedDialog&) = delete;
  ScriptedDialog& operator=(const ScriptedDialog&) = delete;

  std::optional<std::string> answer;
  int requests = 0;
  std::optional<std::string> openFile(const FileDialogRequest&) override {
    ++requests;
    return answer;
  }

 private:
  FileDialogBackend* previous_ = nullptr;
};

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
    std::ofstream f(path_, std::ios::binary);
    auto u32 = [&f](std::uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&f](std::uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    const auto bytes = static_cast<std::uint32_t>(samples.size() * 2);
    f.write("RIFF", 4);
    u32(36 + bytes);
    f.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(44100);
    u32(44100 * 2);
    u16(2);
    u16(16);
    f.write("data", 4);
    u32(bytes);
    f.write(reinterpret_cast<const char*>(samples.data()), bytes);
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

class OpenEditor : public ::testing::Test {
 protected:
  void SetUp() override {
    automated().clear();
    effect = std::make_unique<Gorvane>(recordingHost);
    editor = dynamic_cast<SDEditor*>(effect->getEditor());
    ASSERT_NE(editor, nullptr) << "the effect makes its editor";
  }
  void TearDown() override {
    if (editor && editor->isOpen()) editor->close();
    effect.reset();
  }
  void open() { ASSERT_TRUE(editor->open(nullptr)); }

  std::vector<std::uint32_t> snapshot() {
    std::vector<std::uint32_t> pixels(660 * 500);
    EditorSnapshot snap{0, 0, pixels.data(), static_cast<VstInt32>(pixels.size())};
    EXPECT_EQ(editor->vendorSpecific(kEditorExtensionMagic, kEditorSnapshot, &snap, 0), 1);
    return pixels;
  }
  void click(int x, int y) {
    editor->getFrame()->mouseDown(CPoint(x, y), kLButton);
    editor->getFrame()->mouseUp(CPoint(x, y), 0);
  }

  std::unique_ptr<Gorvane> effect;
  SDEditor* editor = nullptr;
};

}  // namespace gorvane_editor_test
