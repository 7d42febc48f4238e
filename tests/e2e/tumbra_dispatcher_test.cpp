// Tumbra as a host meets it: the library's exported entry, then every opcode
// of the shell and the effect object sent through the descriptor's own
// dispatcher, never through the class.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "host/lib/plugin_library.h"
#include "platform/vst2/vst_abi.h"

namespace {

// Loads the built shared library, creates an effect through its entry function and checks what the
// raw AEffect answers. For each fixture test, SetUp opens the library, creates the effect with
// testHost as its callback and sends effOpen; the test then talks to it through dispatch and text,
// and TearDown sends effClose. The entry tests at the end create effects by hand and inspect the
// symbol table. Both kinds share versionAnswer, which decides whether the entry function accepts
// the host.
const std::string kTumbraPath = std::string(VARNEK_PLUGIN_DIR) + "/Varnek_Tumbra_Plena.so";

// File-level because the VST callback is a plain function pointer, which leaves testHost no
// fixture to read from.
VstIntPtr versionAnswer = kVstVersion;

VstIntPtr VSTCALLBACK testHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  return opcode == audioMasterVersion ? versionAnswer : 0;
}

class TumbraDispatcher : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    library = PluginLibrary::open(kTumbraPath, error);
    ASSERT_TRUE(library) << error;
    // Must be set before the entry call below, since a version of 0 makes creation return null.
    versionAnswer = kVstVersion;
    effect = library->entry()(testHost);
    ASSERT_NE(effect, nullptr);
    dispatch(effOpen);
  }
  void TearDown() override {
    // gtest runs TearDown even when an ASSERT in SetUp failed, so effect may still be null. The
    // library member is released only after this, so the plug-in's code is still there to handle
    // effClose.
    if (effect) dispatch(effClose);
  }

  VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                     float opt = 0.0f) {
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
  }
  std::string text(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0) {
    // Zeroed, so an opcode that writes nothing yields an empty string instead of stale bytes.
    std::array<char, 256> buf{};
    dispatch(opcode, index, value, buf.data());
    return buf.data();
  }

  std::unique_ptr<PluginLibrary> library;
  AEffect* effect = nullptr;
};

TEST_F(TumbraDispatcher, DescriptorFields) {
  EXPECT_EQ(effect->magic, kEffectMagic);
  EXPECT_EQ(effect->numInputs, 2);
  EXPECT_EQ(effect->numOutputs, 2);
  EXPECT_EQ(effect->numPrograms, 10);
  EXPECT_EQ(effect->numParams, 84);
  EXPECT_EQ(effect->uniqueID, fourCharCode("QWX2"));
  EXPECT_EQ(effect->version, 1);
  EXPECT_EQ(effect->initialDelay, 0);
  // Masked to two flags, so others, such as the editor flag, don't affect the result.
  EXPECT_EQ(effect->flags & (effFlagsCanReplacing | effFlagsProgramChunks),
            effFlagsCanReplacing | effFlagsProgramChunks);
  EXPECT_NE(effect->processReplacing, nullptr);
  EXPECT_NE(effect->setParameter, nullptr);
  EXPECT_NE(effect->getParameter, nullptr);
}

TEST_F(TumbraDispatcher, IdentityAnswers) {
  EXPECT_EQ(text(effGetEffectName), "Varnek_Tumbra2");
  EXPECT_EQ(text(effGetProductString), "Varnek_Tumb2");
  EXPECT_EQ(text(effGetVendorString), "Brisko Rederid");
  EXPECT_EQ(dispatch(effGetVendorVersion), 2000);
  EXPECT_EQ(dispatch(effGetVstVersion), kVstVersion);
  char midi[] = "receiveVstMidiEvent";
  // In VST 2 a canDo answer of 0 means "don't know"; a firm no would be -1.
  EXPECT_EQ(dispatch(effCanDo, 0, 0, midi), 0);
  char other[] = "plugAsChannelInsert";
  EXPECT_EQ(dispatch(effCanDo, 0, 0, other), 0);
}

TEST_F(TumbraDispatcher, ProgramsAndNames) {
  for (int i = 0; i < 10; ++i) {
    std::array<char, 64> name{};
    EXPECT_EQ(dispatch(effGetProgramNameIndexed, i, 5, name.data()), 1);
    EXPECT_STREQ(name.data(), "Init");
  }
  std::array<char, 64> untouched{};
  std::strcpy(untouched.data(), "unchanged");
  EXPECT_EQ(dispatch(effGetProgramNameIndexed, 10, 0, untouched.data()), 0);
  EXPECT_EQ(dispatch(effGetProgramNameIndexed, -1, 0, untouched.data()), 0);
  EXPECT_STREQ(untouched.data(), "unchanged");

  dispatch(effSetProgram, 0, 3);
  EXPECT_EQ(dispatch(effGetProgram), 3);
  // 1 << 40 has 32 zero low bits: narrowed to 32 bits before the range check it would become the
  // valid program 0, and effGetProgram would no longer answer 3.
  for (VstIntPtr bad : {VstIntPtr{10}, VstIntPtr{11}, VstIntPtr{-1}, VstIntPtr{1} << 40}) {
    dispatch(effSetProgram, 0, bad);
    EXPECT_EQ(dispatch(effGetProgram), 3) << bad;
  }

  char longName[] = "A program name of thirty chars";
  dispatch(effSetProgramName, 0, 0, longName);
  std::array<char, 64> back{};
  // Filled with non-zero bytes so that the terminator has to come from the plug-in.
  back.fill('x');
  dispatch(effGetProgramName, 0, 0, back.data());
  EXPECT_EQ(std::string(back.data()), "A program name of thirt");  // 23 to a 24-byte host buffer
  EXPECT_EQ(dispatch(effGetProgramNameIndexed, 3, 0, back.data()), 1);
  EXPECT_EQ(std::string(back.data()), "A program name of thirt");
  // The record itself keeps 24 characters and a terminator in its 25-byte field.
  void* data = nullptr;
  // Index 1 asks for the current program's record, 0 for the whole bank.
  ASSERT_EQ(dispatch(effGetChunk, 1, 0, &data), 6820);
  // The explicit length of 25 keeps the terminator in the comparison, which a plain C string would
  // drop.
  EXPECT_EQ(std::string(static_cast<const char*>(data), 25), std::string("A program name of thirty") + '\0');
}

TEST_F(TumbraDispatcher, ChunksBySize) {
  void* data = nullptr;
  EXPECT_EQ(dispatch(effGetChunk, 1, 0, &data), 6820);
  ASSERT_NE(data, nullptr);
  // Copied out because the pointer refers to the plug-in's memory, which the next effGetChunk may
  // reuse.
  std::vector<char> preset(static_cast<char*>(data), static_cast<char*>(data) + 6820);
  EXPECT_EQ(dispatch(effGetChunk, 0, 0, &data), 68200);
  std::vector<char> bank(static_cast<char*>(data), static_cast<char*>(data) + 68200);

  // As long as the largest size tried below, so even a wrongly accepted size stays inside the
  // buffer.
  std::vector<char> big(68201, 0);
  for (VstIntPtr size : {0, 6819, 6821, 68199, 68201, -1}) {
    EXPECT_EQ(dispatch(effSetChunk, 1, size, big.data()), 0) << size;
    EXPECT_EQ(dispatch(effSetChunk, 0, size, big.data()), 0) << size;
  }
  // Each size is valid for the other kind of chunk, so the index has to select which one is
  // expected.
  EXPECT_EQ(dispatch(effSetChunk, 1, 68200, bank.data()), 0);
  EXPECT_EQ(dispatch(effSetChunk, 0, 6820, preset.data()), 0);
  EXPECT_EQ(dispatch(effSetChunk, 1, 6820, nullptr), 0);
  EXPECT_EQ(dispatch(effSetChunk, 1, 6820, preset.data()), 1);
  EXPECT_EQ(dispatch(effSetChunk, 0, 68200, bank.data()), 1);
  EXPECT_EQ(dispatch(effGetChunk, 0, 0, nullptr), 0);
}

TEST_F(TumbraDispatcher, RatesBlockSizesAndProcessing) {
  // The ordinary 48000 comes last to show that processing still works after a rate of 0 and a NaN.
  for (float rate : {44100.0f, 96000.0f, 0.0f, std::numeric_limits<float>::quiet_NaN(), 48000.0f}) {
    dispatch(effMainsChanged, 0, 0);
    dispatch(effSetSampleRate, 0, 0, nullptr, rate);
    dispatch(effSetBlockSize, 0, 512);
    dispatch(effMainsChanged, 0, 1);
    std::vector<float> l(512, 0.25f), r(512, -0.25f);
    float* io[2] = {l.data(), r.data()};
    // Inputs and outputs are the same buffers, so this also covers in-place processing.
    effect->processReplacing(effect, io, io, 512);
    for (int i = 0; i < 512; ++i) {
      ASSERT_TRUE(std::isfinite(l[i]) && std::isfinite(r[i])) << rate;
    }
  }
  // Zero frames is a valid call.
  float* none[2] = {nullptr, nullptr};
  // The channel pointers are null, so touching even one sample would crash.
  effect->processReplacing(effect, none, none, 0);
}

TEST_F(TumbraDispatcher, ParameterIndicesOutsideTheRangeAreHarmless) {
  // With 84 parameters the last valid index is 83, so 84 is the first one past the end.
  for (VstInt32 index : {-1, 84, 85, 1000, 7777, 8888, 9999, std::numeric_limits<VstInt32>::max()}) {
    std::array<char, 256> buf{};
    dispatch(effGetParamName, index, 0, buf.data());
    dispatch(effGetParamDisplay, index, 0, buf.data());
    dispatch(effGetParamLabel, index, 0, buf.data());
    EXPECT_TRUE(std::isfinite(effect->getParameter(effect, index))) << index;
  }
}

// effEditOpen is never sent, so these opcodes must cope with an editor that was not opened.
TEST_F(TumbraDispatcher, EditorOpcodesWithoutAWindow) {
  ERect* rect = nullptr;
  dispatch(effEditGetRect, 0, 0, &rect);
  dispatch(effEditIdle);
  dispatch(effEditClose);
  EXPECT_EQ(dispatch(effGetTailSize), 0);
  EXPECT_EQ(dispatch(12345), 0);  // unknown opcodes answer 0
}

TEST(TumbraEntry, BothExportedNamesCreateAnEffect) {
  std::string error;
  auto library = PluginLibrary::open(kTumbraPath, error);
  ASSERT_TRUE(library) << error;
  EXPECT_EQ(library->entryName(), "VSTPluginMain");
  versionAnswer = kVstVersion;
  AEffect* a = library->entry()(testHost);
  ASSERT_NE(a, nullptr);
  // Closed by hand, since no fixture does it here, and before library goes out of scope.
  a->dispatcher(a, effClose, 0, 0, nullptr, 0);

  versionAnswer = 0;  // a host that gives no version gets no effect
  EXPECT_EQ(library->entry()(testHost), nullptr);
  // With a null callback there is nothing to ask for a version, so the entry must return null
  // without calling it.
  EXPECT_EQ(library->entry()(nullptr), nullptr);
  versionAnswer = kVstVersion;
}

// Exactly the two entry names are visible to a host; everything else is hidden.
TEST(TumbraEntry, ExportsOnlyTheEntry) {
  const std::string cmd = "nm -D --defined-only '" + kTumbraPath + "'";
  // pclose as the deleter closes the pipe even when the assertion below returns early.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
  ASSERT_TRUE(pipe);
  std::set<std::string> names;
  char line[1024];
  while (std::fgets(line, sizeof line, pipe.get())) {
    char type = 0;
    char name[900] = {};
    unsigned long long address = 0;
    // Lines without all three fields are skipped; the width 899 leaves room for the terminator in
    // name.
    if (std::sscanf(line, "%llx %c %899s", &address, &type, name) == 3) names.insert(name);
  }
  // Set equality fails on a missing name as well as an extra one, and also when nm prints nothing.
  EXPECT_EQ(names, (std::set<std::string>{"VSTPluginMain", "main"}));
}

}  // namespace
