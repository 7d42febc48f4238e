// A fast drag whose whole press, motion and release reach the editor's
// event queue before one idle: the knob still follows it. The editor runs
// in this process so that the test decides when it idles.
// gtest before Xlib, whose macros (None, Bool) break its templates.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "platform/gui/host_support/host_window.h"
#include "tests/editor_support/open_editor.h"
#include "tests/gui/fixtures/fixture_editor.h"
#include "tests/gui/fixtures/fixture_effect.h"
#include "tests/gui/fixtures/fixture_layout.h"
#include "x_session.h"

namespace {

using namespace fixture;
using editor_support::automated;

class MotionBurst : public testing::Test {
 protected:
  void SetUp() override {
    XSession& x = XSession::get();
    if (!x.available()) GTEST_SKIP() << x.why();
    display = x.display();
    automated().clear();
    std::string error;
    window = HostWindow::open(kBackgroundWidth, kBackgroundHeight, "motion burst", error);
    ASSERT_TRUE(window) << error;
    effect = new FixtureEffect(editor_support::recordingHost);
    e = effect->getAeffect();
    ASSERT_EQ(e->dispatcher(e, effEditOpen, 0, 0, window->parentHandle(), 0), 1);
    editor = static_cast<FixtureEditor*>(effect->getEditor());
    idle();
  }
  void TearDown() override {
    if (!effect) return;
    e->dispatcher(e, effEditClose, 0, 0, nullptr, 0);
    delete effect;
  }

  // Lets the server deliver everything sent so far, then idles once.
  void idle() {
    XSync(display, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    window->pump();
    e->dispatcher(e, effEditIdle, 0, 0, nullptr, 0);
  }

  // Queues a pointer move to (x, y) of the editor's window, sends nothing yet.
  void motionTo(int x, int y) {
    int rx = 0, ry = 0;
    Window child;
    XTranslateCoordinates(display, window->windowId(), DefaultRootWindow(display), x, y, &rx, &ry, &child);
    XTestFakeMotionEvent(display, DefaultScreen(display), rx, ry, CurrentTime);
  }
  void button(bool down) { XTestFakeButtonEvent(display, 1, down ? True : False, CurrentTime); }

  Display* display = nullptr;
  std::unique_ptr<HostWindow> window;
  FixtureEffect* effect = nullptr;
  AEffect* e = nullptr;
  FixtureEditor* editor = nullptr;
};

TEST_F(MotionBurst, PressMotionAndReleaseBeforeOneIdleStillDragTheKnob) {
  const int x = kKnobRect.left + 20, y = kKnobRect.top + 20;
  motionTo(x + 30, y);  // beside the knob: the burst starts with a motion
  idle();
  motionTo(x, y);
  button(true);
  for (int dy = 10; dy <= 50; dy += 10) motionTo(x, y - dy);  // up a quarter of 200 px
  button(false);
  motionTo(x + 30, y - 50);  // after the release: must not move the knob
  idle();
  EXPECT_NEAR(editor->knob->getValue(), 0.25f, 1e-6);
  ASSERT_FALSE(automated().empty());
  EXPECT_EQ(automated().back().first, kKnobTag);
  EXPECT_NEAR(automated().back().second, 0.25f, 1e-6);
  EXPECT_NEAR(effect->getParameter(kKnobTag), 0.25f, 1e-6);
}

}  // namespace
