/*
 * Writes small WAV files into a scratch directory, runs the impulse preparation on them and
 * compares the samples and spectrum it leaves in the loader's buffers with values worked out
 * separately. The path is the same in most tests: build samples, write them as 32-bit float,
 * construct a garbage-filled loader, prepare, then check `ok`, `n`, the time buffer and sometimes
 * the normalised spectrum. Samples are compared exactly, because float values survive the file
 * unchanged; spectra get a small tolerance. The cases cover trimming, the length limit, the search
 * window, channel choice, resampling and the failure results.
 */
#include "core/impulse_preparation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/impulse_resampler.h"
#include "impulse_loader.h"
#include "test_wav_files.h"

namespace {

// The directory is made at the first call and then shared by every test in this file, so file
// names must differ wherever contents do.
testwav::ScratchDir& scratch() {
  static testwav::ScratchDir dir("impulse_preparation");
  return dir;
}

// The effect's buffers and loader transforms, prefilled with garbage so that
// every value the preparation leaves is one it wrote.
struct Loader : ImpulseLoader {
  // 7.0 is a value that none of the expected results contain, so an element left unwritten fails a
  // comparison with zero, and an element written by mistake fails a comparison with 7.0.
  explicit Loader(int n) : ImpulseLoader(n, 7.0) {}
};

// 32-bit float files keep every test value exactly (after narrowing).
std::string writeFloatWav(const std::string& name, int rate, int channels,
                          const std::vector<double>& interleaved) {
  const std::string path = scratch().file(name + ".wav");
  // EXPECT rather than ASSERT, since gtest's fatal assertions work only in functions returning
  // void. A failed write is reported here and the path is still returned.
  EXPECT_TRUE(testwav::writeWithSndfile(path, SF_FORMAT_WAV, SF_FORMAT_FLOAT, rate, channels,
                                        interleaved, false));
  return path;
}

// A fixed seed gives the same samples in each run, so a test can build its expected values from
// the same vector it wrote to the file.
std::vector<double> randomSamples(int count, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> dist(-1.0f, 1.0f);  // float: stored exactly
  std::vector<double> s(static_cast<std::size_t>(count));
  for (double& v : s) v = dist(rng);
  return s;
}

// Direct DFT of the first n samples in the packed layout (kernel e^{+i}).
std::vector<double> directSpectrum(const std::vector<double>& x, int n, int fftSize) {
  // Packed layout: real parts of bins 0 to h sit at indices 0 to h, imaginary parts of bins 1 to h
  // - 1 at h + k. With fftSize 2048, bin 3 has its real part at 3 and its imaginary part at 1027.
  // Bins 0 and h are purely real for real input, so they have no imaginary slot.
  const int h = fftSize / 2;
  std::vector<double> p(static_cast<std::size_t>(fftSize), 0.0);
  for (int k = 0; k <= h; ++k) {
    long double re = 0, im = 0;
    for (int t = 0; t < n; ++t) {
      // The long double constant comes first, so the product is evaluated left to right in long
      // double and k * t is never formed as an int.
      const long double a = 2.0L * 3.14159265358979323846264338327950288L * k * t / fftSize;
      re += x[static_cast<std::size_t>(t)] * std::cos(a);
      im += x[static_cast<std::size_t>(t)] * std::sin(a);
    }
    p[static_cast<std::size_t>(k)] = static_cast<double>(re);
    if (k > 0 && k < h) p[static_cast<std::size_t>(h + k)] = static_cast<double>(im);
  }
  return p;
}

// Bins 0 and h are taken by absolute value and kept out of the loop: for k = 0, p[h + k] would be
// the real part of bin h, not an imaginary part.
double peakMagnitude(const std::vector<double>& p) {
  const std::size_t h = p.size() / 2;
  double peak = std::max(std::fabs(p[0]), std::fabs(p[h]));
  for (std::size_t k = 1; k < h; ++k) peak = std::max(peak, std::hypot(p[k], p[h + k]));
  return peak;
}

TEST(PrepareImpulse, AtHostRateStoresTrimmedSamplesAndNormalisedSpectrum) {
  // Leading silence, then a short impulse whose tail includes exact zeros.
  std::vector<double> file(40, 0.0);
  std::vector<double> body = randomSamples(200, 1);
  body[60] = 0.0;
  file.insert(file.end(), body.begin(), body.end());
  const std::string path = writeFloatWav("at_rate", 44100, 1, file);

  Loader loader(2048);
  const PreparedImpulse r = loader.run(path, 44100.0f);
  ASSERT_TRUE(r.ok);
  // 200 shows two things at once: the 40 leading zeros are gone, and the zero at body[60] did not
  // end or shorten the impulse.
  ASSERT_EQ(r.n, 200);
  for (int i = 0; i < 2048; ++i) {
    const double expected = i < 200 ? body[static_cast<std::size_t>(i)] : 0.0;
    ASSERT_EQ(loader.time[static_cast<std::size_t>(i)], expected) << "i " << i;
  }
  // Independent oracle: direct DFT over the peak found directly.
  const std::vector<double> p = directSpectrum(body, 200, 2048);
  const double peak = peakMagnitude(p);
  for (std::size_t i = 0; i < p.size(); ++i) {
    ASSERT_NEAR(loader.normalized[i], p[i] / peak, 1e-11) << "index " << i;
  }
  EXPECT_NEAR(peakMagnitude(loader.normalized), 1.0, 1e-12);
}

// One file start and the threshold it is tried against. The comparison is on magnitude, so a
// negative lead counts like a positive one.
struct TrimCase {
  const char* name;
  float lead;        // the first sample of the file
  double threshold;  // magnitudes at or below it are dropped
  bool leadTaken;
};

class TrimThreshold : public ::testing::TestWithParam<TrimCase> {};

TEST_P(TrimThreshold, DropsAtOrBelowAndTakesEverythingAfterTheFirst) {
  const TrimCase& c = GetParam();
  // After the first sample: a sub-threshold value and a zero, both taken
  // once taking has started.
  const std::vector<double> file = {c.lead, 0.0, c.lead * 0.5, 0.75, 0.0, -0.5};
  // File and host rate are both 48000, so no resampling alters the values and they can be compared
  // exactly.
  const std::string path = writeFloatWav(std::string("trim_") + c.name, 48000, 1, file);
  Loader loader(2048);
  const PreparedImpulse r = loader.run(path, 48000.0f, c.threshold);
  ASSERT_TRUE(r.ok);
  // When the lead is dropped, taking starts at 0.75 (the zero and the
  // half-lead stay below the threshold).
  const std::vector<double> expected =
      c.leadTaken ? file : std::vector<double>{0.75, 0.0, -0.5};
  // Six samples when the lead is taken, three when it is dropped.
  ASSERT_EQ(r.n, static_cast<int>(expected.size()));
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(loader.time[i], expected[i]);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TrimThreshold,
    ::testing::Values(
        // Threshold equal to the stored value: dropped.
        TrimCase{"equal_is_dropped", 1e-10f, static_cast<double>(1e-10f), false},
        TrimCase{"above_is_taken", 1.5e-10f, kTumbraTrimThreshold, true},
        TrimCase{"negative_above_is_taken", -1.5e-10f, kTumbraTrimThreshold, true},
        // 0.01 in single precision lies just below 0.01.
        TrimCase{"gorvane_single_0_01_dropped", 0.01f, kGorvaneTrimThreshold, false},
        TrimCase{"gorvane_0_02_taken", 0.02f, kGorvaneTrimThreshold, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PrepareImpulse, KeepsAtMostHalfTheTransformLength) {
  std::vector<double> file(10, 0.0);
  const std::vector<double> body = randomSamples(3000, 2);
  file.insert(file.end(), body.begin(), body.end());
  const std::string path = writeFloatWav("long", 44100, 1, file);
  Loader loader(2048);
  const PreparedImpulse r = loader.run(path, 44100.0f);
  // run() passes fftSize / 2 as the limit: of the 3000 samples after the ten zeros, the first 1024
  // are kept and the upper half of the buffer is zero.
  ASSERT_EQ(r.n, 1024);
  for (int i = 0; i < 2048; ++i) {
    ASSERT_EQ(loader.time[static_cast<std::size_t>(i)], i < 1024 ? body[static_cast<std::size_t>(i)] : 0.0);
  }
}

// A search window of N/2 frames: the first audible sample must lie in it,
// and from there up to N/2 samples are taken even beyond the window.
TEST(PrepareImpulse, SearchWindowLimitsOnlyWhereTheFirstSampleMayLie) {
  // A window of 1024 covers frames 0 to 1023, so an impulse starting at 1023 is found and one
  // starting at 1024 is not. With the whole file searched, a start at 2000 leaves 2600 - 2000 =
  // 600 samples to take.
  struct Case {
    int firstAudible;
    int searchFrames;
    int expectedTaken;
  };
  const int fileFrames = 2600;
  for (const Case& c : {Case{300, 1024, 1024}, Case{1023, 1024, 1024}, Case{1024, 1024, 0},
                        Case{2000, 1024, 0}, Case{2000, kSearchWholeFile, 600}}) {
    std::vector<double> file(static_cast<std::size_t>(fileFrames), 0.005);  // below 0.01
    const std::vector<double> body = randomSamples(fileFrames - c.firstAudible, 9);
    for (std::size_t i = 0; i < body.size(); ++i) file[c.firstAudible + i] = body[i];
    // The random first sample could fall below the threshold and move the start, so it is replaced
    // by one clearly above it.
    file[c.firstAudible] = 0.5;
    // Both cases starting at 2000 use the same name; that does no harm, as their contents are
    // identical.
    const std::string path = writeFloatWav("window_" + std::to_string(c.firstAudible), 44100, 1, file);
    Loader loader(2048);
    const PreparedImpulse r = prepareImpulse(loader.ws, path.c_str(), 44100.0f, 2048, kGorvaneTrimThreshold,
                                             1024, kGorvaneNormalizeGuard, c.searchFrames);
    SCOPED_TRACE(c.firstAudible);
    // Finding nothing audible is still a success: `ok` stays true with n = 0, unlike a failed
    // read.
    EXPECT_TRUE(r.ok);
    ASSERT_EQ(r.n, c.expectedTaken);
    for (int i = 0; i < r.n; ++i) ASSERT_EQ(loader.time[static_cast<std::size_t>(i)], file[c.firstAudible + i]);
    for (int i = r.n; i < 2048; ++i) ASSERT_EQ(loader.time[static_cast<std::size_t>(i)], 0.0);
  }
}

TEST(PrepareImpulse, TakesTheFirstChannelOfEveryFrame) {
  for (int channels : {2, 3, 4}) {
    const int frames = 50;
    std::vector<double> interleaved(static_cast<std::size_t>(frames * channels));
    for (int f = 0; f < frames; ++f) {
      for (int ch = 0; ch < channels; ++ch) {
        // The other channels hold a loud constant, so a mixed or misaligned read shows at once.
        // Even the first frame's 0.01 is above the default threshold, so all 50 frames are taken.
        interleaved[static_cast<std::size_t>(f * channels + ch)] = ch == 0 ? 0.01 * (f + 1) : -0.9;
      }
    }
    const std::string path = writeFloatWav("channels_" + std::to_string(channels), 44100, channels,
                                           interleaved);
    Loader loader(2048);
    const PreparedImpulse r = loader.run(path, 44100.0f);
    ASSERT_EQ(r.n, frames) << channels << " channels";
    for (int f = 0; f < frames; ++f) {
      // The file stores floats, so the expected value is narrowed the same way before comparing.
      ASSERT_EQ(loader.time[static_cast<std::size_t>(f)], static_cast<double>(static_cast<float>(0.01 * (f + 1))))
          << channels << " channels, frame " << f;
    }
  }
}

// For 48000 to 44100 with 700 taken: 44100 * 699 / 48000 = 642.2, so 643. For 22050 to 44100 with
// 1024 taken the formula gives 2046, which is cut to 1024.
struct ResampleCase {
  const char* name;
  int fileRate;
  float hostRate;
  int fftSize;
  int taken;
  int expectedN;  // ceil(host (taken - 1) / file), reduced to N/2
};

class PrepareResampled : public ::testing::TestWithParam<ResampleCase> {};

TEST_P(PrepareResampled, StoresTheResampledImpulse) {
  const ResampleCase& c = GetParam();
  const std::vector<double> body = randomSamples(c.taken, 3);
  const std::string path = writeFloatWav(std::string("resample_") + c.name, c.fileRate, 1, body);
  Loader loader(c.fftSize);
  const PreparedImpulse r = loader.run(path, c.hostRate);
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.n, c.expectedN);
  // The resampler's own values (tested on their own) at the host rate.
  const std::vector<double> full =
      resampleImpulse(body.data(), c.taken, c.hostRate, static_cast<float>(c.fileRate));
  for (int i = 0; i < c.fftSize; ++i) {
    const double expected = i < c.expectedN ? full[static_cast<std::size_t>(i)] : 0.0;
    // Exact equality holds only if the preparation feeds the resampler the same samples and rates;
    // the limited result must be a prefix of the full one.
    ASSERT_EQ(loader.time[static_cast<std::size_t>(i)], expected) << "i " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrepareResampled,
    ::testing::Values(ResampleCase{"down_88200_to_44100", 88200, 44100.0f, 2048, 1000, 500},
                      ResampleCase{"up_44100_to_88200", 44100, 88200.0f, 4096, 1024, 2046},
                      ResampleCase{"up_beyond_limit", 22050, 44100.0f, 2048, 1024, 1024},
                      ResampleCase{"48000_to_44100", 48000, 44100.0f, 2048, 700, 643}),
    [](const auto& info) { return std::string(info.param.name); });

struct ShortCase {
  const char* name;
  std::vector<double> samples;
  int fileRate;
  float hostRate;
};

class PrepareTooShortToResample : public ::testing::TestWithParam<ShortCase> {};

// Fewer than two samples in or out: the taken samples stay as they are.
TEST_P(PrepareTooShortToResample, KeepsTheTakenSamples) {
  // Two samples from 48000 to 44100 would give ceil(44100 * 1 / 48000) = 1 output sample, too few,
  // so both stay at their original spacing.
  const ShortCase& c = GetParam();
  const std::string path = writeFloatWav(std::string("short_") + c.name, c.fileRate, 1, c.samples);
  Loader loader(2048);
  const PreparedImpulse r = loader.run(path, c.hostRate);
  ASSERT_TRUE(r.ok);
  std::vector<double> taken;
  for (double v : c.samples) {
    // Repeats the trimming rule: the threshold applies only until the first sample is taken. {0,
    // 0, -0.25} leaves one sample.
    if (!taken.empty() || std::fabs(v) > kTumbraTrimThreshold) taken.push_back(v);
  }
  ASSERT_EQ(r.n, static_cast<int>(taken.size()));
  for (int i = 0; i < 2048; ++i) {
    const double expected = i < r.n ? taken[static_cast<std::size_t>(i)] : 0.0;
    ASSERT_EQ(loader.time[static_cast<std::size_t>(i)], expected);
  }
  if (r.n == 0) {
    // A silent impulse has no peak to scale to 1; its spectrum must come out as exact zeros, not
    // NaN.
    for (double v : loader.normalized) ASSERT_EQ(v, 0.0);
  } else {
    EXPECT_NEAR(peakMagnitude(loader.normalized), 1.0, 1e-12);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrepareTooShortToResample,
    ::testing::Values(ShortCase{"silent", {0.0, 0.0, 0.0}, 48000, 44100.0f},
                      ShortCase{"one_sample", {0.5}, 48000, 44100.0f},
                      ShortCase{"one_audible_after_silence", {0.0, 0.0, -0.25}, 96000, 44100.0f},
                      ShortCase{"two_samples_to_lower_rate", {0.5, 0.25}, 48000, 44100.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PrepareImpulse, FailedReadGivesZeroBuffers) {
  for (int n : {2048, 4096}) {
    Loader loader(n);
    // Nothing creates this file, so opening it fails. The buffers must then be overwritten with
    // zeros, which the 7.0 prefill makes visible.
    const PreparedImpulse r = loader.run(scratch().file("missing.wav"), 44100.0f);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.n, 0);
    for (int i = 0; i < n; ++i) {
      ASSERT_EQ(loader.time[static_cast<std::size_t>(i)], 0.0);
      ASSERT_EQ(loader.raw[static_cast<std::size_t>(i)], 0.0);
      ASSERT_EQ(loader.normalized[static_cast<std::size_t>(i)], 0.0);
    }
  }
}

TEST(PrepareImpulse, ZeroChannelFileFailsLikeAnUnreadableOne) {
  const std::string path = scratch().file("zero_channels.wav");
  // The header is built by hand to state zero channels while still carrying data bytes.
  ASSERT_TRUE(testwav::writeBytes(
      path, testwav::RiffBuilder().fmt(1, 0, 44100, 16).chunk("data", {0, 0x40, 0, 0x40}).finish()));
  Loader loader(2048);
  const PreparedImpulse r = loader.run(path, 44100.0f);
  EXPECT_FALSE(r.ok);
  for (double v : loader.normalized) ASSERT_EQ(v, 0.0);
}

TEST(PrepareImpulse, UnsupportedTransformLengthTouchesNothing) {
  Loader loader(2048);
  const PreparedImpulse r =
      prepareImpulse(loader.ws, "unused.wav", 44100.0f, 1000, kTumbraTrimThreshold, 500,
                     kTumbraNormalizeGuard);
  EXPECT_FALSE(r.ok);
  // Here the prefill must survive: a refused length leaves the time buffer as it was, whereas a
  // failed read clears it. A caller cannot count on zeros after every `ok == false`.
  for (double v : loader.time) ASSERT_EQ(v, 7.0);
}

}  // namespace
