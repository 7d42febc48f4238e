// Tumbra's slot actions: the load button through the file dialog, the file
// menus and previous/next through the editor, solo, link, latency and the
// editor sync commands, each with and without an editor.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/tumbra/tumbra_editor_fake.h"
#include "tumbra/tumbra_parameter_index.h"

namespace {

using tumbra_fake::ActionProbe;
using tumbra_fake::FakeEditor;
using tumbra_fake::ScriptedDialog;

// A folder of three impulse files (a.wav, b.wav, c.wav) and the packed
// transforms the loader makes of them.
class CabFolder {
 public:
  // Writes the files and records what the loader makes of each. Seeds 1 to 4 give impulses of 300,
  // 400, 500 and 600 samples with their own content, so a spectrum tells which file a slot plays.
  // The references come from the same loader through a separate probe, which is why tests can
  // compare spectra for exact equality.
  CabFolder() {
    // The process id keeps test processes running in parallel out of each other's folder. Two
    // CabFolders alive in one process would share it, and the first to go would delete the other's
    // files.
    dir_ = std::filesystem::temp_directory_path() / ("tumbra_actions_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    auto referenceOwner = std::make_unique<ActionProbe>();
    ActionProbe& reference = *referenceOwner;
    int seed = 1;
    for (const char* name : {"a.wav", "b.wav", "c.wav", "cab one.wav"}) {
      // EXPECT, not ASSERT: the fatal macros return from the function, which does not compile in a
      // constructor.
      EXPECT_TRUE(tumbra_test::writeFloatWav(path(name), tumbra_test::testImpulse(200 + 100 * seed, seed), 44100));
      reference.loadImpulse(1, path(name).c_str());
      spectra_[name] = reference.spectrumOf(1);
      ++seed;
    }
  }
  // The error_code overload reports a failed removal through ec and does not throw, which would
  // terminate the process from a destructor.
  ~CabFolder() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  // The trailing slash is part of the contract: path() appends the bare name to it, and tests
  // compare it with the folder stored in the program.
  std::string folder() const { return dir_.string() + "/"; }
  std::string path(const std::string& name) const { return folder() + name; }
  // The name has to be one the constructor wrote; operator[] would add an empty spectrum for
  // another one, which is also why this is not const.
  const std::vector<double>& spectrum(const std::string& name) { return spectra_[name]; }

 private:
  std::filesystem::path dir_;
  std::map<std::string, std::vector<double>> spectra_;
};

// Just a recognisable non-null handle to compare against. It is const, not constexpr, because
// reinterpret_cast is not allowed in a constant expression.
HWND const kHostWindow = reinterpret_cast<HWND>(0x5150);

// Numbering to keep in mind: fileOf, folderOf, spectrumOf, menuIndexOf, setSlotFile and
// loadImpulse count slots from 1, while slot(), activeFlag(), linkedFlag() and the arrays count
// from 0. For slot k from 1, the parameters are 17+k load, 35+k on/off, 49+k menu, 55+k previous,
// 61+k next and 73+k solo; 81 to 83 link the pairs 1-2, 3-4 and 5-6. So 19 is the load button of
// slot 2, which is slot(1).
class TumbraActions : public ::testing::Test {
 protected:
  void SetUp() override {
    win32_stub::setForegroundWindow(kHostWindow);
    t = std::make_unique<ActionProbe>();
  }
  void TearDown() override { win32_stub::setForegroundWindow(nullptr); }

  // The editor attached and showing slot k's folder, as after a file choice.
  void withEditorShowing(int k, const std::string& file) {
    // The order matters: a sync without an editor does nothing, and the sync looks up the slot's
    // stored file in its stored folder, so both must be set first. Clearing the log last lets
    // tests count only the calls of their own action.
    t->attachEditor(&editor);
    t->setSlotFile(k, files.folder(), file);
    t->setParameter(tumbra_param::kSyncCabMenu, static_cast<float>(k));
    editor.calls.clear();
  }

  CabFolder files;
  FakeEditor editor;
  // Declared after editor, so destroyed before it: the probe holds a pointer to the fake while
  // attached.
  std::unique_ptr<ActionProbe> t;
};

// --- load button ---------------------------------------------------------------

TEST_F(TumbraActions, ConfirmedLoadStoresTheFileAndItsFolderAndSwitchesTheSlotOn) {
  ScriptedDialog dialog(kHostWindow);
  dialog.answer = files.path("cab one.wav");
  ASSERT_EQ(t->window(), kHostWindow);
  t->setParameter(19, 1.0f);

  EXPECT_EQ(t->fileOf(2), "cab one.wav");
  EXPECT_EQ(t->folderOf(2), files.folder());  // with its final separator
  EXPECT_EQ(t->spectrumOf(2), files.spectrum("cab one.wav"));
  EXPECT_EQ(t->getParameter(37), 1.0f);
  EXPECT_EQ(t->current().bypass[1], 1.0f);
  EXPECT_EQ(t->slot(1).enabled.load(), 1);

  ASSERT_EQ(dialog.requests.size(), 1u);
  // Refers into the request list, which the second press may reallocate; do not read r after that
  // press.
  const FileDialogRequest& r = dialog.requests[0];
  EXPECT_EQ(r.caption, "Test for open file selector");
  EXPECT_EQ(r.initialFolder, "");  // the slot had no folder yet
  ASSERT_EQ(r.filters.size(), 2u);
  EXPECT_EQ(r.filters[0].name, "Wave File");
  EXPECT_EQ(r.filters[0].patterns, (std::vector<std::string>{"*.wav", "*.WAV"}));
  EXPECT_EQ(r.filters[1].patterns, std::vector<std::string>{"*"});
  // The host window is disabled while the dialog is up, which makes it modal, and must be enabled
  // again afterwards, on cancel too.
  EXPECT_FALSE(dialog.windowEnabledDuring[0]);
  EXPECT_TRUE(IsWindowEnabled(kHostWindow));

  // The next choice starts in the slot's folder.
  t->setParameter(19, 1.0f);
  EXPECT_EQ(dialog.requests[1].initialFolder, files.folder());
}

TEST_F(TumbraActions, CancelledLoadChangesNothingButStillSwitchesTheSlotOn) {
  ScriptedDialog dialog(kHostWindow);
  // Both calls are needed for a loaded slot: setSlotFile only writes the names into the program,
  // loadImpulse only provides the sound checked at the end.
  t->setSlotFile(1, files.folder(), "a.wav");
  t->loadImpulse(1, files.path("a.wav").c_str());
  const TumbraProgram before = t->current();
  t->setParameter(18, 1.0f);
  ASSERT_EQ(dialog.requests.size(), 1u);
  EXPECT_FALSE(dialog.windowEnabledDuring[0]);
  EXPECT_TRUE(IsWindowEnabled(kHostWindow));
  EXPECT_EQ(std::memcmp(t->current().folder, before.folder, sizeof before.folder), 0);
  EXPECT_EQ(std::memcmp(t->current().fileName, before.fileName, sizeof before.fileName), 0);
  EXPECT_EQ(t->spectrumOf(1), files.spectrum("a.wav"));
  EXPECT_EQ(t->slot(0).enabled.load(), 1);
}

TEST_F(TumbraActions, ReleaseOfTheButtonOpensNoDialogAndSwitchesTheSlotOn) {
  ScriptedDialog dialog(kHostWindow);
  t->setParameter(23, 0.0f);
  t->setParameter(22, 0.5f);  // not above 0.5
  EXPECT_TRUE(dialog.requests.empty());
  EXPECT_EQ(t->slot(5).enabled.load(), 1);
  EXPECT_EQ(t->slot(4).enabled.load(), 1);
}

TEST_F(TumbraActions, LoadIntoALinkedSlotLoadsThePartnerWithoutSwitchingItOn) {
  ScriptedDialog dialog(kHostWindow);
  dialog.answer = files.path("b.wav");
  t->setParameter(81, 1.0f);  // neither slot has a file: only the flag
  ASSERT_EQ(t->linkedFlag(0), 1);
  // Linking two empty slots leaves them off, so the 1 found for this slot below can only come from
  // the load.
  ASSERT_EQ(t->slot(0).enabled.load(), 0);
  t->setParameter(18, 1.0f);
  for (int k : {1, 2}) {
    EXPECT_EQ(t->fileOf(k), "b.wav") << k;
    EXPECT_EQ(t->folderOf(k), files.folder()) << k;
    EXPECT_EQ(t->spectrumOf(k), files.spectrum("b.wav")) << k;
  }
  EXPECT_EQ(t->slot(0).enabled.load(), 1);
  EXPECT_EQ(t->slot(1).enabled.load(), 0);
}

TEST_F(TumbraActions, LoadWithAnEditorRefreshesTheMenusOfTheSlotAndItsPartner) {
  ScriptedDialog dialog(kHostWindow);
  dialog.answer = files.path("c.wav");
  t->attachEditor(&editor);
  t->setParameter(83, 1.0f);
  t->setParameter(22, 1.0f);
  EXPECT_EQ(editor.cabFolder[4], files.folder());  // 9999 before the listing
  // 54 and 55 are the file menus of slots 5 and 6. A count of exactly one also catches a folder
  // listed twice for one load.
  EXPECT_EQ(editor.count("fill 54 " + files.folder()), 1u);
  EXPECT_EQ(editor.count("fill 55 " + files.folder()), 1u);
  EXPECT_EQ(t->menuIndexOf(5), 2);
  EXPECT_EQ(t->menuIndexOf(6), 2);
}

// A folder in the record that no longer exists is not offered to the
// dialog, which then opens on its own default.
TEST_F(TumbraActions, MissingFolderIsNotTheDialogsStart) {
  ScriptedDialog dialog(kHostWindow);
  t->setSlotFile(3, "/nonexistent/tumbra/", "x.wav");
  t->setParameter(20, 1.0f);
  ASSERT_EQ(dialog.requests.size(), 1u);
  EXPECT_EQ(dialog.requests[0].initialFolder, "");
}

// --- file menu, previous, next ---------------------------------------------------

TEST_F(TumbraActions, MenuChoiceLoadsTheEntryTheMenuShows) {
  withEditorShowing(1, "a.wav");
  // The listing is sorted by name: "c.wav" precedes "cab one.wav" because '.' sorts before 'a'.
  // The indices 0 to 3 in the tests below depend on this order.
  ASSERT_EQ(editor.menu[0].size(), 4u);  // a, b, c, cab one
  editor.current[0] = 2;                  // the user picks c.wav
  t->setParameter(50, 2.0f);
  EXPECT_EQ(t->fileOf(1), "c.wav");
  EXPECT_EQ(t->menuIndexOf(1), 2);
  EXPECT_EQ(t->spectrumOf(1), files.spectrum("c.wav"));
  EXPECT_EQ(t->slot(0).enabled.load(), 0);  // a choice does not switch the slot on
}

TEST_F(TumbraActions, MenuChoiceOnALinkedSlotMovesOnlyThePartnersIndex) {
  withEditorShowing(1, "a.wav");
  t->setSlotFile(2, files.folder(), "b.wav");
  t->setParameter(tumbra_param::kSyncCabMenu, 2.0f);
  // With a file in both slots the first of the pair wins, so b.wav is replaced in slot 2.
  t->setParameter(81, 1.0f);  // both now play a.wav
  editor.current[0] = 2;
  t->setParameter(50, 2.0f);
  EXPECT_EQ(t->spectrumOf(2), files.spectrum("c.wav"));
  EXPECT_EQ(t->menuIndexOf(2), 2);
  // Unlike the load button, a menu choice leaves the partner's stored name behind its sound: it
  // plays c.wav while the program still says a.wav.
  EXPECT_EQ(t->fileOf(2), "a.wav");  // its name in the program stays
}

// One press of next (62) or previous (56) on slot 1, starting from a menu entry where -1 means
// nothing selected.
struct StepCase {
  VstInt32 index;
  int startEntry;
  const char* expectedFile;
  int expectedIndex;
};

void PrintTo(const StepCase& c, std::ostream* os) { *os << c.index << " from " << c.startEntry; }

// WithParamInterface adds the parameter to the existing fixture, so the step cases share its setup
// and helpers.
class TumbraStep : public TumbraActions, public ::testing::WithParamInterface<StepCase> {};

TEST_P(TumbraStep, StepsTheMenuAndLoadsTheNewEntry) {
  const StepCase c = GetParam();
  withEditorShowing(1, "a.wav");
  editor.current[0] = c.startEntry;
  t->setParameter(c.index, 1.0f);
  EXPECT_EQ(t->fileOf(1), c.expectedFile);
  EXPECT_EQ(t->menuIndexOf(1), c.expectedIndex);
  EXPECT_EQ(t->spectrumOf(1), files.spectrum(c.expectedFile));
}

// With four entries, next from 3 wraps to 0 and previous from 0 wraps to 3. With nothing selected,
// next takes the first entry and previous the last; plain arithmetic modulo 4 would put previous
// from -1 at 2.
INSTANTIATE_TEST_SUITE_P(Wrap, TumbraStep,
                         ::testing::Values(StepCase{62, 0, "b.wav", 1}, StepCase{62, 3, "a.wav", 0},
                                           StepCase{62, -1, "a.wav", 0}, StepCase{56, 0, "cab one.wav", 3},
                                           StepCase{56, -1, "cab one.wav", 3}, StepCase{56, 2, "b.wav", 1}));

TEST_F(TumbraActions, StepsNeedAPressAndAnEditor) {
  t->setSlotFile(1, files.folder(), "a.wav");
  t->setParameter(62, 1.0f);  // no editor: nothing
  t->setParameter(50, 1.0f);
  // The slot has a file name by now, so silence shows that neither the step nor the menu choice
  // loaded it.
  EXPECT_TRUE(t->slotSilent(1));
  withEditorShowing(1, "a.wav");
  t->setParameter(62, 0.5f);  // not pressed
  EXPECT_EQ(t->fileOf(1), "a.wav");
  EXPECT_EQ(editor.count("next 0"), 0u);
}

TEST_F(TumbraActions, LinkedStepPlaysTheSlotsFileInThePartnerAndStepsThePartnersMenu) {
  withEditorShowing(1, "a.wav");
  t->setParameter(81, 1.0f);
  editor.current[1] = 2;  // the partner's menu shows c.wav
  t->setParameter(62, 1.0f);
  EXPECT_EQ(t->fileOf(1), "b.wav");
  // Sound and name come from different places: the partner plays the file slot 1 stepped to (entry
  // 0 to 1), while its name follows its own menu (entry 2 to 3).
  EXPECT_EQ(t->spectrumOf(2), files.spectrum("b.wav"));
  EXPECT_EQ(t->fileOf(2), "cab one.wav");  // one step from its own entry
  EXPECT_EQ(t->menuIndexOf(2), 3);
}

TEST_F(TumbraActions, WithTheWindowClosedStepsReloadTheCurrentFile) {
  withEditorShowing(1, "b.wav");
  editor.windowOpen = false;
  const std::int32_t index = t->menuIndexOf(1);
  t->setParameter(62, 1.0f);
  EXPECT_EQ(t->fileOf(1), "b.wav");
  EXPECT_EQ(t->menuIndexOf(1), index);
  // withEditorShowing stores the name without loading it, so this spectrum can only come from the
  // step itself.
  EXPECT_EQ(t->spectrumOf(1), files.spectrum("b.wav"));
}

// A slot whose folder is missing or unreadable: menu, previous and next
// load nothing and leave the program as it was.
TEST_F(TumbraActions, ActionsOnAMissingFolderLoadNothing) {
  withEditorShowing(1, "a.wav");
  t->loadImpulse(1, files.path("a.wav").c_str());
  t->setSlotFile(1, "/nonexistent/tumbra/", "a.wav");
  t->setSlotFile(2, "", "b.wav");
  const TumbraProgram before = t->current();
  // Menu, previous and next for slot 1, whose folder does not exist, then for slot 2, whose folder
  // is empty.
  for (VstInt32 index : {50, 56, 62, 51, 57, 63}) t->setParameter(index, 1.0f);
  EXPECT_EQ(std::memcmp(&t->current(), &before, sizeof before), 0);
  EXPECT_EQ(t->spectrumOf(1), files.spectrum("a.wav"));
  EXPECT_TRUE(t->slotSilent(2));
  EXPECT_EQ(editor.count("current 0") + editor.count("next 0") + editor.count("previous 0"), 0u);
}

// --- solo ----------------------------------------------------------------------

TEST_F(TumbraActions, SoloGatesTheMix) {
  using Flags = std::vector<int>;
  auto flags = [&] {
    Flags f;
    for (int k = 0; k < kTumbraSlots; ++k) f.push_back(t->activeFlag(k));
    return f;
  };
  struct Step {
    VstInt32 index;
    float value;
    Flags expected;
  };
  // The steps run on one instance and build on each other. Soloing 75 and 77 leaves slots 1 and 3
  // (from 0) open; releasing 75 leaves 3; releasing the last solo opens all six again.
  const Step steps[] = {
      {75, 1.0f, {0, 1, 0, 0, 0, 0}}, {77, 1.0f, {0, 1, 0, 1, 0, 0}}, {75, 0.0f, {0, 0, 0, 1, 0, 0}},
      {77, 0.0f, {1, 1, 1, 1, 1, 1}}, {74, 1.0f, {1, 0, 0, 0, 0, 0}},
      {74, 0.5f, {1, 1, 1, 1, 1, 1}},  // exactly 0.5 counts as released
  };
  for (const Step& s : steps) {
    t->setParameter(s.index, s.value);
    EXPECT_EQ(flags(), s.expected) << s.index << " = " << s.value;
  }
}

// --- latency -------------------------------------------------------------------

struct LatencyCase {
  float value;
  float stored;
  int samples;
};

void PrintTo(const LatencyCase& c, std::ostream* os) { *os << c.value; }

class TumbraLatency : public TumbraActions, public ::testing::WithParamInterface<LatencyCase> {};

TEST_P(TumbraLatency, WindowClosedQuantisesAndTheBlockFollowsAtTheNextCall) {
  const LatencyCase c = GetParam();
  editor.windowOpen = false;
  t->attachEditor(&editor);
  float silence[64] = {};
  float* io[2] = {silence, silence};
  // Runs one block first, so that the block length is known to be 64 before the change. The
  // parameter call only marks a reload as pending; the next processReplacing carries it out.
  t->processReplacing(io, io, 64);
  t->setParameter(80, c.value);
  EXPECT_EQ(editor.calls.back(), "param 80 " + std::to_string(c.value));  // the value as received
  EXPECT_EQ(t->getParameter(80), c.stored);
  EXPECT_EQ(t->current().latency, c.stored);
  EXPECT_EQ(t->latencySamplesValue(), static_cast<float>(c.samples));
  EXPECT_EQ(t->reloadPending(), 1);
  EXPECT_EQ(t->blockLengthValue(), 64);
  t->processReplacing(io, io, 64);
  EXPECT_EQ(t->blockLengthValue(), c.samples);
  // The reload ends by refreshing the latency label, also on the host's path.
  EXPECT_EQ(editor.calls.back(), "param 80 0.000000");
  editor.calls.clear();
  t->reloadImpulses();
  ASSERT_FALSE(editor.calls.empty());
  EXPECT_EQ(editor.calls.back(), "param 80 0.000000");
}

// The lower edge of each band is inclusive: 0.49 still gives 0.3 and 128 samples, 0.5 already
// gives 0.6 and 256.
INSTANTIATE_TEST_SUITE_P(Quantised, TumbraLatency,
                         ::testing::Values(LatencyCase{0.2f, 0.0f, 64}, LatencyCase{0.25f, 0.3f, 128},
                                           LatencyCase{0.49f, 0.3f, 128}, LatencyCase{0.5f, 0.6f, 256},
                                           LatencyCase{0.74f, 0.6f, 256}, LatencyCase{0.75f, 1.0f, 512},
                                           LatencyCase{1.0f, 1.0f, 512}));

TEST_F(TumbraActions, LatencyWithoutAnEditorIsStoredAsReceived) {
  float silence[64] = {};
  float* io[2] = {silence, silence};
  t->setParameter(80, 0.4f);
  EXPECT_EQ(t->current().latency, 0.4f);
  t->processReplacing(io, io, 64);
  // The block length is derived from the band the raw value falls in: 0.4 lies between 0.25 and
  // 0.5, hence 128.
  EXPECT_EQ(t->blockLengthValue(), 128);
}

TEST_F(TumbraActions, LatencyWithTheWindowOpenTakesTheMenusEntry) {
  t->attachEditor(&editor);
  // The last menu entry stores 1.0 although the host sends 0, so the value argument is ignored
  // while the window is open.
  editor.latencyEntry = 3;
  t->setParameter(80, 0.0f);
  EXPECT_EQ(t->getParameter(80), 1.0f);
  editor.latencyEntry = -1;  // nothing selected: nothing stored, still a reload
  float silence[64] = {};
  float* io[2] = {silence, silence};
  // Consumes the reload left by the first change, so the pending flag checked below belongs to the
  // second one.
  t->processReplacing(io, io, 64);
  t->setParameter(80, 0.0f);
  EXPECT_EQ(t->getParameter(80), 1.0f);
  EXPECT_EQ(t->reloadPending(), 1);
}

// --- link ----------------------------------------------------------------------

TEST_F(TumbraActions, LinkCopiesAFileAcrossThePairAndSwitchesBothOn) {
  // Only the second slot has a file here, so it is copied to the first. In the other pair below
  // both have one, and the first slot's file is kept.
  t->setSlotFile(2, files.folder(), "b.wav");
  t->setParameter(81, 1.0f);
  EXPECT_EQ(t->fileOf(1), "b.wav");
  EXPECT_EQ(t->folderOf(1), files.folder());
  EXPECT_EQ(t->spectrumOf(1), files.spectrum("b.wav"));
  EXPECT_EQ(t->slot(0).enabled.load(), 1);
  EXPECT_EQ(t->slot(1).enabled.load(), 1);

  t->setSlotFile(3, files.folder(), "a.wav");
  t->setSlotFile(4, files.folder(), "c.wav");
  t->setParameter(82, 1.0f);
  for (int k : {3, 4}) {
    EXPECT_EQ(t->fileOf(k), "a.wav");
    EXPECT_EQ(t->spectrumOf(k), files.spectrum("a.wav"));
  }
}

TEST_F(TumbraActions, UnlinkOnlyClearsTheFlag) {
  t->setSlotFile(5, files.folder(), "a.wav");
  t->setParameter(83, 1.0f);
  const TumbraProgram before = t->current();
  t->setParameter(83, 0.49f);
  EXPECT_EQ(t->linkedFlag(2), 0);
  EXPECT_EQ(std::memcmp(t->current().fileName, before.fileName, sizeof before.fileName), 0);
  EXPECT_EQ(t->spectrumOf(6), files.spectrum("a.wav"));
}

TEST_F(TumbraActions, LinkWithoutFilesChangesOnlyTheFlag) {
  t->setParameter(82, 1.0f);
  EXPECT_EQ(t->linkedFlag(1), 1);
  EXPECT_EQ(t->slot(2).enabled.load(), 0);
  EXPECT_EQ(t->slot(3).enabled.load(), 0);
}

// --- editor sync commands -----------------------------------------------------------

TEST_F(TumbraActions, SyncCommandsReachTheEditor) {
  t->attachEditor(&editor);
  t->setSlotFile(2, files.folder(), "c.wav");
  t->setParameter(tumbra_param::kSyncCabMenu, 2.0f);
  EXPECT_EQ(editor.count("fill 51 " + files.folder()), 1u);
  EXPECT_EQ(t->menuIndexOf(2), 2);

  t->setSlotFile(2, files.folder(), "absent.wav");
  t->setParameter(tumbra_param::kSyncCabMenu, 2.2f);  // nearest slot
  EXPECT_EQ(t->menuIndexOf(2), -1);

  t->setParameter(tumbra_param::kResetCabMenu, 6.0f);
  EXPECT_EQ(editor.count("clear 55"), 1u);

  // An index beyond the four files, planted to show that the full sync hands the program's stored
  // index to the editor as it is.
  t->current().menuIndex[3] = 77;
  t->setParameter(tumbra_param::kSyncAllCabMenus, 0.0f);
  EXPECT_EQ(editor.cabFolder[1], files.folder());
  EXPECT_EQ(editor.cabIndex[3], 77);
  EXPECT_EQ(editor.calls.back(), "param 9999 0.000000");
}

// A value such as 1.5 is equally near slots 1 and 2 and must pick neither; rounding in either
// direction would add menu calls to the log.
TEST_F(TumbraActions, HalfwaySlotValuesSelectNoSlot) {
  t->attachEditor(&editor);
  for (float s : {1.5f, 2.5f, 5.5f, std::numeric_limits<float>::quiet_NaN()}) {
    editor.calls.clear();
    t->setParameter(tumbra_param::kSyncCabMenu, s);
    t->setParameter(tumbra_param::kResetCabMenu, s);
    ASSERT_EQ(editor.calls.size(), 2u) << s;  // only the closing refreshes
    // rfind from position 0 is a starts-with test; the printed value behind the prefix differs per
    // case.
    EXPECT_EQ(editor.calls[0].rfind("param 7777", 0), 0u);
  }
}

// Without an editor nothing of the editor side runs and the program is
// unchanged.
TEST_F(TumbraActions, WithoutAnEditorSyncCommandsDoNothing) {
  // Gives slot 2 something to sync, so an index written without an editor would show up in the
  // comparison.
  t->setSlotFile(2, files.folder(), "c.wav");
  const TumbraProgram before = t->current();
  for (VstInt32 i : {7777, 8888, 9999}) t->setParameter(i, 2.0f);
  EXPECT_EQ(std::memcmp(&t->current(), &before, sizeof before), 0);
}

TEST_F(TumbraActions, EveryCallEndsWithTheEditorsRefreshOfThatIndex) {
  t->attachEditor(&editor);
  // The value 0.25 used below stays under the press threshold, so 18 opens no dialog here, where
  // none is scripted. -5 shows that an index outside the parameters is refreshed as well.
  for (VstInt32 i : {0, 18, 36, 50, 62, 74, 81, 84, -5}) {
    editor.calls.clear();
    t->setParameter(i, 0.25f);
    ASSERT_FALSE(editor.calls.empty()) << i;
    EXPECT_EQ(editor.calls.back(), "param " + std::to_string(i) + " 0.250000") << i;
  }
}

}  // namespace
