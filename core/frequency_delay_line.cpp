/*
 * Keeps a ring of block spectra whose layout is chosen by the first push and again whenever the
 * block length changes. Allocation only reserves storage; push transforms into the next slot, and
 * spectrum counts back from there.
 */
#include "core/frequency_delay_line.h"

#include <cstring>
#include <new>

#include "core/partitioned_convolution.h"

namespace {

std::unique_ptr<double[]> zeroed(int count) noexcept {
  std::unique_ptr<double[]> a(new (std::nothrow) double[static_cast<std::size_t>(count)]);
  if (a) std::memset(a.get(), 0, sizeof(double) * static_cast<std::size_t>(count));
  return a;
}

}  // namespace

bool FrequencyDelayLine::allocate(int n) noexcept {
  if (n != 2048 && n != 4096) return false;
  const int storage = partitionStorage(n);
  // Everything is built in locals first, so a failure leaves the members untouched.
  auto ring = zeroed(storage);
  auto padded = zeroed(n);
  if (!ring || !padded) return false;
  std::unique_ptr<RealFftBySize> fft;
  try {
    fft = std::make_unique<RealFftBySize>(n);
  } catch (...) {
    return false;
  }
  ring_ = std::move(ring);
  padded_ = std::move(padded);
  fft_ = std::move(fft);
  fftSize_ = n;
  // Length 0 sends the next accepted push through the reset branch, which sets the ring layout.
  blockLength_ = transformSize_ = capacity_ = 0;
  newest_ = 0;
  pushes_ = 0;
  return true;
}

void FrequencyDelayLine::push(const double* block, int b) noexcept {
  if (!valid() || !partitionBlockSupported(fftSize_, b)) return;
  if (b != blockLength_) {
    // A new length: the old spectra have another layout; start empty.
    blockLength_ = b;
    transformSize_ = partitionTransformSize(b);
    capacity_ = partitionCapacity(fftSize_, b);
    std::memset(ring_.get(), 0, sizeof(double) * static_cast<std::size_t>(capacity_ * transformSize_));
    // Otherwise samples of a longer earlier block would remain beyond b.
    std::memset(padded_.get(), 0, sizeof(double) * static_cast<std::size_t>(transformSize_));
    // The increment below then wraps to slot 0.
    newest_ = capacity_ - 1;
  }
  newest_ = newest_ + 1 == capacity_ ? 0 : newest_ + 1;
  // padded_[b..T-1] stays zero: only the first b samples are ever written.
  std::memcpy(padded_.get(), block, sizeof(double) * static_cast<std::size_t>(b));
  fft_->forward(transformSize_, padded_.get(), ring_.get() + static_cast<std::size_t>(newest_) * transformSize_);
  ++pushes_;
}

const double* FrequencyDelayLine::spectrum(int age) const noexcept {
  // One wrap suffices for ages below capacity: with capacity 4, newest 1 and age 3, -2 becomes
  // slot 2.
  int index = newest_ - age;
  if (index < 0) index += capacity_;
  return ring_.get() + static_cast<std::size_t>(index) * transformSize_;
}
