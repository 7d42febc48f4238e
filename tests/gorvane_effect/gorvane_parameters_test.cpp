// Gorvane's 33 parameters: names, value texts and labels, the switch
// thresholds, the channel memory and the cabinet link.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "gorvane_test_support.h"

namespace {

using gorvane_test::GorvaneProbe;
namespace gp = gorvane_param;

// The buffer starts as "junk" so that a call which writes nothing cannot pass for one that returns
// an empty text. Its 64 bytes also leave room to measure a text longer than the interface allows.
// The two helpers below work the same way.
std::string nameOf(Gorvane& g, int index) {
  char text[64] = "junk";
  g.getParameterName(index, text);
  return text;
}
std::string displayOf(Gorvane& g, int index) {
  char text[64] = "junk";
  g.getParameterDisplay(index, text);
  return text;
}
std::string labelOf(Gorvane& g, int index) {
  char text[64] = "junk";
  g.getParameterLabel(index, text);
  return text;
}

TEST(GorvaneParameters, NamesOfEveryIndex) {
  GorvaneProbe g;
  const char* expected[33] = {"Input",    "Channel",  "Drive1",   "Mix PLS",     "Low",         "Mid",
                              "High",     "Contour",  "Power Amp", "Volume",     "Mono/Stereo", "LowQ/HighQ",
                              "QTV Boost", "Phase1",  "Phase2",   "Volume1",     "Volume2",     "Pan1",
                              "Pan2",     "",         "",         "Freq HP1",    "Freq HP2",    "Freq LP1",
                              "Freq LP2", "Bypass cab1", "Bypass cab2", "",      "",            "",
                              "",         "",         ""};
  for (int i = 0; i < 33; ++i) EXPECT_EQ(nameOf(g, i), expected[i]) << "index " << i;
  // An index outside the table must still write an empty string, not leave the host's buffer
  // untouched.
  for (int i : {-1, 33, 1000}) EXPECT_EQ(nameOf(g, i), "") << "index " << i;
}

TEST(GorvaneParameters, DisplaysAndLabels) {
  GorvaneProbe g;
  struct Case {
    int index;
    float value;
    const char* display;
  };
  // Volume is shown as 20 · log10(v): 0.5 gives −6.0206, padded to 8 characters, and zero or less
  // gives "-oo". Long numbers are cut after 8 characters, so 1e30 shows just its first eight
  // digits.
  const Case cases[] = {
      {gp::kInput, 0.5f, "0.500000"},   {gp::kDrive1, 1.0f, "1.000000"},  {gp::kPowerAmp, 0.25f, "0.250000"},
      {gp::kMonoStereo, 1.0f, "1.000000"}, {gp::kPan2, 0.75f, "0.750000"}, {gp::kDelay1, 0.1f, "0.100000"},
      {gp::kDelay2, 0.0f, "0.000000"},  {gp::kVolume, 0.5f, "-6.02060"}, {gp::kVolume, 1.0f, "0.000000"},
      {gp::kVolume, 0.0f, "-oo"},       {gp::kVolume, -0.5f, "-oo"},     {gp::kInput, 1e30f, "10000000"},
      {gp::kFreqHp1, 0.5f, ""},         {gp::kBypass2, 1.0f, ""},        {gp::kLink, 0.2f, ""},
      {gp::kCabRefresh1, 0.0f, ""},     {gp::kEditorOpen, 0.0f, ""},
  };
  for (const Case& c : cases) {
    g.setParameter(c.index, c.value);
    EXPECT_EQ(displayOf(g, c.index), c.display) << "index " << c.index << " value " << c.value;
  }
  // These indices are read without being set first.
  for (int i : {gp::kLoad1, gp::kLoad2, -1, 33}) EXPECT_EQ(displayOf(g, i), "") << "index " << i;
  for (int i = -1; i <= 33; ++i) EXPECT_EQ(labelOf(g, i), i == gp::kVolume ? "dB" : "") << "index " << i;
  // Whatever the value, the text stays within the interface's 8 characters.
  for (float v : {-1e30f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    // Plain and decibel texts take different paths: −1e30 overflows 8 characters when printed in
    // full, and NaN is neither above nor below zero.
    for (int i : {gp::kInput, gp::kVolume}) {
      g.setParameter(i, v);
      EXPECT_LE(displayOf(g, i).size(), 8u);
    }
  }
}

// Two threshold rules are pinned down. Channel, mono/stereo, LowQ/HighQ, boost and the cabinet
// switch turn on at exactly 0.5, while link and editor-open need more than 0.5.
TEST(GorvaneParameters, SwitchThresholds) {
  GorvaneProbe g;
  struct Case {
    int index;
    float value;
    int on;
  };
  const Case cases[] = {
      {gp::kChannel, 0.49f, 0},    {gp::kChannel, 0.5f, 1},    {gp::kMonoStereo, 0.4999f, 0},
      {gp::kMonoStereo, 0.5f, 1},  {gp::kLowHighQ, 0.49f, 0},  {gp::kLowHighQ, 0.5f, 1},
      {gp::kQtvBoost, 0.49f, 0},   {gp::kQtvBoost, 0.5f, 1},   {gp::kLink, 0.5f, 0},
      {gp::kLink, 0.51f, 1},       {gp::kEditorOpen, 0.5f, 0}, {gp::kEditorOpen, 0.51f, 1},
      {gp::kBypass1, 0.49f, 0},    {gp::kBypass1, 0.5f, 1},
  };
  for (const Case& c : cases) {
    g.setParameter(c.index, c.value);
    // −1 matches neither expected state, so a table row without a branch in the switch fails.
    int state = -1;
    switch (c.index) {
      case gp::kChannel: state = g.leadValue(); break;
      case gp::kMonoStereo: state = g.stereoValue(); break;
      case gp::kLowHighQ: state = g.highQValue(); break;
      case gp::kQtvBoost: state = g.boostValue(); break;
      case gp::kLink: state = g.linkedValue(); break;
      case gp::kEditorOpen: state = g.editorOpenValue(); break;
      // The cabinet is enabled at 0.5 and above, so a high value of this parameter means that the
      // cabinet is heard.
      case gp::kBypass1: state = g.cabEnabled(0); break;
    }
    EXPECT_EQ(state, c.on) << "index " << c.index << " value " << c.value;
  }
}

TEST(GorvaneParameters, DriveGainAndCabinetSettings) {
  GorvaneProbe g;
  // The three points lie on 0.9841 · v² − 0.0732 · v + 0.089125; at v = 0.5 that is 0.246025 −
  // 0.0366 + 0.089125 = 0.29855.
  const struct {
    float v;
    double gain;
  } drives[] = {{0.0f, 0.089125}, {0.5f, 0.9841 / 4 - 0.0366 + 0.089125}, {1.0f, 0.9841 - 0.0732 + 0.089125}};
  for (const auto& d : drives) {
    g.setParameter(gp::kDrive1, d.v);
    EXPECT_NEAR(g.driveGainValue(), d.gain, 1e-12) << d.v;
  }
  // Filters: off at or below 0.001 (high-pass) and at or above 0.999
  // (low-pass); delays truncate v × 220 at 44.1 kHz.
  g.setParameter(gp::kFreqHp2, 0.0f);
  // The parameter names count cabinets from 1 and the accessors from 0, so kFreqHp2 acts on
  // cabinet 1.
  EXPECT_EQ(g.cabHighPassOn(1), 0);
  g.setParameter(gp::kFreqHp2, 0.01f);
  EXPECT_EQ(g.cabHighPassOn(1), 1);
  // The other cabinet's filter must stay off.
  EXPECT_EQ(g.cabHighPassOn(0), 0);
  g.setParameter(gp::kFreqLp1, 0.5f);
  EXPECT_EQ(g.cabLowPassOn(0), 1);
  g.setParameter(gp::kFreqLp1, 1.0f);
  EXPECT_EQ(g.cabLowPassOn(0), 0);
  g.setParameter(gp::kDelay1, 0.5f);
  EXPECT_EQ(g.cabDelayLength(0), 110);
  g.setParameter(gp::kDelay2, 3.0f);
  // 3.0 × 220 would be 660 frames, past the end of the line, so the length is held at 220.
  EXPECT_EQ(g.cabDelayLength(1), 220);
  g.setParameter(gp::kDelay2, std::numeric_limits<float>::quiet_NaN());
  // NaN has to be caught before the conversion to int, which is undefined for it in C++; it counts
  // as no delay.
  EXPECT_EQ(g.cabDelayLength(1), 0);
}

// Switching the channel swaps eight knobs between two memories, while Mix PLS and the boost are
// shared by both channels.
TEST(GorvaneParameters, ChannelsRecallTheirOwnKnobs) {
  GorvaneProbe g;
  const int knobs[] = {gp::kInput, gp::kDrive1, gp::kLow, gp::kMid, gp::kHigh, gp::kContour, gp::kVolume, gp::kPowerAmp};
  g.setParameter(gp::kChannel, 0.0f);
  // The values 0.1 to 0.8 are all different, so two knobs stored in each other's slot would show
  // up on recall.
  for (int i = 0; i < 8; ++i) g.setParameter(knobs[i], 0.1f * static_cast<float>(i + 1));
  g.setParameter(gp::kMixPls, 0.7f);
  g.setParameter(gp::kQtvBoost, 1.0f);
  g.setParameter(gp::kChannel, 0.5f);
  // The lead channel starts from its own memory ("Init": 0.5 each).
  for (int k : knobs) EXPECT_FLOAT_EQ(g.getParameter(k), 0.5f) << k;
  for (int k : knobs) g.setParameter(k, 0.95f);
  g.setParameter(gp::kMixPls, 0.2f);
  // Back below the threshold: the clean values must return although 0.95 was written to the same
  // knobs in between.
  g.setParameter(gp::kChannel, 0.49f);
  for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(g.getParameter(knobs[i]), 0.1f * static_cast<float>(i + 1)) << knobs[i];
  // Not memorised per channel.
  EXPECT_FLOAT_EQ(g.getParameter(gp::kMixPls), 0.2f);
  EXPECT_FLOAT_EQ(g.getParameter(gp::kQtvBoost), 1.0f);
  // The memories are also the program's.
  EXPECT_DOUBLE_EQ(g.currentRecord().memory[1].value[kMemInput], 0.95f);
  // Index 0 is the clean memory and 1 the lead. The memories hold doubles widened from float, so
  // the expected values carry the f suffix; 0.8 as a double would not match.
  EXPECT_DOUBLE_EQ(g.currentRecord().memory[0].value[kMemPowerAmp], 0.8f);
  EXPECT_DOUBLE_EQ(g.liveMemory(0).value[kMemContour], 0.6f);
}

TEST(GorvaneParameters, LinkRule) {
  {
    GorvaneProbe g;  // stereo: linked pans follow the value set
    g.setParameter(gp::kMonoStereo, 1.0f);
    g.setParameter(gp::kLink, 1.0f);
    g.setParameter(gp::kVolume1, 0.3f);
    // While linked, the second volume mirrors the first: 1 − 0.3 = 0.7.
    EXPECT_FLOAT_EQ(g.getParameter(gp::kVolume2), 0.7f);
    g.setParameter(gp::kVolume2, 0.2f);
    // Volume1 leads the pair, so a direct write to Volume2 has no effect while the link is on.
    EXPECT_FLOAT_EQ(g.getParameter(gp::kVolume2), 0.7f);
    g.setParameter(gp::kPan1, 0.25f);
    EXPECT_FLOAT_EQ(g.getParameter(gp::kPan1), 0.25f);
  }
  {
    GorvaneProbe g;  // mono: linked pans stay centred
    g.setParameter(gp::kLink, 1.0f);
    g.setParameter(gp::kPan1, 0.1f);
    g.setParameter(gp::kPan2, 0.9f);
    EXPECT_FLOAT_EQ(g.getParameter(gp::kPan1), 0.5f);
    EXPECT_FLOAT_EQ(g.getParameter(gp::kPan2), 0.5f);
  }
}

// Linking overwrites both pans and Volume2, so the earlier settings have to be saved at that
// moment for unlinking to bring them back. What is saved for the pans depends on the mono/stereo
// switch, which is therefore set first.
TEST(GorvaneParameters, LinkingAndUnlinkingRestores) {
  struct Case {
    float stereo;
    float pan1After, pan2After;
  };
  // Mono keeps the pans from before the link, stereo saves the centred ones.
  for (const Case& c : {Case{0.0f, 0.2f, 0.9f}, Case{1.0f, 0.5f, 0.5f}}) {
    GorvaneProbe g;
    g.setParameter(gp::kMonoStereo, c.stereo);
    g.setParameter(gp::kPan1, 0.2f);
    g.setParameter(gp::kPan2, 0.9f);
    g.setParameter(gp::kVolume1, 0.4f);
    g.setParameter(gp::kVolume2, 0.8f);
    g.setParameter(gp::kLink, 1.0f);
    EXPECT_FLOAT_EQ(g.getParameter(gp::kPan1), 0.5f);
    // Derived from Volume1 as soon as the link turns on, 1 − 0.4, replacing the 0.8 set above.
    EXPECT_FLOAT_EQ(g.getParameter(gp::kVolume2), 0.6f);
    g.setParameter(gp::kLink, 0.0f);
    EXPECT_FLOAT_EQ(g.getParameter(gp::kPan1), c.pan1After) << c.stereo;
    EXPECT_FLOAT_EQ(g.getParameter(gp::kPan2), c.pan2After) << c.stereo;
    // Unlike the pans, the volumes come back in both modes.
    EXPECT_FLOAT_EQ(g.getParameter(gp::kVolume1), 0.4f);
    EXPECT_FLOAT_EQ(g.getParameter(gp::kVolume2), 0.8f);
  }
}

TEST(GorvaneParameters, ProgramChangeKeepsTheRecordsLinkMemory) {
  GorvaneProbe a;
  a.setParameter(gp::kMonoStereo, 1.0f);
  a.setParameter(gp::kPan1, 0.2f);
  a.setParameter(gp::kVolume1, 0.4f);
  a.setParameter(gp::kVolume2, 0.8f);
  a.setParameter(gp::kLink, 1.0f);
  // Changed after linking, so the record must carry two values of Volume1: 0.4 from before the
  // link and 0.3 as the linked one.
  a.setParameter(gp::kVolume1, 0.3f);
  void* data = nullptr;
  const VstInt32 size = a.getChunk(&data, true);
  // The chunk's memory belongs to the effect that made it, so the bytes are copied before they are
  // passed on.
  const std::vector<char> saved(static_cast<char*>(data), static_cast<char*>(data) + size);
  // A fresh object: whatever it knows of the link can come only from the chunk.
  GorvaneProbe b;
  ASSERT_EQ(b.setChunk(const_cast<char*>(saved.data()), size, true), 1);
  const GorvaneProgram& r = b.currentRecord();
  EXPECT_EQ(r.savedVolume[0], 0.4f);
  EXPECT_EQ(r.savedVolume[1], 0.8f);
  // Stereo saves the centred pan, so the 0.2 set before the link is gone.
  EXPECT_EQ(r.savedPan[0], 0.5f);
  EXPECT_EQ(r.linkedVolume1, 0.3f);
  // The mirrored volume follows the linked 0.3, not the saved 0.4.
  EXPECT_FLOAT_EQ(b.getParameter(gp::kVolume2), 0.7f);
  // Unlinking the restored program brings back what was set before the link.
  b.setParameter(gp::kLink, 0.0f);
  EXPECT_FLOAT_EQ(b.getParameter(gp::kVolume1), 0.4f);
  EXPECT_FLOAT_EQ(b.getParameter(gp::kVolume2), 0.8f);
}

TEST(GorvaneParameters, CommandsAndOutOfRangeIndices) {
  GorvaneProbe g;
  // These act as commands: whether 0 or 1 is sent, reading them back gives 0.
  for (int i : {gp::kLoad1, gp::kLoad2, gp::kCabRefresh1, gp::kCabRefresh2, gp::kEditorOpen}) {
    g.setParameter(i, 0.0f);
    g.setParameter(i, 1.0f);
    EXPECT_EQ(g.getParameter(i), 0.0f) << i;
  }
  // A refresh stores 1 whatever was sent.
  g.setParameter(gp::kCabRefresh2, 0.0f);
  // The stored flag is visible in the program's record, although getParameter reports 0 for it.
  EXPECT_EQ(g.currentRecord().cabRefresh[1], 1.0f);
  // The editor-open command marks every program.
  g.setParameter(gp::kEditorOpen, 1.0f);
  for (int p = 0; p < 10; ++p) EXPECT_EQ(g.program(p).editorOpen, 1.0f) << p;
  // Indices just outside and far outside the table must be ignored on writing and read as 0.
  for (int i : {-1, -1000, 33, 1 << 30}) {
    g.setParameter(i, 1.0f);
    EXPECT_EQ(g.getParameter(i), 0.0f) << i;
  }
  // Values outside 0..1 are kept as received.
  g.setParameter(gp::kInput, 7.0f);
  EXPECT_EQ(g.getParameter(gp::kInput), 7.0f);
  // The raw value reaches the program's record too, not just the live setting.
  EXPECT_EQ(g.currentRecord().input, 7.0f);
  g.setParameter(gp::kHigh, std::numeric_limits<float>::quiet_NaN());
  // NaN compares unequal to itself, so an equality check could not confirm that it was kept.
  EXPECT_TRUE(std::isnan(g.getParameter(gp::kHigh)));
}

}  // namespace
