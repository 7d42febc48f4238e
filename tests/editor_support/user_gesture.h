// A table row of what the user does with the mouse in an open editor and
// the automation the host hears of it, in order.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gui/gui.h"

namespace editor_support {

struct Gesture {
  const char* what;
  std::function<void(CFrame&)> perform;
  std::vector<std::pair<int, float>> sent;  // automation the host hears, in order
};

// A left click at (x, y): press and release.
inline void click(CFrame& f, int x, int y) {
  f.mouseDown(CPoint(x, y), kLButton);
  f.mouseUp(CPoint(x, y), 0);
}

inline std::string gestureCaseName(const ::testing::TestParamInfo<Gesture>& info) {
  return "Case" + std::to_string(info.index);
}

}  // namespace editor_support
