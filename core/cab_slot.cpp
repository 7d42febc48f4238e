#include "core/cab_slot.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "core/partitioned_convolution.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;

std::unique_ptr<double[]> zeroedArray(int count) noexcept {
  std::unique_ptr<double[]> a(new (std::nothrow) double[static_cast<std::size_t>(count)]);
  if (a) std::memset(a.get(), 0, sizeof(double) * static_cast<std::size_t>(count));
  return a;
}

void zero(double* buffer, int count) noexcept {
  if (buffer != nullptr) std::memset(buffer, 0, sizeof(double) * static_cast<std::size_t>(count));
}

// Y = X·H for non-aliasing buffers; the same operations as
// multiplyPackedSpectra, without the alias checks that vectorising it
// would need.
void multiplyDistinct(const double* __restrict x, const double* __restrict h, double* __restrict y,
                      int m) noexcept {
  y[0] = x[0] * h[0];
  y[m] = x[m] * h[m];
  for (int b = 1; b < m; ++b) {
    const double xr = x[b], xi = x[m + b];
    const double hr = h[b], hi = h[m + b];
    y[b] = xr * hr - xi * hi;
    y[m + b] = xi * hr + xr * hi;
  }
}

// overlap[i - b] = overlap[i] + time[i] × scale for i = b..n-1, ascending.
// Each step loads its sources before it stores, and stores only below the
// lowest index it has loaded, so the wider steps give the same values.
// The multiply is the transform's rescale, done here to save a pass.
void shiftAddTail(double* overlap, const double* __restrict time, double scale, int b, int n) noexcept {
  int i = b;
#if defined(__SSE2__)
  const __m128d s = _mm_set1_pd(scale);
  for (; i + 4 <= n; i += 4) {
    const __m128d o0 = _mm_loadu_pd(overlap + i);
    const __m128d o1 = _mm_loadu_pd(overlap + i + 2);
    const __m128d t0 = _mm_mul_pd(_mm_loadu_pd(time + i), s);
    const __m128d t1 = _mm_mul_pd(_mm_loadu_pd(time + i + 2), s);
    _mm_storeu_pd(overlap + i - b, _mm_add_pd(o0, t0));
    _mm_storeu_pd(overlap + i - b + 2, _mm_add_pd(o1, t1));
  }
#endif
  for (; i < n; ++i) {
    const double t = time[i] * scale;  // kept apart: no fused multiply-add
    overlap[i - b] = overlap[i] + t;
  }
}

// output[j] = overlap[j] + time[j] × scale through the sections that are on.
// The sections work on local copies so that their states stay in registers;
// Biquad::step is the same arithmetic that the per-sample process runs.
template <bool LowOn, bool HighOn>
void finishBlock(const double* __restrict overlap, const double* __restrict time, double scale,
                 double* __restrict output, int b, Biquad& lowPass, Biquad& highPass) noexcept {
  Biquad low = lowPass;
  Biquad high = highPass;
  for (int j = 0; j < b; ++j) {
    const double t = time[j] * scale;
    double y = overlap[j] + t;
    if constexpr (LowOn) y = low.step(y);
    if constexpr (HighOn) y = high.step(y);
    output[j] = y;
  }
  if constexpr (LowOn) lowPass = low;
  if constexpr (HighOn) highPass = high;
}

// output[0..B-1] = overlap + time × scale through the sections that are
// on, at the in-use cut-offs (one per block: changes take effect at block
// boundaries).
void finishSections(CabSlot& slot, const double* overlap, const double* time, double scale, double* output,
                    int blockLength, double sampleRate) noexcept {
  const bool lowPassOn = slot.lowPassOn.load(kRelaxed) != 0;
  const bool highPassOn = slot.highPassOn.load(kRelaxed) != 0;
  // The design is redone only when the cut-off differs from the cached one, as
  // the per-sample process would on the block's first sample; later
  // samples of the block see the same cut-off and keep it.
  const double lowHz = slot.lowPassHzInUse;
  const double highHz = slot.highPassHzInUse;
  if (lowPassOn && !(lowHz == slot.lowPass.cutoff)) {
    slot.lowPass.cutoff = lowHz;
    BiquadLowPass::designCoefficients(lowHz, kCabFilterQ, sampleRate, slot.lowPass);
  }
  if (highPassOn && !(highHz == slot.highPass.cutoff)) {
    slot.highPass.cutoff = highHz;
    BiquadHighPass::designCoefficients(highHz, kCabFilterQ, sampleRate, slot.highPass);
  }
  if (lowPassOn && highPassOn) {
    finishBlock<true, true>(overlap, time, scale, output, blockLength, slot.lowPass, slot.highPass);
  } else if (lowPassOn) {
    finishBlock<true, false>(overlap, time, scale, output, blockLength, slot.lowPass, slot.highPass);
  } else if (highPassOn) {
    finishBlock<false, true>(overlap, time, scale, output, blockLength, slot.lowPass, slot.highPass);
  } else {
    finishBlock<false, false>(overlap, time, scale, output, blockLength, slot.lowPass, slot.highPass);
  }
}

template <typename Fft>
void runBlock(CabSlot& slot, const double* spectrum, int blockLength, int fftSize,
              double sampleRate, Fft& fft) noexcept {
  if (slot.enabled.load(kRelaxed) == 0 || spectrum == nullptr) return;
  if (fftSize != Fft::kSize || slot.fftSize() != fftSize) return;
  if (blockLength < 1 || blockLength > fftSize) return;
  CabSlotBuffers& b = slot.buffers;
  double* const time = b.timeBlock.get();
  double* const overlap = b.overlap.get();
  double* const output = b.output.get();
  double* const product = b.product.get();
  // The rescale by exactly 1/N (a power of two) is applied where the
  // samples are used; timeBlock keeps the unscaled inverse.
  constexpr double scale = 1.0 / Fft::kSize;

  const double* const impulse = b.impulseSpectrum.get();
  if (spectrum == product || impulse == product) {
    multiplyPackedSpectra(spectrum, impulse, product, fftSize);
  } else {
    multiplyDistinct(spectrum, impulse, product, fftSize / 2);
  }
  fft.inverse(product, time);
  finishSections(slot, overlap, time, scale, output, blockLength, sampleRate);
  // The last blockLength entries of overlap are never written and stay zero.
  shiftAddTail(overlap, time, scale, blockLength, fftSize);
}

// A trailing partition whose absolute sum is at most this share of the
// whole impulse's is dropped: it adds at most that share of the largest
// possible output to any sample, far below single-precision resolution,
// and it is what the rounding of the N-point inverse leaves beyond an
// impulse's end (otherwise every slot would convolve all N samples).
constexpr double kNegligiblePartitionShare = 1e-10;

// Partitions of the longest N at the shortest supported block length.
constexpr int kMaxPartitions = 4096 / kMinPartitionBlock;

// The impulse (inverse of the N-point spectrum, scaled by 1/N and by the
// 1/T that the block step's inverse needs; both powers of two) cut into
// partitions of b samples, each zero-padded to t points and transformed.
// timeBlock and product serve as scratch.
int derivePartitions(CabSlotBuffers& buf, RealFftBySize& fft, int n, int b, int t) noexcept {
  double* const h = buf.timeBlock.get();
  double* const padded = buf.product.get();
  fft.inverse(n, buf.impulseSpectrum.get(), h);
  const double scale = 1.0 / (static_cast<double>(n) * t);
  const int capacity = partitionCapacity(n, b);
  double total = 0.0;
  for (int i = 0; i < n; ++i) total += std::fabs(h[i]);
  const double negligible = kNegligiblePartitionShare * total;
  int count = 0;
  for (int k = 0; k < capacity; ++k) {
    double weight = 0.0;
    const int end = std::min(n, (k + 1) * b);
    for (int i = k * b; i < end; ++i) weight += std::fabs(h[i]);
    if (!(weight <= negligible)) count = k + 1;  // NaN is kept: it spreads as before
  }
  for (int k = 0; k < count; ++k) {
    const int first = k * b;
    const int length = std::min(b, n - first);
    std::memset(padded, 0, sizeof(double) * static_cast<std::size_t>(t));
    for (int i = 0; i < length; ++i) padded[i] = h[first + i] * scale;
    fft.forward(t, padded, buf.partitions.get() + static_cast<std::size_t>(k) * t);
  }
  return count;
}

}  // namespace

int cabDelaySamples(double v, int maxDelay) {
  const double samples = v * maxDelay;
  if (!(samples > 0.0)) return 0;  // also NaN
  if (samples >= maxDelay) return maxDelay;
  return static_cast<int>(samples);  // truncation toward zero
}

void multiplyPackedSpectra(const double* x, const double* h, double* y, int fftSize) {
  const int m = fftSize / 2;
  y[0] = x[0] * h[0];
  y[m] = x[m] * h[m];
  for (int b = 1; b < m; ++b) {
    const double xr = x[b], xi = x[m + b];
    const double hr = h[b], hi = h[m + b];
    y[b] = xr * hr - xi * hi;
    y[m + b] = xi * hr + xr * hi;
  }
}

bool CabSlotBuffers::allocate(int n) noexcept {
  impulseSpectrum.reset();
  timeBlock.reset();
  product.reset();
  overlap.reset();
  output.reset();
  partitions.reset();
  fftSize = 0;
  if (n != RealFft2048::kSize && n != RealFft4096::kSize) return false;
  auto a = zeroedArray(n), b = zeroedArray(n), c = zeroedArray(n), d = zeroedArray(n),
       e = zeroedArray(n), f = zeroedArray(partitionStorage(n));
  if (!a || !b || !c || !d || !e || !f) return false;
  partitions = std::move(f);
  impulseSpectrum = std::move(a);
  timeBlock = std::move(b);
  product = std::move(c);
  overlap = std::move(d);
  output = std::move(e);
  fftSize = n;
  return true;
}

bool CabSlot::allocate(int n, int maxDelaySamples) noexcept {
  if (maxDelaySamples < 0) return false;
  CabSlotBuffers fresh;
  if (!fresh.allocate(n)) return false;
  // A line of at least one sample: delay 0 still delays by one frame.
  const int lineLength = maxDelaySamples > 0 ? maxDelaySamples : 1;
  auto line = zeroedArray(lineLength);
  if (!line) return false;
  adoptBuffers(fresh);
  delayLine = std::move(line);
  maxDelay = maxDelaySamples;
  delayIndex = 0;
  lowPass = Biquad{};
  highPass = Biquad{};
  if (delayLength.load(kRelaxed) > maxDelay) delayLength.store(maxDelay, kRelaxed);
  return true;
}

void CabSlot::adoptBuffers(CabSlotBuffers& fresh) noexcept {
  if (!fresh.valid()) return;
  std::swap(buffers.impulseSpectrum, fresh.impulseSpectrum);
  std::swap(buffers.timeBlock, fresh.timeBlock);
  std::swap(buffers.product, fresh.product);
  std::swap(buffers.overlap, fresh.overlap);
  std::swap(buffers.output, fresh.output);
  std::swap(buffers.partitions, fresh.partitions);
  std::swap(buffers.fftSize, fresh.fftSize);
  impulseChanged();
}

void CabSlot::clear() noexcept {
  zero(buffers.overlap.get(), buffers.fftSize);
  zero(buffers.output.get(), buffers.fftSize);
  impulseChanged();
}

void CabSlot::impulseChanged() noexcept { impulseGeneration.fetch_add(1, kRelaxed); }

void CabSlot::processBlock(FrequencyDelayLine& line, double sampleRate) noexcept {
  if (enabled.load(kRelaxed) == 0) return;
  const int n = buffers.fftSize;
  const int b = line.blockLength();
  if (n == 0 || !line.valid() || line.fftSize() != n || line.pushes() == 0 || !partitionBlockSupported(n, b)) {
    return;
  }
  const int t = line.transformSize();
  CabSlotBuffers& buf = buffers;
  double* const time = buf.timeBlock.get();
  double* const overlap = buf.overlap.get();
  double* const sum = buf.product.get();
  Partitions& p = partitioned;

  const std::uint32_t generation = impulseGeneration.load(kRelaxed);
  bool restart = p.line != &line || line.pushes() != p.lastPush + 1;
  if (generation != p.generation || b != p.blockLength) {
    // A tail of another block length does not line up with this one.
    if (b != p.blockLength) zero(overlap, n);
    p.count = derivePartitions(buf, line.transforms(), n, b, t);
    p.generation = generation;
    p.blockLength = b;
    restart = true;
  }
  if (restart) p.filled = 0;
  p.line = &line;
  p.lastPush = line.pushes();
  if (p.filled < p.count) ++p.filled;

  // Block j - k meets partition k; blocks from before the restart are not
  // in the sum (their share was in the tail that clearing removed).
  const double* const parts = buf.partitions.get();
  if (p.filled == 0) {
    std::memset(time, 0, sizeof(double) * static_cast<std::size_t>(t));
  } else {
    const double* ages[kMaxPartitions];
    for (int k = 0; k < p.filled; ++k) ages[k] = line.spectrum(k);
    sumPartitionProducts(ages, parts, p.filled, t, sum);
    line.transforms().inverse(t, sum, time);
  }
  finishSections(*this, overlap, time, 1.0, buf.output.get(), b, sampleRate);
  // The sum holds every block's share of the next block: the new tail
  // replaces the old one. time[2b - 1 ..] is zero up to rounding.
  std::memcpy(overlap, time + b, sizeof(double) * static_cast<std::size_t>(b));
}

void CabSlot::processBlock(const double* channelSpectrum, int blockLength, int fftSize,
                           double sampleRate, RealFft2048& inverse) noexcept {
  runBlock(*this, channelSpectrum, blockLength, fftSize, sampleRate, inverse);
}

void CabSlot::processBlock(const double* channelSpectrum, int blockLength, int fftSize,
                           double sampleRate, RealFft4096& inverse) noexcept {
  runBlock(*this, channelSpectrum, blockLength, fftSize, sampleRate, inverse);
}

double CabSlot::delayStep(int blockPos) noexcept {
  double* const line = delayLine.get();
  const double* const out = buffers.output.get();
  if (line == nullptr || out == nullptr || blockPos < 0 || blockPos >= buffers.fftSize) {
    return 0.0;
  }
  // Read before write at the same index: delayLength frames of delay, and
  // one frame when delayLength is 0 (the index then stays at 0).
  const double delayed = line[delayIndex];
  line[delayIndex] = out[blockPos];
  ++delayIndex;
  if (delayIndex >= delayLength.load(kRelaxed)) delayIndex = 0;
  return delayed;
}

void CabSlot::delaySteps(int blockPos, int count, double* delayed) noexcept {
  double* const line = delayLine.get();
  const double* const out = buffers.output.get();
  if (count <= 0) return;
  if (line == nullptr || out == nullptr || blockPos < 0 || blockPos > buffers.fftSize - count) {
    for (int j = 0; j < count; ++j) delayed[j] = delayStep(blockPos + j);
    return;
  }
  // The steps as copies: each step only moves a sample, so a stretch of
  // steps over consecutive cells is two copies.
  auto copy = [](const double* from, int n, double* to) {
    std::memcpy(to, from, sizeof(double) * static_cast<std::size_t>(n));
  };
  const int length = delayLength.load(kRelaxed);
  const double* const in = out + blockPos;
  int index = delayIndex;
  int j = 0;
  if (index > 0) {
    // Up to the end of the delay (one step past a shortened one), then
    // the index starts again at 0.
    const int run = index < length ? std::min(count, length - index) : 1;
    copy(line + index, run, delayed);
    copy(in, run, line + index);
    j = run;
    index += run;
    if (index >= length) index = 0;
  }
  if (j < count) {
    // From index 0 the steps cycle through the first `cycle` cells: step
    // t reads cell t while t < cycle, else what step t - cycle wrote, and
    // the line keeps the last `cycle` samples written.
    const int cycle = std::max(length, 1);
    const int steps = count - j;
    const int fromLine = std::min(steps, cycle);
    copy(line, fromLine, delayed + j);
    copy(in + j, steps - fromLine, delayed + j + fromLine);
    const int firstKept = steps - fromLine;  // step of the oldest sample kept
    const int cell = firstKept % cycle;
    const int tillEnd = std::min(fromLine, cycle - cell);
    copy(in + j + firstKept, tillEnd, line + cell);
    copy(in + j + firstKept + tillEnd, fromLine - tillEnd, line);
    index = steps % cycle;
  }
  delayIndex = index;
}

void CabSlot::setHighPass(double v) noexcept {
  highPassHz.store(cabHighPassHz(v), kRelaxed);
  highPassOn.store(cabHighPassOn(v) ? 1 : 0, kRelaxed);
}

void CabSlot::setLowPass(double v) noexcept {
  lowPassHz.store(cabLowPassHz(v), kRelaxed);
  lowPassOn.store(cabLowPassOn(v) ? 1 : 0, kRelaxed);
}

void CabSlot::setPhase(double v) noexcept { sign.store(cabSign(v), kRelaxed); }

void CabSlot::setEnabled(double v) noexcept {
  if (cabEnabled(v)) {
    enabled.store(1, kRelaxed);
  } else {
    enabled.store(0, kRelaxed);
    clear();
  }
}

void CabSlot::setDelay(double v) noexcept { delayLength.store(cabDelaySamples(v, maxDelay), kRelaxed); }

void CabSlot::useSetCutoffs() noexcept {
  highPassHzInUse = highPassHz.load(kRelaxed);
  lowPassHzInUse = lowPassHz.load(kRelaxed);
}
