// Everything an editor hands from other threads to its UI thread, without
// a lock or an allocation on the posting side and without losing what a
// later idle needs:
// - a parameter refresh (an index the value set covers) marks the index;
//   the latest value of each parameter wins, however dense the automation;
// - anything else (an editor's own deferred work, under negative indices)
//   is an action that keeps its order in a bounded ring; when the ring is
//   full, actions are tallied instead (each replayed as often as posted)
//   until the UI thread has caught up, so none is lost.
// The UI thread applies the actions in order first, then the tallied ones,
// then the marked parameters, which read what they show from the effect.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "core/action_tally.h"
#include "core/dirty_parameter_set.h"
#include "core/refresh_queue.h"

class UiHandover {
 public:
  static constexpr std::size_t kActionCapacity = 1024;
  static constexpr std::size_t kTallyCapacity = 256;

  // parameters: the indices 0..parameters-1 coalesce.
  explicit UiHandover(std::size_t parameters) : values_(parameters) {}

  // Any thread.
  void post(std::int32_t index, float value) {
    if (values_.covers(index)) {
      values_.mark(index, value);
      return;
    }
    // While tallied actions wait, later ones join them rather than overtake
    // them through the ring.
    if (!overflowing_.load(std::memory_order_acquire) && actions_.push({index, value})) return;
    overflowing_.store(true, std::memory_order_release);
    tally_.add(index, value);
  }

  // The UI thread: apply(index, value) for everything posted so far.
  template <typename Apply>
  void drain(Apply&& apply) {
    ParameterRefresh r;
    while (actions_.pop(r)) apply(r.index, r.value);
    // Always: an action may join the tally just after the flag is cleared.
    overflowing_.store(false, std::memory_order_release);
    tally_.replay(apply);
    values_.take(apply);
  }

  // Actions lost because the tally was full too. Any thread.
  std::uint64_t dropped() const { return tally_.dropped(); }

 private:
  DirtyParameterSet values_;
  RefreshQueue<kActionCapacity> actions_;
  ActionTally<kTallyCapacity> tally_;
  std::atomic<bool> overflowing_{false};
};
