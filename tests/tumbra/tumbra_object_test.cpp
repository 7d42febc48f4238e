// The Tumbra object as the host finds it after construction, across sample
// rate changes, and through the shared shell's chunk and name operations.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "tumbra/tumbra.h"

namespace {

// Answers the version query with 2400 and gives 0 for every other opcode, so the tests never
// depend on a sample rate or block size supplied by a host.
VstIntPtr VSTCALLBACK quietHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  return opcode == audioMasterVersion ? 2400 : 0;
}

std::unique_ptr<Tumbra> makeTumbra() { return std::make_unique<Tumbra>(quietHost); }

// Compares exactly, with no tolerance: -0.0 passes, a NaN fails, and n = 0 gives true.
bool allZero(const double* a, int n) {
  for (int i = 0; i < n; ++i)
    if (a[i] != 0.0) return false;
  return true;
}

// Every N-double buffer of the object (shared and per slot), for checks
// that must cover all 37. The input blocks' transforms live in the
// channels' FrequencyDelayLines, not in N-double arrays.
std::vector<const double*> nBuffers(const Tumbra& t) {
  // Seven shared buffers plus five for each of the six slots make 7 + 6 * 5 = 37. The pointers are
  // borrowed from the object, so the list has to be built again after a change of transform
  // length.
  const TumbraBuffers& b = t.buffers();
  std::vector<const double*> v{b.impulseBuffer.get(), b.normalizeScratch[0].get(), b.normalizeScratch[1].get(),
                               b.loaderSpectrum.get(), b.normalizedSpectrum.get(), b.inputBlock[0].get(),
                               b.inputBlock[1].get()};
  for (int k = 0; k < kTumbraSlots; ++k) {
    const CabSlotBuffers& s = t.slot(k).buffers;
    for (const double* p : {s.impulseSpectrum.get(), s.timeBlock.get(), s.product.get(), s.overlap.get(),
                            s.output.get()})
      v.push_back(p);
  }
  return v;
}

TEST(TumbraObject, ConstructedAtTheDefaultRate) {
  auto t = makeTumbra();
  AEffect* e = t->getAeffect();
  EXPECT_EQ(e->magic, kEffectMagic);
  EXPECT_EQ(e->numInputs, 2);
  EXPECT_EQ(e->numOutputs, 2);
  EXPECT_EQ(e->numPrograms, 10);
  EXPECT_EQ(e->numParams, 84);
  // Four characters packed with the first in the highest byte: 0x51, 0x57, 0x58, 0x32 give
  // 0x51575832.
  EXPECT_EQ(e->uniqueID, ('Q' << 24) | ('W' << 16) | ('X' << 8) | '2');
  EXPECT_EQ(e->version, 1);
  EXPECT_EQ(e->initialDelay, 0);
  EXPECT_TRUE(e->flags & effFlagsCanReplacing);
  EXPECT_TRUE(e->flags & effFlagsProgramChunks);

  EXPECT_EQ(t->fftSizeValue(), 2048);
  EXPECT_EQ(t->maxDelayValue(), 220);
  EXPECT_EQ(t->blockLengthValue(), 64);
  // Construction only requests the reload; the first processReplacing call carries it out.
  EXPECT_EQ(t->reloadPending(), 1);
  EXPECT_EQ(t->getVendorVersion(), 2000);

  const std::vector<const double*> bufs = nBuffers(*t);
  // Fatal on a mismatch, so that the zero check below cannot pass on an incomplete list.
  ASSERT_EQ(bufs.size(), 37u);
  for (const double* b : bufs) EXPECT_TRUE(allZero(b, 2048));
}

struct RateCase {
  float rate;
  int expectedFft;
};

class TumbraRate : public ::testing::TestWithParam<RateCase> {};

TEST_P(TumbraRate, ChoosesTheTransformLength) {
  auto t = makeTumbra();
  t->setSampleRate(GetParam().rate);
  EXPECT_EQ(t->fftSizeValue(), GetParam().expectedFft);
  EXPECT_EQ(t->reloadPending(), 1);  // the constructor's request, or the N change's
  EXPECT_EQ(t->maxDelayValue(), 220);
  // The list is fetched after the rate change because a new length replaces the arrays, and each
  // one is then checked over its full new length.
  for (const double* b : nBuffers(*t)) EXPECT_TRUE(allZero(b, t->fftSizeValue()));
  for (int k = 0; k < kTumbraSlots; ++k) {
    EXPECT_EQ(t->slot(k).fftSize(), t->fftSizeValue());
    // The delay limit is a sample count that does not scale with the rate: 220 samples last about
    // 5 ms at 44100 Hz but about 2.3 ms at 96000 Hz.
    EXPECT_EQ(t->slot(k).maxDelay, 220);
  }
}

// The boundary lies just above 50000: that rate itself still gives 2048, while 50001 gives 4096.
// Zero, negative and NaN rates take the short length, and infinity takes the long one.
INSTANTIATE_TEST_SUITE_P(Rates, TumbraRate,
                         ::testing::Values(RateCase{44100.0f, 2048}, RateCase{48000.0f, 2048},
                                           RateCase{50000.0f, 2048}, RateCase{50001.0f, 4096},
                                           RateCase{96000.0f, 4096}, RateCase{192000.0f, 4096},
                                           RateCase{0.0f, 2048}, RateCase{-44100.0f, 2048},
                                           RateCase{std::numeric_limits<float>::quiet_NaN(), 2048},
                                           RateCase{std::numeric_limits<float>::infinity(), 4096}));

TEST(TumbraObject, RateChangeWithinOneLengthKeepsState) {
  auto t = makeTumbra();
  float silence[64] = {};
  float* io[2] = {silence, silence};
  // The same array serves as input and output, so this is also an in-place call.
  t->processReplacing(io, io, 64);  // runs the pending reload
  // The constructor's request must be gone first, or a pending flag of 1 after the rate change
  // would say nothing about that change.
  ASSERT_EQ(t->reloadPending(), 0);
  const double* spectrumBefore = t->slot(0).impulseSpectrum();
  t->setSampleRate(48000.0f);
  EXPECT_EQ(t->reloadPending(), 0);
  // Compares addresses, not contents: 44100 and 48000 Hz share the length 2048, so the slot must
  // keep its array.
  EXPECT_EQ(t->slot(0).impulseSpectrum(), spectrumBefore);
  EXPECT_EQ(t->getSampleRate(), 48000.0f);
}

TEST(TumbraObject, LengthChangeReallocatesAndRequestsReload) {
  auto t = makeTumbra();
  float silence[64] = {};
  float* io[2] = {silence, silence};
  t->processReplacing(io, io, 64);
  t->setSampleRate(96000.0f);
  EXPECT_EQ(t->fftSizeValue(), 4096);
  EXPECT_EQ(t->buffers().fftSize, 4096);
  for (int k = 0; k < kTumbraSlots; ++k) EXPECT_EQ(t->slot(k).fftSize(), 4096);
  EXPECT_EQ(t->reloadPending(), 1);
  // Consumes the request made by the move to 4096, so the pending flag seen after the next change
  // can only come from the move back to 2048.
  t->processReplacing(io, io, 64);
  t->setSampleRate(44100.0f);
  EXPECT_EQ(t->fftSizeValue(), 2048);
  EXPECT_EQ(t->reloadPending(), 1);
  EXPECT_EQ(t->blockLengthValue(), 100);  // until the reload takes the latency choice
  t->processReplacing(io, io, 64);
  EXPECT_EQ(t->blockLengthValue(), 64);
}

// There are no expectations here; a failure shows as a crash or in a memory checker. Every odd
// pass changes the length, so buffers are freed both as first allocated and after a reallocation.
TEST(TumbraObject, ManyInstancesComeAndGo) {
  for (int i = 0; i < 50; ++i) {
    auto t = makeTumbra();
    t->setSampleRate(i % 2 ? 96000.0f : 44100.0f);
  }
}

// --- the shared shell, through Tumbra's record ---

TEST(TumbraShell, FreshBankIsTenInitRecords) {
  auto t = makeTumbra();
  void* data = nullptr;
  // The flag selects one program (true) or the whole bank (false): 10 * 6820 = 68200 bytes.
  ASSERT_EQ(t->getChunk(&data, false), 68200);
  ASSERT_EQ(t->getChunk(&data, true), 6820);
  for (int i = 0; i < 10; ++i) {
    char name[24];
    ASSERT_TRUE(t->getProgramNameIndexed(0, i, name));
    EXPECT_STREQ(name, "Init");
  }
}

TEST(TumbraShell, ChunkSizesOtherThanRecordOrBankAreRejected) {
  auto t = makeTumbra();
  // As long as the largest size tried, so even a wrongly accepted call would read inside the
  // vector.
  std::vector<unsigned char> junk(68201, 0xAB);
  void* live = nullptr;
  t->getChunk(&live, false);
  std::vector<unsigned char> before(static_cast<unsigned char*>(live), static_cast<unsigned char*>(live) + 68200);
  for (int size : {0, 1, 6819, 6821, 68199, 68201}) {
    for (bool preset : {true, false}) {
      EXPECT_EQ(t->setChunk(junk.data(), size, preset), 0) << size << " preset " << preset;
    }
  }
  // A bank-sized preset and a preset-sized bank are wrong too.
  EXPECT_EQ(t->setChunk(junk.data(), 68200, true), 0);
  EXPECT_EQ(t->setChunk(junk.data(), 6820, false), 0);
  // Reads through the pointer obtained before the rejected calls, so it must still refer to the
  // object's bank at this point.
  EXPECT_EQ(std::memcmp(live, before.data(), before.size()), 0);
}

TEST(TumbraShell, PresetGoesIntoTheCurrentProgramAndBankRestoresAll) {
  auto source = makeTumbra();
  for (int i = 0; i < 10; ++i) {
    // A name goes to the current program, so the selection has to come first.
    source->setProgram(i);
    std::string name = "Prog " + std::to_string(i);
    source->setProgramName(name.data());
  }
  void* bank = nullptr;
  ASSERT_EQ(source->getChunk(&bank, false), 68200);
  std::vector<unsigned char> bankCopy(static_cast<unsigned char*>(bank), static_cast<unsigned char*>(bank) + 68200);

  auto target = makeTumbra();
  target->setProgram(4);
  ASSERT_EQ(target->setChunk(bankCopy.data(), 68200, false), 1);
  // Loading a bank replaces the records but leaves the selected program number alone.
  EXPECT_EQ(target->getProgram(), 4);
  for (int i = 0; i < 10; ++i) {
    char name[24];
    ASSERT_TRUE(target->getProgramNameIndexed(0, i, name));
    EXPECT_EQ(std::string(name), "Prog " + std::to_string(i));
  }

  source->setProgram(2);
  void* preset = nullptr;
  ASSERT_EQ(source->getChunk(&preset, true), 6820);
  std::vector<unsigned char> presetCopy(static_cast<unsigned char*>(preset),
                                        static_cast<unsigned char*>(preset) + 6820);
  auto other = makeTumbra();
  other->setProgram(7);
  ASSERT_EQ(other->setChunk(presetCopy.data(), 6820, true), 1);
  char name[24];
  other->getProgramName(name);
  // The preset came from program 2 of the source and lands in program 7 here, because the
  // receiver's selection decides the destination. Program 2 of the receiver keeps its own name.
  EXPECT_STREQ(name, "Prog 2");
  ASSERT_TRUE(other->getProgramNameIndexed(0, 2, name));
  EXPECT_STREQ(name, "Init");
  EXPECT_EQ(other->setChunk(nullptr, 6820, true), 0);
}

TEST(TumbraShell, NamesAreBoundedAndTerminated) {
  auto t = makeTumbra();
  char longName[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";  // 30 characters
  t->setProgramName(longName);
  EXPECT_EQ(std::string(t->program(0).name), "ABCDEFGHIJKLMNOPQRSTUVWX");  // 24 kept in the record
  char out[24];
  // Filled with non-zero bytes so that a missing terminator cannot go unnoticed.
  std::memset(out, 'x', sizeof out);
  // The copy stops at W, the 23rd letter, leaving the last of the 24 bytes for the terminator.
  t->getProgramName(out);
  EXPECT_EQ(std::string(out), "ABCDEFGHIJKLMNOPQRSTUVW");  // at most 23 to the host

  // A record from elsewhere whose name field holds no terminator.
  TumbraProgram rec = t->program(0);
  std::memset(rec.name, 'Q', sizeof rec.name);
  ASSERT_EQ(t->setChunk(&rec, 6820, true), 1);
  std::memset(out, 'x', sizeof out);
  // The first argument is 5 here and 0 in the other tests; the name returned depends on the index
  // alone.
  ASSERT_TRUE(t->getProgramNameIndexed(5, 0, out));
  EXPECT_EQ(std::string(out), std::string(23, 'Q'));

  char untouched[24] = "keep";
  // Indices 10 and -1 lie just outside 0..9. Refusal must also leave the caller's buffer as it
  // was.
  EXPECT_FALSE(t->getProgramNameIndexed(5, 10, untouched));
  EXPECT_FALSE(t->getProgramNameIndexed(5, -1, untouched));
  EXPECT_STREQ(untouched, "keep");
  EXPECT_TRUE(t->getProgramNameIndexed(5, 9, untouched));
}

TEST(TumbraShell, IdentityTexts) {
  auto t = makeTumbra();
  char text[64];
  ASSERT_TRUE(t->getEffectName(text));
  EXPECT_STREQ(text, "Varnek_Tumbra2");
  ASSERT_TRUE(t->getProductString(text));
  EXPECT_STREQ(text, "Varnek_Tumb2");
  ASSERT_TRUE(t->getVendorString(text));
  EXPECT_STREQ(text, "Brisko Rederid");
  // In the VST 2 interface 0 means "don't know", as distinct from -1 for a definite no. The cast
  // is needed because canDo takes a non-const pointer.
  EXPECT_EQ(t->canDo(const_cast<char*>("receiveVstMidiEvent")), 0);
}

}  // namespace
