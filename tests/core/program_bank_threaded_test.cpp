// The shell's chunk and rate against host threads that write at the same
// time: a copy of the image the host got from getChunk always holds whole
// records, and the sample rate is read and written without a race (run
// under ThreadSanitizer in CI).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "core/program_bank_effect.h"

namespace {

struct WideRecord {
  char name[25];
  float values[256];
};

VstIntPtr quietHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  return opcode == audioMasterVersion ? 2400 : 0;
}

// Like the plug-ins: one parameter call writes the current record under
// the shell's lock. Here it writes every value of it, so a copy taken while
// a call runs shows values of two calls.
class WideEffect : public ProgramBankEffect<WideRecord> {
 public:
  WideEffect()
      : ProgramBankEffect(quietHost, 1, ShellIdentity{"wide", "wide", kVendorString, 1}) {
    std::memset(programs, 0, sizeof programs);
  }
  void setParameter(VstInt32, float value) override {
    std::lock_guard<std::recursive_mutex> records(programMutex);
    for (float& v : programs[curProgram].values) v = value;
  }
  void getParameterDisplay(VstInt32, char* text) override {
    // Formats with the rate, as the plug-ins' time texts do.
    std::snprintf(text, 16, "%.0f", static_cast<double>(getSampleRate()));
  }
};

bool wholeRecord(const unsigned char* bytes) {
  WideRecord r;
  std::memcpy(&r, bytes, sizeof r);
  for (float v : r.values) {
    if (v != r.values[0]) return false;
  }
  return true;
}

TEST(ProgramBankThreaded, ChunkCopiesHoldWholeRecordsWhileParametersChange) {
  for (bool preset : {true, false}) {
    WideEffect effect;
    std::atomic<bool> done{false};
    std::thread writer([&] {
      for (int k = 1; !done.load(std::memory_order_relaxed); ++k) {
        effect.setParameter(0, static_cast<float>(k));
        effect.setSampleRate(k % 2 ? 44100.0f : 48000.0f);
      }
    });
    int torn = 0;
    std::vector<unsigned char> copy;
    for (int n = 0; n < 300; ++n) {
      void* data = nullptr;
      const VstInt32 size = effect.getChunk(&data, preset);
      ASSERT_EQ(size, preset ? WideEffect::kRecordSize : WideEffect::kBankSize);
      // The host copies after the call, while the writer goes on.
      copy.assign(static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
      if (!wholeRecord(copy.data())) ++torn;
      char text[16];
      effect.getParameterDisplay(0, text);
      ASSERT_TRUE(std::strcmp(text, "44100") == 0 || std::strcmp(text, "48000") == 0) << text;
    }
    done = true;
    writer.join();
    EXPECT_EQ(torn, 0) << (preset ? "preset" : "bank");
  }
}

// Two host threads asking a fresh instance for its chunk at once get one
// image buffer, made once (ThreadSanitizer reports the first call's
// allocation racing otherwise).
TEST(ProgramBankThreaded, FirstChunkCallsOnTwoThreadsShareOneImage) {
  for (int round = 0; round < 50; ++round) {
    WideEffect effect;
    effect.setParameter(0, 5.0f);
    void* data[2] = {nullptr, nullptr};
    std::atomic<int> ready{0};
    auto ask = [&](int i) {
      ready.fetch_add(1);
      while (ready.load() < 2) {
      }
      effect.getChunk(&data[i], i == 0);
    };
    std::thread a(ask, 0), b(ask, 1);
    a.join();
    b.join();
    ASSERT_NE(data[0], nullptr);
    EXPECT_EQ(data[0], data[1]);
    EXPECT_EQ(static_cast<WideRecord*>(data[0])->values[0], 5.0f);
  }
}

// The image stays where it is until the next getChunk; the host may keep
// the pointer of an earlier call and compare.
TEST(ProgramBankChunk, SnapshotIsOnePerInstanceAndKeptUntilTheNextCall) {
  WideEffect effect;
  effect.setParameter(0, 3.0f);
  void* first = nullptr;
  effect.getChunk(&first, true);
  effect.setParameter(0, 4.0f);
  EXPECT_EQ(static_cast<WideRecord*>(first)->values[255], 3.0f);  // the snapshot, not the record
  void* second = nullptr;
  effect.getChunk(&second, false);
  EXPECT_EQ(second, first);
  EXPECT_EQ(static_cast<WideRecord*>(second)->values[0], 4.0f);
}

}  // namespace
