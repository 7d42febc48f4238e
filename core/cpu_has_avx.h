// Whether this CPU runs AVX, for the kernels that choose their four-wide
// build at run time. The check covers the operating system's saving of the
// AVX registers as well. Always false off x86.
#pragma once

inline bool cpuHasAvx() {
#if defined(__x86_64__) || defined(__i386__)
  // Also reached from static constructors, before the library would have
  // filled in the CPU model itself.
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx");
#else
  return false;
#endif
}
