// The latest value of each parameter index, waiting for the UI thread: one
// "dirty" bit and one value per index, fixed at construction. Any number of
// threads mark without a lock or an allocation; the UI thread takes every
// marked index once, with the value marked last. A parameter that changes a
// thousand times between two idles is one refresh, never a lost one.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

class DirtyParameterSet {
 public:
  explicit DirtyParameterSet(std::size_t size)
      : size_(size), values_(new std::atomic<float>[size]), words_(new std::atomic<std::uint64_t>[wordCount()]) {
    for (std::size_t i = 0; i < size_; ++i) values_[i].store(0.0f, std::memory_order_relaxed);
    for (std::size_t w = 0; w < wordCount(); ++w) words_[w].store(0, std::memory_order_relaxed);
  }

  std::size_t size() const { return size_; }
  bool covers(std::int32_t index) const { return index >= 0 && static_cast<std::size_t>(index) < size_; }

  // Any thread; index must be covered.
  void mark(std::int32_t index, float value) {
    const auto i = static_cast<std::size_t>(index);
    values_[i].store(value, std::memory_order_relaxed);
    // Release: whoever clears the bit sees this value or a later one.
    words_[i / kBits].fetch_or(std::uint64_t{1} << (i % kBits), std::memory_order_release);
  }

  // The UI thread: apply(index, value) for every marked index, ascending,
  // unmarking each before it is applied (a mark made meanwhile waits for
  // the next take). apply(-1, 0) never happens.
  template <typename Apply>
  void take(Apply&& apply) {
    for (std::size_t w = 0; w < wordCount(); ++w) {
      std::uint64_t bits = words_[w].exchange(0, std::memory_order_acquire);
      while (bits) {
        const auto bit = static_cast<std::size_t>(__builtin_ctzll(bits));
        bits &= bits - 1;
        const std::size_t i = w * kBits + bit;
        apply(static_cast<std::int32_t>(i), values_[i].load(std::memory_order_relaxed));
      }
    }
  }

 private:
  static constexpr std::size_t kBits = 64;
  std::size_t wordCount() const { return (size_ + kBits - 1) / kBits; }

  const std::size_t size_;
  std::unique_ptr<std::atomic<float>[]> values_;
  std::unique_ptr<std::atomic<std::uint64_t>[]> words_;
};
