// The window that open builds: the thirty controls in build order with
// kind, tag, rectangle, image, image size and count, and initial value;
// the two cabinet labels; the commands open sends; the images' fixed sizes
// and a picture of their own for every state.
#include <string>

#include "tests/editor_support/image_strips.h"
#include "tests/gorvane_editor/gorvane_editor_fixture.h"

namespace {

using namespace gorvane_editor_test;

enum class Kind { kKnob, kOnOff, kLoad };

// Row order is build order, so a row's number is its view index and says nothing of its tag: row 2
// holds tag 12 and row 15 holds tag 19. The tag is the index of the effect's parameter.
struct Expected {
  long tag;
  Kind kind;
  // Pixels in the frame. A control is as wide as its image and as high as one picture of the
  // strip: the first row is 107 - 62 = 45 wide and 145 - 100 = 45 high, and 2835 / 63 is 45.
  int left, top, right, bottom;
  int image, imageWidth, imageHeight;
  int images;  // knob frames; 2 for the buttons
};

// Written out from the product's layout, not taken from the editor.
const Expected kControls[] = {
    {0, Kind::kKnob, 62, 100, 107, 145, 1, 45, 2835, 63},    {1, Kind::kOnOff, 100, 113, 150, 139, 3, 50, 52, 2},
    {12, Kind::kOnOff, 158, 121, 166, 129, 4, 8, 16, 2},     {2, Kind::kKnob, 185, 100, 230, 145, 1, 45, 2835, 63},
    {3, Kind::kKnob, 237, 100, 282, 145, 6, 45, 2835, 63},   {7, Kind::kKnob, 300, 100, 345, 145, 1, 45, 2835, 63},
    {4, Kind::kKnob, 351, 100, 396, 145, 1, 45, 2835, 63},   {5, Kind::kKnob, 400, 100, 445, 145, 1, 45, 2835, 63},
    {6, Kind::kKnob, 449, 100, 494, 145, 1, 45, 2835, 63},   {8, Kind::kKnob, 499, 100, 544, 145, 1, 45, 2835, 63},
    {9, Kind::kKnob, 549, 100, 594, 145, 1, 45, 2835, 63},   {11, Kind::kOnOff, 519, 27, 569, 53, 5, 50, 52, 2},
    {10, Kind::kOnOff, 519, 44, 569, 70, 5, 50, 52, 2},      {25, Kind::kOnOff, 38, 190, 65, 230, 9, 27, 80, 2},
    {26, Kind::kOnOff, 600, 190, 627, 230, 9, 27, 80, 2},    {19, Kind::kLoad, 58, 194, 111, 234, 8, 53, 80, 2},
    {20, Kind::kLoad, 388, 194, 441, 234, 8, 53, 80, 2},     {13, Kind::kOnOff, 271, 193, 295, 228, 7, 24, 70, 2},
    {14, Kind::kOnOff, 369, 193, 393, 228, 7, 24, 70, 2},    {15, Kind::kKnob, 260, 230, 305, 275, 14, 45, 1845, 41},
    {16, Kind::kKnob, 590, 230, 635, 275, 14, 45, 1845, 41}, {17, Kind::kKnob, 202, 230, 247, 275, 13, 45, 3645, 81},
    {21, Kind::kKnob, 86, 230, 131, 275, 11, 45, 1800, 40},  {23, Kind::kKnob, 144, 230, 189, 275, 12, 45, 1845, 41},
    {18, Kind::kKnob, 532, 230, 577, 275, 13, 45, 3645, 81}, {22, Kind::kKnob, 416, 230, 461, 275, 11, 45, 1800, 40},
    {24, Kind::kKnob, 474, 230, 519, 275, 12, 45, 1845, 41}, {27, Kind::kOnOff, 519, 9, 569, 35, 5, 50, 52, 2},
    {28, Kind::kKnob, 28, 230, 73, 275, 10, 45, 1845, 41},   {29, Kind::kKnob, 358, 230, 403, 275, 10, 45, 1845, 41},
};

// Tells the three classes apart by dynamic cast. Null or a view of another class records a failure
// but still comes back as kOnOff, so the caller's remaining checks run.
Kind kindOf(CView* v) {
  if (dynamic_cast<CAnimKnob*>(v)) return Kind::kKnob;
  if (dynamic_cast<CKickButton*>(v)) return Kind::kLoad;
  EXPECT_NE(dynamic_cast<COnOffButton*>(v), nullptr);
  return Kind::kOnOff;
}

TEST_F(OpenEditor, BuildsEveryControlInOrderWithItsTagPlaceImageAndValue) {
  // Values of their own, the channel first (it recalls the knobs), then
  // the knobs; the switches on. Link off, so pans and volumes stay.
  effect->setParameter(1, 1.0f);
  for (int i = 0; i < 30; ++i) {
    // Index 1 is set already, and a second change could recall other knob values. 19 and 20 are
    // the load buttons and 27 is the link. 11 keeps its starting value, which the loop over the
    // table still compares.
    if (i == 1 || i == 19 || i == 20 || i == 27 || i == 11) continue;
    const bool button = i == 10 || i == 12 || i == 13 || i == 14 || i == 25 || i == 26;
    // Gives 0.02 for index 0, 0.17 for 5 and 0.89 for 29: inside 0 to 1 and different for each
    // knob, so a control tied to the wrong parameter shows a wrong value.
    effect->setParameter(i, button ? 1.0f : 0.02f + 0.03f * static_cast<float>(i));
  }
  // Opened after the values are set, so the controls must take them from the effect as they are
  // built.
  open();
  CFrame* frame = editor->getFrame();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->getViewSize(), CRect(0, 0, 660, 500));
  ASSERT_NE(frame->getBackground(), nullptr);
  EXPECT_EQ(frame->getBackground()->getResourceId(), 128);
  // Fatal on failure, because the loop below asks the frame for views 0 to 29.
  ASSERT_EQ(frame->getNbViews(), 32) << "thirty controls and two labels";
  for (int i = 0; i < 30; ++i) {
    const Expected& e = kControls[i];
    SCOPED_TRACE("control " + std::to_string(i + 1) + ", tag " + std::to_string(e.tag));
    CView* v = frame->getView(i);
    // The editor numbers its controls in build order too, not by tag, so the same i must give the
    // same pointer from both.
    EXPECT_EQ(v, editor->control(i));
    EXPECT_EQ(kindOf(v), e.kind);
    EXPECT_EQ(v->getViewSize(), CRect(e.left, e.top, e.right, e.bottom));
    ASSERT_NE(v->getBackground(), nullptr);
    EXPECT_EQ(v->getBackground()->getResourceId(), e.image);
    EXPECT_EQ(v->getBackground()->getWidth(), e.imageWidth);
    EXPECT_EQ(v->getBackground()->getHeight(), e.imageHeight);
    auto* c = dynamic_cast<CControl*>(v);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->getTag(), e.tag);
    EXPECT_EQ(c->getListener(), editor);
    // A load button is held to a fixed 0. The others must equal the effect's float exactly, with
    // no tolerance.
    if (e.kind == Kind::kLoad) {
      EXPECT_EQ(c->getValue(), 0.0f) << "released";
      EXPECT_EQ(dynamic_cast<CKickButton*>(v)->getHeightOfOneImage(), 40);
    } else {
      EXPECT_EQ(c->getValue(), effect->getParameter(static_cast<VstInt32>(e.tag)));
    }
    if (auto* knob = dynamic_cast<CAnimKnob*>(v)) {
      EXPECT_EQ(knob->getSubPixmaps(), e.images);
      EXPECT_EQ(knob->getHeightOfOneImage(), 45);
    }
    if (auto* b = dynamic_cast<COnOffButton*>(v)) {
      EXPECT_EQ(b->getStyle(), 0);
    }
  }
  // The loop would also pass if control and effect agreed on a wrong number. These two go back to
  // the values written before open: 0.02 for tag 0 and 0.89 for tag 29.
  EXPECT_EQ(editor->control(0)->getValue(), 0.02f);
  EXPECT_EQ(editor->control(29)->getValue(), 0.02f + 0.03f * 29);
}

TEST_F(OpenEditor, OpenAddsOneLabelPerCabinetAndSendsItsThreeCommands) {
  double spectrum[2048] = {1.0};
  effect->setCabSpectrumForTest(1, spectrum);  // cabinet 2 named "Test"
  // Shows that the 1 read after open was put there by open.
  ASSERT_EQ(effect->editorOpenValue(), 0);
  open();
  EXPECT_EQ(effect->editorOpenValue(), 1);
  for (int c = 0; c < 10; ++c) EXPECT_EQ(effect->program(c).editorOpen, 1.0f);
  EXPECT_TRUE(automated().empty()) << "the commands are not automation";
  // The second label lies 330 pixels right of the first, the same distance as between the two load
  // buttons (388 - 58).
  const CRect rects[2] = {CRect(105, 201, 265, 219), CRect(435, 201, 595, 219)};
  const char* names[2] = {"Empty", "Test"};
  for (int cab = 0; cab < 2; ++cab) {
    SCOPED_TRACE(cab);
    // The labels follow the thirty controls: view 30 is cabinet 1's and view 31 is cabinet 2's.
    auto* label = dynamic_cast<CLabel*>(editor->getFrame()->getView(30 + cab));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label, editor->cabLabel(cab));
    EXPECT_EQ(label->getViewSize(), rects[cab]);
    EXPECT_STREQ(label->getText(), names[cab]);
    EXPECT_EQ(label->getFont(), 5);
    EXPECT_EQ(label->getFontColor(), (CColor{240, 214, 156, 255}));
    EXPECT_EQ(label->getBackColor(), kBlackCColor);
    EXPECT_EQ(label->getBackground(), nullptr);
  }
  EXPECT_STREQ(fontTableEntry(5).face, "Arial");
  EXPECT_EQ(fontTableEntry(5).size, 10);
}

TEST_F(OpenEditor, CloseClearsTheReferencesAndOpenBuildsAgain) {
  open();
  editor->close();
  editor->close();  // twice is harmless
  for (int i = 0; i < 30; ++i) EXPECT_EQ(editor->control(i), nullptr);
  EXPECT_EQ(editor->cabLabel(0), nullptr);
  EXPECT_EQ(effect->editorOpenValue(), 1) << "stays after close";
  // Set while no window exists, so the new window has to read it from the effect. Parameter 4 sits
  // in row 6 of the table, hence control(6) below.
  effect->setParameter(4, 0.9f);
  open();
  EXPECT_EQ(editor->getFrame()->getNbViews(), 32);
  EXPECT_EQ(editor->control(6)->getValue(), 0.9f);
}

TEST_F(OpenEditor, RepeatedOpenAndCloseKeepNoImagesOrViews) {
  EXPECT_EQ(editor_support::objectsLeftByOpenAndClose(*editor, 40), 0);
}

TEST(GorvaneEditorImages, HaveTheirFixedSizesAndEveryStateItsOwnPicture) {
  struct Size {
    int id, width, height, images;
  };
  // Image 2 is checked here although no row of kControls uses it. One picture is the strip's
  // height over its count, 70 / 2 = 35 for image 7.
  const Size sizes[] = {{1, 45, 2835, 63}, {2, 45, 2835, 63}, {3, 50, 52, 2},    {4, 8, 16, 2},     {5, 50, 52, 2},
                        {6, 45, 2835, 63}, {7, 24, 70, 2},    {8, 53, 80, 2},    {9, 27, 80, 2},    {10, 45, 1845, 41},
                        {11, 45, 1800, 40}, {12, 45, 1845, 41}, {13, 45, 3645, 81}, {14, 45, 1845, 41}};
  for (const Size& s : sizes) {
    editor_support::expectStripOfDistinctImages(s.id, s.width, s.height, s.images);
  }
  // CBitmap is reference counted: new leaves the test holding one reference, which forget gives
  // back in place of delete.
  auto* background = new CBitmap(128);
  EXPECT_EQ(background->getWidth(), 660);
  EXPECT_EQ(background->getHeight(), 500);
  background->forget();
}

}  // namespace
