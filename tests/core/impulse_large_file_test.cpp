// Impulse files much longer than what the preparation keeps: the result is
// the same as for a file cut after the kept samples, and the memory taken
// while preparing stays a few transform lengths, however long the file.
// Also non-finite samples inside an impulse.
#include <gtest/gtest.h>

#include <malloc.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "core/impulse_preparation.h"
#include "impulse_loader.h"
#include "test_wav_files.h"

// Every operator new of this test binary is counted, so that a test can
// see the most memory live during one call.
namespace {
std::atomic<long long> gLiveBytes{0};
std::atomic<long long> gPeakBytes{0};

void* countedAlloc(std::size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) return nullptr;
  const long long live = gLiveBytes += static_cast<long long>(malloc_usable_size(p));
  long long peak = gPeakBytes.load(std::memory_order_relaxed);
  while (live > peak && !gPeakBytes.compare_exchange_weak(peak, live)) {
  }
  return p;
}

// Pairs with countedAlloc; once inlined into a delete, g++ takes the free
// for one of memory from new.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void countedFree(void* p) {
  if (p == nullptr) return;
  gLiveBytes -= static_cast<long long>(malloc_usable_size(p));
  std::free(p);
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
}  // namespace

void* operator new(std::size_t size) {
  void* p = countedAlloc(size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return countedAlloc(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return countedAlloc(size); }
void operator delete(void* p) noexcept { countedFree(p); }
void operator delete[](void* p) noexcept { countedFree(p); }
void operator delete(void* p, std::size_t) noexcept { countedFree(p); }
void operator delete[](void* p, std::size_t) noexcept { countedFree(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { countedFree(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { countedFree(p); }

namespace {

testwav::ScratchDir& scratch() {
  static testwav::ScratchDir dir("impulse_large_file");
  return dir;
}

// Bytes above what was live when constructed, at the most, until peak().
class PeakWatch {
 public:
  PeakWatch() : base_(gLiveBytes.load()) { gPeakBytes = base_; }
  long long peak() const { return gPeakBytes.load() - base_; }

 private:
  long long base_;
};

using Loader = ImpulseLoader;

// A 32-bit float file of the interleaved samples; statedDataBytes (if not
// negative) is written as the data chunk's size instead of the real one.
std::string writeFloatFile(const std::string& name, int rate, int channels, const std::vector<float>& samples,
                           std::int64_t statedDataBytes = -1) {
  std::vector<unsigned char> body(samples.size() * sizeof(float));
  std::memcpy(body.data(), samples.data(), body.size());
  const std::string path = scratch().file(name + ".wav");
  EXPECT_TRUE(testwav::writeBytes(
      path, testwav::RiffBuilder().fmt(3, channels, rate, 32).chunk("data", body, false, statedDataBytes).finish()));
  return path;
}

struct LongFileCase {
  const char* name;
  int fileRate, hostRate, channels;
  int leadingQuiet;    // frames at or below the threshold before the impulse
  double seconds;      // length of the whole file
  bool claimsMore;     // the data chunk states 4 GB
};

void PrintTo(const LongFileCase& c, std::ostream* os) { *os << c.name; }

class LongImpulseFile : public ::testing::TestWithParam<LongFileCase> {};

TEST_P(LongImpulseFile, PreparesLikeItsKeptStartWithBoundedMemory) {
  const LongFileCase c = GetParam();
  const int fftSize = c.hostRate > 50000 ? 4096 : 2048;
  const int limit = fftSize / 2;
  const int frames = static_cast<int>(c.seconds * c.fileRate);
  std::vector<float> samples(static_cast<std::size_t>(frames) * c.channels);
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
  for (int f = 0; f < frames; ++f) {
    for (int ch = 0; ch < c.channels; ++ch) {
      samples[static_cast<std::size_t>(f) * c.channels + ch] = f < c.leadingQuiet ? 1e-11f : dist(rng);
    }
  }
  const std::string longPath =
      writeFloatFile(std::string(c.name) + "_long", c.fileRate, c.channels, samples, c.claimsMore ? 0xFFFFFFFFLL : -1);
  // The same file cut after the frames the preparation can keep.
  const std::size_t keptFrames = static_cast<std::size_t>(c.leadingQuiet) + static_cast<std::size_t>(limit);
  const std::vector<float> start(samples.begin(),
                                 samples.begin() + static_cast<std::ptrdiff_t>(keptFrames * c.channels));
  const std::string shortPath = writeFloatFile(std::string(c.name) + "_start", c.fileRate, c.channels, start);

  Loader fromLong(fftSize), fromStart(fftSize);
  PreparedImpulse longResult;
  long long peak = 0;
  {
    const PeakWatch watch;
    longResult = prepareImpulse(fromLong.ws, longPath.c_str(), static_cast<float>(c.hostRate), fftSize,
                                kTumbraTrimThreshold, limit, kTumbraNormalizeGuard);
    peak = watch.peak();
  }
  const PreparedImpulse startResult =
      prepareImpulse(fromStart.ws, shortPath.c_str(), static_cast<float>(c.hostRate), fftSize,
                     kTumbraTrimThreshold, limit, kTumbraNormalizeGuard);

  ASSERT_TRUE(longResult.ok);
  ASSERT_EQ(longResult.n, startResult.n);
  if (c.fileRate == c.hostRate) {
    ASSERT_EQ(longResult.n, limit);
  }
  EXPECT_EQ(std::memcmp(fromLong.time.data(), fromStart.time.data(), sizeof(double) * fftSize), 0);
  EXPECT_EQ(std::memcmp(fromLong.normalized.data(), fromStart.normalized.data(), sizeof(double) * fftSize), 0);
  // A few transform lengths of doubles at most (the resampler's arrays);
  // holding the file's samples would take 8 bytes each.
  EXPECT_LT(peak, 8LL * 8 * fftSize) << "file of " << samples.size() << " samples";
}

INSTANTIATE_TEST_SUITE_P(
    Files, LongImpulseFile,
    ::testing::Values(LongFileCase{"thirty_seconds_96k", 96000, 96000, 1, 1000, 30.0, false},
                      LongFileCase{"stereo_resampled", 48000, 96000, 2, 300, 10.0, false},
                      LongFileCase{"down_to_44k", 192000, 44100, 1, 0, 10.0, false},
                      LongFileCase{"header_claims_4_gigabytes", 44100, 44100, 1, 20, 2.0, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A long file of near-silence is searched to its end in pieces: nothing is
// taken, and the memory stays small.
TEST(LongImpulseFileSearch, QuietFileIsSearchedWithoutHoldingIt) {
  const std::vector<float> quiet(2'000'000, 1e-11f);
  const std::string path = writeFloatFile("quiet", 44100, 1, quiet);
  Loader loader(2048);
  const PeakWatch watch;
  const PreparedImpulse r =
      prepareImpulse(loader.ws, path.c_str(), 44100.0f, 2048, kTumbraTrimThreshold, 1024, kTumbraNormalizeGuard);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.n, 0);
  EXPECT_LT(watch.peak(), 8LL * 8 * 2048);
  for (double v : loader.normalized) ASSERT_EQ(v, 0.0);
}

// NaN and infinities inside an impulse are taken as 0: the transform is the
// one of the same impulse with zeros there, finite everywhere.
TEST(ImpulseNonFinite, SamplesAreTakenAsZero) {
  std::vector<float> impulse(600);
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
  for (float& v : impulse) v = dist(rng);
  std::vector<float> poisoned = impulse, zeroed = impulse;
  const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity()};
  for (int i = 0; i < 3; ++i) {
    poisoned[static_cast<std::size_t>(100 + 50 * i)] = bad[i];
    zeroed[static_cast<std::size_t>(100 + 50 * i)] = 0.0f;
  }
  Loader a(2048), b(2048);
  prepareImpulse(a.ws, writeFloatFile("poisoned", 44100, 1, poisoned).c_str(), 44100.0f, 2048,
                 kTumbraTrimThreshold, 1024, kTumbraNormalizeGuard);
  prepareImpulse(b.ws, writeFloatFile("zeroed", 44100, 1, zeroed).c_str(), 44100.0f, 2048,
                 kTumbraTrimThreshold, 1024, kTumbraNormalizeGuard);
  for (int k = 0; k < 2048; ++k) {
    ASSERT_TRUE(std::isfinite(a.normalized[static_cast<std::size_t>(k)])) << "bin " << k;
    ASSERT_EQ(a.normalized[static_cast<std::size_t>(k)], b.normalized[static_cast<std::size_t>(k)]) << "bin " << k;
  }
}

}  // namespace
