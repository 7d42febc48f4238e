/*
 * Tests PluginInstance against small fixture libraries built to behave well or to fail in one
 * particular way. Loading comes first, then a shared fixture opens a gain plug-in for the tests of
 * parameters, programs, chunks, processing and closing. The order load, open, resume, process,
 * suspend, close runs through them, and calls outside their proper state must return a neutral
 * result. The end covers two instances side by side and the text helpers.
 */
#include "host/lib/plugin_instance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "tests/host/host_test_support.h"

namespace {

using host_test::fixture;

// The name becomes the test's suffix, and message is a part of the error text that load must give.
struct LoadFailure {
  const char* name;
  std::string path;
  const char* message;
};

class LoadFails : public ::testing::TestWithParam<LoadFailure> {};

TEST_P(LoadFails, WithAClearMessage) {
  std::string error;
  EXPECT_EQ(PluginInstance::load(GetParam().path, error), nullptr);
  // Only a fragment is compared, so the rest of the wording may change freely.
  EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
}

// NotALibrary points at a source file, so the path exists and the loader must reject the content.
// The last three are libraries that load but fail at a later step: finding the entry, getting a
// descriptor from it, and checking its magic number.
INSTANTIATE_TEST_SUITE_P(
    BadLibraries, LoadFails,
    ::testing::Values(LoadFailure{"Missing", fixture("does_not_exist"), "cannot load plug-in library"},
                      LoadFailure{"EmptyPath", "", "no plug-in library given"},
                      LoadFailure{"NotALibrary", VARNEK_SOURCE_DIR "/tests/host/fixtures/gain_plugin.cpp",
                                  "cannot load plug-in library"},
                      LoadFailure{"NoEntry", fixture("fixture_no_entry"), "no entry point"},
                      LoadFailure{"NullDescriptor", fixture("fixture_null_descriptor"), "returned no descriptor"},
                      LoadFailure{"BadMagic", fixture("fixture_bad_magic"), "bad magic number 0x4e6f7065"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PluginLoad, FallsBackToTheOldEntryName) {
  std::string error;
  auto plugin = PluginInstance::load(fixture("fixture_gain_main_only"), error);
  ASSERT_NE(plugin, nullptr) << error;
  // The reported name shows which of the two entry symbols was found.
  EXPECT_EQ(plugin->entryName(), "main");
  EXPECT_EQ(plugin->effectName(), "Fixture Gain");
}

class GainPlugin : public ::testing::Test {
 protected:
  // Each test gets a new instance, opened but not resumed. A failed assertion here returns before
  // the null pointer is used and keeps the test body from running.
  void SetUp() override {
    std::string error;
    plugin = PluginInstance::load(fixture("fixture_gain"), error);
    ASSERT_NE(plugin, nullptr) << error;
    plugin->open();
  }
  std::unique_ptr<PluginInstance> plugin;
};

TEST_F(GainPlugin, DescribesItself) {
  EXPECT_EQ(plugin->entryName(), "VSTPluginMain");
  EXPECT_EQ(plugin->effectName(), "Fixture Gain");
  EXPECT_EQ(plugin->product(), "Gain Product");
  EXPECT_EQ(plugin->vendor(), "Fixture Works");
  // The fixture echoes the version the host gave its entry.
  EXPECT_EQ(plugin->vendorVersion(), 2400);
  EXPECT_EQ(fourCharText(plugin->uniqueId()), "GaiN");
  EXPECT_EQ(plugin->numInputs(), 2);
  EXPECT_EQ(plugin->numOutputs(), 2);
  EXPECT_EQ(plugin->numParameters(), 1);
  EXPECT_EQ(plugin->numPrograms(), 2);
  // The whole word is compared, so an extra flag fails as well as a missing one.
  EXPECT_EQ(plugin->flags(), effFlagsCanReplacing | effFlagsProgramChunks);
  EXPECT_EQ(plugin->canDo("plugAsChannelInsert"), 1);
  // In this interface -1 is a definite no, while 0 means the plug-in does not know.
  EXPECT_EQ(plugin->canDo("receiveVstMidiEvent"), -1);
  EXPECT_EQ(plugin->programName(0), "Unity");
  EXPECT_EQ(plugin->programName(1), "Double");
  // With two programs, index 2 is the first one out of range, and it gives no value rather than an
  // empty name.
  EXPECT_EQ(plugin->programName(2), std::nullopt);
}

TEST_F(GainPlugin, ParametersGoThroughTheDescriptor) {
  EXPECT_FLOAT_EQ(plugin->getParameter(0), 0.5f);
  plugin->setParameter(0, 0.125f);
  EXPECT_FLOAT_EQ(plugin->getParameter(0), 0.125f);
  EXPECT_EQ(plugin->parameterName(0), "Gain");
  // The gain is twice the parameter, so 0.125 is displayed as 0.25 and the initial 0.5 means
  // unity.
  EXPECT_EQ(plugin->parameterDisplay(0), "0.25");
  EXPECT_EQ(plugin->parameterLabel(0), "x");
  // Setting a parameter from the host is not automation.
  EXPECT_TRUE(plugin->host().automation().empty());
}

TEST_F(GainPlugin, RecordsTheAutomationAProgramChangeReports) {
  plugin->setProgram(1);
  EXPECT_EQ(plugin->getProgram(), 1);
  const auto events = plugin->host().automation();
  // The fixture reports its new parameter value during the change: program 1 doubles the signal,
  // which is parameter 0 at 1.0.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].index, 0);
  EXPECT_FLOAT_EQ(events[0].value, 1.0f);
}

TEST_F(GainPlugin, ChunksAreCopiesThatRoundTrip) {
  const auto bank = plugin->getChunk(false);
  // A bank holds one float for each of the two programs, a preset just the current one.
  ASSERT_EQ(bank.size(), 2 * sizeof(float));
  const auto preset = plugin->getChunk(true);
  ASSERT_EQ(preset.size(), sizeof(float));

  // Changing the plug-in leaves the copies as they were.
  plugin->setParameter(0, 0.9f);
  EXPECT_EQ(plugin->getChunk(true).size(), sizeof(float));
  EXPECT_NE(plugin->getChunk(true), preset);

  EXPECT_TRUE(plugin->setChunk(preset, true));
  EXPECT_FLOAT_EQ(plugin->getParameter(0), 0.5f);
  // Moved away from 0.5 again, or the bank's restore could not be told from the preset's.
  plugin->setParameter(0, 0.9f);
  EXPECT_TRUE(plugin->setChunk(bank, false));
  EXPECT_FLOAT_EQ(plugin->getParameter(0), 0.5f);

  // The preset call expects one float, and the bank has two.
  EXPECT_FALSE(plugin->setChunk(bank, true)) << "a bank is not a preset";
  EXPECT_FALSE(plugin->setChunk({}, false));
}

TEST_F(GainPlugin, ProcessesOnlyWhileResumed) {
  std::vector<float> left{1.0f, -2.0f, 0.5f};
  std::vector<float> right{3.0f, 0.0f, -1.0f};
  // The fill value differs from any expected output, so an untouched buffer can be recognised.
  std::vector<float> outLeft(3, 7.0f);
  std::vector<float> outRight(3, 7.0f);
  float* in[] = {left.data(), right.data()};
  float* out[] = {outLeft.data(), outRight.data()};

  // SetUp opened the plug-in but did not resume it.
  EXPECT_FALSE(plugin->process(in, out, 3));
  EXPECT_EQ(outLeft[0], 7.0f) << "nothing may reach a suspended plug-in";

  plugin->setParameter(0, 1.0f);
  plugin->resume();
  ASSERT_TRUE(plugin->process(in, out, 3));
  // Parameter 1.0 is a gain of 2, and doubling is exact in floats, so the vectors can be compared
  // for equality.
  EXPECT_EQ(outLeft, (std::vector<float>{2.0f, -4.0f, 1.0f}));
  EXPECT_EQ(outRight, (std::vector<float>{6.0f, 0.0f, -2.0f}));
  plugin->suspend();
  EXPECT_FALSE(plugin->process(in, out, 3));
}

TEST_F(GainPlugin, NothingReachesThePluginAfterClose) {
  plugin->resume();
  // Closed straight from the resumed state, without a suspend by the caller.
  plugin->close();
  EXPECT_TRUE(plugin->isClosed());
  EXPECT_FALSE(plugin->isResumed());
  // The plug-in freed itself on effClose: each of these would touch freed
  // memory if the host still called it (the sanitizer build sees that).
  EXPECT_EQ(plugin->effectName(), "");
  EXPECT_EQ(plugin->numInputs(), 0);
  EXPECT_EQ(plugin->getParameter(0), 0.0f);
  plugin->setParameter(0, 1.0f);
  EXPECT_TRUE(plugin->getChunk(false).empty());
  // A second close must do nothing, and the instance is still destroyed after it.
  plugin->close();
}

TEST(PluginInstances, TwoOfTheSameLibraryKeepTheirOwnState) {
  std::string error;
  auto first = PluginInstance::load(fixture("fixture_gain"), error);
  auto second = PluginInstance::load(fixture("fixture_gain"), error);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // Only the first instance changes its program, so shared state would show in the second's
  // program or automation.
  first->setProgram(1);
  EXPECT_EQ(second->getProgram(), 0);
  EXPECT_EQ(first->host().automation().size(), 1u);
  EXPECT_TRUE(second->host().automation().empty());
  first.reset();
  EXPECT_EQ(second->effectName(), "Fixture Gain") << "closing one must leave the library loaded for the other";
}

struct FourCharCase {
  std::int32_t code;
  const char* text;
};

// One unprintable byte turns the whole code into hex: 0x80414243 ends in the letters ABC, yet its
// first byte rules out text. Hex is padded to eight digits, so 1 gives 0x00000001.
TEST(FourCharText, PrintsPrintableCodesAsCharactersElseHex) {
  const FourCharCase cases[] = {
      {fourCharCode("QWX2"), "QWX2"},
      {fourCharCode("a b~"), "a b~"},
      {1, "0x00000001"},
      {static_cast<std::int32_t>(0x80414243u), "0x80414243"},
  };
  for (const auto& c : cases) EXPECT_EQ(fourCharText(c.code), c.text);
}

TEST(FlagNames, NamesKnownBitsAndShowsTheRestInHex) {
  EXPECT_EQ(flagNames(0), "");
  EXPECT_EQ(flagNames(effFlagsHasEditor | effFlagsCanReplacing | effFlagsProgramChunks),
            "HasEditor CanReplacing ProgramChunks");
  // Bit 2 has no name here, so its value 4 follows the known names as 0x4.
  EXPECT_EQ(flagNames(effFlagsIsSynth | (1 << 2)), "IsSynth 0x4");
}

}  // namespace
