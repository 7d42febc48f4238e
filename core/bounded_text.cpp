/*
 * Finds the terminator within a byte limit, then copies with memmove, so unterminated fields work
 * and source and destination may overlap.
 */
#include "core/bounded_text.h"

#include <cstring>

std::size_t boundedLength(const char* src, std::size_t maxLength) {
  const void* end = std::memchr(src, 0, maxLength);
  return end ? static_cast<std::size_t>(static_cast<const char*>(end) - src) : maxLength;
}

void copyBounded(char* dst, std::size_t dstSize, const char* src, std::size_t srcSize) {
  std::size_t n = boundedLength(src, srcSize < dstSize - 1 ? srcSize : dstSize - 1);
  std::memmove(dst, src, n);
  dst[n] = 0;
}

void copyBoundedField(char* dst, std::size_t dstSize, const char* src, std::size_t srcSize) {
  std::size_t n = boundedLength(src, srcSize < dstSize - 1 ? srcSize : dstSize - 1);
  std::memmove(dst, src, n);
  // n is at most dstSize - 1, so a terminator always fits: "abc" into 8 bytes gets five zeros.
  std::memset(dst + n, 0, dstSize - n);
}
