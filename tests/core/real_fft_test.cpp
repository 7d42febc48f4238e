#include "core/real_fft.h"
#include "core/real_fft_by_size.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace {

using Block = std::vector<double>;

// cos and sin of 2 pi m / N for m = 0..N-1 in long double, so that the
// references below do not share the transform's table or its rounding.
struct DirectTwiddles {
  explicit DirectTwiddles(int n) : cosine(n), sine(n) {
    for (int m = 0; m < n; ++m) {
      const long double angle = 2.0L * std::numbers::pi_v<long double> * m / n;
      cosine[m] = std::cos(angle);
      sine[m] = std::sin(angle);
    }
  }
  std::vector<long double> cosine, sine;
};

// The packed spectrum by its defining sums.
Block directForward(const Block& x) {
  const int n = static_cast<int>(x.size());
  const int h = n / 2;
  const DirectTwiddles t(n);
  Block p(n);
  for (int k = 0; k <= h; ++k) {
    long double re = 0, im = 0;
    for (int i = 0; i < n; ++i) {
      const int m = static_cast<int>((static_cast<long>(k) * i) % n);
      re += x[i] * t.cosine[m];
      im += x[i] * t.sine[m];
    }
    p[k] = static_cast<double>(re);
    if (k > 0 && k < h) p[h + k] = static_cast<double>(im);
  }
  return p;
}

// y[n] = P[0] + P[H] (-1)^n + 2 sum_{k=1}^{H-1} (P[k] cos + P[H+k] sin).
Block directInverse(const Block& p) {
  const int n = static_cast<int>(p.size());
  const int h = n / 2;
  const DirectTwiddles t(n);
  Block y(n);
  for (int i = 0; i < n; ++i) {
    long double sum = p[0] + ((i % 2 == 0) ? p[h] : -p[h]);
    for (int k = 1; k < h; ++k) {
      const int m = static_cast<int>((static_cast<long>(k) * i) % n);
      sum += 2.0L * (p[k] * t.cosine[m] + p[h + k] * t.sine[m]);
    }
    y[i] = static_cast<double>(sum);
  }
  return y;
}

Block directCircularConvolution(const Block& a, const Block& b) {
  const int n = static_cast<int>(a.size());
  Block c(n);
  for (int i = 0; i < n; ++i) {
    long double sum = 0;
    for (int j = 0; j < n; ++j) sum += static_cast<long double>(a[j]) * b[(i - j + n) % n];
    c[i] = static_cast<double>(sum);
  }
  return c;
}

// Uniform in [-1, 1) over the first `used` samples, zero after.
Block randomBlock(int n, int used, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> dist(-1.0, 1.0);
  Block x(n, 0.0);
  for (int i = 0; i < used; ++i) x[i] = dist(rng);
  return x;
}

double maxAbsDifference(const Block& a, const Block& b) {
  double worst = 0;
  for (std::size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::abs(a[i] - b[i]));
  return worst;
}

template <typename Fft>
class RealFftTest : public ::testing::Test {
 protected:
  static constexpr int N = Fft::kSize;

  Block forward(const Block& x) {
    Block p(N);
    fft.forward(x.data(), p.data());
    return p;
  }
  Block inverse(const Block& p) {
    Block y(N);
    fft.inverse(p.data(), y.data());
    return y;
  }

  Fft fft;
};

struct LengthName {
  template <typename Fft>
  static std::string GetName(int) {
    return std::to_string(Fft::kSize);
  }
};

using Lengths = ::testing::Types<RealFft128, RealFft256, RealFft512, RealFft1024, RealFft2048, RealFft4096>;
TYPED_TEST_SUITE(RealFftTest, Lengths, LengthName);

// A double-precision FFT of unit-range data errs by a few eps * log2 N times
// the output's magnitude (about sqrt(N) here); 1e-12 leaves a margin of ~20
// over what both lengths show, yet catches any wrong twiddle or index.
constexpr double kSpectrumTolerance = 1e-12;

TYPED_TEST(RealFftTest, ForwardMatchesDirectDft) {
  constexpr int N = TestFixture::N;
  const Block x = randomBlock(N, N, 1234);
  EXPECT_LE(maxAbsDifference(this->forward(x), directForward(x)), kSpectrumTolerance);
}

// Random spectrum values of unit range; the synthesis sums reach about
// 2 sqrt(N), hence a tolerance scaled like the forward one.
TYPED_TEST(RealFftTest, InverseMatchesDirectSynthesis) {
  constexpr int N = TestFixture::N;
  const Block p = randomBlock(N, N, 5678);  // every packed index, P[H] too
  EXPECT_LE(maxAbsDifference(this->inverse(p), directInverse(p)), 2 * kSpectrumTolerance);
}

struct KnownPair {
  const char* name;
  bool forward;  // false: the input is a spectrum given to inverse
  std::function<double(int n, int N)> input;
  std::function<double(int n, int N)> expected;
};

double twoPiOver(int k, int n, int N) {
  return 2.0 * std::numbers::pi * static_cast<double>((static_cast<long>(k) * n) % N) / N;
}

const KnownPair kKnownPairs[] = {
    {"impulse at 0: all real parts 1, imaginary parts 0", true,
     [](int n, int) { return n == 0 ? 1.0 : 0.0; },
     [](int k, int N) { return k <= N / 2 ? 1.0 : 0.0; }},
    {"impulse at 1: P[k] = cos, P[H+k] = +sin", true,
     [](int n, int) { return n == 1 ? 1.0 : 0.0; },
     [](int k, int N) {
       return k <= N / 2 ? std::cos(twoPiOver(k, 1, N)) : std::sin(twoPiOver(k - N / 2, 1, N));
     }},
    {"constant 0.75: only DC, N * 0.75", true, [](int, int) { return 0.75; },
     [](int k, int N) { return k == 0 ? 0.75 * N : 0.0; }},
    {"Nyquist bin alone: (-1)^n", false, [](int k, int N) { return k == N / 2 ? 1.0 : 0.0; },
     [](int n, int) { return n % 2 == 0 ? 1.0 : -1.0; }},
    {"imaginary part of bin 1 alone: 2 sin(2 pi n / N)", false,
     [](int k, int N) { return k == N / 2 + 1 ? 1.0 : 0.0; },
     [](int n, int N) { return 2.0 * std::sin(twoPiOver(1, n, N)); }},
};

// Exact signals: what remains is rounding of a few table values and passes,
// far below 1e-12 even for the DC value 0.75 N.
TYPED_TEST(RealFftTest, KnownSignalsGiveTheirClosedForms) {
  constexpr int N = TestFixture::N;
  for (const KnownPair& pair : kKnownPairs) {
    SCOPED_TRACE(pair.name);
    Block in(N), expected(N);
    for (int i = 0; i < N; ++i) {
      in[i] = pair.input(i, N);
      expected[i] = pair.expected(i, N);
    }
    const Block out = pair.forward ? this->forward(in) : this->inverse(in);
    EXPECT_LE(maxAbsDifference(out, expected), 1e-12);
  }
}

// Two passes of rounding on unit-range data: within a few hundred eps.
TYPED_TEST(RealFftTest, ForwardInverseRescaleRestoresTheBlock) {
  constexpr int N = TestFixture::N;
  const Block x = randomBlock(N, N, 42);
  Block y = this->inverse(this->forward(x));
  this->fft.rescale(y.data());
  EXPECT_LE(maxAbsDifference(y, x), 1e-14);
}

TYPED_TEST(RealFftTest, RescaleMultipliesByExactlyOneOverN) {
  constexpr int N = TestFixture::N;
  const Block x = randomBlock(N, N, 7);
  Block scaled = x;
  for (double& v : scaled) v *= N;  // exact: N is a power of two
  this->fft.rescale(scaled.data());
  EXPECT_EQ(scaled, x);
}

// The bin-by-bin complex product, as the cabinet convolution forms it.
Block multiplyPacked(const Block& a, const Block& b) {
  const int n = static_cast<int>(a.size());
  const int h = n / 2;
  Block c(n);
  c[0] = a[0] * b[0];
  c[h] = a[h] * b[h];
  for (int k = 1; k < h; ++k) {
    c[k] = a[k] * b[k] - a[h + k] * b[h + k];
    c[h + k] = a[k] * b[h + k] + a[h + k] * b[k];
  }
  return c;
}

// Used samples of each block: N * eighths / 8 + extra; the rest are zero.
struct ConvolutionCase {
  const char* name;
  int eighthsA, extraA, eighthsB, extraB;
};

// Full blocks wrap around; an audio block against an impulse of half the
// length, and lengths adding up to exactly N + 1, must not.
const ConvolutionCase kConvolutionCases[] = {
    {"two full random blocks (wraps around)", 8, 0, 8, 0},
    {"512-sample block with an N/2 impulse", 0, 512, 4, 0},
    {"lengths N/2 + 1 and N/2 (the longest without wrap)", 4, 1, 4, 0},
};

TYPED_TEST(RealFftTest, ProductOfSpectraIsCircularConvolution) {
  constexpr int N = TestFixture::N;
  unsigned seed = 99;
  for (const ConvolutionCase& c : kConvolutionCases) {
    SCOPED_TRACE(c.name);
    // The short lengths take a block of N/4 where the case names 512.
    const Block a = randomBlock(N, N * c.eighthsA / 8 + std::min(c.extraA, N / 4), seed++);
    const Block b = randomBlock(N, N * c.eighthsB / 8 + c.extraB, seed++);
    Block y = this->inverse(multiplyPacked(this->forward(a), this->forward(b)));
    this->fft.rescale(y.data());
    // Outputs reach about sqrt(N / 9) for full blocks; three transforms of
    // rounding stay well inside 1e-12.
    EXPECT_LE(maxAbsDifference(y, directCircularConvolution(a, b)), 1e-12);
  }
}

TYPED_TEST(RealFftTest, TransformsLeaveTheirInputUnchanged) {
  constexpr int N = TestFixture::N;
  const Block original = randomBlock(N, N, 3);
  Block in = original;
  Block out(N);
  this->fft.forward(in.data(), out.data());
  EXPECT_EQ(in, original) << "forward changed its input";
  this->fft.inverse(in.data(), out.data());
  EXPECT_EQ(in, original) << "inverse changed its spectrum";
}

// The work buffer is scratch: a result must not depend on what an earlier
// call left in it.
TYPED_TEST(RealFftTest, ResultsDoNotDependOnEarlierCalls) {
  constexpr int N = TestFixture::N;
  const Block x = randomBlock(N, N, 11);
  TypeParam fresh;
  Block expectedForward(N), expectedInverse(N);
  fresh.forward(x.data(), expectedForward.data());
  TypeParam fresh2;
  fresh2.inverse(x.data(), expectedInverse.data());

  const Block other = randomBlock(N, N, 12);
  this->inverse(this->forward(other));
  EXPECT_EQ(this->forward(x), expectedForward);
  this->forward(other);
  EXPECT_EQ(this->inverse(x), expectedInverse);
}

// Unit-range samples times 2^-20 .. 2^20, so rounding at every magnitude
// shows; a few exact zeros of either sign as well.
Block wideRangeBlock(int n, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> dist(-1.0, 1.0);
  std::uniform_int_distribution<int> exponent(-20, 20);
  Block x(n);
  for (double& v : x) v = std::ldexp(dist(rng), exponent(rng));
  x[n / 3] = 0.0;
  x[n / 2 + 1] = -0.0;
  return x;
}

// The four-wide (AVX) path must reproduce the two-wide one bit for bit, so
// results do not depend on the machine. Buffers start one double off their
// allocation too, since callers' buffers need not be vector-aligned.
TYPED_TEST(RealFftTest, FourWidePathMatchesTwoWideBitForBit) {
  constexpr int N = TestFixture::N;
  const bool available = TypeParam::fourWideAvailable();
  EXPECT_EQ(TypeParam().width(), available ? RealFftWidth::kFour : RealFftWidth::kTwo);
  if (!available)
    GTEST_SKIP() << "no AVX on this CPU or in this build: only the two-wide path runs";
  TypeParam two(RealFftWidth::kTwo);
  TypeParam four(RealFftWidth::kFour);
  ASSERT_EQ(two.width(), RealFftWidth::kTwo);
  ASSERT_EQ(four.width(), RealFftWidth::kFour);
  for (int offset : {0, 1}) {
    for (unsigned seed = 1; seed <= 6; ++seed) {
      SCOPED_TRACE("seed " + std::to_string(seed) + ", offset " + std::to_string(offset));
      const Block x = wideRangeBlock(N, seed);
      Block in(N + 1), a(N + 1), b(N + 1);
      std::copy(x.begin(), x.end(), in.begin() + offset);
      two.forward(in.data() + offset, a.data() + offset);
      four.forward(in.data() + offset, b.data() + offset);
      EXPECT_EQ(std::memcmp(a.data() + offset, b.data() + offset, N * sizeof(double)), 0)
          << "forward differs";
      // The same random block read as a packed spectrum.
      two.inverse(in.data() + offset, a.data() + offset);
      four.inverse(in.data() + offset, b.data() + offset);
      EXPECT_EQ(std::memcmp(a.data() + offset, b.data() + offset, N * sizeof(double)), 0)
          << "inverse differs";
    }
  }
}

// The by-length object gives each fixed-length object's results, and a
// length it lacks (not a power of two, below 128, above its maximum)
// leaves the output untouched.
TEST(RealFftBySizeTest, RunsTheLengthAskedForAndNothingElse) {
  RealFftBySize bySize(1024);
  for (int n : {128, 256, 512, 1024}) {
    SCOPED_TRACE("n " + std::to_string(n));
    EXPECT_TRUE(bySize.supports(n));
    const Block x = wideRangeBlock(n, 3);
    Block expected(n), expectedBack(n), got(n), gotBack(n);
    auto reference = [&](auto fft) {
      fft.forward(x.data(), expected.data());
      fft.inverse(expected.data(), expectedBack.data());
    };
    if (n == 128) reference(RealFft128());
    if (n == 256) reference(RealFft256());
    if (n == 512) reference(RealFft512());
    if (n == 1024) reference(RealFft1024());
    bySize.forward(n, x.data(), got.data());
    bySize.inverse(n, got.data(), gotBack.data());
    EXPECT_EQ(std::memcmp(got.data(), expected.data(), n * sizeof(double)), 0);
    EXPECT_EQ(std::memcmp(gotBack.data(), expectedBack.data(), n * sizeof(double)), 0);
  }
  for (int n : {-128, 0, 1, 64, 100, 129, 768, 2048, 4096, 8192}) {
    SCOPED_TRACE("n " + std::to_string(n));
    EXPECT_FALSE(bySize.supports(n));
    const Block x = wideRangeBlock(8192, 4);
    Block out(8192, 7.0);
    bySize.forward(n, x.data(), out.data());
    bySize.inverse(n, x.data(), out.data());
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](double v) { return v == 7.0; }));
  }
}

}  // namespace
