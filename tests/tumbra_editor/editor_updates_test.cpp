// The editor's side of parameter changes: which control and label a
// refresh reaches and whether the frame redraws, and every slot-menu
// operation with the window open and closed.
#include <functional>
#include <limits>
#include <string>

#include "tests/tumbra_editor/tumbra_editor_fixture.h"

namespace {

using namespace tumbra_editor_test;

// One row of the refresh table. The two accessors may be null, which means the index has no
// control or no label to check. Redraw is what the frame must report after a second refresh that
// brings no new value.
struct RefreshCase {
  VstInt32 index;
  float value;  // set in the effect behind the editor's back
  std::function<CControl*(SDEditor&)> control;
  std::function<CTextLabel*(SDEditor&)> label;
  bool redraw;
};

// gtest finds this overload by the argument's type and uses it to name a failing row, in place of
// dumping the bytes of the two std::function members.
void PrintTo(const RefreshCase& c, std::ostream* os) { *os << "index " << c.index; }

class Refresh : public OpenEditor, public ::testing::WithParamInterface<RefreshCase> {};

// The effect is changed while detached, so the control still holds its old value when the refresh
// comes. A match afterwards shows that the refresh read the effect itself.
TEST_P(Refresh, SetsTheControlAndLabelFromTheEffect) {
  const RefreshCase& c = GetParam();
  open();
  // The effect changes while the editor does not hear of it.
  t->attachEditor(nullptr);
  t->setParameter(c.index, c.value);
  // Attached again before the refresh, but after the change, so that only the explicit call below
  // can bring the new value to the controls.
  t->attachEditor(&editor->link());
  snapshot(*editor);  // draws and clears what is dirty
  editor->setParameter(c.index, -123.0f);  // the value passed is not used
  if (c.control) {
    EXPECT_EQ(c.control(*editor)->getValue(), t->getParameter(c.index));
  }
  if (c.label) {
    char text[64] = {};
    t->getParameterDisplay(c.index, text);
    EXPECT_STREQ(c.label(*editor)->getText(), text);
  }
  // A second refresh with nothing new: only a frame redraw makes it dirty.
  snapshot(*editor);
  // The control already holds the effect's value here, so setting it again leaves it clean. A
  // dirty frame can then only come from a redraw asked for by the refresh: expected for index 7,
  // not for index 41.
  editor->setParameter(c.index, 0.0f);
  EXPECT_EQ(editor->getFrame()->isDirty(), c.redraw);
}

// The per-slot parameters lie in blocks of six, and the array position is the index less the
// block's start: 7 is volume 6 + 1, 44 is delay 42 + 2, 71 is channel 68 + 3. Links start at 81,
// so 83 is linkButton[2]. Index 80 has a label row only, because a refresh leaves the latency menu
// alone. 53, 60 and 67 reach neither a control nor a label and must not redraw.
INSTANTIATE_TEST_SUITE_P(
    Table, Refresh,
    ::testing::Values(
        RefreshCase{2, 1.0f, [](SDEditor& e) { return e.phaseButton[2]; }, [](SDEditor& e) { return e.phaseLabel[2]; }, true},
        RefreshCase{7, 0.9f, [](SDEditor& e) { return e.volumeKnob[1]; }, [](SDEditor& e) { return e.volumeLabel[1]; }, true},
        RefreshCase{17, 0.1f, [](SDEditor& e) { return e.panKnob[5]; }, [](SDEditor& e) { return e.panLabel[5]; }, true},
        RefreshCase{18, 0.0f, [](SDEditor& e) { return e.loadButton[0]; }, nullptr, true},
        RefreshCase{27, 0.4f, [](SDEditor& e) { return e.highPassKnob[3]; }, [](SDEditor& e) { return e.highPassLabel[3]; }, true},
        RefreshCase{30, 0.3f, [](SDEditor& e) { return e.lowPassKnob[0]; }, [](SDEditor& e) { return e.lowPassLabel[0]; }, true},
        RefreshCase{41, 1.0f, [](SDEditor& e) { return e.bypassButton[5]; }, nullptr, false},
        RefreshCase{44, 0.6f, [](SDEditor& e) { return e.delayKnob[2]; }, [](SDEditor& e) { return e.delayLabel[2]; }, true},
        RefreshCase{48, 0.2f, [](SDEditor& e) { return e.outputKnob; }, [](SDEditor& e) { return e.outputLabel; }, true},
        RefreshCase{49, 0.0f, [](SDEditor& e) { return e.onOffButton; }, [](SDEditor& e) { return e.onOffLabel; }, true},
        RefreshCase{71, 1.0f, [](SDEditor& e) { return e.channelButton[3]; }, [](SDEditor& e) { return e.channelLabel[3]; }, true},
        RefreshCase{78, 1.0f, [](SDEditor& e) { return e.soloButton[4]; }, nullptr, false},
        RefreshCase{80, 1.0f, nullptr, [](SDEditor& e) { return e.latencyLabel; }, true},
        RefreshCase{82, 1.0f, [](SDEditor& e) { return e.linkButton[1]; }, nullptr, true},
        RefreshCase{0, 1.0f, [](SDEditor& e) { return e.phaseButton[0]; }, [](SDEditor& e) { return e.phaseLabel[0]; }, true},
        RefreshCase{47, 0.7f, [](SDEditor& e) { return e.delayKnob[5]; }, [](SDEditor& e) { return e.delayLabel[5]; }, true},
        RefreshCase{73, 1.0f, [](SDEditor& e) { return e.channelButton[5]; }, [](SDEditor& e) { return e.channelLabel[5]; }, true},
        RefreshCase{79, 1.0f, [](SDEditor& e) { return e.soloButton[5]; }, nullptr, false},
        RefreshCase{83, 1.0f, [](SDEditor& e) { return e.linkButton[2]; }, nullptr, true},
        RefreshCase{53, 0.0f, nullptr, nullptr, false}, RefreshCase{60, 0.0f, nullptr, nullptr, false},
        RefreshCase{67, 0.0f, nullptr, nullptr, false}));

// Slot 2 is given three files with the middle one selected, so that a clear, a new listing and a
// step in either direction would each show up in one of the checks.
TEST_F(OpenEditor, LatencyRefreshLeavesTheMenuAndPrivateIndicesChangeNothing) {
  WavFolder files;
  files.wav("a.wav", 1);
  files.wav("b.wav", 2);
  files.wav("c.wav", 3);
  t->setSlotFile(2, files.folder(), "b.wav");
  // The kept index is counted from 0 in the listed order, so 1 is b.wav. It has to be in the
  // program before the window opens and fills the menu.
  t->current().menuIndex[1] = 1;
  open();
  const long entry = editor->latencyMenu->getCurrent();
  editor->setParameter(80, 3.0f);
  EXPECT_EQ(editor->latencyMenu->getCurrent(), entry);
  // Draws once so that the frame starts clean; the latency refresh above would otherwise leave it
  // dirty and fail the first check in the loop.
  snapshot(*editor);
  // The value 2 would name slot 2 wherever an index reads it as a slot.
  for (VstInt32 i : {7777, 8888, 9999, 84, -1, -7777, -8888, -5600, -6200, std::numeric_limits<VstInt32>::min()}) {
    editor->setParameter(i, 2.0f);
    EXPECT_FALSE(editor->getFrame()->isDirty()) << i;
    EXPECT_EQ(editor->cabMenu[1]->getNbEntries(), 3) << i;
    EXPECT_EQ(editor->cabMenu[1]->getCurrent(), 1) << i;
    EXPECT_EQ(t->fileOf(2), "b.wav") << i;
  }
  // Nor through the host, which may send any index.
  for (VstInt32 i : {-5600, -6200, -8888}) {
    t->setParameter(i, 2.0f);
    // Work that was put off is applied at idle, so the checks come after it; without this call a
    // deferred clear or step would go unnoticed.
    editor->idle();
    EXPECT_EQ(editor->cabMenu[1]->getNbEntries(), 3) << i;
    EXPECT_EQ(editor->cabMenu[1]->getCurrent(), 1) << i;
    EXPECT_EQ(t->fileOf(2), "b.wav") << i;
  }
}

// The name and index start with marker values that must survive. This differs from an open window
// with an empty menu, where a step does write the index.
TEST(TumbraEditorClosed, RefreshesAndControlOperationsChangeNothing) {
  EditorProbe t;
  SDEditor& e = editorOf(t);
  e.setParameter(6, 1.0f);  // no frame: nothing to reach
  char name[64] = "kept.wav";
  std::int32_t index = 42;
  e.getCurrentCab(0, name, sizeof name, index);
  e.nextCab(1, name, sizeof name, index);
  e.previousCab(2, name, sizeof name, index);
  e.selectCabByName(50, "x.wav", index);
  e.fillCabMenu("/tmp/", 50);
  e.clearCabSlot(51);
  EXPECT_STREQ(name, "kept.wav");
  EXPECT_EQ(index, 42);
}

// A latency parameter value and the menu entry, counted from 0, that it must give.
struct LatencyCase {
  float value;
  int entry;
};

class LatencyClosed : public ::testing::TestWithParam<LatencyCase> {};

// With no window there is no menu to ask, so the entry has to come from the value alone.
TEST_P(LatencyClosed, QuantisesTheValue) {
  EditorProbe t;
  EXPECT_EQ(editorOf(t).updateLatencyDisplay(GetParam().value), GetParam().entry) << GetParam().value;
}

INSTANTIATE_TEST_SUITE_P(Boundaries, LatencyClosed,
                         ::testing::Values(LatencyCase{0.2499f, 0}, LatencyCase{0.25f, 1}, LatencyCase{0.4999f, 1},
                                           LatencyCase{0.5f, 2}, LatencyCase{0.7499f, 2}, LatencyCase{0.75f, 3},
                                           LatencyCase{1.0f, 3}));

// While the window is open the argument is ignored: 0.0 and 1.0 would give entries 0 and 3 by
// value, yet both calls answer with the menu's own entry, 2.
TEST_F(OpenEditor, WithTheWindowOpenTheLatencyMenuDecides) {
  open();
  editor->latencyMenu->setCurrent(2);
  EXPECT_EQ(editor->updateLatencyDisplay(0.0f), 2);
  EXPECT_EQ(editor->updateLatencyDisplay(1.0f), 2);
  // The user's choice through the menu: the raw entry index reaches the
  // effect, which stores that entry's latency.
  editor->latencyMenu->chooseEntry(3);
  EXPECT_EQ(t->getParameter(80), 1.0f);
  EXPECT_EQ(t->current().latency, 1.0f);
}

// A folder with a file per case worth telling apart: letter case, a name
// too long for the program's field, a file that is not WAV.
class Menus : public OpenEditor {
 protected:
  // The files are written before the window opens and in an order that differs from the listed
  // one, so a menu that kept the order of creation would fail.
  void SetUp() override {
    OpenEditor::SetUp();
    files.wav("b.wav", 1);
    files.wav("A.WAV", 2);
    files.wav("c.Wav", 3);
    files.wav(std::string(64, 'n') + ".wav", 4);  // 68 characters: not listed
    // 63 characters and the terminator exactly fill a field of 64, so this is the longest name
    // that can be kept whole.
    files.wav(std::string(59, 'm') + ".wav", 5);  // 63 characters: listed
    files.file("notes.txt");
    open();
  }
  // Lists the test folder in one slot, counted from 0. The indices must be set first, because the
  // fill selects its entry from the editor's copy of them. setCabIndices takes all six at once, so
  // the other slots' copies become 0. The slot is named to the editor as 50 + slot.
  void fill(int slot, std::int32_t cabIndex) {
    std::int32_t indices[6] = {};
    indices[slot] = cabIndex;
    editor->setCabIndices(indices);
    editor->fillCabMenu(files.folder().c_str(), 50 + slot);
  }
  std::vector<std::string> entries(int slot) {
    std::vector<std::string> out;
    for (int i = 0; i < editor->cabMenu[slot]->getNbEntries(); ++i) out.push_back(editor->cabMenu[slot]->getEntry(i));
    return out;
  }
  WavFolder files;
};

// Four of the six files are listed. A.WAV precedes b.wav because case is ignored in the order, and
// index 1 therefore selects b.wav.
TEST_F(Menus, FillListsTheFolderInItsOrderAndSelectsTheKeptIndex) {
  fill(0, 1);
  EXPECT_EQ(entries(0), (std::vector<std::string>{"A.WAV", "b.wav", "c.Wav", std::string(59, 'm') + ".wav"}));
  EXPECT_EQ(editor->cabMenu[0]->getCurrent(), 1);
  EXPECT_TRUE(editor->cabMenu[0]->getMouseEnabled());
  EXPECT_TRUE(editor->previousButton[0]->getMouseEnabled());
  EXPECT_TRUE(editor->nextButton[0]->getMouseEnabled());
  fill(0, 5);  // past the list: the first entry stays selected
  EXPECT_EQ(editor->cabMenu[0]->getCurrent(), 0);
  fill(0, -1);
  EXPECT_EQ(editor->cabMenu[0]->getCurrent(), 0);
}

// An empty listing leaves the menu and its buttons enabled with no entry selected, unlike
// clearCabSlot, which disables them.
TEST_F(Menus, AMissingOrOverlongFolderGivesAnEmptyUsableMenu) {
  // Fills the slot first, so that the empty menu below is the result of the failed listing and not
  // the state it started in.
  fill(2, 0);
  editor->fillCabMenu("/no/such/folder/", 52);
  EXPECT_EQ(editor->cabMenu[2]->getNbEntries(), 0);
  EXPECT_EQ(editor->cabMenu[2]->getCurrent(), -1);
  EXPECT_TRUE(editor->cabMenu[2]->getMouseEnabled());
  EXPECT_TRUE(editor->nextButton[2]->getMouseEnabled());
  EXPECT_STREQ(editor->pathLabel[2]->getText(), ".../no/such/folder/");

  // 1019 characters leave no room for the pattern and its terminator; the
  // folder's start is a real folder, which a cut pattern would list.
  std::string overlong = files.folder() + std::string(1019 - files.folder().size(), '/');
  editor->fillCabMenu(overlong.c_str(), 52);
  EXPECT_EQ(editor->cabMenu[2]->getNbEntries(), 0);
  // One character less fits. The extra slashes still name the same folder, so its four files are
  // listed and the limit is shown from both sides.
  std::string fits = files.folder() + std::string(1018 - files.folder().size(), '/');
  editor->fillCabMenu(fits.c_str(), 52);
  EXPECT_EQ(editor->cabMenu[2]->getNbEntries(), 4);
}

// The menu has four entries, 0 to 3. Next from 3 wraps to 0, previous from 0 wraps to 3, and one
// more previous gives 2.
TEST_F(Menus, StepsWrapAroundAndWriteBoundedNames) {
  fill(1, 3);
  char name[64] = {};
  // The index is a result and not an input: 99 is no entry, and the step still starts from the
  // menu's selection.
  std::int32_t index = 99;
  editor->nextCab(1, name, sizeof name, index);
  EXPECT_EQ(index, 0);
  EXPECT_STREQ(name, "A.WAV");
  editor->previousCab(1, name, sizeof name, index);
  EXPECT_EQ(index, 3);
  EXPECT_EQ(std::string(name), std::string(59, 'm') + ".wav");
  // A smaller field gets a cut, terminated name.
  char small[4];
  // Four bytes hold three characters and the terminator, so c.Wav becomes c.W. The cut affects
  // only the text written out; the selection and the index are those of the full entry.
  editor->previousCab(1, small, sizeof small, index);
  EXPECT_EQ(index, 2);
  EXPECT_STREQ(small, "c.W");
  editor->getCurrentCab(1, name, sizeof name, index);
  EXPECT_STREQ(name, "c.Wav");
  EXPECT_EQ(index, 2);
}

// Slot 4 was never filled. Next answers 0 and previous answers -1, and neither may touch the name.
TEST_F(Menus, StepsOnAnEmptyMenuLeaveTheNameAndGiveTheirIndex) {
  char name[64] = "kept.wav";
  std::int32_t index = 7;
  editor->nextCab(4, name, sizeof name, index);
  EXPECT_EQ(index, 0);
  editor->previousCab(4, name, sizeof name, index);
  EXPECT_EQ(index, -1);
  // Set back to 7, since the previous call already left -1 and the check below could not tell a
  // fresh answer from an old one.
  index = 7;
  editor->getCurrentCab(4, name, sizeof name, index);
  EXPECT_STREQ(name, "kept.wav");
  EXPECT_EQ(index, -1);  // the unchanged name is not in the menu
}

// The menu holds A.WAV, b.wav and c.Wav at 0, 1 and 2. A name that is not found gives -1 and keeps
// the old selection, so a failed lookup does not lose the user's entry.
TEST_F(Menus, SelectByNameComparesExactlyAndClearEmptiesTheSlot) {
  fill(3, 2);
  std::int32_t index = 5;
  editor->selectCabByName(53, "a.wav", index);  // the letter case counts
  EXPECT_EQ(index, -1);
  EXPECT_EQ(editor->cabMenu[3]->getCurrent(), 2);
  editor->selectCabByName(53, "b.wav", index);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(editor->cabMenu[3]->getCurrent(), 1);

  editor->clearCabSlot(53);
  EXPECT_EQ(editor->cabMenu[3]->getNbEntries(), 0);
  EXPECT_FALSE(editor->cabMenu[3]->getMouseEnabled());
  EXPECT_FALSE(editor->previousButton[3]->getMouseEnabled());
  EXPECT_FALSE(editor->nextButton[3]->getMouseEnabled());
  EXPECT_STREQ(editor->pathLabel[3]->getText(), "");
}

// The second call replaces only the folders that are long enough: the empty one and the two
// characters of xy are refused, and three characters are taken. A refused slot keeps its own
// earlier folder, so slot 1 still has /b/.
TEST(TumbraEditorCopies, ShortFoldersKeepThePreviousCopyAndIndicesAreCopiedAsTheyAre) {
  EditorProbe t;
  SDEditor& e = editorOf(t);
  const char* first[6] = {"/a/", "/b/", "/c/", "/d/", "/e/", "/f/"};
  e.setCabPaths(first);
  const char* second[6] = {"/g/", "", "/h/", "xy", "/i/", "/j/"};
  e.setCabPaths(second);
  EXPECT_EQ(e.cabFolderCopy(0), "/g/");
  EXPECT_EQ(e.cabFolderCopy(1), "/b/");
  EXPECT_EQ(e.cabFolderCopy(3), "/d/");
  // Values that fit no menu are kept unchanged. The range is applied only when a menu is filled,
  // where an unusable index selects the first entry.
  const std::int32_t indices[6] = {-1, 0, 7, 1024, -5, 3};
  e.setCabIndices(indices);
  for (int j = 0; j < 6; ++j) EXPECT_EQ(e.cabIndexCopy(j), indices[j]);
}

}  // namespace
