// Opens a region of a translation unit compiled for AVX, not FMA: a fused
// a * b + c would round once where the baseline build rounds twice, and the
// AVX paths must give the baseline's results. Include the library and shared
// headers before it, so that they stay baseline, and close the region with
// core/avx_region_end.h. Included once per region, so no include guard.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx")
#endif
