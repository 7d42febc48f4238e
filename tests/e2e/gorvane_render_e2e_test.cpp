// Gorvane through its exported entry and the test host, as a DAW drives it:
// the descriptor and the parameter texts, and finite, bounded audio for
// each channel and oversampling factor at 44.1 and 96 kHz, at block sizes
// from 1 to 4096, with a cabinet restored from a preset chunk.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "gorvane/gorvane_program.h"
#include "host/lib/plugin_instance.h"
#include "tests/e2e/gorvane_instance.h"

namespace {

// Checks the built plug-in through PluginInstance: first its fixed identity and sizes, then its
// sound. The render test takes a preset chunk from the opened instance, edits the cabinet inside
// it, loads it back and sets the case's parameters. Seeded noise then passes through that one
// instance in blocks of changing length, so state carries over from block to block. The constants
// are parameter indices and must agree with the effect's numbering.
constexpr int kChannel = 1, kMonoStereo = 10, kLowHighQ = 11, kVolume1 = 15;

std::unique_ptr<PluginInstance> openGorvane(float rate) { return gorvane_e2e::openGorvaneAt(rate, 4096); }

// The current program with a one-sample cabinet 1 impulse stored at 44.1 kHz.
std::vector<std::uint8_t> unitCabinetPreset(PluginInstance& p) {
  // Starting from the instance's own chunk keeps the fields not set below as they were. Both
  // copies need it to hold at least sizeof r bytes.
  std::vector<std::uint8_t> chunk = p.getChunk(true);
  GorvaneProgram r;
  std::memcpy(&r, chunk.data(), sizeof r);
  std::strcpy(r.cabName[0], "Unit");
  r.impulseRate = 44100.0f;
  r.impulseLength[0] = 1;
  r.impulse[0][0] = 1.0;
  // A lone 1.0 at sample 0 transforms to 1 in every bin, so spectrum and impulse agree. The
  // inclusive bound fills 1025 bins.
  for (int k = 0; k <= 1024; ++k) r.spectrum[0][k] = 1.0;
  std::memcpy(chunk.data(), &r, sizeof r);
  return chunk;
}

TEST(GorvaneE2e, DescriptorAndTexts) {
  auto p = openGorvane(44100);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->effectName(), "Varnek_Gorvane_Maxel_v1_0");
  EXPECT_EQ(p->product(), "Varnek_Gorvane_Maxel_v1_0");
  EXPECT_EQ(p->vendor(), "Brisko Rederid");
  EXPECT_EQ(p->vendorVersion(), 1000);
  EXPECT_EQ(p->uniqueId(), ('R' << 24) | ('Z' << 16) | ('K' << 8) | 'M');
  EXPECT_EQ(p->numParameters(), 33);
  EXPECT_EQ(p->numPrograms(), 10);
  EXPECT_EQ(p->numInputs(), 2);
  EXPECT_EQ(p->numOutputs(), 2);
  EXPECT_EQ(p->initialDelay(), 0);
  EXPECT_NE(p->flags() & effFlagsCanReplacing, 0);
  EXPECT_NE(p->flags() & effFlagsProgramChunks, 0);
  EXPECT_EQ(p->parameterName(8), "Power Amp");
  EXPECT_EQ(p->parameterDisplay(0), "0.500000");
  EXPECT_EQ(p->parameterLabel(9), "dB");
  EXPECT_EQ(p->getChunk(true).size(), 133584u);
  // Ten preset records and nothing more: 10 × 133584 = 1335840.
  EXPECT_EQ(p->getChunk(false).size(), 1335840u);
  EXPECT_EQ(p->programName(0).value_or(""), "Init");
}

struct RenderCase {
  float rate;
  float channel, highQ, stereo;
};

class GorvaneRender : public ::testing::TestWithParam<RenderCase> {};

TEST_P(GorvaneRender, FiniteAndBoundedAtEveryBlockSize) {
  const RenderCase c = GetParam();
  auto p = openGorvane(c.rate);
  ASSERT_TRUE(p);
  // The chunk was taken before the settings below, so it goes in first and they follow.
  ASSERT_TRUE(p->setChunk(unitCabinetPreset(*p), true));
  p->setParameter(kChannel, c.channel);
  p->setParameter(kLowHighQ, c.highQ);
  p->setParameter(kMonoStereo, c.stereo);
  p->setParameter(kVolume1, 1.0f);
  p->resume();
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> u(-0.8f, 0.8f);
  std::vector<float> inL(4096), inR(4096), outL(4096), outR(4096);
  double energy = 0.0;
  // The lengths step across 200 one by one, and the last 4096 shows that playing goes on after an
  // empty block.
  for (int frames : {1, 2, 3, 64, 199, 200, 201, 511, 1024, 4096, 0, 4096}) {
    for (int i = 0; i < frames; ++i) {
      inL[static_cast<std::size_t>(i)] = u(rng);
      inR[static_cast<std::size_t>(i)] = u(rng);
    }
    // 99 is above the limit of 50, so a left sample that process leaves unwritten fails the check.
    std::fill(outL.begin(), outL.end(), 99.0f);
    float* in[2] = {inL.data(), inR.data()};
    float* out[2] = {outL.data(), outR.data()};
    p->process(in, out, frames);
    for (int i = 0; i < frames; ++i) {
      const float l = outL[static_cast<std::size_t>(i)], r = outR[static_cast<std::size_t>(i)];
      ASSERT_TRUE(std::isfinite(l) && std::isfinite(r)) << frames << " " << i;
      ASSERT_LT(std::fabs(l), 50.0f);
      ASSERT_LT(std::fabs(r), 50.0f);
      energy += static_cast<double>(l) * l;
    }
    // Zero frames writes nothing.
    if (frames == 0) {
      EXPECT_EQ(outL[0], 99.0f);
    }
  }
  EXPECT_GT(energy, 1e-6) << "the cabinet restored from the chunk plays";
}

// The four 44.1 kHz cases pair each channel with each factor, and vary stereo so that it meets
// both values of each.
INSTANTIATE_TEST_SUITE_P(ChannelsAndFactors, GorvaneRender,
                         ::testing::Values(RenderCase{44100, 0, 0, 0}, RenderCase{44100, 1, 0, 1},
                                           RenderCase{44100, 0, 1, 1}, RenderCase{44100, 1, 1, 0},
                                           RenderCase{96000, 0, 0, 1}, RenderCase{96000, 1, 1, 1}));

}  // namespace
