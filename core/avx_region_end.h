// Closes the region core/avx_region_begin.h opened. No include guard, as
// for the beginning.
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
