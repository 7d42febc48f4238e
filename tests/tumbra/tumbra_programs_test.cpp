// Tumbra's program record as the chunk a host stores, and the program
// change that applies it: the defaults, the order of its steps as a stored
// project relies on it, and chunks of arbitrary bytes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tests/tumbra/tumbra_editor_fake.h"
#include "tumbra/tumbra_parameter_index.h"

namespace {

using tumbra_fake::ActionProbe;
using tumbra_fake::FakeEditor;

std::vector<unsigned char> chunkOf(Tumbra& t, bool preset) {
  void* data = nullptr;
  const VstInt32 size = t.getChunk(&data, preset);
  const auto* bytes = static_cast<const unsigned char*>(data);
  return std::vector<unsigned char>(bytes, bytes + size);
}

float floatAt(const std::vector<unsigned char>& b, std::size_t offset) {
  const std::uint32_t bits = b[offset] | (b[offset + 1] << 8) | (b[offset + 2] << 16) |
                             (static_cast<std::uint32_t>(b[offset + 3]) << 24);
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

void putFloat(std::vector<unsigned char>& b, std::size_t offset, float f) {
  std::uint32_t bits;
  std::memcpy(&bits, &f, 4);
  for (int i = 0; i < 4; ++i) b[offset + i] = static_cast<unsigned char>(bits >> (8 * i));
}

void putText(std::vector<unsigned char>& b, std::size_t offset, const std::string& s) {
  std::memcpy(b.data() + offset, s.data(), s.size());
}

// The record's Init image, built from the documented offsets alone.
std::vector<unsigned char> initRecord() {
  std::vector<unsigned char> r(6820, 0);
  putText(r, 0, "Init");
  for (int k = 0; k < 6; ++k) {
    putFloat(r, 6604 + 4 * k, 0.5f);  // Volume
    putFloat(r, 6628 + 4 * k, 0.5f);  // Pan
    putFloat(r, 6676 + 4 * k, 1.0f);  // Freq LP
  }
  putFloat(r, 6796, 0.5f);  // Output
  putFloat(r, 6804, 1.0f);  // On/Off
  return r;
}

TEST(TumbraProgramRecord, FreshBankIsTheInitRecordTenTimesByteForByte) {
  auto tOwner = std::make_unique<ActionProbe>();
  ActionProbe& t = *tOwner;
  const std::vector<unsigned char> bank = chunkOf(t, false);
  ASSERT_EQ(bank.size(), 68200u);
  const std::vector<unsigned char> init = initRecord();
  for (int i = 0; i < 10; ++i)
    EXPECT_TRUE(std::equal(init.begin(), init.end(), bank.begin() + 6820 * i)) << "record " << i;
  EXPECT_EQ(chunkOf(t, true), init);
}

// Each value parameter lands at its own offset: set one distinct value per
// parameter and read every one back from the chunk's bytes.
TEST(TumbraProgramRecord, EveryParameterHasItsOffset) {
  struct Block {
    VstInt32 firstIndex;
    std::size_t offset;
    int count;
  };
  const Block blocks[] = {{0, 6580, 6},  {6, 6604, 6},  {12, 6628, 6}, {24, 6652, 6}, {30, 6676, 6},
                          {36, 6700, 6}, {42, 6724, 6}, {68, 6748, 6}, {74, 6772, 6}, {48, 6796, 1},
                          {80, 6800, 1}, {49, 6804, 1}, {81, 6808, 3}};
  auto tOwner = std::make_unique<ActionProbe>();
  ActionProbe& t = *tOwner;
  auto valueFor = [](VstInt32 index) { return 0.001f * static_cast<float>(index + 1); };
  for (const Block& b : blocks)
    for (int i = 0; i < b.count; ++i) t.setParameter(b.firstIndex + i, valueFor(b.firstIndex + i));
  const std::vector<unsigned char> record = chunkOf(t, true);
  for (const Block& b : blocks)
    for (int i = 0; i < b.count; ++i)
      EXPECT_EQ(floatAt(record, b.offset + 4 * i), valueFor(b.firstIndex + i)) << "parameter " << b.firstIndex + i;
}

TEST(TumbraProgramRecord, TextAndIndexFieldsHaveTheirOffsets) {
  auto tOwner = std::make_unique<ActionProbe>();
  ActionProbe& t = *tOwner;
  t.setSlotFile(1, "/first/", "one.wav");
  t.setSlotFile(6, "/sixth/", "six.wav");
  t.current().menuIndex[0] = 0x01020304;
  t.current().menuIndex[5] = -1;
  char name[] = "A program name of thirty chars";
  t.setProgramName(name);
  const std::vector<unsigned char> r = chunkOf(t, true);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.data()), 25), std::string("A program name of thirty", 24) + '\0');
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&r[25])), "/first/");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&r[25 + 5 * 1024])), "/sixth/");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&r[6169])), "one.wav");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&r[6169 + 5 * 64])), "six.wav");
  EXPECT_EQ(r[6553] | r[6554] | r[6555], 0);
  EXPECT_EQ((std::vector<unsigned char>(r.begin() + 6556, r.begin() + 6560)),
            (std::vector<unsigned char>{4, 3, 2, 1}));  // little-endian
  EXPECT_EQ((std::vector<unsigned char>(r.begin() + 6576, r.begin() + 6580)),
            (std::vector<unsigned char>{0xFF, 0xFF, 0xFF, 0xFF}));
}

// --- program change ---------------------------------------------------------------

class TumbraProgramChange : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("tumbra_programs_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    folder = dir.string() + "/";
    for (int i = 0; i < 2; ++i) {
      const std::string name = "ir" + std::to_string(i) + ".wav";
      ASSERT_TRUE(tumbra_test::writeFloatWav(folder + name, tumbra_test::testImpulse(256 + 128 * i, 40 + i), 44100));
      auto referenceOwner = std::make_unique<ActionProbe>();
      ActionProbe& reference = *referenceOwner;
      reference.loadImpulse(1, (folder + name).c_str());
      spectra.push_back(reference.spectrumOf(1));
    }
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  // A preset record naming ir<file>.wav in slot k.
  std::vector<unsigned char> presetWith(ActionProbe& t, int k, int file) {
    std::vector<unsigned char> r = chunkOf(t, true);
    putText(r, 25 + 1024 * (k - 1), folder);
    putText(r, 6169 + 64 * (k - 1), "ir" + std::to_string(file) + ".wav");
    return r;
  }

  std::filesystem::path dir;
  std::string folder;
  std::vector<std::vector<double>> spectra;
};

TEST_F(TumbraProgramChange, PresetRestoresPhaseAndSoloIntoTheCurrentProgram) {
  auto sourceOwner = std::make_unique<ActionProbe>();
  ActionProbe& source = *sourceOwner;
  source.setParameter(2, 1.0f);
  source.setParameter(75, 1.0f);
  std::vector<unsigned char> preset = chunkOf(source, true);

  auto tOwner = std::make_unique<ActionProbe>();

  ActionProbe& t = *tOwner;
  t.setProgram(4);
  ASSERT_EQ(t.setChunk(preset.data(), static_cast<VstInt32>(preset.size()), true), 1);
  EXPECT_EQ(t.currentProgram(), 4);
  EXPECT_EQ(chunkOf(t, true), preset);
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(t.getParameter(k), k == 2 ? 1.0f : 0.0f) << k;
    EXPECT_EQ(t.getParameter(74 + k), k == 1 ? 1.0f : 0.0f) << k;
    EXPECT_EQ(t.activeFlag(k), k == 1 ? 1 : 0) << k;
    EXPECT_EQ(t.slot(k).sign.load(), k == 2 ? -1 : 1) << k;
  }
  EXPECT_EQ(chunkOf(t, false).size(), 68200u);
  EXPECT_EQ(floatAt(chunkOf(t, false), 6820 * 4 + 6580 + 8), 1.0f);  // record 4, Phase 3
}

// Files are read at the change (twice) and again by the next audio call;
// the editor hears of each load, and of slots without a file.
TEST_F(TumbraProgramChange, LoadsEachFileTwiceNowAndOnceMoreAtTheNextCall) {
  auto tOwner = std::make_unique<ActionProbe>();
  ActionProbe& t = *tOwner;
  FakeEditor editor;
  t.attachEditor(&editor);
  std::vector<unsigned char> preset = presetWith(t, 3, 0);
  putText(preset, 6169 + 64 * 1, "ab");  // two characters: no file
  ASSERT_EQ(t.setChunk(preset.data(), 6820, true), 1);
  EXPECT_EQ(editor.count("param 7777 3.000000"), 2u);
  EXPECT_EQ(editor.count("param 8888 2.000000"), 1u);
  EXPECT_EQ(editor.count("clear 51"), 1u);
  EXPECT_EQ(t.spectrumOf(3), spectra[0]);
  EXPECT_EQ(t.reloadPending(), 1);
  // The file changes on disk: the next call's reload reads it again.
  std::filesystem::copy_file(folder + "ir1.wav", folder + "ir0.wav", std::filesystem::copy_options::overwrite_existing);
  float silence[64] = {};
  float* io[2] = {silence, silence};
  t.processReplacing(io, io, 64);
  EXPECT_EQ(editor.count("param 7777 3.000000"), 3u);
  EXPECT_EQ(t.spectrumOf(3), spectra[1]);
  EXPECT_EQ(t.reloadPending(), 0);
}

TEST_F(TumbraProgramChange, LinkOverridesTheStoredEnableState) {
  auto tOwner = std::make_unique<ActionProbe>();
  ActionProbe& t = *tOwner;
  std::vector<unsigned char> preset = presetWith(t, 1, 1);
  putFloat(preset, 6700 + 4 * 0, 0.0f);  // Bypass cab1 and cab2 stored off
  putFloat(preset, 6700 + 4 * 1, 0.0f);
  putFloat(preset, 6700 + 4 * 2, 1.0f);  // Bypass cab3 on
  putFloat(preset, 6808, 1.0f);          // Link Ch1&2
  ASSERT_EQ(t.setChunk(preset.data(), 6820, true), 1);
  EXPECT_EQ(t.slot(0).enabled.load(), 1);
  EXPECT_EQ(t.slot(1).enabled.load(), 1);
  EXPECT_EQ(t.slot(2).enabled.load(), 1);
  EXPECT_EQ(t.slot(3).enabled.load(), 0);
  EXPECT_EQ(t.fileOf(2), "ir1.wav");
  EXPECT_EQ(t.spectrumOf(2), spectra[1]);
  EXPECT_EQ(t.getParameter(37), 1.0f);  // the link switched it on
}

TEST_F(TumbraProgramChange, ASlotWithoutAFileKeepsItsSpectrum) {
  auto tOwner = std::make_unique<ActionProbe>();
  ActionProbe& t = *tOwner;
  std::vector<unsigned char> preset = presetWith(t, 5, 0);
  ASSERT_EQ(t.setChunk(preset.data(), 6820, true), 1);
  ASSERT_EQ(t.spectrumOf(5), spectra[0]);
  t.setProgram(1);  // an Init record: no file in slot 5
  EXPECT_EQ(t.spectrumOf(5), spectra[0]);
  EXPECT_EQ(t.slot(4).enabled.load(), 0);
}

TEST_F(TumbraProgramChange, ValuesOutsideTheRangeGoThroughTheSameMappings) {
  auto tOwner = std::make_unique<ActionProbe>();
  ActionProbe& t = *tOwner;
  std::vector<unsigned char> preset = chunkOf(t, true);
  putFloat(preset, 6724, 5.0f);                                       // Delay1: limited to the line
  putFloat(preset, 6604, 2.0f);                                       // Volume1 doubles
  putFloat(preset, 6796, std::numeric_limits<float>::quiet_NaN());   // Output: taken as 0
  ASSERT_EQ(t.setChunk(preset.data(), 6820, true), 1);
  EXPECT_EQ(t.slot(0).delayLength.load(), 220);
  EXPECT_EQ(t.getParameter(6), 2.0f);
  EXPECT_EQ(t.getParameter(48), 0.0f);
}

// --- chunks from elsewhere --------------------------------------------------------

// Records of random bytes, and records whose every text field is 0xFF with
// no terminator, are accepted by size and applied without reading outside
// a field (AddressSanitizer in CI).
TEST(TumbraProgramChunk, ArbitraryRecordsAreAppliedSafely) {
  auto tOwner = std::make_unique<ActionProbe>();
  ActionProbe& t = *tOwner;
  FakeEditor editor;
  editor.windowOpen = false;
  t.attachEditor(&editor);
  std::mt19937 rng(1234);
  std::vector<unsigned char> bank(68200);
  float in[256] = {}, l[256], r[256];
  float* ins[2] = {in, in};
  float* outs[2] = {l, r};
  for (int round = 0; round < 12; ++round) {
    for (unsigned char& b : bank) b = static_cast<unsigned char>(rng());
    if (round % 2) {
      for (int i = 0; i < 10; ++i) std::memset(bank.data() + 6820 * i, 0xFF, 6556);  // name, folders, files
    }
    ASSERT_EQ(t.setChunk(bank.data(), 68200, false), 1);
    ASSERT_EQ(t.setChunk(bank.data() + 6820 * 3, 6820, true), 1);
    t.processReplacing(ins, outs, 256);
    for (VstInt32 i = 0; i < 84; ++i) {
      char text[64];
      t.getParameterDisplay(i, text);
      EXPECT_LE(std::strlen(text), 8u);
    }
    char name[64];
    t.getProgramName(name);
    EXPECT_LE(std::strlen(name), 23u);
    // Editor operations on such a record get terminated texts of at most
    // their field's length.
    EXPECT_GE(editor.calls.size(), 1u);
  }
  std::vector<unsigned char> ff(6820, 0xFF);
  ASSERT_EQ(t.setChunk(ff.data(), 6820, true), 1);
  editor.windowOpen = true;
  editor.calls.clear();
  t.setParameter(tumbra_param::kSyncCabMenu, 1.0f);
  ASSERT_GE(editor.calls.size(), 1u);
  EXPECT_EQ(editor.calls[0].size(), std::string("fill 50 ").size() + 1024);
}

}  // namespace
