// Checks on the editors' images and on what open and close leave behind.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "platform/gui/c_reference_counter.h"
#include "platform/gui/gui.h"

namespace editor_support {

// Pixels of image part p (of the given height) of a strip.
inline std::vector<std::uint32_t> stripPart(const CBitmap& b, int p, int height) {
  std::vector<std::uint32_t> out;
  for (int y = p * height; y < (p + 1) * height; ++y)
    for (int x = 0; x < b.getWidth(); ++x) out.push_back(b.pixels().pixel(x, y));
  return out;
}

// Resource id loads as a width × height strip of `images` parts, each a
// picture of its own.
inline void expectStripOfDistinctImages(int id, int width, int height, int images) {
  SCOPED_TRACE(id);
  auto* b = new CBitmap(id);
  ASSERT_TRUE(b->isLoaded());
  EXPECT_EQ(b->getWidth(), width);
  EXPECT_EQ(b->getHeight(), height);
  std::set<std::vector<std::uint32_t>> pictures;
  for (int p = 0; p < images; ++p) pictures.insert(stripPart(*b, p, height / images));
  EXPECT_EQ(pictures.size(), static_cast<std::size_t>(images));
  b->forget();
}

// Objects still alive after `cycles` rounds of open, idle and close, over
// what there was after the first round.
template <typename Editor>
long objectsLeftByOpenAndClose(Editor& editor, int cycles) {
  EXPECT_TRUE(editor.open(nullptr));
  editor.close();
  const long before = CReferenceCounter::liveObjects();
  for (int i = 0; i < cycles; ++i) {
    EXPECT_TRUE(editor.open(nullptr));
    editor.idle();
    editor.close();
  }
  return CReferenceCounter::liveObjects() - before;
}

}  // namespace editor_support
