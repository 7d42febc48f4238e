// Shared ownership of toolkit objects: a new object holds one reference,
// remember adds one, forget drops one and deletes the object at zero.
// UI thread only (the counts are plain; no object crosses threads).
#pragma once

#include <atomic>

class CReferenceCounter {
 public:
  CReferenceCounter() { live_.fetch_add(1, std::memory_order_relaxed); }
  CReferenceCounter(const CReferenceCounter&) = delete;
  CReferenceCounter& operator=(const CReferenceCounter&) = delete;
  virtual ~CReferenceCounter() { live_.fetch_sub(1, std::memory_order_relaxed); }

  void remember() { ++references_; }
  void forget() {
    if (--references_ <= 0) delete this;
  }
  int getNbReference() const { return references_; }

  // Objects of this kind alive in the library: lets tests see leaks.
  static long liveObjects() { return live_.load(std::memory_order_relaxed); }

 private:
  int references_ = 1;
  static inline std::atomic<long> live_{0};
};
