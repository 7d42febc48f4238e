// Gorvane's programs through a host, as a DAW saves and restores a project:
// the bytes of the chunks it takes, a stored impulse at another rate
// resampled and written back, and a bank moved to other instances that
// restores both cabinets without any WAV file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/lib/audio_file.h"
#include "host/lib/binary_file.h"
#include "host/lib/plugin_instance.h"
#include "tests/e2e/gorvane_instance.h"
#include "tests/gorvane_programs/gorvane_programs_support.h"

namespace {

namespace gt = gorvane_test;
namespace at = gorvane_test::at;

using gorvane_e2e::kGorvanePath;
constexpr int kBlock = 256;

std::unique_ptr<PluginInstance> startGorvane(float rate) {
  auto p = gorvane_e2e::openGorvaneAt(rate, kBlock);
  if (p) p->resume();
  return p;
}

// The "Init" record as the layout table gives it.
std::vector<std::uint8_t> initRecord(float rate) {
  std::vector<std::uint8_t> r(gt::kRecordBytes, 0);
  std::uint8_t* b = r.data();
  gt::putText(b, at::kName, 25, "Init");
  for (int c = 0; c < 2; ++c) {
    gt::putText(b, at::kCabName[c], 64, "Empty");
    gt::putText(b, at::kCabPath[c], 1024, "Empty");
    gt::put<std::int32_t>(b, at::kLength[c], 1024);
  }
  gt::put<float>(b, at::kImpulseRate, rate);
  for (const gt::InitFloat& f : gt::initFloats()) gt::put<float>(b, f.offset, f.value);
  for (int k = 0; k < 8; ++k) {
    gt::put<double>(b, at::kCleanMemory + 8 * k, 0.5);
    gt::put<double>(b, at::kLeadMemory + 8 * k, 0.5);
  }
  return r;
}

std::size_t firstDifference(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return i;
  return n;
}

// Left and right outputs of `blocks` blocks of a quiet two-tone input.
std::vector<float> render(PluginInstance& p, int blocks, float rate) {
  std::vector<float> inL(kBlock), inR(kBlock), outL(kBlock), outR(kBlock), all;
  float* in[2] = {inL.data(), inR.data()};
  float* out[2] = {outL.data(), outR.data()};
  long frame = 0;
  for (int b = 0; b < blocks; ++b) {
    for (int i = 0; i < kBlock; ++i, ++frame) {
      const double t = static_cast<double>(frame) / rate;
      const double x = 0.1 * std::sin(2.0 * M_PI * 220.0 * t) + 0.05 * std::sin(2.0 * M_PI * 1700.0 * t);
      inL[i] = inR[i] = static_cast<float>(x);
    }
    EXPECT_TRUE(p.process(in, out, kBlock));
    all.insert(all.end(), outL.begin(), outL.end());
    all.insert(all.end(), outR.begin(), outR.end());
  }
  return all;
}

double peakOf(const std::vector<float>& v) {
  double m = 0.0;
  for (float x : v) m = std::max(m, static_cast<double>(std::fabs(x)));
  return m;
}

TEST(GorvaneChunk, FreshBankIsTenInitRecordsWithEveryOtherByteZero) {
  auto p = startGorvane(44100.0f);
  ASSERT_TRUE(p);
  const std::vector<std::uint8_t> bank = p->getChunk(false);
  ASSERT_EQ(bank.size(), gt::kBankBytes);
  ASSERT_EQ(p->getChunk(true).size(), gt::kRecordBytes);
  std::vector<std::uint8_t> expected = initRecord(44100.0f);
  for (int r = 0; r < 10; ++r) {
    // The constructor applies program 0, whose cabinet refreshes store 1.
    const float refreshed = r == 0 ? 1.0f : 0.0f;
    gt::put<float>(expected.data(), static_cast<std::size_t>(gt::kParameterOffset[30]), refreshed);
    gt::put<float>(expected.data(), static_cast<std::size_t>(gt::kParameterOffset[31]), refreshed);
    const std::uint8_t* got = bank.data() + r * gt::kRecordBytes;
    EXPECT_EQ(firstDifference(got, expected.data(), gt::kRecordBytes), gt::kRecordBytes) << "record " << r;
  }
}

TEST(GorvaneChunk, EveryParameterIsStoredAtItsOffset) {
  auto p = startGorvane(44100.0f);
  ASSERT_TRUE(p);
  // Below 0.5 throughout: the clean channel, the link off, no switch
  // flipped, so each value is stored as set. The link and the channel go
  // first: both re-apply other parameters.
  auto valueOf = [](int i) { return 0.05f + 0.01f * static_cast<float>(i); };
  std::vector<int> order = {27, 1};
  for (int i = 0; i <= 32; ++i)
    if (i != 27 && i != 1 && i != 19 && i != 20) order.push_back(i);
  for (int i : order) p->setParameter(i, valueOf(i));

  const std::vector<std::uint8_t> bank = p->getChunk(false);
  ASSERT_EQ(bank.size(), gt::kBankBytes);
  const std::uint8_t* b = bank.data();
  for (int i : order) {
    const float expected = (i == 30 || i == 31) ? 1.0f : valueOf(i);  // a refresh always stores 1
    EXPECT_EQ(gt::get<float>(b, static_cast<std::size_t>(gt::kParameterOffset[i])), expected) << "index " << i;
    if (i <= 9 && gt::kMemorySlot[i] >= 0) {
      EXPECT_EQ(gt::get<double>(b, at::kCleanMemory + 8 * gt::kMemorySlot[i]), static_cast<double>(valueOf(i)))
          << "clean memory of " << i;
      EXPECT_EQ(gt::get<double>(b, at::kLeadMemory + 8 * gt::kMemorySlot[i]), 0.5) << "lead memory of " << i;
    }
  }
  EXPECT_EQ(gt::get<float>(b, at::kSavedVolume1), valueOf(15));
  EXPECT_EQ(gt::get<float>(b, at::kSavedVolume2), valueOf(16));
  EXPECT_EQ(gt::get<float>(b, at::kSavedPan1), valueOf(17));
  EXPECT_EQ(gt::get<float>(b, at::kSavedPan2), valueOf(18));
  // The editor-open field goes into all ten records; the others keep Init.
  for (int r = 1; r < 10; ++r) {
    const std::uint8_t* other = b + r * gt::kRecordBytes;
    EXPECT_EQ(gt::get<float>(other, static_cast<std::size_t>(gt::kParameterOffset[32])), valueOf(32));
    EXPECT_EQ(gt::get<float>(other, static_cast<std::size_t>(gt::kParameterOffset[0])), 0.5f);
  }
}

// A preset holding cabinet 1's impulse at sourceRate, with an all-zero
// transform (as if stored at that rate by a host that dropped the transform).
std::vector<std::uint8_t> presetWithImpulse(const std::vector<double>& h, float sourceRate) {
  std::vector<std::uint8_t> r = initRecord(sourceRate);
  gt::putText(r.data(), at::kCabName[0], 64, "closed back");
  gt::put<std::int32_t>(r.data(), at::kLength[0], static_cast<std::int32_t>(h.size()));
  gt::put<std::int32_t>(r.data(), at::kLength[1], 0);
  gt::putDoubles(r.data(), at::kImpulse[0], h);
  return r;
}

struct RateCase {
  float source;
  float host;
  int length;
};

class GorvaneChunkRates : public ::testing::TestWithParam<RateCase> {};

TEST_P(GorvaneChunkRates, StoredImpulseIsResampledWrittenBackAndThenCopied) {
  const RateCase c = GetParam();
  const int fftSize = c.host > 50000.0f ? 4096 : 2048;
  const std::vector<double> h = gt::cabinetImpulse(c.length, 5);
  auto p = startGorvane(c.host);
  ASSERT_TRUE(p);
  ASSERT_TRUE(p->setChunk(presetWithImpulse(h, c.source), true));
  const std::vector<std::uint8_t> first = p->getChunk(true);
  ASSERT_EQ(first.size(), gt::kRecordBytes);
  const std::uint8_t* r = first.data();

  // Length ceil((L − 1)/rate × fs), at most N/2; the reference resampler
  // gives the samples (1e-12: the same operations in another order).
  const double exactLength = std::ceil((c.length - 1) / static_cast<double>(c.source) * c.host);
  const int expectedLength = static_cast<int>(std::min(exactLength, fftSize / 2.0));
  std::vector<double> expected = gt::hermiteResample(h, c.host, c.source);
  expected.resize(static_cast<std::size_t>(expectedLength));
  EXPECT_EQ(gt::get<float>(r, at::kImpulseRate), c.host);
  ASSERT_EQ(gt::get<std::int32_t>(r, at::kLength[0]), expectedLength);
  const std::vector<double> stored = gt::doublesAt(r, at::kImpulse[0], 4096);
  EXPECT_LT(gt::maxAbsDifference(std::vector<double>(stored.begin(), stored.begin() + expectedLength), expected),
            1e-12);
  for (int i = expectedLength; i < 4096; ++i) ASSERT_EQ(stored[i], 0.0) << i;

  // The transform: direct DFT of the stored samples, peak-normalised
  // (1e-9: transform rounding over N points with a peak of 1).
  const std::vector<double> spectrum = gt::doublesAt(r, at::kSpectrum[0], fftSize);
  EXPECT_LT(gt::maxAbsDifference(spectrum, gt::preparedSpectrum(expected, fftSize)), 1e-9);
  const std::vector<double> rest = gt::doublesAt(r, at::kSpectrum[0] + 8 * fftSize, 4096 - fftSize);
  for (double v : rest) ASSERT_EQ(v, 0.0);

  // Applied again at the same rate: copied, nothing rewritten.
  ASSERT_TRUE(p->setChunk(first, true));
  const std::vector<std::uint8_t> second = p->getChunk(true);
  EXPECT_EQ(firstDifference(second.data(), first.data(), gt::kRecordBytes), gt::kRecordBytes);
}

INSTANTIATE_TEST_SUITE_P(Rates, GorvaneChunkRates,
                         ::testing::Values(RateCase{44100.0f, 48000.0f, 700}, RateCase{48000.0f, 44100.0f, 1024},
                                           RateCase{44100.0f, 96000.0f, 1024},  // 2227 samples, 2048 kept
                                           RateCase{96000.0f, 48000.0f, 2048}),
                         [](const auto& info) {
                           return std::to_string(static_cast<int>(info.param.source)) + "_to_" +
                                  std::to_string(static_cast<int>(info.param.host));
                         });

TEST(GorvaneChunk, BankRestoresTheCabinetsInOtherInstancesWithoutTheFile) {
  const std::vector<double> h = gt::cabinetImpulse(900, 8);
  auto a = startGorvane(44100.0f);
  ASSERT_TRUE(a);
  ASSERT_TRUE(a->setChunk(presetWithImpulse(h, 48000.0f), true));
  const std::vector<std::uint8_t> bank = a->getChunk(false);
  ASSERT_EQ(bank.size(), gt::kBankBytes);

  // Same rate: the stored spectrum is taken as it is, so the new instance
  // plays exactly what the first one plays.
  auto b = startGorvane(44100.0f);
  ASSERT_TRUE(b);
  ASSERT_TRUE(b->setChunk(bank, false));
  const std::vector<float> fromA = render(*a, 40, 44100.0f);
  const std::vector<float> fromB = render(*b, 40, 44100.0f);
  EXPECT_GT(peakOf(fromA), 1e-3);
  EXPECT_EQ(fromA, fromB);

  // Another rate: resampled from the bank's 44.1 kHz impulse, and sounding.
  auto c = startGorvane(96000.0f);
  ASSERT_TRUE(c);
  ASSERT_TRUE(c->setChunk(bank, false));
  EXPECT_GT(peakOf(render(*c, 80, 96000.0f)), 1e-3);
  const std::vector<std::uint8_t> atC = c->getChunk(true);
  EXPECT_EQ(gt::get<float>(atC.data(), at::kImpulseRate), 96000.0f);
  EXPECT_EQ(gt::textAt(atC.data(), at::kCabName[0], 64), "closed back");
}

// A project reopened in another process, at another rate: the host tool
// restores the bank and renders its test phrase through the cabinet.
TEST(GorvaneChunk, BankRestoresTheCabinetInANewProcess) {
  auto a = startGorvane(44100.0f);
  ASSERT_TRUE(a);
  // Applied at 44.1 kHz, the bank then holds the impulse and its spectrum
  // at 44.1 kHz, as a saved project does.
  ASSERT_TRUE(a->setChunk(presetWithImpulse(gt::cabinetImpulse(900, 8), 48000.0f), true));
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("gorvane_bank_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string bankFile = (dir / "bank.bin").string(), outFile = (dir / "out.wav").string();
  std::string error;
  ASSERT_TRUE(writeBinaryFile(bankFile, a->getChunk(false), error)) << error;
  const std::string cmd = std::string(VARNEK_BINARY_DIR) + "/bin/vsthost render '" + kGorvanePath +
                          "' --rate 48000 --bank-chunk '" + bankFile + "' --out '" + outFile + "' > /dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  AudioBuffer out;
  ASSERT_TRUE(readAudioFile(outFile, out, error)) << error;
  EXPECT_EQ(out.sampleRate, 48000.0);
  float peak = 0.0f;
  for (const auto& channel : out.channels)
    for (float x : channel) {
      ASSERT_TRUE(std::isfinite(x));
      peak = std::max(peak, std::fabs(x));
    }
  EXPECT_GT(peak, 1e-3f);
  std::filesystem::remove_all(dir);
}

}  // namespace
