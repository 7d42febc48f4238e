#include "core/cab_slot.h"

#include <cmath>
#include <cstring>
#include <new>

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

  multiplyPackedSpectra(spectrum, b.impulseSpectrum.get(), b.product.get(), fftSize);
  fft.inverse(b.product.get(), time);
  fft.rescale(time);

  const bool lowPassOn = slot.lowPassOn.load(kRelaxed) != 0;
  const bool highPassOn = slot.highPassOn.load(kRelaxed) != 0;
  // One cut-off per block: changes take effect at block boundaries.
  const double lowHz = slot.lowPassHzInUse;
  const double highHz = slot.highPassHzInUse;
  for (int j = 0; j < blockLength; ++j) {
    double y = overlap[j] + time[j];
    if (lowPassOn) BiquadLowPass::process(lowHz, kCabFilterQ, sampleRate, slot.lowPass, &y);
    if (highPassOn) BiquadHighPass::process(highHz, kCabFilterQ, sampleRate, slot.highPass, &y);
    output[j] = y;
  }
  // Ascending order reads every overlap[i] before it is overwritten; the
  // last blockLength entries are never written and stay zero.
  for (int i = blockLength; i < fftSize; ++i) overlap[i - blockLength] = overlap[i] + time[i];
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
  fftSize = 0;
  if (n != RealFft2048::kSize && n != RealFft4096::kSize) return false;
  auto a = zeroedArray(n), b = zeroedArray(n), c = zeroedArray(n), d = zeroedArray(n),
       e = zeroedArray(n);
  if (!a || !b || !c || !d || !e) return false;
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
  std::swap(buffers.fftSize, fresh.fftSize);
}

void CabSlot::clear() noexcept {
  zero(buffers.overlap.get(), buffers.fftSize);
  zero(buffers.output.get(), buffers.fftSize);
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
