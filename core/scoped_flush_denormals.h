// Flush-to-zero for the duration of one audio call. After a loud burst the
// slots' filter histories decay into subnormal numbers (and can cycle
// there for good), which costs the block step about half again as much;
// flushing them costs nothing audible. The caller's mode is restored on
// exit, so the host's own code keeps the mode it chose.
#pragma once

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

class ScopedFlushDenormals {
 public:
#if defined(__SSE__) || defined(__x86_64__)
  ScopedFlushDenormals() noexcept : saved_(_mm_getcsr()) { _mm_setcsr(saved_ | kFlushToZero | kDenormalsAreZero); }
  ~ScopedFlushDenormals() { _mm_setcsr(saved_); }

 private:
  static constexpr unsigned kFlushToZero = 0x8000u;
  static constexpr unsigned kDenormalsAreZero = 0x0040u;
  unsigned saved_;
#elif defined(__aarch64__)
  ScopedFlushDenormals() noexcept {
    __asm__ __volatile__("mrs %0, fpcr" : "=r"(saved_));
    const unsigned long flushing = saved_ | kFlushToZero;
    __asm__ __volatile__("msr fpcr, %0" : : "r"(flushing));
  }
  ~ScopedFlushDenormals() { __asm__ __volatile__("msr fpcr, %0" : : "r"(saved_)); }

 private:
  static constexpr unsigned long kFlushToZero = 1ul << 24;
  unsigned long saved_;
#else
  ScopedFlushDenormals() noexcept = default;
#endif
  ScopedFlushDenormals(const ScopedFlushDenormals&) = delete;
  ScopedFlushDenormals& operator=(const ScopedFlushDenormals&) = delete;
};
