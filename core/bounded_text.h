// Bounded copies of 8-bit texts, for fields that may lack a terminator.
#pragma once

#include <cstddef>

// Length of the text in src, reading at most maxLength bytes.
std::size_t boundedLength(const char* src, std::size_t maxLength);

// Copies at most dstSize - 1 bytes of src (stopping at its terminator or after
// srcSize bytes) and terminates dst. dstSize must be at least 1.
void copyBounded(char* dst, std::size_t dstSize, const char* src, std::size_t srcSize);

// Same, and zero-fills the rest of dst (for fixed record fields).
void copyBoundedField(char* dst, std::size_t dstSize, const char* src, std::size_t srcSize);
