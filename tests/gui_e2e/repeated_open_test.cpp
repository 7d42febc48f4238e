// Opening and closing the editor in a real window again and again leaves
// no objects, no heap and no X clients or windows behind.
// gtest before Xlib, whose macros (None, Bool) break its templates.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <malloc.h>

#include "platform/gui/c_reference_counter.h"
#include "platform/gui/host_support/host_window.h"
#include "tests/gui/fixtures/fixture_effect.h"
#include "tests/gui/fixtures/fixture_layout.h"
#include "x_leftovers.h"
#include "x_session.h"

namespace {

VstIntPtr VSTCALLBACK host(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  return opcode == audioMasterVersion ? kVstVersion : 0;
}

TEST(RepeatedOpen, LeavesNothingBehind) {
  XSession& x = XSession::get();
  if (!x.available()) GTEST_SKIP() << x.why();
  std::string error;
  auto window = HostWindow::open(fixture::kBackgroundWidth, fixture::kBackgroundHeight, "leak test", error);
  ASSERT_TRUE(window) << error;
  auto* effect = new FixtureEffect(host);
  AEffect* e = effect->getAeffect();
  auto cycle = [&] {
    ASSERT_EQ(e->dispatcher(e, effEditOpen, 0, 0, window->parentHandle(), 0), 1);
    for (int i = 0; i < 3; ++i) e->dispatcher(e, effEditIdle, 0, 0, nullptr, 0);
    e->setParameter(e, fixture::kKnobTag, 0.5f);
    e->dispatcher(e, effEditIdle, 0, 0, nullptr, 0);
    e->dispatcher(e, effEditClose, 0, 0, nullptr, 0);
    XSync(x.display(), False);
  };
  // The first rounds load fonts and Xlib's own tables once.
  for (int i = 0; i < 5; ++i) cycle();
  long objects = CReferenceCounter::liveObjects();
  std::size_t heap = mallinfo2().uordblks;
  int clients = clientCount(x.display());
  for (int i = 0; i < 40; ++i) cycle();
  EXPECT_EQ(CReferenceCounter::liveObjects(), objects);
  EXPECT_EQ(clientCount(x.display()), clients) << "an editor's display connection stayed open";
  EXPECT_EQ(childWindows(x.display(), window->windowId()).size(), 0u) << "an editor window stayed";
  // Some slack for the allocator's own bookkeeping; a leaked frame buffer
  // alone would be 40 × 134 KB.
  EXPECT_LT(mallinfo2().uordblks, heap + 64 * 1024);
  e->dispatcher(e, effClose, 0, 0, nullptr, 0);  // deletes the effect
}

}  // namespace
