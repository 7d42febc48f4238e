// Sindra as a host meets it: the library's exported entry, then the shell's
// and the effect's opcodes and audio through the descriptor, never through
// the class; every channel, mode and factor rendered.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "host/lib/plugin_library.h"
#include "platform/vst2/vst_abi.h"

namespace {

// Drives the built library through raw AEffect calls. For each test the fixture loads the library,
// creates one instance through the exported entry, opens it and switches it on; open() makes
// further instances the same way and records them for TearDown to close. Tests send opcodes
// through dispatch() and audio through process(), both of which can address any instance. The host
// callback answers from the shared versionAnswer, which has to be set before an instance is
// created.
const std::string kSindraPath = std::string(VARNEK_PLUGIN_DIR) + "/Varnek_Sindra.so";

// A global, because the callback is a plain function pointer and can't carry fixture state.
VstIntPtr versionAnswer = kVstVersion;

VstIntPtr VSTCALLBACK testHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  return opcode == audioMasterVersion ? versionAnswer : 0;
}

class SindraDispatcher : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    library = PluginLibrary::open(kSindraPath, error);
    ASSERT_TRUE(library) << error;
    // Set again for each test, so that one which stopped while the answer was 0 can't make the
    // next open() fail.
    versionAnswer = kVstVersion;
    effect = open();
    ASSERT_NE(effect, nullptr);
  }
  void TearDown() override {
    // Closes every instance open() recorded, while the library member is still alive. A test must
    // therefore not close one itself, or it would be closed twice.
    for (AEffect* e : opened) e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f);
  }
  AEffect* open() {
    AEffect* e = library->entry()(testHost);
    if (e) {
      e->dispatcher(e, effOpen, 0, 0, nullptr, 0.0f);
      e->dispatcher(e, effMainsChanged, 0, 1, nullptr, 0.0f);
      opened.push_back(e);
    }
    return e;
  }
  VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                     float opt = 0.0f, AEffect* e = nullptr) {
    e = e ? e : effect;
    return e->dispatcher(e, opcode, index, value, ptr, opt);
  }
  std::string text(VstInt32 opcode, VstInt32 index = 0) {
    // Zero-filled, so an opcode that writes nothing reads back as an empty string; the checks on
    // bad indices rely on this.
    std::array<char, 256> buf{};
    dispatch(opcode, index, 0, buf.data());
    return buf.data();
  }
  std::vector<char> chunk(bool preset, AEffect* e = nullptr) {
    void* data = nullptr;
    const VstIntPtr size = dispatch(effGetChunk, preset ? 1 : 0, 0, &data, 0.0f, e);
    // The effect hands out a pointer to its own data, so the bytes are copied at once and never
    // freed here.
    return std::vector<char>(static_cast<char*>(data), static_cast<char*>(data) + size);
  }
  // Stereo noise through processReplacing; returns left then right output.
  void process(AEffect* e, std::vector<float>& l, std::vector<float>& r, std::uint32_t seed, bool sameSides = false) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-0.5f, 0.5f);
    for (std::size_t i = 0; i < l.size(); ++i) {
      l[i] = d(rng);
      r[i] = sameSides ? l[i] : d(rng);
    }
    // The same buffers serve as input and output, so the effect must cope with in-place processing
    // and the caller's noise is overwritten. Both vectors need the same length, as only l's size
    // is used.
    float* io[2] = {l.data(), r.data()};
    e->processReplacing(e, io, io, static_cast<VstInt32>(l.size()));
  }

  std::unique_ptr<PluginLibrary> library;
  AEffect* effect = nullptr;
  std::vector<AEffect*> opened;
};

}  // namespace

TEST_F(SindraDispatcher, DescriptorAndIdentity) {
  EXPECT_EQ(effect->magic, kEffectMagic);
  EXPECT_EQ(effect->numInputs, 2);
  EXPECT_EQ(effect->numOutputs, 2);
  EXPECT_EQ(effect->numPrograms, 10);
  EXPECT_EQ(effect->numParams, 13);
  EXPECT_EQ(effect->uniqueID, fourCharCode("JWPU"));
  EXPECT_EQ(effect->version, 1);
  EXPECT_EQ(effect->initialDelay, 0);
  EXPECT_EQ(effect->flags & (effFlagsCanReplacing | effFlagsProgramChunks),
            effFlagsCanReplacing | effFlagsProgramChunks);
  EXPECT_EQ(text(effGetEffectName), "Varnek_Sindra_v1");
  EXPECT_EQ(text(effGetProductString), "Varnek_Sindra_v1");
  EXPECT_EQ(text(effGetVendorString), "Brisko Rederid");
  EXPECT_EQ(dispatch(effGetVendorVersion), 1000);
  char midi[] = "receiveVstMidiEvent";
  EXPECT_EQ(dispatch(effCanDo, 0, 0, midi), 0);

  // An entry that gets 0 as the host's version must refuse to create an effect.
  versionAnswer = 0;
  EXPECT_EQ(library->entry()(testHost), nullptr);
  versionAnswer = kVstVersion;
}

TEST_F(SindraDispatcher, ParametersThroughTheInterface) {
  EXPECT_EQ(text(effGetParamName, 2), "Vintage/Raw/Modern");
  EXPECT_EQ(text(effGetParamName, 11), "2x/4x/8x");
  EXPECT_EQ(text(effGetParamLabel, 0), "");
  EXPECT_EQ(text(effGetParamDisplay, 0), "0.500000");
  EXPECT_EQ(text(effGetParamDisplay, 2), "Raw");
  effect->setParameter(effect, 2, 0.0f);
  EXPECT_EQ(text(effGetParamDisplay, 2), "Vintage");
  // 0.6 already selects the last of three choices; equal thirds would still give the middle one,
  // since 0.6 is below 0.667.
  effect->setParameter(effect, 11, 0.6f);
  EXPECT_EQ(text(effGetParamDisplay, 11), "8x");
  effect->setParameter(effect, 1, 1.0f);
  EXPECT_EQ(text(effGetParamDisplay, 1), "Red");
  // With 13 parameters, 13 is the first index past the end. The extreme values would expose index
  // arithmetic that overflows.
  for (VstInt32 bad : {-1, 13, 14, 1000, std::numeric_limits<VstInt32>::max(), std::numeric_limits<VstInt32>::min()}) {
    effect->setParameter(effect, bad, 0.9f);
    EXPECT_EQ(effect->getParameter(effect, bad), 0.0f);
    EXPECT_EQ(text(effGetParamName, bad), "");
    EXPECT_EQ(text(effGetParamDisplay, bad), "");
  }
  for (float v : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 1e30f, -1e30f}) {
    for (VstInt32 i = 0; i < 13; ++i) effect->setParameter(effect, i, v);
    std::vector<float> l(256), r(256);
    process(effect, l, r, 1);
    for (int i = 0; i < 256; ++i) ASSERT_TRUE(std::isfinite(l[i]) && std::isfinite(r[i])) << v;
    // Printed in full, 1e30 needs 31 digits, so the text has to be cut or the value limited to
    // stay within 8 characters.
    EXPECT_LE(text(effGetParamDisplay, 3).size(), 8u);
  }
}

TEST_F(SindraDispatcher, ProgramsAndChunks) {
  for (int i = 0; i < 10; ++i) {
    std::array<char, 64> name{};
    EXPECT_EQ(dispatch(effGetProgramNameIndexed, i, 5, name.data()), 1);
    EXPECT_STREQ(name.data(), "Init");
  }
  std::array<char, 64> kept{};
  std::strcpy(kept.data(), "kept");
  EXPECT_EQ(dispatch(effGetProgramNameIndexed, 10, 0, kept.data()), 0);
  EXPECT_EQ(dispatch(effGetProgramNameIndexed, -1, 0, kept.data()), 0);
  EXPECT_STREQ(kept.data(), "kept");
  dispatch(effSetProgram, 0, 3);
  // The low 32 bits of 1 << 40 are all zero, so an effect that narrowed the value before checking
  // it would jump to program 0. Starting from program 3 makes that visible.
  for (VstIntPtr bad : {VstIntPtr{10}, VstIntPtr{-1}, VstIntPtr{1} << 40}) {
    dispatch(effSetProgram, 0, bad);
    EXPECT_EQ(dispatch(effGetProgram), 3);
  }

  EXPECT_EQ(chunk(true).size(), 292u);
  EXPECT_EQ(chunk(false).size(), 2920u);
  // Larger than the biggest size claimed below, 2921, so that even an effect which did read the
  // data would stay inside the buffer.
  std::vector<char> big(3000, 0);
  for (VstIntPtr size : {0, 291, 293, 2919, 2921, -1}) {
    EXPECT_EQ(dispatch(effSetChunk, 1, size, big.data()), 0) << size;
    EXPECT_EQ(dispatch(effSetChunk, 0, size, big.data()), 0) << size;
  }

  // A bank moved to another instance; its current program there is applied.
  effect->setParameter(effect, 3, 0.8f);
  effect->setParameter(effect, 1, 1.0f);
  const std::vector<char> bank = chunk(false);
  AEffect* other = open();
  ASSERT_NE(other, nullptr);
  // The source edited its program 3, so the other instance selects 3 before loading; its live
  // parameters should then show the edited record.
  dispatch(effSetProgram, 0, 3, nullptr, 0.0f, other);
  ASSERT_EQ(dispatch(effSetChunk, 0, 2920, const_cast<char*>(bank.data()), 0.0f, other), 1);
  EXPECT_EQ(chunk(false, other), bank);
  EXPECT_EQ(other->getParameter(other, 1), 1.0f);
  std::array<char, 64> display{};
  dispatch(effGetParamDisplay, 1, 0, display.data(), 0.0f, other);
  EXPECT_STREQ(display.data(), "Red");
}

TEST_F(SindraDispatcher, RatesAndBlockSizes) {
  // One instance goes through the whole list. Usable rates follow the unusable ones, which shows
  // that it recovers from them. Each change is made while the effect is switched off.
  for (float rate : {44100.0f, 96000.0f, 0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(),
                     std::numeric_limits<float>::infinity(), 192000.0f, 48000.0f}) {
    dispatch(effMainsChanged, 0, 0);
    dispatch(effSetSampleRate, 0, 0, nullptr, rate);
    dispatch(effMainsChanged, 0, 1);
    for (int frames : {1, 2, 63, 512, 4096}) {
      std::vector<float> l(frames), r(frames);
      process(effect, l, r, 2);
      for (int i = 0; i < frames; ++i) ASSERT_TRUE(std::isfinite(l[i]) && std::isfinite(r[i])) << rate;
    }
  }
  // With zero frames the channel pointers must not be read; a crash is the only way this can fail.
  float* none[2] = {nullptr, nullptr};
  effect->processReplacing(effect, none, none, 0);
}

// Every channel, mode and factor: audible, finite, mono right = left, the
// sides alike in stereo on alike input, Volume 0 silent.
TEST_F(SindraDispatcher, EveryChannelModeAndFactorRenders) {
  for (float channel : {0.0f, 1.0f}) {
    for (float mode : {0.0f, 0.5f, 1.0f}) {
      for (float factor : {0.0f, 0.5f, 1.0f}) {
        SCOPED_TRACE(testing::Message() << "channel " << channel << " mode " << mode << " factor " << factor);
        // Fresh instances for each combination keep earlier audio out of the result. They stay
        // open until TearDown, 36 of them by the end.
        AEffect* mono = open();
        AEffect* stereo = open();
        for (AEffect* e : {mono, stereo}) {
          e->setParameter(e, 1, channel);
          e->setParameter(e, 2, mode);
          e->setParameter(e, 11, factor);
        }
        stereo->setParameter(stereo, 10, 1.0f);
        std::vector<float> l(4096), r(4096);
        process(mono, l, r, 3);
        double energy = 0;
        for (int i = 0; i < 4096; ++i) {
          ASSERT_TRUE(std::isfinite(l[i]));
          // The two inputs are independent noise, so equal outputs prove that one signal feeds
          // both sides.
          ASSERT_EQ(l[i], r[i]);
          energy += double(l[i]) * l[i];
        }
        EXPECT_GT(std::sqrt(energy / 4096), 1e-3);
        // The stereo instance has played nothing yet, so both sides start from the same state and
        // alike input must give exactly equal output.
        process(stereo, l, r, 4, true);
        for (int i = 0; i < 4096; ++i) ASSERT_EQ(l[i], r[i]);
        mono->setParameter(mono, 9, 0.0f);
        process(mono, l, r, 5);
        // Silence is required from the first sample, although this instance has just played at an
        // audible level: no fade or tail may remain.
        for (int i = 0; i < 4096; ++i) ASSERT_TRUE(l[i] == 0.0f && r[i] == 0.0f);
      }
    }
  }
}
