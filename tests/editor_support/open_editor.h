// An effect with its editor, opened offscreen, and what a host hears of it:
// the fixture the amps' editor tests share.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/gui/gui.h"
#include "platform/vst2/editor_extension.h"

namespace editor_support {

// The automation calls the host has heard since the fixture's set-up.
inline std::vector<std::pair<int, float>>& automated() {
  static std::vector<std::pair<int, float>> calls;
  return calls;
}

inline VstIntPtr VSTCALLBACK recordingHost(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr, void*, float opt) {
  if (opcode == audioMasterVersion) return 2400;
  if (opcode == audioMasterAutomate) automated().emplace_back(index, opt);
  return 0;
}

// The open window's pixels (width × height), through the snapshot request
// hosts use.
inline std::vector<std::uint32_t> snapshotOf(AEffEditor& editor, int width, int height) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
  EditorSnapshot snap{0, 0, pixels.data(), static_cast<VstInt32>(pixels.size())};
  EXPECT_EQ(editor.vendorSpecific(kEditorExtensionMagic, kEditorSnapshot, &snap, 0), 1);
  return pixels;
}

// Effect made with the recording host; Editor, the one it makes, in a
// window of Width × Height.
template <typename Effect, typename Editor, int Width, int Height>
class OpenEditor : public ::testing::Test {
 protected:
  void SetUp() override {
    automated().clear();
    effect = std::make_unique<Effect>(recordingHost);
    editor = dynamic_cast<Editor*>(effect->getEditor());
    ASSERT_NE(editor, nullptr) << "the effect makes its editor";
  }
  void TearDown() override {
    if (editor && editor->isOpen()) editor->close();
    effect.reset();
  }
  void open() { ASSERT_TRUE(editor->open(nullptr)); }
  std::vector<std::uint32_t> snapshot() { return snapshotOf(*editor, Width, Height); }

  std::unique_ptr<Effect> effect;
  Editor* editor = nullptr;
};

}  // namespace editor_support
