/*
 * Checks the generated plucked-string phrase by measuring it rather than comparing it with stored
 * samples. Repeatability, level and note onsets are read from the default phrase, while pitch and
 * panning use phrases of one note so that nothing else sounds. strongestLag supplies the pitch
 * measurement by finding the shift at which the tone best matches itself.
 */
#include "host/lib/test_signal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// The lag in [minLag, maxLag] where the normalised autocorrelation of
// x[from, from + length) peaks: the period of a steady tone.
std::size_t strongestLag(const std::vector<float>& x, std::size_t from, std::size_t length, std::size_t minLag,
                         std::size_t maxLag) {
  std::size_t best = 0;
  // Scores lie between -1 and 1, so the first lag is sure to replace this.
  double bestScore = -2.0;
  for (std::size_t lag = minLag; lag <= maxLag; ++lag) {
    double sum = 0.0, e0 = 0.0, e1 = 0.0;
    // Reads up to x[from + length - 1 + maxLag], so the caller must leave that much signal after
    // from.
    for (std::size_t i = from; i < from + length; ++i) {
      sum += double(x[i]) * x[i + lag];
      e0 += double(x[i]) * x[i];
      e1 += double(x[i + lag]) * x[i + lag];
    }
    // Dividing by the energy of both windows keeps a decaying tone from favouring short lags. The
    // small constant makes silence score 0 instead of dividing by zero.
    const double score = sum / std::sqrt(e0 * e1 + 1e-30);
    // On equal scores the shorter lag stays.
    if (score > bestScore) {
      bestScore = score;
      best = lag;
    }
  }
  return best;
}

TEST(PluckedPhrase, IsTheSameOnEveryCallAndDiffersBySeed) {
  const AudioBuffer a = pluckedPhrase();
  const AudioBuffer b = pluckedPhrase();
  const AudioBuffer other = pluckedPhrase(44100.0, 4.0, 2);
  EXPECT_EQ(a.channels, b.channels);
  EXPECT_NE(a.channels, other.channels);
}

TEST(PluckedPhrase, IsAFewSecondsOfStereoScaledToHalfScale) {
  const AudioBuffer a = pluckedPhrase();
  ASSERT_EQ(a.numChannels(), 2u);
  EXPECT_EQ(a.frames(), 4u * 44100u);
  EXPECT_EQ(a.sampleRate, 44100.0);
  float peak = 0.0f;
  for (const auto& channel : a.channels) {
    double energy = 0.0;
    for (float s : channel) {
      ASSERT_TRUE(std::isfinite(s));
      peak = std::max(peak, std::fabs(s));
      energy += double(s) * s;
    }
    // A mean square of 1e-4 is an RMS level of 0.01, well below the peak but far from silence.
    EXPECT_GT(energy / double(channel.size()), 1e-4) << "both channels carry the phrase";
  }
  // The peak is taken over both channels together, so they share one scale and keep their balance.
  EXPECT_FLOAT_EQ(peak, 0.5f);
  EXPECT_NE(a.channels[0], a.channels[1]) << "notes are panned apart";
}

TEST(PluckedPhrase, EachNoteStartsOnTime) {
  // Before the second note, the samples that precede its onset are the
  // first note's decay only; at the onset the level jumps.
  const AudioBuffer a = pluckedPhrase();
  const auto& left = a.channels[0];
  const auto onset = static_cast<std::size_t>(std::lround(defaultPhrase()[1].startSeconds * 44100.0));
  auto rms = [&](std::size_t from, std::size_t n) {
    double e = 0.0;
    for (std::size_t i = from; i < from + n; ++i) e += double(left[i]) * left[i];
    return std::sqrt(e / double(n));
  };
  // Compares about 6 ms on either side of the onset. A note starting late would leave the second
  // window with decay only, and one starting early would raise the first.
  EXPECT_GT(rms(onset, 256), 1.5 * rms(onset - 256, 256));
}

struct PitchCase {
  double rate;
  double frequency;
};

class PluckedPitch : public ::testing::TestWithParam<PitchCase> {};

TEST_P(PluckedPitch, RingsAtTheNotesFrequency) {
  const auto [rate, frequency] = GetParam();
  // A single centred note from time 0, so no other pitch can disturb the measurement.
  const AudioBuffer a = pluckedPhrase(rate, 0.5, 1, {{0.0, frequency, 1.0, 0.0f}});
  const double period = rate / frequency;
  // Starts 50 ms in, past the attack. For 440 Hz at 44100 the period is 100.2 samples and lags 80
  // to 125 are searched, which leaves out the double period, where a steady tone matches just as
  // well.
  const auto lag = strongestLag(a.channels[0], static_cast<std::size_t>(0.05 * rate), 2048,
                                static_cast<std::size_t>(period * 0.8), static_cast<std::size_t>(period * 1.25));
  // Within one sample plus the rounding of the loop length.
  EXPECT_NEAR(double(lag), period, 1.5) << "rate " << rate << " frequency " << frequency;
}

INSTANTIATE_TEST_SUITE_P(Notes, PluckedPitch,
                         ::testing::Values(PitchCase{44100.0, 110.0}, PitchCase{44100.0, 440.0},
                                           PitchCase{48000.0, 329.63}, PitchCase{96000.0, 196.0}),
                         [](const auto& info) {
                           // Frequencies are rounded because a test name may not contain a dot:
                           // 329.63 at 48000 becomes 330HzAt48000.
                           return std::to_string(std::lround(info.param.frequency)) + "HzAt" +
                                  std::to_string(std::lround(info.param.rate));
                         });

TEST(PluckedPhrase, PansAHardLeftNoteToTheLeftOnly) {
  const AudioBuffer a = pluckedPhrase(44100.0, 0.5, 1, {{0.1, 220.0, 0.2, -1.0f}});
  float leftPeak = 0.0f, rightPeak = 0.0f;
  for (std::size_t i = 0; i < a.frames(); ++i) {
    leftPeak = std::max(leftPeak, std::fabs(a.channels[0][i]));
    rightPeak = std::max(rightPeak, std::fabs(a.channels[1][i]));
  }
  // Scaling applies to a single panned note too, so its one audible channel reaches the full
  // half-scale peak.
  EXPECT_FLOAT_EQ(leftPeak, 0.5f);
  EXPECT_LT(rightPeak, 1e-6f);
  // Nothing before the note starts, nothing after it has been damped.
  EXPECT_EQ(a.channels[0][4409], 0.0f);
  // This is sample 14994, 40 ms after the note's 0.2 s have passed, and it must be exactly zero
  // rather than just quiet.
  EXPECT_EQ(a.channels[0][static_cast<std::size_t>(0.34 * 44100)], 0.0f);
}

}  // namespace
