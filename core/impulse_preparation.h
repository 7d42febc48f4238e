// Turns a WAV impulse file into the peak-normalised packed spectrum that a
// cabinet slot convolves with: first channel, leading near-silence dropped,
// length limited, resampled to the host rate, transformed, scaled so that
// the strongest bin has magnitude 1.
#pragma once

#include "core/real_fft.h"


// Leading samples whose magnitude is at or below the threshold are dropped.
inline constexpr double kTumbraTrimThreshold = 1e-10;
inline constexpr double kGorvaneTrimThreshold = 0.01;
// Guard added to the divisors of the peak normalisation.
inline constexpr double kTumbraNormalizeGuard = 1e-40;
inline constexpr double kGorvaneNormalizeGuard = 1e-20;

// The effect's buffers and the loader's transforms; nothing here is owned.
// Every buffer holds N doubles (N = the fftSize passed to prepareImpulse);
// the transform of length N is used, the other one may be null.
struct ImpulseWorkspace {
  double* time = nullptr;                // taken impulse samples, then zeros
  double* rawSpectrum = nullptr;         // forward transform of time
  double* normalizedSpectrum = nullptr;  // the result
  double* magnitudes = nullptr;          // scratch of normalizeSpectrumPeak
  double* ratios = nullptr;              // scratch of normalizeSpectrumPeak
  RealFft2048* fft2048 = nullptr;
  RealFft4096* fft4096 = nullptr;
};

struct PreparedImpulse {
  bool ok = false;  // the file was read; false leaves an all-zero spectrum
  int n = 0;        // samples taken into time (0..limit)
};

// Reads path and leaves the results in the workspace buffers:
// time = n impulse samples at hostRate followed by zeros, normalizedSpectrum
// = its packed spectrum divided by (largest bin magnitude + epsilon).
// A file that cannot be read gives all-zero buffers and ok = false.
// The file is resampled when fileRate / hostRate (both single precision)
// is not exactly 1 and at least two output samples result; otherwise the
// taken samples are used as they are. limit is clamped to 0..fftSize.
// fftSize must be 2048 or 4096 with the matching transform present;
// otherwise nothing is touched and {false, 0} is returned.
// searchFrames: the first sample above the threshold is looked for only in
// the file's first searchFrames frames (a negative value: the whole file);
// once found, up to limit samples are taken from it on as usual.
// The file is read in pieces and only as far as the taken samples need, so
// memory stays a few times limit whatever the file's length.
// Caller's thread (never concurrently with another use of the workspace);
// allocates temporaries and reads the file, so not for the per-frame path.
inline constexpr int kSearchWholeFile = -1;
PreparedImpulse prepareImpulse(const ImpulseWorkspace& workspace, const char* path,
                               float hostRate, int fftSize, double threshold, int limit,
                               double epsilon, int searchFrames = kSearchWholeFile);
