// Tumbra's 84 parameters as the host sees them: names, value texts at and
// around every threshold, the values read back, and what each value does
// to the slots and the mix.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <unistd.h>

#include "tests/tumbra/tumbra_editor_fake.h"
#include "tumbra/tumbra_parameter_index.h"

namespace {

using tumbra_fake::ActionProbe;

std::string nameOf(Tumbra& t, VstInt32 index) {
  char buf[64];
  std::memset(buf, 'x', sizeof buf);
  t.getParameterName(index, buf);
  return buf;
}

std::string displayOf(Tumbra& t, VstInt32 index) {
  char buf[64];
  std::memset(buf, 'x', sizeof buf);
  t.getParameterDisplay(index, buf);
  return buf;
}

// --- names -------------------------------------------------------------------

struct NameCase {
  VstInt32 index;
  const char* name;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.index; }

class TumbraParameterName : public ::testing::TestWithParam<NameCase> {};

TEST_P(TumbraParameterName, IsTheTablesName) {
  auto tOwner = std::make_unique<ActionProbe>();
  ActionProbe& t = *tOwner;
  EXPECT_EQ(nameOf(t, GetParam().index), GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TumbraParameterName,
    ::testing::Values(NameCase{0, "Phase1"}, NameCase{5, "Phase6"}, NameCase{6, "Volume1"}, NameCase{11, "Volume6"},
                      NameCase{12, "Pan1"}, NameCase{17, "Pan6"}, NameCase{18, ""}, NameCase{23, ""},
                      NameCase{24, "Freq HP1"}, NameCase{29, "Freq HP6"}, NameCase{30, "Freq LP1"},
                      NameCase{35, "Freq LP6"}, NameCase{36, "Bypass cab1"}, NameCase{41, "Bypass cab6"},
                      NameCase{42, "Delay1"}, NameCase{47, "Delay6"}, NameCase{48, "Output"}, NameCase{49, "On/Off"},
                      NameCase{50, ""}, NameCase{55, ""}, NameCase{56, "Previous cab1"},
                      NameCase{61, "Previous cab6"}, NameCase{62, "Next cab1"}, NameCase{67, "Next cab6"},
                      NameCase{68, "Channel cab1"}, NameCase{73, "Channel cab6"}, NameCase{74, "Solo1"},
                      NameCase{79, "Solo6"}, NameCase{80, "Latency"}, NameCase{81, "Link Ch1&2"},
                      NameCase{82, "Link Ch3&4"}, NameCase{83, "Link Ch5&6"}, NameCase{84, ""}, NameCase{-1, ""},
                      NameCase{7777, ""}));

TEST(TumbraParameterLabel, IsEmptyForEveryIndex) {
  auto tOwner = std::make_unique<ActionProbe>();
  ActionProbe& t = *tOwner;
  for (VstInt32 i = -1; i <= 84; ++i) {
    char buf[16] = "junk";
    t.getParameterLabel(i, buf);
    EXPECT_STREQ(buf, "") << i;
  }
}

// --- value texts -------------------------------------------------------------

struct DisplayCase {
  VstInt32 index;
  float value;
  const char* text;
};

void PrintTo(const DisplayCase& c, std::ostream* os) { *os << c.index << "=" << c.value; }

class TumbraParameterDisplay : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(TumbraParameterDisplay, ShowsTheText) {
  auto tOwner = std::make_unique<ActionProbe>();
  ActionProbe& t = *tOwner;
  t.setParameter(GetParam().index, GetParam().value);
  EXPECT_EQ(displayOf(t, GetParam().index), GetParam().text) << GetParam().index << " = " << GetParam().value;
}

INSTANTIATE_TEST_SUITE_P(
    Table, TumbraParameterDisplay,
    ::testing::Values(
        // Switch texts change only above 0.5.
        DisplayCase{0, 0.0f, "NORM"}, DisplayCase{0, 0.5f, "NORM"}, DisplayCase{2, 0.51f, "INVERT"},
        DisplayCase{68, 0.5f, "LEFT"}, DisplayCase{73, 0.51f, "RIGHT"}, DisplayCase{49, 0.5f, "OFF"},
        DisplayCase{49, 1.0f, "ON"}, DisplayCase{74, 0.5f, "OFF"}, DisplayCase{79, 1.0f, "ON"},
        // Volume and output.
        DisplayCase{6, 0.5f, "0.500"}, DisplayCase{11, 0.7f, "0.700"}, DisplayCase{48, 1.0f, "1.000"},
        DisplayCase{48, 2.0f, "2.000"},
        // Pan: centre, truncation, and the numberless texts near the centre.
        DisplayCase{12, 0.5f, "<C>"}, DisplayCase{12, 0.0f, "100 %L"}, DisplayCase{13, 1.0f, "100 %R"},
        DisplayCase{14, 0.25f, "50 %L"}, DisplayCase{15, 0.75f, "50 %R"}, DisplayCase{16, 0.3f, "39 %L"},
        DisplayCase{17, 0.49f, "1 %L"}, DisplayCase{12, 0.499f, " %L"}, DisplayCase{12, 0.5001f, " %R"},
        // High-pass: "OFF" only at or below 0; a section switched off at
        // 0.0009 still shows its frequency.
        DisplayCase{24, 0.0f, "OFF"}, DisplayCase{24, -0.5f, "OFF"}, DisplayCase{25, 0.0009f, "10 Hz"},
        DisplayCase{26, 0.5f, "505 Hz"}, DisplayCase{29, 1.0f, "1000 Hz"},
        // Low-pass: "OFF" only at or above 1.
        DisplayCase{30, 0.0f, " 1.0 kHz"}, DisplayCase{31, 0.5f, " 6.5 kHz"}, DisplayCase{32, 0.999f, "12.0 kHz"},
        DisplayCase{35, 1.0f, "OFF"}, DisplayCase{35, 3.0f, "OFF"},
        // Delay at 44100 Hz: 220 samples at most.
        DisplayCase{42, 0.0f, " 0.0 ms"}, DisplayCase{43, 0.5f, " 2.5 ms"}, DisplayCase{44, 1.0f, " 5.0 ms"},
        DisplayCase{47, 7.0f, " 5.0 ms"},
        // No text for the actions, the on switches and the links.
        DisplayCase{18, 1.0f, ""}, DisplayCase{37, 1.0f, ""}, DisplayCase{50, 1.0f, ""}, DisplayCase{60, 0.0f, ""},
        DisplayCase{66, 0.0f, ""}, DisplayCase{82, 1.0f, ""}, DisplayCase{84, 1.0f, ""}, DisplayCase{-3, 1.0f, ""}));

TEST(TumbraParameterDisplay, LatencyTextFollowsTheBlockLengthInUse) {
  auto tOwner = std::make_unique<ActionProbe>();
  ActionProbe& t = *tOwner;
  float silence[64] = {};
  float* io[2] = {silence, silence};
  EXPECT_EQ(displayOf(t, 80), " 1.5 ms");  // 64 samples at 44100 Hz
  t.setParameter(80, 1.0f);                // no editor: stored as received
  t.processReplacing(io, io, 64);          // the reload takes 512
  EXPECT_EQ(displayOf(t, 80), "11.6 ms");
}

// Values far outside 0..1 keep their mappings; the texts never pass the
// interface's 8 characters and the integer conversions stay defined.
TEST(TumbraParameterDisplay, HugeValuesGiveBoundedTexts) {
  auto tOwner = std::make_unique<ActionProbe>();
  ActionProbe& t = *tOwner;
  for (float v : {1e30f, -1e30f, 123456.0f, -98765.0f}) {
    for (VstInt32 i = 0; i < 84; ++i) {
      if (i >= 18 && i <= 23) continue;  // the load buttons open the dialog
      t.setParameter(i, v);
      char buf[64];
      std::memset(buf, 'x', sizeof buf);
      t.getParameterDisplay(i, buf);
      EXPECT_LE(std::strlen(buf), 8u) << i << " = " << v;
    }
  }
}

// --- values read back ---------------------------------------------------------

TEST(TumbraParameterValue, ValueParametersReadBackWhatWasSet) {
  auto tOwner = std::make_unique<ActionProbe>();
  ActionProbe& t = *tOwner;
  for (VstInt32 i = 0; i < 84; ++i) {
    const bool action = (i >= 18 && i <= 23) || (i >= 50 && i <= 67);
    if (action || i == 80) continue;
    const float v = 0.0625f + 0.01f * static_cast<float>(i % 40);
    t.setParameter(i, v);
    EXPECT_EQ(t.getParameter(i), v) << i;
  }
  t.setParameter(80, 0.4f);  // no editor: kept as received
  EXPECT_EQ(t.getParameter(80), 0.4f);
}

TEST(TumbraParameterValue, ActionsAndUnknownIndicesReadZero) {
  auto tOwner = std::make_unique<ActionProbe>();
  ActionProbe& t = *tOwner;
  for (VstInt32 i : {18, 23, 50, 55, 56, 60, 67, 84, -1, 7777, 8888, 9999}) {
    if (i < 18 || i > 23) t.setParameter(i, 1.0f);
    EXPECT_EQ(t.getParameter(i), 0.0f) << i;
  }
}

// A NaN or infinite value is stored and applied as 0, so nothing smoothed
// is poisoned and the mix stays finite.
TEST(TumbraParameterValue, NonFiniteValuesCountAsZero) {
  auto tOwner = std::make_unique<ActionProbe>();
  ActionProbe& t = *tOwner;
  t.setParameter(36, 1.0f);
  for (VstInt32 i : {0, 6, 12, 24, 30, 42, 48, 68, 74, 81}) {
    for (float v : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
      t.setParameter(i, v);
      EXPECT_EQ(t.getParameter(i), 0.0f) << i;
    }
  }
  t.setParameter(80, std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(t.getParameter(80), 0.0f);
  std::vector<float> in = tumbra_test::noise(4096, 3, 0.5f), l(4096), r(4096);
  float* ins[2] = {in.data(), in.data()};
  float* outs[2] = {l.data(), r.data()};
  t.processReplacing(ins, outs, 4096);
  for (std::size_t n = 0; n < l.size(); ++n) ASSERT_TRUE(std::isfinite(l[n]) && std::isfinite(r[n])) << n;
}

// --- effects on the slots -----------------------------------------------------

enum class Field { Sign, HighPassOn, HighPassHz, LowPassOn, LowPassHz, Delay, Enabled, Channel };

struct EffectCase {
  VstInt32 index;
  float value;
  Field field;
  double expected;
};

double fieldOf(const CabSlot& s, Field f) {
  switch (f) {
    case Field::Sign: return s.sign.load();
    case Field::HighPassOn: return s.highPassOn.load();
    case Field::HighPassHz: return s.highPassHz.load();
    case Field::LowPassOn: return s.lowPassOn.load();
    case Field::LowPassHz: return s.lowPassHz.load();
    case Field::Delay: return s.delayLength.load();
    case Field::Enabled: return s.enabled.load();
    case Field::Channel: return static_cast<int>(s.channel.load());
  }
  return 0;
}

void PrintTo(const EffectCase& c, std::ostream* os) { *os << c.index << "=" << c.value; }

class TumbraParameterEffect : public ::testing::TestWithParam<EffectCase> {};

TEST_P(TumbraParameterEffect, SetsTheSlot) {
  auto tOwner = std::make_unique<ActionProbe>();
  ActionProbe& t = *tOwner;
  const EffectCase c = GetParam();
  t.setParameter(c.index, c.value);
  const int k = c.index >= 68 ? (c.index - 68) % 6 : c.index % 6;
  EXPECT_DOUBLE_EQ(fieldOf(t.slot(k), c.field), c.expected) << c.index << " = " << c.value;
}

INSTANTIATE_TEST_SUITE_P(
    Table, TumbraParameterEffect,
    ::testing::Values(
        // Switches act from 0.5 on, although their texts change only above it.
        EffectCase{0, 0.5f, Field::Sign, -1}, EffectCase{1, 0.49f, Field::Sign, 1}, EffectCase{2, 1.0f, Field::Sign, -1},
        EffectCase{68, 0.5f, Field::Channel, 1}, EffectCase{69, 0.49f, Field::Channel, 0},
        EffectCase{36, 0.5f, Field::Enabled, 1}, EffectCase{37, 0.3f, Field::Enabled, 0},
        // 0.001 in single precision lies just above 0.001: the section stays on.
        EffectCase{24, 0.001f, Field::HighPassOn, 1}, EffectCase{25, 0.0009f, Field::HighPassOn, 0},
        // Cut-offs stay within the knobs' range whatever the value.
        EffectCase{26, 0.5f, Field::HighPassHz, 10.0 + 990.0 * 0.5}, EffectCase{27, 2.0f, Field::HighPassHz, 1000.0},
        EffectCase{28, -3.0f, Field::HighPassHz, 10.0}, EffectCase{33, 1e26f, Field::LowPassHz, 12000.0},
        EffectCase{34, -1e26f, Field::LowPassHz, 1000.0},
        // 0.999 in single precision lies just above 0.999: the section is off.
        EffectCase{30, 0.999f, Field::LowPassOn, 0}, EffectCase{31, 0.998f, Field::LowPassOn, 1},
        EffectCase{32, 0.5f, Field::LowPassHz, 6500.0},
        // The delay is limited to the line, 220 samples at 44100 Hz.
        EffectCase{42, 1.0f, Field::Delay, 220}, EffectCase{43, 0.5f, Field::Delay, 110},
        EffectCase{44, 2.0f, Field::Delay, 220}, EffectCase{45, -1.0f, Field::Delay, 0},
        EffectCase{46, 0.0045f, Field::Delay, 0}));

TEST(TumbraParameterEffect, DisablingClearsTheSlotAtOnce) {
  const std::string path = tumbra_test::tempDir() + "tumbra_param_disable_" + std::to_string(::getpid()) + ".wav";
  ASSERT_TRUE(tumbra_test::writeFloatWav(path, tumbra_test::testImpulse(300, 9), 44100));
  auto tOwner = std::make_unique<ActionProbe>();
  ActionProbe& t = *tOwner;
  std::vector<float> in = tumbra_test::noise(1024, 5, 0.5f), out(1024);
  float* ins[2] = {in.data(), in.data()};
  float* outs[2] = {out.data(), out.data()};
  t.processReplacing(ins, outs, 64);  // the constructor's pending reload
  t.loadImpulse(1, path.c_str());
  std::remove(path.c_str());
  t.setParameter(36, 1.0f);
  t.processReplacing(ins, outs, 1024);
  const int n = t.fftSizeValue();
  ASSERT_FALSE(std::all_of(t.slot(0).overlap(), t.slot(0).overlap() + n, [](double x) { return x == 0.0; }));
  t.setParameter(36, 0.3f);
  EXPECT_EQ(t.slot(0).enabled.load(), 0);
  EXPECT_TRUE(std::all_of(t.slot(0).overlap(), t.slot(0).overlap() + n, [](double x) { return x == 0.0; }));
  EXPECT_TRUE(std::all_of(t.slot(0).output(), t.slot(0).output() + n, [](double x) { return x == 0.0; }));
}

TEST(TumbraParameterEffect, OnOffPassesTheInputThroughWhenOff) {
  auto tOwner = std::make_unique<ActionProbe>();
  ActionProbe& t = *tOwner;
  float in[64], l[64], r[64];
  for (int i = 0; i < 64; ++i) in[i] = 0.01f * static_cast<float>(i);
  float* ins[2] = {in, in};
  float* outs[2] = {l, r};
  t.setParameter(49, 0.49f);
  t.processReplacing(ins, outs, 64);
  EXPECT_EQ(std::memcmp(l, in, sizeof in), 0);
  t.setParameter(49, 0.5f);  // on, although the text still reads "OFF"
  t.processReplacing(ins, outs, 64);
  EXPECT_EQ(l[63], 0.0f);  // every slot of the Init program is off
}

// Every value parameter is written into the current program at once, so a
// chunk taken at any moment holds the live settings.
TEST(TumbraParameterValue, ValuesLandInTheCurrentRecord) {
  auto tOwner = std::make_unique<ActionProbe>();
  ActionProbe& t = *tOwner;
  t.setParameter(2, 1.0f);
  t.setParameter(45, 0.25f);
  t.setParameter(48, 0.75f);
  t.setParameter(77, 1.0f);
  t.setParameter(83, 1.0f);
  const TumbraProgram& p = t.current();
  EXPECT_EQ(p.phase[2], 1.0f);
  EXPECT_EQ(p.delay[3], 0.25f);
  EXPECT_EQ(p.output, 0.75f);
  EXPECT_EQ(p.solo[3], 1.0f);
  EXPECT_EQ(p.link[2], 1.0f);
  EXPECT_EQ(t.program(1).phase[2], 0.0f);
}

}  // namespace
