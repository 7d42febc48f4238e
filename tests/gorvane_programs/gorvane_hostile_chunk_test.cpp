// Chunks from damaged or hostile projects: records of random bytes, 0xFF in
// every text field, and NaN, infinite and huge values in every number of
// the record, one field at a time. Given through setChunk, then processed
// and taken back: no fault (CI runs this under ASan and UBSan), finite
// output, a chunk of the right size.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tests/gorvane_effect/gorvane_test_support.h"
#include "tests/gorvane_programs/gorvane_programs_support.h"

namespace {

namespace gt = gorvane_test;
namespace at = gorvane_test::at;

// Applies the image, processes a loud tone (several cabinet blocks) in
// stereo and in mono and takes the chunk back.
void applyAndPlay(const std::vector<std::uint8_t>& image, bool preset) {
  auto g = std::make_unique<gt::GorvaneProbe>();
  g->setSampleRate(44100.0f);
  std::vector<std::uint8_t> copy = image;
  ASSERT_EQ(g->setChunk(copy.data(), static_cast<VstInt32>(copy.size()), preset), 1);
  const std::vector<float> in = gt::sine(3000, 180.0, 0.9, 44100.0);
  for (float stereo : {1.0f, 0.0f}) {
    g->setParameter(gt::gp::kMonoStereo, stereo);
    const gt::Stereo out = gt::run(*g, in, in, 333);
    for (std::size_t i = 0; i < in.size(); ++i)
      ASSERT_TRUE(std::isfinite(out.left[i]) && std::isfinite(out.right[i])) << "frame " << i;
  }
  void* data = nullptr;
  EXPECT_EQ(g->getChunk(&data, preset), static_cast<VstInt32>(preset ? gt::kRecordBytes : gt::kBankBytes));
  EXPECT_NE(data, nullptr);
}

// An Init record with an impulse in each cabinet, so that both convolve.
std::vector<std::uint8_t> playingRecord() {
  auto g = std::make_unique<gt::GorvaneProbe>();
  std::vector<std::uint8_t> r(gt::kRecordBytes);
  std::memcpy(r.data(), &g->program(0), r.size());
  for (int c = 0; c < 2; ++c) {
    const std::vector<double> h = gt::cabinetImpulse(512, 50 + c);
    gt::putText(r.data(), at::kCabName[c], 64, "cab");
    gt::put<std::int32_t>(r.data(), at::kLength[c], 512);
    gt::putDoubles(r.data(), at::kImpulse[c], h);
    gt::putDoubles(r.data(), at::kSpectrum[c], gt::preparedSpectrum(h, 2048));
  }
  return r;
}

TEST(GorvaneHostileChunks, RandomBytes) {
  std::mt19937 rng(2024);
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    std::vector<std::uint8_t> r(gt::kRecordBytes);
    for (std::uint8_t& b : r) b = static_cast<std::uint8_t>(rng());
    applyAndPlay(r, true);
  }
  std::vector<std::uint8_t> bank(gt::kBankBytes);
  for (std::uint8_t& b : bank) b = static_cast<std::uint8_t>(rng());
  applyAndPlay(bank, false);
}

TEST(GorvaneHostileChunks, EveryTextFieldFullOfFF) {
  std::vector<std::uint8_t> r = playingRecord();
  std::memset(r.data() + at::kName, 0xFF, 25);
  for (int c = 0; c < 2; ++c) {
    std::memset(r.data() + at::kCabName[c], 0xFF, 64);
    std::memset(r.data() + at::kCabPath[c], 0xFF, 1024);
  }
  applyAndPlay(r, true);
  std::vector<std::uint8_t> bank;
  for (int i = 0; i < 10; ++i) bank.insert(bank.end(), r.begin(), r.end());
  applyAndPlay(bank, false);
}

TEST(GorvaneHostileChunks, NonFiniteAndHugeValuesInEveryNumber) {
  std::vector<std::size_t> floats = {at::kImpulseRate, at::kSavedVolume1, at::kSavedVolume2, at::kSavedPan1,
                                     at::kSavedPan2,   at::kLinkedVolume1, 133388};
  for (long offset : gt::kParameterOffset)
    if (offset >= 0) floats.push_back(static_cast<std::size_t>(offset));
  std::vector<std::size_t> doubles;
  for (int k = 0; k < 8; ++k) {
    doubles.push_back(at::kCleanMemory + 8 * k);
    doubles.push_back(at::kLeadMemory + 8 * k);
  }
  for (int c = 0; c < 2; ++c) {
    doubles.push_back(at::kImpulse[c]);           // first sample
    doubles.push_back(at::kImpulse[c] + 8 * 100);  // one inside
    doubles.push_back(at::kSpectrum[c]);           // DC bin
    doubles.push_back(at::kSpectrum[c] + 8 * 1030);
  }
  const std::vector<std::uint8_t> base = playingRecord();

  for (float v : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                  -std::numeric_limits<float>::infinity(), 3e38f}) {
    for (std::size_t offset : floats) {
      SCOPED_TRACE("float " + std::to_string(v) + " at " + std::to_string(offset));
      std::vector<std::uint8_t> r = base;
      gt::put<float>(r.data(), offset, v);
      applyAndPlay(r, true);
    }
  }
  for (double v : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                   -1e300}) {
    for (std::size_t offset : doubles) {
      SCOPED_TRACE("double " + std::to_string(v) + " at " + std::to_string(offset));
      std::vector<std::uint8_t> r = base;
      gt::put<double>(r.data(), offset, v);
      applyAndPlay(r, true);
    }
  }
  for (std::int32_t v : {INT_MAX, INT_MIN, -1, 4097}) {
    for (std::size_t offset : at::kLength) {
      for (float rate : {44100.0f, 48000.0f}) {  // copied, then resampled
        SCOPED_TRACE("length " + std::to_string(v) + " at " + std::to_string(offset));
        std::vector<std::uint8_t> r = base;
        gt::put<std::int32_t>(r.data(), offset, v);
        gt::put<float>(r.data(), at::kImpulseRate, rate);
        applyAndPlay(r, true);
      }
    }
  }
}

}  // namespace
