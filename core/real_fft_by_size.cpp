#include "core/real_fft_by_size.h"

#include <stdexcept>
#include <tuple>
#include <utility>

struct RealFftBySize::Lengths {
  std::tuple<std::unique_ptr<FixedRealFft<7>>, std::unique_ptr<FixedRealFft<8>>,
             std::unique_ptr<FixedRealFft<9>>, std::unique_ptr<FixedRealFft<10>>,
             std::unique_ptr<FixedRealFft<11>>, std::unique_ptr<FixedRealFft<12>>>
      fft;
};

namespace {

int log2Of(int n) {
  if (n <= 0 || n > RealFftBySize::kMaxSize) return -1;
  int l = 0;
  while ((1 << l) < n) ++l;
  return (1 << l) == n ? l : -1;
}

// Runs f on the object of length 2^log2, if it exists (log2 -1 matches none).
template <typename Tuple, typename F, std::size_t... I>
void onLength(Tuple& t, int log2, F&& f, std::index_sequence<I...>) {
  ((log2 == RealFftBySize::kMinLog2 + static_cast<int>(I) && std::get<I>(t) ? (f(*std::get<I>(t)), 0) : 0),
   ...);
}

}  // namespace

RealFftBySize::RealFftBySize(int maxSize) : lengths_(std::make_unique<Lengths>()), maxSize_(maxSize) {
  const int top = log2Of(maxSize);
  if (top < kMinLog2 || top > kMaxLog2) throw std::invalid_argument("RealFftBySize: length");
  auto build = [&](auto& slot, int log2) {
    using Fft = typename std::decay_t<decltype(slot)>::element_type;
    if (log2 <= top) slot = std::make_unique<Fft>();
  };
  std::apply(
      [&](auto&... slots) {
        int log2 = kMinLog2;
        (build(slots, log2++), ...);
      },
      lengths_->fft);
}

RealFftBySize::~RealFftBySize() = default;

bool RealFftBySize::supports(int n) const {
  const int l = log2Of(n);
  return n >= kMinSize && n <= maxSize_ && l >= 0;
}

// onLength finds no object for a length that is not a supported power of
// two (none is built above maxSize), so the call does nothing there.
void RealFftBySize::forward(int n, const double* input, double* output) {
  onLength(lengths_->fft, log2Of(n), [&](auto& fft) { fft.forward(input, output); },
           std::make_index_sequence<kMaxLog2 - kMinLog2 + 1>{});
}

void RealFftBySize::inverse(int n, const double* spectrum, double* output) {
  onLength(lengths_->fft, log2Of(n), [&](auto& fft) { fft.inverse(spectrum, output); },
           std::make_index_sequence<kMaxLog2 - kMinLog2 + 1>{});
}
