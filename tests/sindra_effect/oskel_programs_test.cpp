// Oskel's program records and chunks: the fresh bank byte by byte, what a
// program change applies, chunk sizes, bank and preset moves between
// instances, and records of arbitrary bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "oskel_probe.h"

using namespace sindra_test;

namespace {

float floatAt(const std::vector<unsigned char>& bytes, std::size_t offset) {
  float v;
  std::memcpy(&v, bytes.data() + offset, 4);
  return v;
}

void putFloat(std::vector<unsigned char>& bytes, std::size_t offset, float v) {
  std::memcpy(bytes.data() + offset, &v, 4);
}

// Knob indices with their place in a memory set (+0, +4, ... +32).
struct KnobPlace {
  int index;
  int offset;
};
constexpr KnobPlace kKnobPlaces[] = {{0, 0},  {3, 4},  {4, 8},  {5, 12}, {6, 16},
                                     {9, 20}, {8, 24}, {7, 28}, {12, 32}};
// A distinct value per place in a set.
constexpr float kSetValues[] = {0.21f, 0.22f, 0.23f, 0.24f, 0.25f, 0.26f, 0.27f, 0.28f, 0.29f};

}  // namespace

TEST(OskelPrograms, FreshBankIsTenDefaultRecords) {
  OskelProbe fx;
  const std::vector<unsigned char> bank = chunkOf(fx, false);
  ASSERT_EQ(bank.size(), 2920u);
  // Offset -> default, written from the record's table.
  const std::pair<int, float> defaults[] = {{24, 0.5f}, {28, 0.0f}, {32, 0.5f}, {36, 0.5f}, {40, 0.5f},
                                            {44, 0.5f}, {48, 0.5f}, {52, 0.0f}, {56, 0.5f}, {60, 0.5f},
                                            {64, 0.0f}, {68, 0.5f}, {72, 0.5f}};
  for (int r = 0; r < 10; ++r) {
    const std::size_t base = 292u * r;
    EXPECT_EQ(std::memcmp(bank.data() + base, "Init", 5), 0);
    for (int i = 5; i < 24; ++i) EXPECT_EQ(bank[base + i], 0) << r << " byte " << i;
    for (auto [offset, v] : defaults) EXPECT_EQ(floatAt(bank, base + offset), v) << r << " @" << offset;
    for (int offset = 76; offset < 292; offset += 4) EXPECT_EQ(floatAt(bank, base + offset), 0.5f);
  }
  EXPECT_EQ(chunkOf(fx, true).size(), 292u);
}

TEST(OskelPrograms, ParameterChangeLandsInFieldAndCurrentSet) {
  OskelProbe fx;
  fx.setProgram(3);
  fx.setParameter(3, 0.7f);
  const std::vector<unsigned char> preset = chunkOf(fx, true);
  EXPECT_EQ(floatAt(preset, 32), 0.7f);
  EXPECT_EQ(floatAt(preset, 76 + 4), 0.7f);  // Orange Raw, Drive
  EXPECT_EQ(fx.program(0).param[2], 0.5f);   // other programs keep theirs
}

TEST(OskelPrograms, LoadingTakesTheKnobsFromTheRecordsSet) {
  OskelProbe fx;
  std::vector<unsigned char> preset = chunkOf(fx, true);
  putFloat(preset, 28, 1.0f);  // Red
  putFloat(preset, 68, 1.0f);  // Modern
  putFloat(preset, 64, 1.0f);  // 8x
  putFloat(preset, 52, 1.0f);  // Stereo
  for (const KnobPlace& k : kKnobPlaces) putFloat(preset, 256 + k.offset, kSetValues[k.offset / 4]);
  putFloat(preset, 32, 0.9f);  // Drive field disagrees with the set: the set wins
  ASSERT_EQ(fx.setChunk(preset.data(), 292, true), 1);

  EXPECT_EQ(fx.channelValue(), kOskelRed);
  EXPECT_EQ(fx.modeValue(), kOskelModern);
  EXPECT_EQ(fx.stereoValue(), 1);
  EXPECT_EQ(fx.redesignPending(), 0);
  const std::vector<unsigned char> after = chunkOf(fx, true);
  for (const KnobPlace& k : kKnobPlaces) {
    EXPECT_EQ(fx.getParameter(k.index), kSetValues[k.offset / 4]) << k.index;
  }
  EXPECT_EQ(floatAt(after, 32), floatAt(after, 256 + 4));  // field rewritten

  // Designed for 8x by the next audio call.
  Block none(0);
  none.run(fx);
  EXPECT_EQ(fx.factorInUse(), 8);
  EXPECT_DOUBLE_EQ(fx.rateInUse(), 8 * 44100.0);
}

TEST(OskelPrograms, ChunkSizesOtherThanRecordOrBankAreRejected) {
  OskelProbe fx;
  fx.setParameter(0, 0.3f);
  const OskelProgram before = fx.program(0);
  std::vector<unsigned char> junk(4000, 0xAB);
  const struct {
    VstInt32 size;
    bool preset;
  } cases[] = {{0, true}, {291, true}, {293, true}, {2920, true}, {0, false},
               {2919, false}, {2921, false}, {292, false}, {-292, true}};
  for (auto c : cases) {
    EXPECT_EQ(fx.setChunk(junk.data(), c.size, c.preset), 0) << c.size << " " << c.preset;
  }
  EXPECT_EQ(fx.setChunk(nullptr, 292, true), 0);
  EXPECT_EQ(std::memcmp(&before, &fx.program(0), sizeof before), 0);
  EXPECT_EQ(fx.getParameter(0), 0.3f);
}

TEST(OskelPrograms, BankMovesBetweenInstancesPresetIntoCurrentProgram) {
  OskelProbe a;
  for (int k = 0; k < 10; ++k) {
    a.setProgram(k);
    a.setParameter(3, 0.05f * k);
    char name[32];
    std::snprintf(name, sizeof name, "Prog %d", k);
    a.setProgramName(name);
  }
  const std::vector<unsigned char> bank = chunkOf(a, false);

  OskelProbe b;
  b.setProgram(4);
  ASSERT_EQ(b.setChunk(const_cast<unsigned char*>(bank.data()), 2920, false), 1);
  EXPECT_EQ(b.currentProgram(), 4);  // not part of the image
  EXPECT_EQ(std::memcmp(&b.program(0), bank.data(), 2920), 0);
  EXPECT_EQ(b.getParameter(3), 0.05f * 4);

  // A preset from program 7 of a lands in b's current program.
  a.setProgram(7);
  const std::vector<unsigned char> preset = chunkOf(a, true);
  b.setProgram(2);
  ASSERT_EQ(b.setChunk(const_cast<unsigned char*>(preset.data()), 292, true), 1);
  EXPECT_EQ(std::memcmp(&b.program(2), preset.data(), 292), 0);
  char name[32];
  b.getProgramName(name);
  EXPECT_STREQ(name, "Prog 7");
  EXPECT_EQ(b.getParameter(3), 0.05f * 7);
}

TEST(OskelPrograms, NamesAreCutToTwentyThreeCharacters) {
  OskelProbe fx;
  char longName[] = "abcdefghijklmnopqrstuvwxyz0123";  // 30 characters
  fx.setProgramName(longName);
  char out[64];
  fx.getProgramName(out);
  EXPECT_STREQ(out, "abcdefghijklmnopqrstuvw");
  EXPECT_EQ(fx.program(0).param[0], 0.5f);  // the first float is untouched
  EXPECT_TRUE(fx.getProgramNameIndexed(5, 9, out));
  EXPECT_STREQ(out, "Init");
  std::strcpy(out, "kept");
  EXPECT_FALSE(fx.getProgramNameIndexed(0, 10, out));
  EXPECT_FALSE(fx.getProgramNameIndexed(0, -1, out));
  EXPECT_STREQ(out, "kept");
  // A record without a terminator still gives a terminated name.
  std::vector<unsigned char> preset = chunkOf(fx, true);
  std::memset(preset.data(), 'N', 24);
  ASSERT_EQ(fx.setChunk(preset.data(), 292, true), 1);
  fx.getProgramName(out);
  EXPECT_EQ(std::string(out), std::string(23, 'N'));
}

TEST(OskelPrograms, OutOfRangeProgramIndexChangesNothing) {
  OskelProbe fx;
  fx.setProgram(6);
  for (int bad : {-1, 10, 1000}) {
    fx.setProgram(bad);
    EXPECT_EQ(fx.currentProgram(), 6);
  }
}

// Records of arbitrary bytes (NaN, infinities, huge and negative values in
// every float) are accepted and still give finite output.
TEST(OskelPrograms, ArbitraryRecordsKeepTheOutputFinite) {
  OskelProbe fx;
  std::mt19937 rng(7);
  std::vector<unsigned char> bank(2920);
  Block block(64);
  for (int round = 0; round < 40; ++round) {
    for (auto& b : bank) b = static_cast<unsigned char>(rng());
    if (round % 2) {
      // Also floats that are plainly out of range rather than random bits.
      const float special[] = {NAN, INFINITY, -INFINITY, 1e30f, -1e30f, 2.0f, -0.5f};
      for (std::size_t off = 24; off + 4 <= bank.size(); off += 4) {
        if (off % 292 < 24) continue;
        putFloat(bank, off, special[rng() % 7]);
      }
    }
    const bool preset = round % 3 == 0;
    ASSERT_EQ(fx.setChunk(bank.data(), preset ? 292 : 2920, preset), 1);
    block.fillNoise(round, 1.0f);
    for (int k = 0; k < 4; ++k) {
      block.run(fx);
      for (int i = 0; i < 64; ++i) {
        ASSERT_TRUE(std::isfinite(block.outL[i]) && std::isfinite(block.outR[i])) << round;
        ASSERT_LE(std::fabs(block.outL[i]), 100.0f);
      }
    }
  }
}
