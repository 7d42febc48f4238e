// Resamples an impulse response by cubic Hermite interpolation with
// Catmull-Rom tangents between the input samples, for impulse preparation.
#pragma once

#include <limits>
#include <vector>

// y: n samples at sourceRate (Hz); returns the impulse at targetRate, of
// length j = ceil(targetRate × ((n − 1) / sourceRate)), or only its first
// maxLength samples when j is larger (the same values; the rest is not
// computed). Out[0] is y[0]; out[1] and out[j − 1] continue the first and
// last input slopes for one output step; the others interpolate.
// Returns an empty vector when resampling is not possible: n < 2, j < 2, a
// rate that is not finite and positive, or no memory. Cost is O(n × j).
std::vector<double> resampleImpulse(const double* y, int n, double targetRate,
                                    double sourceRate,
                                    int maxLength = std::numeric_limits<int>::max());
