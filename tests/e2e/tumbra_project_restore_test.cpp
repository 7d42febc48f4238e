// Tumbra's state through a host, as a DAW saves and restores a project:
// the chunk's byte layout, a program naming an impulse file that sounds
// after the next process call, and a bank moved between instances.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/lib/audio_file.h"
#include "host/lib/plugin_instance.h"

namespace {

const std::string kTumbraPath = std::string(VARNEK_PLUGIN_DIR) + "/Varnek_Tumbra_Plena.so";
constexpr std::size_t kRecord = 6820;

std::unique_ptr<PluginInstance> startTumbra() {
  std::string error;
  auto p = PluginInstance::load(kTumbraPath, error);
  EXPECT_TRUE(p) << error;
  if (!p) return p;
  p->open();
  p->setSampleRate(44100.0f);
  p->setBlockSize(256);
  p->resume();
  return p;
}

float floatAt(const std::vector<std::uint8_t>& b, std::size_t offset) {
  const std::uint32_t bits = b[offset] | (b[offset + 1] << 8) | (b[offset + 2] << 16) |
                             (static_cast<std::uint32_t>(b[offset + 3]) << 24);
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

void putFloat(std::vector<std::uint8_t>& b, std::size_t offset, float f) {
  std::uint32_t bits;
  std::memcpy(&bits, &f, 4);
  for (int i = 0; i < 4; ++i) b[offset + i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

void putText(std::vector<std::uint8_t>& b, std::size_t offset, const std::string& s) {
  std::memcpy(b.data() + offset, s.data(), s.size());
}

// Peak of both outputs over the second half of `blocks` blocks of a
// 440 Hz tone (the slots' volumes rise from 0 by smoothing first).
float processedPeak(PluginInstance& p, int blocks) {
  std::vector<float> inL(256), inR(256), outL(256), outR(256);
  float* in[2] = {inL.data(), inR.data()};
  float* out[2] = {outL.data(), outR.data()};
  float peak = 0.0f;
  long frame = 0;
  for (int b = 0; b < blocks; ++b) {
    for (int i = 0; i < 256; ++i, ++frame)
      inL[i] = inR[i] = 0.5f * static_cast<float>(std::sin(2.0 * M_PI * 440.0 * static_cast<double>(frame) / 44100.0));
    EXPECT_TRUE(p.process(in, out, 256));
    if (2 * b < blocks) continue;
    for (int i = 0; i < 256; ++i) peak = std::max({peak, std::fabs(outL[i]), std::fabs(outR[i])});
  }
  return peak;
}

class TumbraProject : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("tumbra_project_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    AudioBuffer ir(1, 400, 44100.0);
    for (std::size_t n = 0; n < ir.frames(); ++n)
      ir.channels[0][n] = static_cast<float>(std::exp(-0.01 * static_cast<double>(n)) * (n % 2 ? -0.5 : 1.0));
    std::string error;
    ASSERT_TRUE(writeWavFloat((dir / "cab.wav").string(), ir, error)) << error;
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  // The current preset of p with slot 2 naming cab.wav and switched on.
  std::vector<std::uint8_t> presetNamingTheFile(PluginInstance& p) {
    std::vector<std::uint8_t> preset = p.getChunk(true);
    EXPECT_EQ(preset.size(), kRecord);
    putText(preset, 25 + 1024, dir.string() + "/");
    putText(preset, 6169 + 64, "cab.wav");
    putFloat(preset, 6700 + 4, 1.0f);
    return preset;
  }
  std::filesystem::path dir;
};

TEST_F(TumbraProject, FreshBankIsTenInitRecords) {
  auto p = startTumbra();
  ASSERT_TRUE(p);
  const std::vector<std::uint8_t> bank = p->getChunk(false);
  ASSERT_EQ(bank.size(), 10 * kRecord);
  std::vector<std::uint8_t> init(kRecord, 0);
  putText(init, 0, "Init");
  for (int k = 0; k < 6; ++k) {
    putFloat(init, 6604 + 4 * k, 0.5f);
    putFloat(init, 6628 + 4 * k, 0.5f);
    putFloat(init, 6676 + 4 * k, 1.0f);
  }
  putFloat(init, 6796, 0.5f);
  putFloat(init, 6804, 1.0f);
  for (int i = 0; i < 10; ++i)
    EXPECT_TRUE(std::equal(init.begin(), init.end(), bank.begin() + static_cast<long>(kRecord) * i)) << i;
}

// Every value parameter set through the host appears at its offset in the
// preset the host saves.
TEST_F(TumbraProject, ParametersLandAtTheirOffsets) {
  auto p = startTumbra();
  ASSERT_TRUE(p);
  struct Block {
    std::int32_t firstIndex;
    std::size_t offset;
    int count;
  };
  const Block blocks[] = {{0, 6580, 6},  {6, 6604, 6},  {12, 6628, 6}, {24, 6652, 6}, {30, 6676, 6},
                          {36, 6700, 6}, {42, 6724, 6}, {68, 6748, 6}, {74, 6772, 6}, {48, 6796, 1},
                          {80, 6800, 1}, {49, 6804, 1}, {81, 6808, 3}};
  auto valueFor = [](std::int32_t index) { return 0.002f * static_cast<float>(index + 1); };
  for (const Block& b : blocks)
    for (int i = 0; i < b.count; ++i) p->setParameter(b.firstIndex + i, valueFor(b.firstIndex + i));
  const std::vector<std::uint8_t> preset = p->getChunk(true);
  ASSERT_EQ(preset.size(), kRecord);
  // With its editor present the effect stores Latency as the menu entry it
  // quantises to: 0.162 is the first, 64 samples, stored as 0.
  auto storedFor = [&](std::int32_t index) { return index == 80 ? 0.0f : valueFor(index); };
  for (const Block& b : blocks)
    for (int i = 0; i < b.count; ++i)
      EXPECT_EQ(floatAt(preset, b.offset + 4 * i), storedFor(b.firstIndex + i)) << b.firstIndex + i;
}

TEST_F(TumbraProject, ProgramNamingAFileSoundsAfterTheNextProcessCall) {
  auto p = startTumbra();
  ASSERT_TRUE(p);
  EXPECT_EQ(processedPeak(*p, 8), 0.0f);  // Init: every slot off
  ASSERT_TRUE(p->setChunk(presetNamingTheFile(*p), true));
  EXPECT_EQ(p->getParameter(37), 1.0f);
  EXPECT_GT(processedPeak(*p, 40), 1e-3f);
}

TEST_F(TumbraProject, BankMovesToAnotherInstanceWithAllTenRecords) {
  auto source = startTumbra();
  ASSERT_TRUE(source);
  for (std::int32_t program = 0; program < 10; ++program) {
    source->setProgram(program);
    source->setParameter(48, 0.05f * static_cast<float>(program + 1));  // Output tells them apart
  }
  source->setProgram(3);
  ASSERT_TRUE(source->setChunk(presetNamingTheFile(*source), true));
  const std::vector<std::uint8_t> bank = source->getChunk(false);

  auto target = startTumbra();
  ASSERT_TRUE(target);
  target->setProgram(3);
  EXPECT_EQ(processedPeak(*target, 8), 0.0f);
  ASSERT_TRUE(target->setChunk(bank, false));
  EXPECT_EQ(target->getChunk(false), bank);
  EXPECT_EQ(target->getProgram(), 3);
  EXPECT_EQ(target->getParameter(48), 0.2f);
  EXPECT_GT(processedPeak(*target, 40), 1e-3f);
  for (std::int32_t program = 0; program < 10; ++program) {
    target->setProgram(program);
    EXPECT_EQ(target->getParameter(48), 0.05f * static_cast<float>(program + 1)) << program;
  }
}

// Instances with loaded impulses come and go; LeakSanitizer in CI checks
// that nothing stays behind.
TEST_F(TumbraProject, ManyInstancesWithFilesComeAndGo) {
  for (int i = 0; i < 12; ++i) {
    auto p = startTumbra();
    ASSERT_TRUE(p);
    ASSERT_TRUE(p->setChunk(presetNamingTheFile(*p), true));
    EXPECT_GT(processedPeak(*p, 2), 0.0f);
  }
}

}  // namespace
