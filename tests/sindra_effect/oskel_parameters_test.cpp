// Oskel's parameters as a host and the editor meet them: names, texts, what
// each value turns into, the switch thresholds and the knob memory.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "oskel_probe.h"

using namespace sindra_test;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The pots' taper, written from its definition.
double taperOf(double v) { return 1.1426 * std::pow(v, 3) - 0.1662 * std::pow(v, 2) + 0.0229 * v; }

std::string display(Oskel& fx, int index) {
  char text[64];
  std::memset(text, 'x', sizeof text);
  fx.getParameterDisplay(index, text);
  return text;
}

class RecordingEditor : public OskelEditorLink {
 public:
  void setParameter(VstInt32 index, float value) override { calls.emplace_back(index, value); }
  std::vector<std::pair<VstInt32, float>> calls;
};

}  // namespace

TEST(OskelParameters, NamesLabelsAndOutOfRangeIndices) {
  OskelProbe fx;
  const char* names[] = {"Input", "Orange/Red", "Vintage/Raw/Modern", "Drive", "Low", "Mid", "High",
                         "Presence", "Power Amp", "Volume", "Mono/Stereo", "2x/4x/8x", "Resonance"};
  for (int i = 0; i < 13; ++i) {
    char text[64] = "junk";
    fx.getParameterName(i, text);
    EXPECT_STREQ(text, names[i]);
    std::strcpy(text, "junk");
    fx.getParameterLabel(i, text);
    EXPECT_STREQ(text, "") << i;
  }
  const OskelProgram before = fx.program(0);
  for (int bad : {13, 14, -1, 1000, std::numeric_limits<int>::min()}) {
    fx.setParameter(bad, 0.9f);
    EXPECT_EQ(fx.getParameter(bad), 0.0f);
    char text[64] = "junk";
    fx.getParameterName(bad, text);
    EXPECT_STREQ(text, "");
    fx.getParameterDisplay(bad, text);
    EXPECT_STREQ(text, "");
  }
  EXPECT_EQ(std::memcmp(&before, &fx.program(0), sizeof before), 0);
}

TEST(OskelParameters, KnobValuesTurnIntoControlValues) {
  struct Case {
    int index;
    float v;
    double (OskelProbe::*read)() const;
    double expected;
  };
  const double taperTop = 1.1426 - 0.1662 + 0.0229;
  const Case cases[] = {
      {0, 0.0f, &OskelProbe::inputTarget, 0.0001},
      {0, 1.0f, &OskelProbe::inputTarget, 2.0001},
      {3, 0.0f, &OskelProbe::drivePot, 0.01},
      {3, 1.0f, &OskelProbe::drivePot, 0.99},
      {3, 0.5f, &OskelProbe::drivePot, taperOf(0.5)},
      {4, 0.0f, &OskelProbe::lowPot, 0.0},
      {4, 1.0f, &OskelProbe::lowPot, taperTop},
      {4, 0.3f, &OskelProbe::lowPot, taperOf(0.3f)},
      {5, 0.2f, &OskelProbe::midPot, 0.2f},
      {6, 0.7f, &OskelProbe::highPot, 0.7f},
      {7, 0.25f, &OskelProbe::presencePot, 0.75},
      {8, 0.4f, &OskelProbe::powerTarget, 0.4f},
      {12, 0.0f, &OskelProbe::resonance, 1.0},
      {12, 1.0f, &OskelProbe::resonance, 4.5},
      // Outside the contract: non-finite to 0, the rest into 0..1.
      {0, kNaN, &OskelProbe::inputTarget, 0.0001},
      {0, 1e30f, &OskelProbe::inputTarget, 2.0001},
      {3, kNaN, &OskelProbe::drivePot, 0.01},
      {3, -kInf, &OskelProbe::drivePot, 0.01},
      {4, -1.0f, &OskelProbe::lowPot, 0.0},
      {4, 2.0f, &OskelProbe::lowPot, taperTop},
      {5, -0.5f, &OskelProbe::midPot, 0.0},
      {6, kInf, &OskelProbe::highPot, 1.0},
      {7, 3.0f, &OskelProbe::presencePot, 0.0},
      {7, kNaN, &OskelProbe::presencePot, 1.0},
      {8, kNaN, &OskelProbe::powerTarget, 0.0},
      {8, kInf, &OskelProbe::powerTarget, 1.0},
      {12, 1e30f, &OskelProbe::resonance, 4.5},
  };
  for (const Case& c : cases) {
    OskelProbe fx;
    fx.setParameter(c.index, c.v);
    EXPECT_NEAR((fx.*c.read)(), c.expected, 1e-12) << "index " << c.index << " value " << c.v;
    // The record and getParameter keep the raw value.
    const float stored = fx.getParameter(c.index);
    if (std::isnan(c.v)) EXPECT_TRUE(std::isnan(stored));
    else EXPECT_EQ(stored, c.v);
  }
}

TEST(OskelParameters, SwitchThresholdsAndTexts) {
  struct Case {
    int index;
    float v;
    int (OskelProbe::*read)() const;
    int expected;
    const char* text;
  };
  const Case cases[] = {
      {1, 0.0f, &OskelProbe::channelValue, 0, "Orange"},
      {1, 0.49f, &OskelProbe::channelValue, 0, "Orange"},
      {1, 0.5f, &OskelProbe::channelValue, 1, "Red"},
      {1, 1.0f, &OskelProbe::channelValue, 1, "Red"},
      {1, kNaN, &OskelProbe::channelValue, 0, "Orange"},
      {2, 0.0f, &OskelProbe::modeValue, kOskelVintage, "Vintage"},
      {2, 0.32f, &OskelProbe::modeValue, kOskelVintage, "Vintage"},
      {2, 0.33f, &OskelProbe::modeValue, kOskelRaw, "Raw"},
      {2, 0.5f, &OskelProbe::modeValue, kOskelRaw, "Raw"},
      {2, 0.65f, &OskelProbe::modeValue, kOskelRaw, "Raw"},
      {2, 0.66f, &OskelProbe::modeValue, kOskelModern, "Modern"},
      {2, 1.0f, &OskelProbe::modeValue, kOskelModern, "Modern"},
      {2, -5.0f, &OskelProbe::modeValue, kOskelVintage, "Vintage"},
      {10, 0.0f, &OskelProbe::stereoValue, 0, "Mono"},
      {10, 0.49f, &OskelProbe::stereoValue, 0, "Mono"},
      {10, 0.5f, &OskelProbe::stereoValue, 1, "Stereo"},
      {11, 0.0f, &OskelProbe::factorValue, 2, "2x"},
      {11, 0.29f, &OskelProbe::factorValue, 2, "2x"},
      {11, 0.3f, &OskelProbe::factorValue, 4, "4x"},
      {11, 0.5f, &OskelProbe::factorValue, 4, "4x"},
      {11, 0.6f, &OskelProbe::factorValue, 8, "8x"},  // 0.6f lies just above 0.6
      {11, 1.0f, &OskelProbe::factorValue, 8, "8x"},
      {11, kNaN, &OskelProbe::factorValue, 4, "4x"},
  };
  for (const Case& c : cases) {
    OskelProbe fx;
    fx.setParameter(c.index, c.v);
    EXPECT_EQ((fx.*c.read)(), c.expected) << "index " << c.index << " value " << c.v;
    EXPECT_EQ(display(fx, c.index), c.text) << "index " << c.index << " value " << c.v;
    // Only Mono/Stereo and 2x/4x/8x wait for a redesign.
    EXPECT_EQ(fx.redesignPending(), (c.index == 10 || c.index == 11) ? 1 : 0);
  }
}

TEST(OskelParameters, NumericTextsStayWithinEightCharacters) {
  const std::pair<float, const char*> cases[] = {
      {0.5f, "0.500000"}, {0.0f, "0.000000"}, {1.0f, "1.000000"}, {0.125f, "0.125000"},
      {1e30f, "10000000"}, {-0.25f, "-0.25000"}};
  for (auto [v, text] : cases) {
    OskelProbe fx;
    fx.setParameter(3, v);
    EXPECT_EQ(display(fx, 3), text) << v;
  }
  OskelProbe fx;
  fx.setParameter(9, kNaN);
  EXPECT_LE(display(fx, 9).size(), 8u);
}

TEST(OskelParameters, KnobMemoryKeepsEachChannelAndMode) {
  OskelProbe fx;
  // Orange Modern, then a distinct value per knob.
  fx.setParameter(2, 1.0f);
  const int knobs[] = {0, 3, 4, 5, 6, 7, 8, 9, 12};
  const float values[] = {0.11f, 0.12f, 0.13f, 0.14f, 0.15f, 0.16f, 0.17f, 0.18f, 0.19f};
  for (int k = 0; k < 9; ++k) fx.setParameter(knobs[k], values[k]);

  // Stored by set position: Input, Drive, Low, Mid, High, Volume, Power Amp,
  // Presence, Resonance; Orange Modern is the record's set at byte 148.
  const float expectedSet[9] = {0.11f, 0.12f, 0.13f, 0.14f, 0.15f, 0.18f, 0.17f, 0.16f, 0.19f};
  const auto* bytes = reinterpret_cast<const unsigned char*>(&fx.program(0));
  for (int j = 0; j < 9; ++j) {
    float v;
    std::memcpy(&v, bytes + 148 + 4 * j, 4);
    EXPECT_EQ(v, expectedSet[j]) << j;
  }

  fx.setParameter(1, 1.0f);  // Red: recalls the untouched Red Modern set
  for (int k : knobs) EXPECT_EQ(fx.getParameter(k), 0.5f) << k;
  EXPECT_EQ(fx.modeValue(), kOskelModern);
  fx.setParameter(1, 0.0f);  // back to Orange
  for (int k = 0; k < 9; ++k) EXPECT_EQ(fx.getParameter(knobs[k]), values[k]) << knobs[k];
  EXPECT_NEAR(fx.lowPot(), taperOf(0.13f), 1e-15);
  for (int set : {0, 1, 3, 4, 5}) {
    for (int j = 0; j < 9; ++j) EXPECT_EQ(fx.program(0).memory[set][j], 0.5f) << set << " " << j;
  }
}

TEST(OskelParameters, ChannelSwitchRecallsInItsOrderAndTellsTheEditor) {
  OskelProbe fx;
  RecordingEditor editor;
  fx.attachEditor(&editor);
  fx.setParameter(1, 1.0f);
  const std::vector<VstInt32> order = {0, 3, 4, 5, 6, 8, 9, 7, 12, 2, 1};
  ASSERT_EQ(editor.calls.size(), order.size());
  for (std::size_t i = 0; i < order.size(); ++i) EXPECT_EQ(editor.calls[i].first, order[i]) << i;
  editor.calls.clear();
  fx.setParameter(40, 0.3f);  // outside the range: the editor is still told
  ASSERT_EQ(editor.calls.size(), 1u);
  EXPECT_EQ(editor.calls[0].first, 40);
  fx.attachEditor(nullptr);
}

// Between the switch's thresholds (0.33, 0.66) and the memory's (0.333,
// 0.666) the knobs of the running mode are filed into the neighbouring set.
TEST(OskelParameters, ModeValuesBetweenTheThresholdsFileIntoTheNeighbouringSet) {
  struct Case {
    float mode;
    int running;   // the mode the switch selects
    int filedSet;  // the set knob changes go to (Orange)
  };
  const Case cases[] = {{0.331f, kOskelRaw, 1}, {0.663f, kOskelModern, 0}};
  for (const Case& c : cases) {
    OskelProbe fx;
    fx.setParameter(2, c.mode);
    EXPECT_EQ(fx.modeValue(), c.running);
    fx.setParameter(3, 0.77f);
    EXPECT_EQ(fx.program(0).memory[c.filedSet][1], 0.77f);
    EXPECT_EQ(fx.program(0).memory[c.running][1], 0.5f);
  }
}

// A NaN channel value runs Orange and files its knobs into Orange too, so
// the Red sets keep what the user left there.
TEST(OskelParameters, NaNChannelStaysOrangeForTheMemory) {
  OskelProbe fx;
  fx.setParameter(1, std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(fx.channelValue(), kOskelOrange);
  fx.setParameter(3, 0.77f);
  EXPECT_EQ(fx.program(0).memory[0][1], 0.77f);  // Orange Raw, Drive
  EXPECT_EQ(fx.program(0).memory[3][1], 0.5f);   // Red Raw untouched
}
