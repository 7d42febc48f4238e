// Peak normalisation of a packed real spectrum (see core/real_fft.h).
#pragma once

// q = p / (peak + epsilon), where peak is the largest bin magnitude over
// bins 0..N/2, computed through each bin's magnitude and its ratio of
// imaginary to real part (epsilon also guards those divisors). The strongest
// bin ends with magnitude 1; an all-zero spectrum stays all zero.
// p, q, magnitudes and ratios: N doubles each, four distinct buffers; p is
// left unchanged, the last two are scratch.
void normalizeSpectrumPeak(const double* p, double* q, double epsilon, int fftSize,
                           double* magnitudes, double* ratios);
