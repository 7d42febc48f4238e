// The fixture plug-in's editor in a real X server: the host opens it in a
// window, synthetic pointer events drive its controls, and what the window
// shows equals the offscreen rendering.
// gtest before Xlib, whose macros (None, Bool) break its templates.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "child_process.h"
#include "editor_host.h"
#include "opaque_png.h"
#include "platform/gui/host_support/png_file.h"
#include "tests/gui/fixtures/fixture_layout.h"
#include "x_session.h"

namespace {

using namespace fixture;

struct Image {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
  bool operator==(const Image&) const = default;
};

std::string tempPath(const char* name) { return testing::TempDir() + name; }

// What `vsthost editor --png` draws offscreen with the given settings.
Image offscreen(const std::vector<std::string>& sets) {
  std::string path = tempPath("gui_e2e_offscreen.png");
  std::vector<std::string> argv = {VSTHOST_PATH, "editor", FIXTURE_PLUGIN_PATH, "--png", path};
  for (const auto& s : sets) {
    argv.push_back("--set");
    argv.push_back(s);
  }
  Image image;
  EXPECT_EQ(runProgram(argv), 0);
  image.pixels = readOpaquePng(path, image.width, image.height);
  return image;
}

Image screenshot(Display* d, Window w) {
  XSync(d, False);
  XWindowAttributes a;
  XGetWindowAttributes(d, w, &a);
  Image image;
  XImage* x = XGetImage(d, w, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height), AllPlanes,
                        ZPixmap);
  if (!x) return image;
  image.width = a.width;
  image.height = a.height;
  for (int y = 0; y < a.height; ++y)
    for (int xx = 0; xx < a.width; ++xx) {
      unsigned long p = XGetPixel(x, xx, y);
      image.pixels.push_back(0xff000000u | static_cast<std::uint32_t>(p & 0xffffff));
    }
  XDestroyImage(x);
  return image;
}

class EditorWindow : public testing::Test {
 protected:
  void SetUp() override {
    XSession& x = XSession::get();
    if (!x.available()) GTEST_SKIP() << x.why();
    display = x.display();
  }

  // Starts the host with the editor in a window; finds the editor's window.
  void startHost(const std::vector<std::string>& extra = {}) {
    std::vector<std::string> argv = {VSTHOST_PATH, "editor", FIXTURE_PLUGIN_PATH, "--window"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    ASSERT_NO_FATAL_FAILURE(startEditorHost(display, argv, host, editor));
    waitUntilStable();
  }

  // The host idles the editor every few milliseconds; wait for the picture
  // to stop changing.
  void waitUntilStable() {
    Image last = screenshot(display, editor);
    for (int i = 0; i < 50; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(40));
      Image now = screenshot(display, editor);
      if (now == last && i > 2) return;
      last = now;
    }
  }

  void pointerTo(int x, int y) {
    int rx = 0, ry = 0;
    Window child;
    XTranslateCoordinates(display, editor, DefaultRootWindow(display), x, y, &rx, &ry, &child);
    XTestFakeMotionEvent(display, DefaultScreen(display), rx, ry, CurrentTime);
    XFlush(display);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  void button(bool down) {
    XTestFakeButtonEvent(display, 1, down ? True : False, CurrentTime);
    XFlush(display);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
  }

  // Stops the host and collects its automation lines.
  std::vector<std::pair<int, float>> stopHost() { return quitEditorHost(*host); }

  Display* display = nullptr;
  std::unique_ptr<ChildProcess> host;
  Window editor = 0;
};

TEST_F(EditorWindow, WindowShowsWhatTheOffscreenEditorDraws) {
  startHost();
  Image shown = screenshot(display, editor);
  EXPECT_EQ(shown.width, kBackgroundWidth);
  EXPECT_EQ(shown.height, kBackgroundHeight);
  EXPECT_TRUE(shown == offscreen({})) << "window and offscreen rendering differ";
  stopHost();
}

TEST_F(EditorWindow, PointerDragsTheKnobAndClicksTheButton) {
  std::string saved = tempPath("gui_e2e_window.png");
  startHost({"--png", saved});
  CPoint knob(kKnobRect.left + 20, kKnobRect.top + 20);
  pointerTo(knob.h, knob.v);
  button(true);
  for (int dy = 10; dy <= 50; dy += 10) pointerTo(knob.h, knob.v - dy);  // up a quarter of 200 px
  button(false);
  pointerTo(kToggleRect.left + 10, kToggleRect.top + 10);
  button(true);
  button(false);
  waitUntilStable();
  Image shown = screenshot(display, editor);
  auto calls = stopHost();

  ASSERT_GE(calls.size(), 2u);
  // The knob's calls rise to 50/200; then the button's single 1.
  float previous = 0.0f;
  std::size_t i = 0;
  for (; i < calls.size() && calls[i].first == kKnobTag; ++i) {
    EXPECT_GT(calls[i].second, previous);
    previous = calls[i].second;
  }
  EXPECT_NEAR(previous, 0.25f, 1e-6);
  ASSERT_EQ(i + 1, calls.size());
  EXPECT_EQ(calls[i].first, kToggleTag);
  EXPECT_EQ(calls[i].second, 1.0f);

  Image expected = offscreen({"0=0.25", "1=1"});
  EXPECT_TRUE(shown == expected) << "the window after the clicks differs from the offscreen rendering";
  Image savedImage;
  std::string error;
  ASSERT_TRUE(readPngFile(saved, savedImage.width, savedImage.height, savedImage.pixels, error)) << error;
  EXPECT_TRUE(savedImage == expected);
}

TEST_F(EditorWindow, OptionMenuChoosesFromItsOwnPopUpWindow) {
  startHost();
  pointerTo(kMenuRect.left + 10, kMenuRect.top + 8);
  button(true);
  button(false);
  // The list opens below the menu, reaching past the editor's window: the
  // second entry lies under the frame's bottom edge.
  int entryHeight = 10 + 6;
  pointerTo(kMenuRect.left + 10, kMenuRect.bottom + 1 + entryHeight + entryHeight / 2);
  button(true);
  button(false);
  auto calls = stopHost();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].first, kMenuTag);
  EXPECT_EQ(calls[0].second, 1.0f);
}

}  // namespace
