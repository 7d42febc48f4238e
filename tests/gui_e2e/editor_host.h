// `vsthost editor PLUGIN --window ...` as the window tests run it: the host
// prints "window 0x<id>" once the editor is open in that window, and
// "automate INDEX VALUE" for each automation call until told to quit.
#pragma once

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "child_process.h"
#include "x_leftovers.h"

// Starts the host with argv; `editor` is the one child of the window it
// names (in `top` where given), the editor's own. A failed check ends the
// call early.
inline void startEditorHost(Display* d, const std::vector<std::string>& argv, std::unique_ptr<ChildProcess>& host,
                            Window& editor, Window* top = nullptr) {
  host = std::make_unique<ChildProcess>(argv);
  std::string line;
  ASSERT_TRUE(host->readLine(line, 10000)) << "the host printed no window";
  ASSERT_EQ(line.rfind("window ", 0), 0u) << line;
  const Window named = std::stoul(line.substr(7), nullptr, 16);
  if (top) *top = named;
  const std::vector<Window> children = childWindows(d, named);
  ASSERT_EQ(children.size(), 1u) << "the editor is one child window";
  editor = children[0];
}

// Tells the host to quit; the automation calls it printed, as (index, value)
// in order. The host must exit with status 0.
inline std::vector<std::pair<int, float>> quitEditorHost(ChildProcess& host) {
  host.writeLine("quit");
  std::vector<std::pair<int, float>> calls;
  std::string line;
  while (host.readLine(line, 5000)) {
    std::istringstream in(line);
    std::string word;
    int index;
    float value;
    if (in >> word >> index >> value && word == "automate") calls.emplace_back(index, value);
  }
  EXPECT_EQ(host.wait(), 0);
  return calls;
}
