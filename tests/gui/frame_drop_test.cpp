// Drags and drops given to a frame reach the view under the point and no
// other, and a label written against the container shows what was dropped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gui/c_drag_container.h"
#include "platform/gui/c_frame.h"
#include "test_support.h"
#include "tests/gui/fixtures/fixture_drop_label.h"

namespace {

// Sends drags and drops to a CFrame at chosen points and compares the calls its views receive, in
// order, with a written list. RecordingView appends an Event for each call to a log shared by the
// views, so one comparison shows the right call, the right point and the absence of others. Enter,
// move and leave depend on the view hovered before, so the order of calls on the frame matters.
// The last test uses FixtureDropLabel in place of the recording views.
struct Event {
  std::string what;  // view name and call
  CPoint where;
  bool operator==(const Event&) const = default;
};

void PrintTo(const Event& e, std::ostream* os) { *os << e.what << "@" << e.where.h << "," << e.where.v; }

// Holds the log by reference, so the log must outlive the view. takes is the answer onDrop gives
// the frame.
class RecordingView : public CView {
 public:
  RecordingView(const char* name, const CRect& size, std::vector<Event>& log, bool takes = true)
      : CView(size), name_(name), log_(log), takes_(takes) {}
  bool onDrop(CDrawContext*, CDragContainer* drag, const CPoint& where) override {
    long size = 0, type = 0;
    const char* first = drag->first(size, type);
    log_.push_back({name_ + " drop " + (first ? first : ""), where});
    // takes_ is still read after this removal, so the test relies on the frame keeping the view
    // alive until onDrop returns.
    if (removeOnDrop_ && frame_) frame_->removeView(this);
    return takes_;
  }
  void onDragEnter(CDrawContext*, CDragContainer*, const CPoint& where) override {
    log_.push_back({name_ + " enter", where});
  }
  void onDragMove(CDrawContext*, CDragContainer*, const CPoint& where) override {
    log_.push_back({name_ + " move", where});
  }
  void onDragLeave(CDrawContext*, CDragContainer*, const CPoint& where) override {
    log_.push_back({name_ + " leave", where});
  }
  bool removeOnDrop_ = false;

 private:
  std::string name_;
  std::vector<Event>& log_;
  bool takes_;
};

// Views a and b overlap from (40,40) to (60,60). a accepts drops and b refuses them, so the result
// of drop() also tells who was asked. TearDown deletes the frame while log still exists, as the
// views refer to it.
class FrameDrop : public testing::Test {
 protected:
  void SetUp() override {
    frame = new CFrame(CRect(0, 0, 200, 120), nullptr, nullptr);
    a = add(new RecordingView("a", CRect(10, 10, 60, 60), log));
    // b lies over a's bottom right corner; it was added later, so it is on top.
    b = add(new RecordingView("b", CRect(40, 40, 120, 100), log, false));
    hidden = add(new RecordingView("hidden", CRect(130, 10, 190, 60), log));
    // Without this, the view would be the target at (150,30).
    hidden->setVisible(false);
    drag.add(CDragContainer::kFile, "/tmp/cab.wav");
  }
  void TearDown() override { delete frame; }

  RecordingView* add(RecordingView* v) {
    frame->addView(v);
    return v;
  }

  CFrame* frame = nullptr;
  std::vector<Event> log;
  RecordingView *a = nullptr, *b = nullptr, *hidden = nullptr;
  CDragContainer drag;
};

TEST_F(FrameDrop, DropGoesToTheTopmostVisibleViewUnderThePoint) {
  struct Case {
    CPoint where;
    const char* target;  // null: no view gets it
    bool taken;
  };
  // Left and top edges belong to a view, right and bottom edges do not: (10,10) hits a and
  // (119,99) hits b, but (120,99) hits nothing. At (50,50) b refuses, and the drop is not offered
  // to a underneath.
  const Case cases[] = {
      {{20, 20}, "a", true},      {{10, 10}, "a", true},      {{59, 59}, "b", false}, {{50, 50}, "b", false},
      {{119, 99}, "b", false},    {{120, 99}, nullptr, false}, {{60, 20}, nullptr, false},
      {{150, 30}, nullptr, false}, {{-1, 20}, nullptr, false},  {{500, 500}, nullptr, false},
  };
  for (const Case& c : cases) {
    log.clear();
    CView* expected = c.target ? (std::string(c.target) == "a" ? static_cast<CView*>(a) : b) : nullptr;
    EXPECT_EQ(frame->getDropTarget(c.where), expected) << c.where.h << "," << c.where.v;
    EXPECT_EQ(frame->drop(&drag, c.where), c.taken) << c.where.h << "," << c.where.v;
    std::vector<Event> want;
    if (c.target) want.push_back({std::string(c.target) + " drop /tmp/cab.wav", c.where});
    // Comparing the whole log also proves that no second view was called. The point arrives in
    // frame coordinates, not relative to the view.
    EXPECT_EQ(log, want) << c.where.h << "," << c.where.v;
  }
}

TEST_F(FrameDrop, DragEntersMovesAndLeavesViewsInTurn) {
  frame->dragEnter(&drag, {20, 20});
  frame->dragMove(&drag, {25, 20});
  frame->dragMove(&drag, {50, 50});   // onto b, over a
  frame->dragMove(&drag, {150, 30});  // the hidden view is not there
  frame->dragMove(&drag, {20, 20});
  frame->dragLeave(&drag, {20, 20});
  frame->dragLeave(&drag, {20, 20});  // nothing is left twice
  // A move onto another view gives the old one a leave and the new one an enter, both with the new
  // point, and no move besides. At (150,30) b is left and nobody is entered, so the return to
  // (20,20) enters a again.
  std::vector<Event> want = {{"a enter", {20, 20}}, {"a move", {25, 20}}, {"a leave", {50, 50}},
                             {"b enter", {50, 50}}, {"b leave", {150, 30}}, {"a enter", {20, 20}},
                             {"a leave", {20, 20}}};
  EXPECT_EQ(log, want);
}

TEST_F(FrameDrop, DropElsewhereLeavesTheHoveredView) {
  frame->dragEnter(&drag, {20, 20});
  // Only b lies at (80,80). The hovered a gets its leave before b gets the drop, and b gets no
  // enter first. The result is false because b refuses.
  EXPECT_FALSE(frame->drop(&drag, {80, 80}));
  frame->dragLeave(&drag, {80, 80});  // the drag is over; nobody hears of it
  std::vector<Event> want = {{"a enter", {20, 20}}, {"a leave", {80, 80}}, {"b drop /tmp/cab.wav", {80, 80}}};
  EXPECT_EQ(log, want);
}

TEST_F(FrameDrop, ViewMayRemoveItselfWhileTakingTheDrop) {
  a->removeOnDrop_ = true;
  frame->dragEnter(&drag, {20, 20});
  // The view's answer comes back even though the view has left the frame by then.
  EXPECT_TRUE(frame->drop(&drag, {20, 20}));
  EXPECT_FALSE(frame->isChild(a));
  EXPECT_EQ(frame->getDropTarget({20, 20}), nullptr);
}

TEST(DropLabel, ShowsTheFirstItemCutTo255AndReportsEveryDrop) {
  // Declared before the frame, and so destroyed after it: the label's callback keeps a reference
  // to this list.
  std::vector<std::pair<long, long>> reports;
  CFrame frame(CRect(0, 0, 100, 40), nullptr, nullptr);
  auto* label = new FixtureDropLabel(CRect(0, 0, 100, 20), "Empty",
                                     [&](long count, long type) { reports.emplace_back(count, type); });
  frame.addView(label);
  // 300 characters in all, of which the label shows the first 255.
  std::string longPath = "/" + std::string(299, 'p');
  CDragContainer drag;
  drag.add(CDragContainer::kFile, longPath);
  drag.add(CDragContainer::kText, "second");
  long size = 0, type = 0;
  drag.first(size, type);
  drag.next(size, type);  // a walk under way: the label starts again

  frame.dragEnter(&drag, {5, 5});
  EXPECT_TRUE(label->isHovered());
  EXPECT_EQ(frame.getCursor(), kCursorCopy);
  EXPECT_TRUE(frame.drop(&drag, {5, 5}));
  EXPECT_EQ(std::string(label->getText()), longPath.substr(0, 255));
  EXPECT_TRUE(label->isHovered());  // until a later drag leaves it

  CDragContainer none;
  frame.dragEnter(&none, {5, 5});
  frame.dragLeave(&none, {5, 5});
  EXPECT_FALSE(label->isHovered());
  EXPECT_EQ(frame.getCursor(), kCursorNotAllowed);
  // An empty container is still delivered and taken. The callback hears of it with count 0 and
  // type kUnknown.
  EXPECT_TRUE(frame.drop(&none, {5, 5}));
  EXPECT_EQ(std::string(label->getText()), longPath.substr(0, 255));  // nothing to show: unchanged
  // Each report holds the number of items and the type of the first one; the second item's text
  // type does not appear.
  std::vector<std::pair<long, long>> want = {{2, CDragContainer::kFile}, {0, CDragContainer::kUnknown}};
  EXPECT_EQ(reports, want);
}

}  // namespace
