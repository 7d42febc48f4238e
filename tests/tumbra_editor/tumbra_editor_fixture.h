// A Tumbra with its editor, opened offscreen: the effect's state within
// reach, and folders of WAV files to list.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/gui.h"
#include "platform/vst2/editor_extension.h"
#include "tests/editor_support/mono16_wav.h"
#include "tests/editor_support/open_editor.h"
#include "tumbra/tumbra.h"
#include "tumbra/tumbra_editor.h"

namespace tumbra_editor_test {

// A minimal host: it reports version 2400 and answers 0 to the other requests.
inline VstIntPtr VSTCALLBACK quietHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  return opcode == audioMasterVersion ? 2400 : 0;
}

// Opens the effect's inner state to the tests. Slots are counted from 1 here, as k, while the
// arrays and the editor's controls count from 0.
class EditorProbe : public Tumbra {
 public:
  EditorProbe() : Tumbra(quietHost) {}
  TumbraProgram& current() { return programs[curProgram]; }
  // Writes only the folder and file name into the current program; it loads no impulse and leaves
  // menuIndex as it was. Clearing first removes the rest of a longer earlier name, and snprintf
  // cuts a text that does not fit.
  void setSlotFile(int k, const std::string& folder, const std::string& name) {
    TumbraProgram& p = programs[curProgram];
    std::memset(p.folder[k - 1], 0, sizeof p.folder[k - 1]);
    std::memset(p.fileName[k - 1], 0, sizeof p.fileName[k - 1]);
    std::snprintf(p.folder[k - 1], sizeof p.folder[k - 1], "%s", folder.c_str());
    std::snprintf(p.fileName[k - 1], sizeof p.fileName[k - 1], "%s", name.c_str());
  }
  // strnlen stops at 64 characters, so a field without a terminator is not read past its end.
  std::string fileOf(int k) { return std::string(current().fileName[k - 1], strnlen(current().fileName[k - 1], 64)); }
  int menuIndexOf(int k) { return current().menuIndex[k - 1]; }
  // Returns a copy, so a spectrum taken before a load can be compared with the one after it.
  std::vector<double> spectrumOf(int k) const {
    const double* h = slots[k - 1].impulseSpectrum();
    return std::vector<double>(h, h + fftSize);
  }
};

// The effect's own editor when its constructor made one, else a new one
// (which registers with the effect; the effect deletes it).
inline SDEditor& editorOf(Tumbra& t) {
  if (auto* e = dynamic_cast<SDEditor*>(t.getEditor())) return *e;
  return *new SDEditor(&t);
}

// Mono 16-bit WAV files: each holds a different decaying click, so each
// gives the slot a different spectrum.
class WavFolder {
 public:
  WavFolder() {
    char templ[] = "/tmp/tumbra_editor_test_XXXXXX";
    // The path ends in a slash, so a file name can be appended directly.
    path_ = std::string(mkdtemp(templ)) + "/";
  }
  ~WavFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  WavFolder(const WavFolder&) = delete;
  WavFolder& operator=(const WavFolder&) = delete;

  const std::string& folder() const { return path_; }

  void wav(const std::string& name, int seed) {
    std::vector<std::int16_t> samples(256);
    for (std::size_t i = 0; i < samples.size(); ++i) {
      const double decay = std::exp(-static_cast<double>(i) / (8.0 + 6.0 * seed));
      samples[i] = static_cast<std::int16_t>(20000.0 * decay * ((i % (2 + seed)) == 0 ? 1.0 : -0.4));
    }
    editor_support::writeMono16Wav(path_ + name, samples);
  }
  void file(const std::string& name) { std::ofstream(path_ + name) << "not audio"; }

 private:
  std::string path_;
};

// What the open editor shows, through the snapshot request hosts use.
inline std::vector<std::uint32_t> snapshot(SDEditor& e) { return editor_support::snapshotOf(e, 850, 520); }

class OpenEditor : public ::testing::Test {
 protected:
  void SetUp() override {
    t = std::make_unique<EditorProbe>();
    editor = &editorOf(*t);
  }
  void TearDown() override {
    // Closed while the effect still exists. The effect owns the editor, so after the reset the
    // plain pointer must not be used.
    if (editor->isOpen()) editor->close();
    t.reset();
  }
  // A failed ASSERT returns only from this helper; the calling test goes on.
  void open() { ASSERT_TRUE(editor->open(nullptr)); }

  std::unique_ptr<EditorProbe> t;
  SDEditor* editor = nullptr;
};

}  // namespace tumbra_editor_test
