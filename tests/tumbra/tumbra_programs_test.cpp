// Tumbra's program record as the chunk a host stores, and the program
// change that applies it: the defaults, the order of its steps as a stored
// project relies on it, and chunks of arbitrary bytes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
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

// One audio call: installs what a program change has prepared.
void processOnce(Tumbra& t) {
  float silence[64] = {};
  float* io[2] = {silence, silence};
  t.processReplacing(io, io, 64);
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

// The change loads each slot's file in several of its steps but reads it
// once; the next audio call installs what the change prepared and reads
// nothing, so a change on disk after the program change does not show.
// (Until that call the audio thread plays on with the slots as they were.)
// The editor hears of each load, and of slots without a file.
TEST_F(TumbraProgramChange, ReadsItsFileOnceAndTheNextCallReadsNone) {
  auto tOwner = std::make_unique<ActionProbe>();
  ActionProbe& t = *tOwner;
  FakeEditor editor;
  t.attachEditor(&editor);
  std::vector<unsigned char> preset = presetWith(t, 3, 0);
  putText(preset, 6169 + 64 * 1, "ab");  // two characters: no file
  const unsigned before = t.impulseFileReads();
  ASSERT_EQ(t.setChunk(preset.data(), 6820, true), 1);
  EXPECT_EQ(t.impulseFileReads() - before, 1u);
  EXPECT_EQ(editor.count("param 7777 3.000000"), 2u);
  EXPECT_EQ(editor.count("param 8888 2.000000"), 1u);
  EXPECT_EQ(editor.count("clear 51"), 1u);
  EXPECT_EQ(t.reloadPending(), 1);
  std::filesystem::copy_file(folder + "ir1.wav", folder + "ir0.wav", std::filesystem::copy_options::overwrite_existing);
  float silence[64] = {};
  float* io[2] = {silence, silence};
  t.processReplacing(io, io, 64);
  EXPECT_EQ(t.impulseFileReads() - before, 1u);
  EXPECT_EQ(editor.count("refresh 3"), 1u);  // the reload's menu refresh
  EXPECT_EQ(editor.calls.back(), "param 80 0.000000");
  EXPECT_EQ(t.spectrumOf(3), spectra[0]);
  EXPECT_EQ(t.reloadPending(), 0);
}

struct DistinctFilesCase {
  const char* label;
  int fileOfSlot[6];  // ir<n>.wav, -1: no file
  bool linked[3];
  unsigned reads;
};

void PrintTo(const DistinctFilesCase& c, std::ostream* os) { *os << c.label; }

class TumbraProgramFiles : public TumbraProgramChange, public ::testing::WithParamInterface<DistinctFilesCase> {};

// However often the steps of a change load a file (the reload, the loads
// in slot order, the links, the final reload request), each distinct file
// is read once, and every slot ends with the file the steps give it.
TEST_P(TumbraProgramFiles, ReadsEachDistinctFileOnce) {
  const DistinctFilesCase& c = GetParam();
  auto tOwner = std::make_unique<ActionProbe>();
  ActionProbe& t = *tOwner;
  std::vector<unsigned char> preset = chunkOf(t, true);
  for (int k = 0; k < 6; ++k) {
    if (c.fileOfSlot[k] < 0) continue;
    putText(preset, 25 + 1024 * k, folder);
    putText(preset, 6169 + 64 * k, "ir" + std::to_string(c.fileOfSlot[k]) + ".wav");
    putFloat(preset, 6700 + 4 * k, 1.0f);
  }
  for (int pair = 0; pair < 3; ++pair) putFloat(preset, 6808 + 4 * pair, c.linked[pair] ? 1.0f : 0.0f);
  const unsigned before = t.impulseFileReads();
  ASSERT_EQ(t.setChunk(preset.data(), 6820, true), 1);
  processOnce(t);
  EXPECT_EQ(t.impulseFileReads() - before, c.reads);
  for (int k = 0; k < 6; ++k) {
    // A linked pair plays the file of its first slot, or of its second
    // when the first has none.
    const int a = k - k % 2;
    const int pairFile = c.fileOfSlot[a] >= 0 ? c.fileOfSlot[a] : c.fileOfSlot[a + 1];
    const int file = c.linked[k / 2] ? pairFile : c.fileOfSlot[k];
    if (file >= 0 && file < static_cast<int>(spectra.size())) {
      EXPECT_EQ(t.spectrumOf(k + 1), spectra[file]) << "slot " << k + 1;
    } else {
      EXPECT_TRUE(t.slotSilent(k + 1)) << "slot " << k + 1;  // no file, or ir2.wav, which does not exist
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Chunks, TumbraProgramFiles,
    ::testing::Values(DistinctFilesCase{"six_slots_one_file_linked", {0, 0, 0, 0, 0, 0}, {true, true, true}, 1},
                      DistinctFilesCase{"six_slots_one_file", {0, 0, 0, 0, 0, 0}, {false, false, false}, 1},
                      DistinctFilesCase{"two_files_linked", {0, 1, 1, 0, -1, 1}, {true, true, true}, 2},
                      DistinctFilesCase{"links_fill_empty_slots", {-1, 1, 0, -1, -1, -1}, {true, true, false}, 2},
                      DistinctFilesCase{"a_missing_file_once", {2, 2, 0, -1, -1, -1}, {false, true, false}, 2}));

TEST_F(TumbraProgramChange, LinkOverridesTheStoredEnableState) {
  auto tOwner = std::make_unique<ActionProbe>();
  ActionProbe& t = *tOwner;
  std::vector<unsigned char> preset = presetWith(t, 1, 1);
  putFloat(preset, 6700 + 4 * 0, 0.0f);  // Bypass cab1 and cab2 stored off
  putFloat(preset, 6700 + 4 * 1, 0.0f);
  putFloat(preset, 6700 + 4 * 2, 1.0f);  // Bypass cab3 on
  putFloat(preset, 6808, 1.0f);          // Link Ch1&2
  ASSERT_EQ(t.setChunk(preset.data(), 6820, true), 1);
  processOnce(t);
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
  processOnce(t);
  ASSERT_EQ(t.spectrumOf(5), spectra[0]);
  t.setProgram(1);  // an Init record: no file in slot 5
  processOnce(t);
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

// Values far outside 0..1 are stored as received, but every use limits
// them to their parameter's range: the output stays finite and is the
// output of the record holding the limits.
TEST_F(TumbraProgramChange, HugeValuesSoundAsTheirLimits) {
  struct Field {
    std::size_t offset;
    float huge;
    float limit;
  };
  const Field fields[] = {
      {6604, 1e27f, 1.0f},   {6604 + 4, 1e25f, 1.0f},  // Volume 1, 2
      {6628, -1e26f, 0.0f},  {6628 + 4, 1e26f, 1.0f},  // Pan 1, 2
      {6652, 1e26f, 1.0f},   {6676, -1e26f, 0.0f},     // Freq HP 1 (on), Freq LP 1 (on)
      {6724, 1e26f, 1.0f},   {6724 + 4, -1e26f, 0.0f},  // Delay 1, 2
      {6796, 1e25f, 1.0f},                              // Output
  };
  auto render = [&](bool huge, std::vector<float>& outL, std::vector<float>& outR) {
    auto tOwner = std::make_unique<ActionProbe>();
    ActionProbe& t = *tOwner;
    std::vector<unsigned char> preset = presetWith(t, 1, 0);
    putText(preset, 25 + 1024, folder);
    putText(preset, 6169 + 64, "ir1.wav");
    putFloat(preset, 6700, 1.0f);
    putFloat(preset, 6700 + 4, 1.0f);
    for (const Field& f : fields) putFloat(preset, f.offset, huge ? f.huge : f.limit);
    ASSERT_EQ(t.setChunk(preset.data(), 6820, true), 1);
    if (huge) {
      EXPECT_EQ(t.getParameter(6), 1e27f);  // stored as received
    }
    std::vector<float> in = tumbra_test::noise(8192, 7, 0.5f);
    outL.assign(in.size(), 0.0f);
    outR.assign(in.size(), 0.0f);
    for (std::size_t pos = 0; pos < in.size(); pos += 256) {
      float* ins[2] = {in.data() + pos, in.data() + pos};
      float* outs[2] = {outL.data() + pos, outR.data() + pos};
      t.processReplacing(ins, outs, 256);
    }
  };
  std::vector<float> hugeL, hugeR, limitL, limitR;
  render(true, hugeL, hugeR);
  render(false, limitL, limitR);
  for (std::size_t n = 0; n < hugeL.size(); ++n) {
    ASSERT_TRUE(std::isfinite(hugeL[n]) && std::isfinite(hugeR[n])) << n;
    ASSERT_EQ(hugeL[n], limitL[n]) << n;
    ASSERT_EQ(hugeR[n], limitR[n]) << n;
  }
  EXPECT_GT(*std::max_element(limitL.begin(), limitL.end()), 0.0f);  // the slots sound
  EXPECT_GT(*std::max_element(limitR.begin(), limitR.end()), 0.0f);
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
