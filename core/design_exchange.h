// Hand-over of a complete design (coefficients, operating points, the states
// a design resets, buffers sized for it) from host threads to the audio
// thread, without the audio thread ever waiting.
//
// Three records: the audio thread owns the active one, a writer owns the
// back one, and the third sits in the middle slot, either waiting to be
// adopted (fresh) or handed back by the audio thread. A writer builds into
// its back record and publishes it with one exchange; a newer design simply
// replaces one not yet adopted. The audio thread, at the top of a call,
// adopts the fresh record with one exchange and hands its old record back,
// where the next writer reuses it (so allocation and freeing stay on the
// writers' threads).
//
// What a design keeps across adoption (half-band histories, smoothed values)
// must live outside the records, in the audio thread's own state: once
// handed back, the old record belongs to the writers.
//
// Threading: publish() from any non-audio thread (writers are serialised by
// a lock the audio thread never takes); adopt() and active() only from the
// audio thread. A writer builds from the settings (atomics, programs), never
// from another record: the published one may already be in use.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <type_traits>

template <class Design>
class DesignExchange {
 public:
  DesignExchange() {
    for (auto& r : records_) r = std::make_unique<Design>();
  }
  DesignExchange(const DesignExchange&) = delete;
  DesignExchange& operator=(const DesignExchange&) = delete;

  // Builds into the writer's record with build(Design&) and publishes it.
  // build sees a record last used two designs ago (or the one the audio
  // thread handed back): it must set everything the audio thread reads.
  // Returns what build returned, when it returns something.
  template <class Build>
  auto publish(Build&& build) {
    std::lock_guard<std::mutex> lock(writerLock_);
    Design& record = *records_[back_];
    if constexpr (std::is_void_v<decltype(build(record))>) {
      build(record);
      finishPublish();
    } else {
      auto result = build(record);
      finishPublish();
      return result;
    }
  }

  // Audio thread: makes the newest published design active. Returns true
  // when it changed, so the caller can carry over what a design keeps.
  bool adopt() noexcept {
    if ((middle_.load(std::memory_order_acquire) & kFresh) == 0) return false;
    front_ = middle_.exchange(front_, std::memory_order_acq_rel) & kIndexMask;
    return true;
  }

  // Audio thread: the design in use (the constructor's record until the
  // first adoption).
  Design& active() noexcept { return *records_[front_]; }
  const Design& active() const noexcept { return *records_[front_]; }

  // True while a published design waits for the audio thread.
  bool pending() const noexcept { return (middle_.load(std::memory_order_acquire) & kFresh) != 0; }

 private:
  static constexpr int kFresh = 4;
  static constexpr int kIndexMask = 3;

  void finishPublish() noexcept {
    back_ = middle_.exchange(back_ | kFresh, std::memory_order_acq_rel) & kIndexMask;
  }

  std::unique_ptr<Design> records_[3];
  std::mutex writerLock_;
  int back_ = 0;           // writers' record
  std::atomic<int> middle_{1};
  int front_ = 2;  // audio thread's record
};
