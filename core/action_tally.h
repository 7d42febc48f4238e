// Where the UI thread's ordered work goes when its ring is full: a fixed
// table of distinct (index, value) actions, each with how often it was
// posted. Posting never waits or allocates; replaying runs each action as
// often as it was posted. The order among tallied actions is lost, their
// number is not; the editors' actions are a few dozen distinct ones (an
// action kind and a slot), far below the table's capacity.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

template <std::size_t Capacity>
class ActionTally {
 public:
  // Any thread. False (and counted) only when Capacity distinct actions are
  // already in the table.
  bool add(std::int32_t index, float value) {
    const std::uint64_t key = keyOf(index, value);
    const std::size_t start = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 40) % Capacity;
    for (std::size_t probe = 0; probe < Capacity; ++probe) {
      Entry& e = entries_[(start + probe) % Capacity];
      int state = e.state.load(std::memory_order_acquire);
      if (state == kEmpty) {
        if (e.state.compare_exchange_strong(state, kClaimed, std::memory_order_acq_rel)) {
          e.key.store(key, std::memory_order_relaxed);
          e.state.store(kReady, std::memory_order_release);
          e.count.fetch_add(1, std::memory_order_release);
          return true;
        }
      }
      // Another thread still claiming this entry may hold the same key: the
      // next entry then takes it too, and both are replayed.
      if (state == kReady && e.key.load(std::memory_order_relaxed) == key) {
        e.count.fetch_add(1, std::memory_order_release);
        return true;
      }
    }
    dropped_.fetch_add(1, std::memory_order_relaxed);
    return false;
  }

  // The consuming thread: run(index, value) as often as each action was
  // added since the last replay. Entries keep their key, so the table
  // fills only with distinct actions.
  template <typename Run>
  void replay(Run&& run) {
    for (Entry& e : entries_) {
      if (e.state.load(std::memory_order_acquire) != kReady) continue;
      std::uint32_t n = e.count.exchange(0, std::memory_order_acquire);
      if (n == 0) continue;
      const std::uint64_t key = e.key.load(std::memory_order_relaxed);
      const auto index = static_cast<std::int32_t>(static_cast<std::uint32_t>(key >> 32));
      const auto bits = static_cast<std::uint32_t>(key);
      float value;
      std::memcpy(&value, &bits, sizeof value);
      while (n-- > 0) run(index, value);
    }
  }

  std::uint64_t dropped() const { return dropped_.load(std::memory_order_relaxed); }

 private:
  enum : int { kEmpty = 0, kClaimed = 1, kReady = 2 };
  struct Entry {
    std::atomic<int> state{kEmpty};
    std::atomic<std::uint64_t> key{0};
    std::atomic<std::uint32_t> count{0};
  };

  static std::uint64_t keyOf(std::int32_t index, float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(index)) << 32) | bits;
  }

  std::array<Entry, Capacity> entries_;
  std::atomic<std::uint64_t> dropped_{0};
};
