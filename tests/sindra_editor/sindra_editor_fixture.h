// A Sindra effect with its editor, opened offscreen, and what a host hears
// of it (automation calls).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/gui/gui.h"
#include "platform/vst2/editor_extension.h"
#include "sindra/oskel.h"
#include "sindra/oskel_editor.h"

namespace sindra_editor_test {

inline std::vector<std::pair<int, float>>& automated() {
  static std::vector<std::pair<int, float>> calls;
  return calls;
}

inline VstIntPtr VSTCALLBACK recordingHost(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr, void*, float opt) {
  if (opcode == audioMasterVersion) return 2400;
  if (opcode == audioMasterAutomate) automated().emplace_back(index, opt);
  return 0;
}

class OpenEditor : public ::testing::Test {
 protected:
  void SetUp() override {
    automated().clear();
    effect = std::make_unique<Oskel>(recordingHost);
    editor = dynamic_cast<SDEditor*>(effect->getEditor());
    ASSERT_NE(editor, nullptr) << "the effect makes its editor";
  }
  void TearDown() override {
    if (editor && editor->isOpen()) editor->close();
    effect.reset();
  }
  void open() { ASSERT_TRUE(editor->open(nullptr)); }

  // The open window's pixels, through the snapshot request hosts use.
  std::vector<std::uint32_t> snapshot() {
    std::vector<std::uint32_t> pixels(707 * 321);
    EditorSnapshot snap{0, 0, pixels.data(), static_cast<VstInt32>(pixels.size())};
    EXPECT_EQ(editor->vendorSpecific(kEditorExtensionMagic, kEditorSnapshot, &snap, 0), 1);
    return pixels;
  }

  std::unique_ptr<Oskel> effect;
  SDEditor* editor = nullptr;
};

}  // namespace sindra_editor_test
