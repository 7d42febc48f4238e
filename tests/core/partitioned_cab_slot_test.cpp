// The partitioned block step (CabSlot with FrequencyDelayLine) against a
// direct time-domain convolution, including impulse and block-length
// changes in the middle of a stream.
#include <gtest/gtest.h>

#include <algorithm>
#include <complex>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/cab_slot.h"
#include "core/partitioned_convolution.h"
#include "core/real_fft_by_size.h"
#include "core/frequency_delay_line.h"

namespace {

constexpr int kMaxDelay = 220;
constexpr double kRate = 44100.0;
// Sums of up to N/2 products of magnitude <= 1 through three transforms.
constexpr double kTolerance = 1e-9;

using Signal = std::vector<double>;

Signal randomSignal(int count, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> dist(-1.0, 1.0);
  Signal s(static_cast<std::size_t>(count));
  for (double& v : s) v = dist(rng);
  return s;
}

// y[n] = sum_k h[k] x[n - k] over the samples x[from..] only.
double convolveAt(const Signal& h, const Signal& x, long n, long from = 0) {
  double y = 0.0;
  for (long k = 0; k < static_cast<long>(h.size()) && k <= n - from; ++k) {
    const long s = n - k;
    if (s < static_cast<long>(x.size())) y += h[static_cast<std::size_t>(k)] * x[static_cast<std::size_t>(s)];
  }
  return y;
}

// What a slot writes into its delay line at frame `written` when the owner
// restarts it at frame `change` (a block boundary): the convolution with
// the old impulse at the old block length before, the cleared output for
// one block of the new length, then the new impulse's convolution of the
// input from the boundary on.
double aroundRestart(long written, long change, const Signal& before, int blockBefore, const Signal& after,
                     int blockAfter, const Signal& x) {
  if (written < change) return convolveAt(before, x, written - blockBefore);
  if (written < change + blockAfter) return 0.0;
  return convolveAt(after, x, written - blockAfter, change);
}

// The owner's side, in Tumbra's order: per frame every slot's delay step,
// then the frame's samples into the channel blocks; at a block's last
// frame one push per channel that an enabled slot reads, then the block
// step of each enabled slot on its channel's line.
struct Stage {
  Stage(int fftSize, int blockLength, int slots) : n(fftSize), b(blockLength), prepare(fftSize) {
    for (int c = 0; c < 2; ++c) {
      EXPECT_TRUE(line[c].allocate(n));
      block[c].assign(static_cast<std::size_t>(n), 0.0);
    }
    for (int k = 0; k < slots; ++k) {
      auto s = std::make_unique<CabSlot>();
      EXPECT_TRUE(s->allocate(n, kMaxDelay));
      s->enabled = 1;
      s->highPassOn = 0;
      s->lowPassOn = 0;
      slot.push_back(std::move(s));
      channel.push_back(0);
    }
  }

  // As a loader does it: clear, then the prepared N-point spectrum.
  void load(int k, const Signal& impulse) {
    slot[k]->clear();
    Signal padded(static_cast<std::size_t>(n), 0.0);
    std::copy(impulse.begin(), impulse.end(), padded.begin());
    prepare.forward(n, padded.data(), slot[k]->impulseSpectrum());
  }
  void loadUnitSpectrum(int k) {
    slot[k]->clear();
    for (int i = 0; i < n; ++i) slot[k]->impulseSpectrum()[i] = i <= n / 2 ? 1.0 : 0.0;
  }
  // Tumbra's reload: blocks and slots cleared, collection restarts.
  void restart(int blockLength) {
    for (auto& c : block) std::fill(c.begin(), c.end(), 0.0);
    for (auto& s : slot) s->clear();
    b = blockLength;
    blockPos = 0;
  }

  // Delayed output of every slot for this frame.
  std::vector<double> frame(double left, double right) {
    std::vector<double> out;
    for (auto& s : slot) out.push_back(s->delayStep(blockPos));
    block[0][static_cast<std::size_t>(blockPos)] = left;
    block[1][static_cast<std::size_t>(blockPos)] = right;
    if (blockPos == b - 1) {
      for (int c = 0; c < 2; ++c) {
        bool read = false;
        for (std::size_t k = 0; k < slot.size(); ++k) read = read || (slot[k]->enabled && channel[k] == c);
        if (!read) continue;
        line[c].push(block[c].data(), b);
        for (std::size_t k = 0; k < slot.size(); ++k) {
          if (channel[k] == c) slot[k]->processBlock(line[c], kRate);
        }
      }
      blockPos = 0;
    } else {
      ++blockPos;
    }
    return out;
  }

  int n, b;
  int blockPos = 0;
  RealFftBySize prepare;
  FrequencyDelayLine line[2];
  Signal block[2];
  std::vector<std::unique_ptr<CabSlot>> slot;
  std::vector<int> channel;
};

// Every N with the block lengths of both owners: Tumbra's powers of two
// and Gorvane's 200 and 400, whose transforms are padded to 512 and 1024.
struct Geometry {
  int n, b;
};
std::vector<Geometry> allGeometries() {
  std::vector<Geometry> g;
  for (int n : {2048, 4096}) {
    for (int b : {64, 128, 200, 256, 400, 512}) g.push_back({n, b});
  }
  return g;
}
std::string geometryName(const ::testing::TestParamInfo<Geometry>& info) {
  return "N" + std::to_string(info.param.n) + "_B" + std::to_string(info.param.b);
}

class PartitionedCabSlot : public ::testing::TestWithParam<Geometry> {};
INSTANTIATE_TEST_SUITE_P(AllLengths, PartitionedCabSlot, ::testing::ValuesIn(allGeometries()), geometryName);

// Impulse lengths around the partition size and the longest one a slot
// holds, with the partitions the slot must keep (the rounding noise the
// N-point inverse leaves beyond the impulse must not count).
TEST_P(PartitionedCabSlot, EqualsDirectLinearConvolutionForEveryImpulseLength) {
  const auto [n, b] = GetParam();
  struct Case {
    const char* name;
    int length;
  };
  const Case cases[] = {
      {"one sample", 1},
      {"shorter than one partition", b / 2 + 3},
      {"one sample more than a partition", b + 1},
      {"exactly N/2", n / 2},
  };
  unsigned seed = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Signal h = randomSignal(c.length, seed++);
    const Signal x = randomSignal(4 * b + 37, seed++);
    Stage stage(n, b, 1);
    stage.load(0, h);
    const long latency = b + 1;
    const long frames = static_cast<long>(x.size() + h.size()) + latency + b;
    for (long t = 0; t < frames; ++t) {
      const double in = t < static_cast<long>(x.size()) ? x[static_cast<std::size_t>(t)] : 0.0;
      const double out = stage.frame(in, 0.0)[0];
      ASSERT_NEAR(out, convolveAt(h, x, t - latency), kTolerance) << "t " << t;
    }
    EXPECT_EQ(stage.slot[0]->partitioned.count, (c.length + b - 1) / b);
  }
}

TEST_P(PartitionedCabSlot, UnitImpulseDelaysByBlockPlusLineDelay) {
  const auto [n, b] = GetParam();
  for (int delay : {0, 1, 10, kMaxDelay}) {
    Stage stage(n, b, 1);
    stage.loadUnitSpectrum(0);
    stage.slot[0]->delayLength = delay;
    const Signal x = randomSignal(3 * b + 50, 4);
    const long latency = b + std::max(delay, 1);
    for (long t = 0; t < static_cast<long>(x.size()) + latency + b; ++t) {
      const double in = t < static_cast<long>(x.size()) ? x[static_cast<std::size_t>(t)] : 0.0;
      const long src = t - latency;
      const double expected = src >= 0 && src < static_cast<long>(x.size()) ? x[static_cast<std::size_t>(src)] : 0.0;
      ASSERT_NEAR(stage.frame(in, 0.0)[0], expected, 1e-12) << "delay " << delay << " t " << t;
    }
  }
}

// Three slots, two on the left line and one on the right: each equals its
// own convolution, so sharing a line's spectra mixes nothing up.
TEST(PartitionedCabSlotSharing, SlotsOnOneLineKeepTheirOwnImpulses) {
  constexpr int n = 2048, b = 128;
  Stage stage(n, b, 3);
  stage.channel = {0, 0, 1};
  const Signal h[3] = {randomSignal(700, 1), randomSignal(90, 2), randomSignal(1024, 3)};
  for (int k = 0; k < 3; ++k) stage.load(k, h[k]);
  const Signal left = randomSignal(6 * b, 4), right = randomSignal(6 * b, 5);
  const long latency = b + 1;
  for (long t = 0; t < 6L * b + 1024 + latency; ++t) {
    const bool inside = t < 6L * b;
    const std::vector<double> out =
        stage.frame(inside ? left[static_cast<std::size_t>(t)] : 0.0, inside ? right[static_cast<std::size_t>(t)] : 0.0);
    for (int k = 0; k < 3; ++k) {
      ASSERT_NEAR(out[static_cast<std::size_t>(k)], convolveAt(h[k], stage.channel[k] ? right : left, t - latency),
                  kTolerance)
          << "slot " << k << " t " << t;
    }
  }
}

// A program change at a block boundary: the slot is cleared and gets a new
// impulse. The line still goes into its delay line until the boundary;
// the cleared output fills the next block; then the new impulse convolves
// the input from the boundary on (the old tail is gone, as the N-point
// form's cleared overlap drops it).
TEST_P(PartitionedCabSlot, ProgramChangeMidStreamTakesTheNewImpulseFromTheBoundary) {
  const auto [n, b] = GetParam();
  const Signal h1 = randomSignal(n / 2, 30), h2 = randomSignal(n / 3, 31);
  const Signal x = randomSignal(10 * b, 32);
  const long change = 5L * b;
  Stage stage(n, b, 1);
  stage.load(0, h1);
  const long latency = b + 1;
  for (long t = 0; t < static_cast<long>(x.size()) + n / 2 + latency; ++t) {
    if (t == change) stage.load(0, h2);
    const double in = t < static_cast<long>(x.size()) ? x[static_cast<std::size_t>(t)] : 0.0;
    const double out = stage.frame(in, 0.0)[0];
    const long written = t - 1;  // the line delays by one frame
    ASSERT_NEAR(out, aroundRestart(written, change, h1, b, h2, b, x), kTolerance) << "t " << t;
  }
}

// A latency change: Tumbra's reload clears the blocks and slots and
// collects blocks of the new length from the boundary on; the lines take
// the new length at their next push without allocating.
TEST(PartitionedCabSlotLatency, BlockLengthChangeMidStreamConvolvesAtTheNewLatency) {
  constexpr int n = 2048;
  const Signal h = randomSignal(n / 2, 40);
  for (const auto& [from, to] : {std::pair{64, 512}, std::pair{512, 64}, std::pair{128, 200}}) {
    SCOPED_TRACE("B " + std::to_string(from) + " to " + std::to_string(to));
    const Signal x = randomSignal(12 * std::max(from, to), 41);
    const long change = 3L * std::max(from, to);  // a boundary of both
    Stage stage(n, from, 1);
    stage.load(0, h);
    int b = from;
    for (long t = 0; t < static_cast<long>(x.size()) + n / 2 + to + 1; ++t) {
      if (t == change) {
        stage.restart(to);
        b = to;
      }
      const double in = t < static_cast<long>(x.size()) ? x[static_cast<std::size_t>(t)] : 0.0;
      const double out = stage.frame(in, 0.0)[0];
      const long written = t - 1;
      ASSERT_NEAR(out, aroundRestart(written, change, h, from, h, b, x), kTolerance) << "t " << t;
    }
  }
}

TEST(PartitionedCabSlotEdges, SilentImpulseHasNoPartitionsAndGivesExactZeros) {
  Stage stage(4096, 256, 1);
  const Signal x = randomSignal(2000, 6);
  for (long t = 0; t < 3000; ++t) {
    ASSERT_EQ(stage.frame(t < 2000 ? x[static_cast<std::size_t>(t)] : 0.0, 0.0)[0], 0.0);
  }
  EXPECT_EQ(stage.slot[0]->partitioned.count, 0);
}

// Each of these leaves the slot's output and overlap exactly as they were.
TEST(PartitionedCabSlotEdges, BlockStepRefusesWhatItCannotRun) {
  CabSlot slot;
  ASSERT_TRUE(slot.allocate(2048, kMaxDelay));
  slot.enabled = 1;
  slot.highPassOn = 0;
  slot.lowPassOn = 0;
  FrequencyDelayLine other, same, unsupported, unpushed;
  ASSERT_TRUE(other.allocate(4096));
  ASSERT_TRUE(same.allocate(2048));
  ASSERT_TRUE(unsupported.allocate(2048));
  ASSERT_TRUE(unpushed.allocate(2048));
  Signal block = randomSignal(2048, 7);
  other.push(block.data(), 64);
  same.push(block.data(), 64);
  unsupported.push(block.data(), 32);   // below the shortest supported B: ignored
  unsupported.push(block.data(), 1025);  // above N/2: ignored
  EXPECT_EQ(unsupported.pushes(), 0u);
  for (int i = 0; i < 2048; ++i) slot.impulseSpectrum()[i] = i <= 1024 ? 1.0 : 0.0;

  slot.processBlock(other, kRate);
  slot.processBlock(unpushed, kRate);
  slot.processBlock(unsupported, kRate);
  slot.enabled = 0;
  slot.processBlock(same, kRate);
  for (int i = 0; i < 2048; ++i) {
    ASSERT_EQ(slot.output()[i], 0.0);
    ASSERT_EQ(slot.overlap()[i], 0.0);
  }
  slot.enabled = 1;
  slot.processBlock(same, kRate);
  EXPECT_NEAR(slot.output()[5], block[5], 1e-12);  // and the same line runs
}

// The sum over partitions against the complex products written out, and
// the four-wide path against the two-wide one byte for byte.
TEST(PartitionSum, IsTheSumOfComplexProductsAtBothWidths) {
  struct Case {
    int size, count;
  };
  for (const Case& c : {Case{128, 1}, Case{256, 3}, Case{1024, 16}, Case{512, 64}}) {
    SCOPED_TRACE("size " + std::to_string(c.size) + " count " + std::to_string(c.count));
    const int m = c.size / 2;
    std::vector<Signal> x;
    for (int k = 0; k < c.count; ++k) x.push_back(randomSignal(c.size, 50 + k));
    const Signal h = randomSignal(c.size * c.count, 49);
    std::vector<const double*> ages;
    for (const Signal& s : x) ages.push_back(s.data());
    Signal out(static_cast<std::size_t>(c.size)), two(out.size());
    sumPartitionProducts(ages.data(), h.data(), c.count, c.size, out.data());
    sumPartitionProductsTwoWide(ages.data(), h.data(), c.count, c.size, two.data());
    EXPECT_EQ(std::memcmp(out.data(), two.data(), sizeof(double) * out.size()), 0);
    for (int bin = 0; bin <= m; ++bin) {
      std::complex<double> sum = 0.0;
      for (int k = 0; k < c.count; ++k) {
        const double* hk = h.data() + static_cast<std::size_t>(k) * c.size;
        const bool real = bin == 0 || bin == m;
        const std::complex<double> xb(x[k][bin], real ? 0.0 : x[k][m + bin]);
        const std::complex<double> hb(hk[bin], real ? 0.0 : hk[m + bin]);
        sum += xb * hb;
      }
      // Sums of up to 64 products of unit-range values.
      ASSERT_NEAR(out[bin], sum.real(), 1e-12) << "bin " << bin;
      if (bin != 0 && bin != m) {
        ASSERT_NEAR(out[m + bin], sum.imag(), 1e-12) << "bin " << bin;
      }
    }
  }
}

TEST(PartitionConvolutionSizes, TransformsHoldTwoBlocksAndStorageCoversEveryLength) {
  struct Case {
    int b, transform;
  };
  for (const Case& c : {Case{64, 128}, Case{65, 256}, Case{200, 512}, Case{256, 512}, Case{400, 1024}, Case{1024, 2048}}) {
    EXPECT_EQ(partitionTransformSize(c.b), c.transform) << "B " << c.b;
  }
  for (int n : {2048, 4096}) {
    for (int b = kMinPartitionBlock; b <= n / 2; ++b) {
      ASSERT_LE(partitionCapacity(n, b) * partitionTransformSize(b), partitionStorage(n)) << "N " << n << " B " << b;
      ASSERT_GE(partitionCapacity(n, b) * b, n);
    }
    EXPECT_FALSE(partitionBlockSupported(n, kMinPartitionBlock - 1));
    EXPECT_FALSE(partitionBlockSupported(n, n / 2 + 1));
  }
}

}  // namespace
