/*
 * Checks WAV writing and reading through real files, each test in a scratch directory of its own.
 * The parameterised test writes a buffer, reads it back and compares it for equality; the other
 * two pass in files and buffers that must be refused with an error text.
 */
#include "host/lib/audio_file.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/host/host_test_support.h"

namespace {

using host_test::ScratchDir;

struct RoundTripCase {
  std::size_t channels;
  std::size_t frames;
  double rate;
};

class AudioFileRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(AudioFileRoundTrip, KeepsEverySampleExactly) {
  ScratchDir dir("audio");
  ASSERT_TRUE(dir.ok());
  const auto& p = GetParam();
  AudioBuffer audio(p.channels, p.frames, p.rate);
  // The remainder runs from 0 to 100, so samples span about -1 to 1: channel 1, frame 2 gives 85,
  // hence 0.7 plus the tiny channel offset. Neighbouring frames differ, which exposes shifted
  // data.
  for (std::size_t c = 0; c < p.channels; ++c)
    for (std::size_t i = 0; i < p.frames; ++i)
      audio.channels[c][i] = static_cast<float>((i * 37 + c * 11) % 101) / 50.0f - 1.0f + 1e-7f * static_cast<float>(c);
  if (p.frames > 2) audio.channels[0][1] = 1.75f;  // float WAV keeps values past full scale

  std::string error;
  const std::string path = dir.file("round.wav");
  ASSERT_TRUE(writeWavFloat(path, audio, error)) << error;
  AudioBuffer back;
  ASSERT_TRUE(readAudioFile(path, back, error)) << error;
  EXPECT_EQ(back.sampleRate, p.rate);
  // Comparing the nested vectors also checks channel count and length, so the case without frames
  // must come back as two empty channels.
  EXPECT_EQ(back.channels, audio.channels);
}

// 5000 frames crosses the reader's and writer's internal chunk size.
INSTANTIATE_TEST_SUITE_P(Shapes, AudioFileRoundTrip,
                         ::testing::Values(RoundTripCase{2, 5000, 44100.0}, RoundTripCase{1, 3, 48000.0},
                                           RoundTripCase{3, 4096, 96000.0}, RoundTripCase{2, 0, 44100.0}),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores and must be
                           // unique, as in 2ch5000frames.
                           return std::to_string(info.param.channels) + "ch" + std::to_string(info.param.frames) +
                                  "frames";
                         });

TEST(AudioFile, ReportsFilesThatCannotBeRead) {
  ScratchDir dir("audio");
  ASSERT_TRUE(dir.ok());
  std::ofstream(dir.file("text.wav")) << "this is not a wave file\n";
  // The temporary stream creates a file of zero bytes and closes it at the end of the statement.
  std::ofstream(dir.file("empty.wav"));
  // The last path ends in a slash and so names the directory itself.
  for (const std::string& path : {dir.file("missing.wav"), dir.file("text.wav"), dir.file("empty.wav"), dir.file("")}) {
    AudioBuffer audio(1, 5, 44100.0);
    std::string error;
    EXPECT_FALSE(readAudioFile(path, audio, error)) << path;
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_EQ(audio.frames(), 5u) << "a failed read leaves the buffer alone";
  }
}

TEST(AudioFile, ReportsBuffersThatCannotBeWritten) {
  ScratchDir dir("audio");
  ASSERT_TRUE(dir.ok());
  AudioBuffer ragged(2, 10, 44100.0);
  // Leaves 10 frames in the first channel and 9 in the second.
  ragged.channels[1].pop_back();
  const struct {
    const char* name;
    AudioBuffer audio;
    std::string path;
  } cases[] = {
      {"no channels", AudioBuffer(0, 0, 44100.0), dir.file("a.wav")},
      {"ragged", ragged, dir.file("b.wav")},
      {"zero rate", AudioBuffer(2, 10, 0.0), dir.file("c.wav")},
      {"no such folder", AudioBuffer(2, 10, 44100.0), dir.file("missing/d.wav")},
  };
  // The first three paths lie in an existing directory, so only the buffer can be the reason for
  // refusal; the fourth has a good buffer and a folder that was not created.
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(writeWavFloat(c.path, c.audio, error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
  }
}

}  // namespace
