// Parameter refreshes handed from any thread to the editor's UI thread: a
// bounded ring with a sequence number per cell, so that any number of
// threads may push without a lock while one thread pops, in push order.
// A full ring refuses the item and counts it (the caller decides where it
// goes instead); nothing ever waits.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

struct ParameterRefresh {
  std::int32_t index;
  float value;
};

template <std::size_t Capacity>
class RefreshQueue {
  static_assert(Capacity >= 2 && (Capacity & (Capacity - 1)) == 0, "capacity must be a power of two");

 public:
  RefreshQueue() {
    for (std::size_t i = 0; i < Capacity; ++i) cells_[i].sequence.store(i, std::memory_order_relaxed);
  }

  // Any thread. False (and counted) when the ring is full.
  bool push(const ParameterRefresh& item) {
    std::size_t pos = tail_.load(std::memory_order_relaxed);
    for (;;) {
      Cell& cell = cells_[pos & (Capacity - 1)];
      std::size_t seq = cell.sequence.load(std::memory_order_acquire);
      auto diff = static_cast<std::ptrdiff_t>(seq) - static_cast<std::ptrdiff_t>(pos);
      if (diff == 0) {
        if (tail_.compare_exchange_weak(pos, pos + 1, std::memory_order_relaxed)) {
          cell.item = item;
          cell.sequence.store(pos + 1, std::memory_order_release);
          return true;
        }
      } else if (diff < 0) {
        dropped_.fetch_add(1, std::memory_order_relaxed);
        return false;
      } else {
        pos = tail_.load(std::memory_order_relaxed);
      }
    }
  }

  // The consuming thread only. False when nothing is ready.
  bool pop(ParameterRefresh& item) {
    std::size_t pos = head_.load(std::memory_order_relaxed);
    Cell& cell = cells_[pos & (Capacity - 1)];
    std::size_t seq = cell.sequence.load(std::memory_order_acquire);
    if (static_cast<std::ptrdiff_t>(seq) - static_cast<std::ptrdiff_t>(pos + 1) < 0) return false;
    item = cell.item;
    cell.sequence.store(pos + Capacity, std::memory_order_release);
    head_.store(pos + 1, std::memory_order_relaxed);
    return true;
  }

  // Refreshes lost to a full ring since construction. Any thread.
  std::uint64_t dropped() const { return dropped_.load(std::memory_order_relaxed); }

 private:
  struct Cell {
    std::atomic<std::size_t> sequence;
    ParameterRefresh item;
  };

  std::array<Cell, Capacity> cells_;
  alignas(64) std::atomic<std::size_t> tail_{0};
  alignas(64) std::atomic<std::size_t> head_{0};
  std::atomic<std::uint64_t> dropped_{0};
};
