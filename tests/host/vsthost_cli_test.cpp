// The command-line tool, run as a separate process the way the demo and
// the scripts run it.
#include <gtest/gtest.h>

#include <fstream>

#include "host/lib/audio_file.h"
#include "host/lib/binary_file.h"
#include "tests/host/host_test_support.h"

namespace {

using host_test::fixture;
using host_test::runVsthost;
using host_test::ScratchDir;

// GoogleTest builds a new fixture object for each test, so SetUp writes the input files afresh and
// no test depends on what another one left behind.
class VsthostCli : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so the tests can take these files
    // for granted.
    ASSERT_TRUE(dir.ok());
    // 300 frames are not a multiple of the 128-frame block used below: the render takes 128, 128
    // and a short 44. The ramps differ in sign and slope, so swapped or merged channels show up in
    // a sample comparison.
    AudioBuffer input(2, 300, 44100.0);
    for (std::size_t i = 0; i < 300; ++i) {
      input.channels[0][i] = static_cast<float>(i) / 300.0f;
      input.channels[1][i] = -static_cast<float>(i) / 600.0f;
    }
    std::string error;
    ASSERT_TRUE(writeWavFloat(inputWav, input, error)) << error;
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before vsthost opens it.
    std::ofstream(textFile) << "not audio\n";
    // Three bytes are not even one whole float, while the fixture's saved bank chunk is two floats
    // long, so the plug-in has a reason to refuse this one.
    ASSERT_TRUE(writeBinaryFile(badChunk, {1, 2, 3}, error)) << error;
  }

  // Members are initialised in declaration order, so dir must stay ahead of the paths built from
  // it.
  ScratchDir dir{"cli"};
  const std::string gain = fixture("fixture_gain");
  const std::string inputWav = dir.file("in.wav");
  const std::string textFile = dir.file("text.wav");
  const std::string badChunk = dir.file("bad.chunk");
  // SetUp does not create this file, so finding it later means that a run of vsthost wrote it.
  const std::string out = dir.file("out.wav");
};

struct BadInvocation {
  const char* name;
  std::vector<std::string> args;
  // In the table, 2 stands for a command line refused as written, and 1 for a failure that shows
  // only once libraries, files or the plug-in's own limits are consulted. Thus --set 0 gives 2,
  // but --set 1=0.5 gives 1, because the fixture has just parameter 0.
  int code;
  // Matched as a substring of the output, so the wording around it may change freely.
  const char* message;
};

TEST_F(VsthostCli, RejectsBadInvocationsWithAMessage) {
  const std::string missing = dir.file("missing.wav");
  const BadInvocation cases[] = {
      {"no command", {}, 2, "no command given"},
      {"unknown command", {"play", gain}, 2, "unknown command 'play'"},
      {"info without library", {"info"}, 2, "no plug-in library given"},
      {"info unknown option", {"info", gain, "--verbose"}, 2, "unknown option --verbose"},
      {"info two libraries", {"info", gain, gain}, 2, "more than one library"},
      {"missing library", {"info", fixture("nothing_here")}, 1, "cannot load plug-in library"},
      {"no entry", {"info", fixture("fixture_no_entry")}, 1, "no entry point"},
      {"null descriptor", {"info", fixture("fixture_null_descriptor")}, 1, "returned no descriptor"},
      {"bad magic", {"render", fixture("fixture_bad_magic"), "--out", out}, 1, "bad magic number"},
      {"render without output", {"render", gain}, 2, "no output file given"},
      {"render without library", {"render", "--out", out}, 2, "no plug-in library given"},
      {"option without value", {"render", gain, "--out"}, 2, "option --out needs a value"},
      {"unknown option", {"render", gain, "--out", out, "--gain", "2"}, 2, "unknown option --gain"},
      {"block zero", {"render", gain, "--out", out, "--block", "0"}, 2, "--block wants"},
      {"block not a number", {"render", gain, "--out", out, "--block", "64k"}, 2, "--block wants"},
      {"block too large", {"render", gain, "--out", out, "--block", "70000"}, 2, "--block wants"},
      {"rate too low", {"render", gain, "--out", out, "--rate", "5"}, 2, "--rate wants"},
      {"rate not a number", {"render", gain, "--out", out, "--rate", "fast"}, 2, "--rate wants"},
      {"set without value", {"render", gain, "--out", out, "--set", "0"}, 2, "--set wants INDEX=VALUE"},
      {"set negative index", {"render", gain, "--out", out, "--set", "-1=0.5"}, 2, "--set wants INDEX=VALUE"},
      {"set not finite", {"render", gain, "--out", out, "--set", "0=nan"}, 2, "--set wants INDEX=VALUE"},
      {"set past the last parameter", {"render", gain, "--out", out, "--set", "1=0.5"}, 1, "parameter 1 does not exist"},
      {"both chunks", {"render", gain, "--out", out, "--preset-chunk", badChunk, "--bank-chunk", badChunk}, 2,
       "either --preset-chunk or --bank-chunk"},
      {"missing chunk file", {"render", gain, "--out", out, "--bank-chunk", missing}, 1, "cannot open"},
      {"rejected chunk", {"render", gain, "--out", out, "--preset-chunk", badChunk}, 1,
       "rejected the preset chunk"},
      {"missing input", {"render", gain, "--in", missing, "--out", out}, 1, "cannot read audio file"},
      {"input not audio", {"render", gain, "--in", textFile, "--out", out}, 1, "cannot read audio file"},
      {"rate differs from input", {"render", gain, "--in", inputWav, "--out", out, "--rate", "48000"}, 1,
       "does not resample"},
      {"output not writable", {"render", gain, "--out", dir.file("no/such/dir/out.wav")}, 1,
       "cannot write audio file"},
      {"editor without one", {"editor", gain, "--png", dir.file("e.png")}, 1, "has no editor"},
      {"editor with both chunks", {"editor", gain, "--png", dir.file("e.png"), "--preset-chunk", badChunk,
                                   "--bank-chunk", badChunk}, 2, "either --preset-chunk or --bank-chunk"},
      {"editor with a missing chunk file", {"editor", gain, "--png", dir.file("e.png"), "--bank-chunk", missing}, 1,
       "cannot open"},
  };
  // The checks are EXPECTs labelled with the case name, so one failing row does not hide the rows
  // after it.
  for (const auto& c : cases) {
    const auto result = runVsthost(c.args);
    // Tested apart from the exit code, so that a crash is reported as such and not just as a wrong
    // code.
    EXPECT_TRUE(result.exited) << c.name << ": vsthost crashed\n" << result.output;
    EXPECT_EQ(result.code, c.code) << c.name << "\n" << result.output;
    EXPECT_NE(result.output.find(c.message), std::string::npos) << c.name << "\n" << result.output;
  }
  // The rows share one output path and none removes it, so a single check after the loop covers
  // them all. Some rows fail only after the library has loaded, such as the rejected chunk, and
  // these must leave no file either.
  EXPECT_FALSE(std::filesystem::exists(out)) << "a failed render writes no output";
}

TEST_F(VsthostCli, InfoPrintsWhatTheHostSees) {
  const auto result = runVsthost({"info", gain, "--parameters"});
  ASSERT_EQ(result.code, 0) << result.output;
  // Each entry ends in a newline, so a longer number such as "inputs: 24" cannot match. The flags
  // are 0x10 for CanReplacing plus 0x20 for ProgramChunks, which makes 0x30. The programs are one
  // string, which also pins their order.
  for (const char* line : {"effect name: Fixture Gain\n", "product: Gain Product\n", "vendor: Fixture Works\n",
                           "vendor version: 2400\n", "unique id: GaiN\n", "inputs: 2\n", "outputs: 2\n",
                           "flags: 0x30 (CanReplacing ProgramChunks)\n", "parameters: 1\n",
                           "  0: Gain = 0.5 (1.00 x)\n", "programs: 2\n  0: Unity\n  1: Double\n"}) {
    EXPECT_NE(result.output.find(line), std::string::npos) << line << "in\n" << result.output;
  }
}

TEST_F(VsthostCli, RendersAFileWithParametersApplied) {
  // The fixture's gain factor is twice the parameter: the default 0.5 shows as 1.00 x, so setting
  // 1 doubles the signal.
  const auto result = runVsthost({"render", gain, "--in", inputWav, "--out", out, "--block", "128", "--set", "0=1"});
  ASSERT_EQ(result.code, 0) << result.output;
  AudioBuffer input, output;
  std::string error;
  // The input is read back from its file, so both sides of the comparison have passed through the
  // same reader.
  ASSERT_TRUE(readAudioFile(inputWav, input, error)) << error;
  ASSERT_TRUE(readAudioFile(out, output, error)) << error;
  ASSERT_EQ(output.numChannels(), 2u);
  ASSERT_EQ(output.frames(), input.frames());
  EXPECT_EQ(output.sampleRate, 44100.0);
  // Exact equality is fair because doubling a float loses no bits. The last left sample, 299/300,
  // becomes about 1.99, so the comparison also fails if the render clips at full scale or stores
  // integers.
  for (std::size_t c = 0; c < 2; ++c)
    for (std::size_t i = 0; i < input.frames(); ++i) ASSERT_EQ(output.channels[c][i], 2.0f * input.channels[c][i]);
}

TEST_F(VsthostCli, RendersTheTestSignalAtTheRateAsked) {
  const auto result = runVsthost({"render", gain, "--out", out, "--rate", "48000"});
  ASSERT_EQ(result.code, 0) << result.output;
  AudioBuffer output;
  std::string error;
  ASSERT_TRUE(readAudioFile(out, output, error)) << error;
  EXPECT_EQ(output.sampleRate, 48000.0);
  EXPECT_EQ(output.numChannels(), 2u);
  // Without --in the tool renders its own test signal, expected to last four seconds: 192000
  // frames at 48000 Hz.
  EXPECT_EQ(output.frames(), 4u * 48000u);
}

TEST_F(VsthostCli, SavedBankChunkRestoresTheSettings) {
  const std::string bank = dir.file("saved.bank");
  // The value must differ from the default 0.5, or the second run would sound the same whether or
  // not the chunk was applied.
  auto result = runVsthost({"render", gain, "--in", inputWav, "--out", out, "--set", "0=0.25", "--save-bank-chunk", bank});
  ASSERT_EQ(result.code, 0) << result.output;
  std::vector<std::uint8_t> saved;
  std::string error;
  ASSERT_TRUE(readBinaryFile(bank, saved, error)) << error;
  // Two four-byte floats make 8 bytes, so a header or padding added to the plug-in's data would
  // fail here.
  EXPECT_EQ(saved.size(), 2 * sizeof(float));

  // A fresh run with only the chunk renders at the saved gain (0.25 * 2).
  result = runVsthost({"render", gain, "--in", inputWav, "--out", out, "--bank-chunk", bank});
  // Both runs write to the same output path, so the second must succeed before the file can be
  // taken as its result.
  ASSERT_EQ(result.code, 0) << result.output;
  AudioBuffer input, output;
  ASSERT_TRUE(readAudioFile(inputWav, input, error)) << error;
  ASSERT_TRUE(readAudioFile(out, output, error)) << error;
  ASSERT_EQ(output.frames(), input.frames());
  // A left sample of 0.5 must come out as 0.25; had the chunk been ignored, the default gain of 1
  // would leave it at 0.5. Halving is exact in float at these levels, so no tolerance is needed.
  for (std::size_t i = 0; i < input.frames(); ++i) ASSERT_EQ(output.channels[0][i], 0.5f * input.channels[0][i]);
}

TEST_F(VsthostCli, HelpListsEveryCommand) {
  // Asking for help counts as success with code 0, whereas giving no command at all is an error
  // with code 2.
  const auto result = runVsthost({"--help"});
  EXPECT_EQ(result.code, 0);
  for (const char* command : {"vsthost info", "vsthost render", "vsthost editor"})
    EXPECT_NE(result.output.find(command), std::string::npos) << result.output;
}

}  // namespace
