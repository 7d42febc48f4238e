// Shared pieces of the tests of Gorvane's programs and cabinet loading:
// the record's byte layout written out as a table, an impulse resampler and
// a peak-normalised DFT written from their equations (not from the
// project's code), a direct convolution, and record bytes for chunks.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace gorvane_test {

inline constexpr std::size_t kRecordBytes = 133584;
inline constexpr std::size_t kBankBytes = 10 * kRecordBytes;

// Byte offsets of the record's fields.
namespace at {
inline constexpr std::size_t kName = 0;
inline constexpr std::size_t kCabName[2] = {25, 89};
inline constexpr std::size_t kCabPath[2] = {153, 1177};
inline constexpr std::size_t kImpulseRate = 2204;
inline constexpr std::size_t kLength[2] = {2208, 2212};
inline constexpr std::size_t kImpulse[2] = {2216, 34984};
inline constexpr std::size_t kSpectrum[2] = {67752, 100520};
inline constexpr std::size_t kSavedVolume1 = 133368;
inline constexpr std::size_t kSavedVolume2 = 133372;
inline constexpr std::size_t kSavedPan1 = 133376;
inline constexpr std::size_t kSavedPan2 = 133380;
inline constexpr std::size_t kLinkedVolume1 = 133384;
inline constexpr std::size_t kCleanMemory = 133456;
inline constexpr std::size_t kLeadMemory = 133520;
}  // namespace at

// Where each parameter's float lies (-1: the parameter has no field).
inline constexpr long kParameterOffset[33] = {
    133400, 133404, 133408, 133412, 133416, 133420, 133424, 133428,  // 0..7
    133444, 133432, 133436, 133440, 133448,                          // 8..12
    133288, 133292, 133296, 133300, 133304, 133308,                  // 13..18
    -1,     -1,                                                      // 19, 20
    133320, 133324, 133328, 133332, 133336, 133340, 133344,          // 21..27
    133348, 133352, 133356, 133360, 133364,                          // 28..32
};

// Slot of each memorised knob in a ChannelMemory (-1: not memorised).
inline constexpr int kMemorySlot[10] = {0, -1, 1, -1, 3, 4, 5, 2, 7, 6};

// The "Init" record's named floats besides the texts, lengths and rate.
struct InitFloat {
  std::size_t offset;
  float value;
};
inline const std::vector<InitFloat>& initFloats() {
  static const std::vector<InitFloat> table = {
      {133288, 0.0f}, {133292, 0.0f}, {133296, 0.5f}, {133300, 0.5f}, {133304, 0.0f},
      {133308, 1.0f}, {133312, 0.0f}, {133316, 0.0f}, {133320, 0.0f}, {133324, 0.0f},
      {133328, 1.0f}, {133332, 1.0f}, {133336, 1.0f}, {133340, 1.0f}, {133344, 0.0f},
      {133348, 0.0f}, {133352, 0.0f}, {133356, 0.0f}, {133360, 0.0f}, {133364, 0.0f},
      {133368, 0.5f}, {133372, 0.5f}, {133376, 0.0f}, {133380, 1.0f}, {133384, 0.5f},
      {133388, 0.5f}, {133400, 0.5f}, {133404, 0.0f}, {133408, 0.5f}, {133412, 0.5f},
      {133416, 0.5f}, {133420, 0.5f}, {133424, 0.5f}, {133428, 0.5f}, {133432, 0.5f},
      {133436, 0.0f}, {133440, 0.0f}, {133444, 0.5f}, {133448, 0.0f},
  };
  return table;
}

// --- little-endian access to record bytes -------------------------------

template <typename T>
T get(const std::uint8_t* bytes, std::size_t offset) {
  T v;
  std::memcpy(&v, bytes + offset, sizeof v);
  return v;
}
template <typename T>
void put(std::uint8_t* bytes, std::size_t offset, T v) {
  std::memcpy(bytes + offset, &v, sizeof v);
}
inline std::string textAt(const std::uint8_t* bytes, std::size_t offset, std::size_t field) {
  const char* p = reinterpret_cast<const char*>(bytes + offset);
  return std::string(p, strnlen(p, field));
}
inline void putText(std::uint8_t* bytes, std::size_t offset, std::size_t field, const std::string& s) {
  std::memset(bytes + offset, 0, field);
  std::memcpy(bytes + offset, s.data(), std::min(s.size(), field - 1));
}
inline std::vector<double> doublesAt(const std::uint8_t* bytes, std::size_t offset, int count) {
  std::vector<double> v(static_cast<std::size_t>(count));
  if (!v.empty()) std::memcpy(v.data(), bytes + offset, sizeof(double) * v.size());
  return v;
}
inline void putDoubles(std::uint8_t* bytes, std::size_t offset, const std::vector<double>& v) {
  std::memcpy(bytes + offset, v.data(), sizeof(double) * v.size());
}

// --- references ---------------------------------------------------------

// Cubic Hermite interpolation with Catmull-Rom tangents from rate c to
// rate b: j = ceil(b·((n−1)/c)) samples; the time grids built by repeated
// addition; the first and last outputs continue the end slopes for one
// step; interior outputs take the last interval that holds them, with
// y[−1] = y[n] = 0.
inline std::vector<double> hermiteResample(const std::vector<double>& y, double b, double c) {
  const int n = static_cast<int>(y.size());
  const int j = static_cast<int>(std::ceil(b * (double(n - 1) / c)));
  if (n < 2 || j < 2) return {};
  std::vector<double> tIn(static_cast<std::size_t>(n), 0.0), tOut(static_cast<std::size_t>(j), 0.0);
  for (int i = 1; i < n; ++i) tIn[i] = tIn[i - 1] + 1.0 / c;
  for (int k = 1; k < j; ++k) tOut[k] = tOut[k - 1] + 1.0 / b;
  auto ys = [&](int i) { return i < 0 || i >= n ? 0.0 : y[static_cast<std::size_t>(i)]; };
  std::vector<double> out(static_cast<std::size_t>(j), 0.0);
  out[0] = y[0];
  out[1] = y[0] + (tOut[1] - tOut[0]) * (y[1] - y[0]) / (tIn[1] - tIn[0]);
  out[j - 1] = y[n - 1] + (tOut[j - 1] - tOut[j - 2]) * (y[n - 1] - y[n - 2]) / (tIn[n - 1] - tIn[n - 2]);
  for (int k = 2; k <= j - 2; ++k) {
    const double t = tOut[k];
    int m = -1;
    for (int i = 0; i <= n - 2; ++i)
      if (tIn[i] <= t && t <= tIn[i + 1]) m = i;
    if (m < 0) m = n - 2;
    const double w = (t - tIn[m]) / (tIn[m + 1] - tIn[m]);
    const double m0 = (ys(m + 1) - ys(m - 1)) / 2.0;
    const double m1 = (ys(m + 2) - ys(m)) / 2.0;
    const double c2 = 3.0 * (ys(m + 1) - ys(m)) - 2.0 * m0 - m1;
    const double c3 = 2.0 * (ys(m) - ys(m + 1)) + m0 + m1;
    out[k] = ys(m) + w * (m0 + w * (c2 + w * c3));
  }
  return out;
}

// The N-point packed spectrum of h by direct sums: real parts
// Σ h[n]cos(2πkn/N) at k (0..N/2), imaginary parts Σ h[n]sin(2πkn/N) at
// N/2 + k (1..N/2 − 1).
inline std::vector<double> packedDft(const std::vector<double>& h, int fftSize) {
  const int half = fftSize / 2;
  std::vector<double> c(static_cast<std::size_t>(fftSize)), s(static_cast<std::size_t>(fftSize));
  for (int i = 0; i < fftSize; ++i) {
    c[i] = std::cos(2.0 * M_PI * i / fftSize);
    s[i] = std::sin(2.0 * M_PI * i / fftSize);
  }
  std::vector<double> packed(static_cast<std::size_t>(fftSize), 0.0);
  for (int k = 0; k <= half; ++k) {
    double re = 0.0, im = 0.0;
    for (std::size_t n = 0; n < h.size(); ++n) {
      const std::size_t idx = (static_cast<std::size_t>(k) * n) % static_cast<std::size_t>(fftSize);
      re += h[n] * c[idx];
      im += h[n] * s[idx];
    }
    packed[k] = re;
    if (k > 0 && k < half) packed[half + k] = im;
  }
  return packed;
}

// Largest bin magnitude over bins 0..N/2 of a packed spectrum.
inline double packedPeak(const std::vector<double>& p) {
  const std::size_t half = p.size() / 2;
  double peak = std::max(std::fabs(p[0]), std::fabs(p[half]));
  for (std::size_t k = 1; k < half; ++k) peak = std::max(peak, std::hypot(p[k], p[half + k]));
  return peak;
}

// Scale of Gorvane's preparation: 1 / (peak + 1e-20).
inline double preparationScale(const std::vector<double>& h, int fftSize) {
  return 1.0 / (packedPeak(packedDft(h, fftSize)) + 1e-20);
}

// The prepared spectrum of h: its packed DFT times preparationScale.
inline std::vector<double> preparedSpectrum(const std::vector<double>& h, int fftSize) {
  std::vector<double> p = packedDft(h, fftSize);
  const double scale = 1.0 / (packedPeak(p) + 1e-20);
  for (double& v : p) v *= scale;
  return p;
}

// The time-domain impulse a prepared spectrum of h convolves with.
inline std::vector<double> peakScaled(const std::vector<double>& h, int fftSize) {
  const double scale = preparationScale(h, fftSize);
  std::vector<double> out(h);
  for (double& v : out) v *= scale;
  return out;
}

// y[n] = Σ_m h[m]·x[n − m − delay], zero before the start.
inline std::vector<double> delayedConvolution(const std::vector<double>& x, const std::vector<double>& h,
                                              int delay) {
  std::vector<double> y(x.size(), 0.0);
  for (std::size_t n = static_cast<std::size_t>(delay); n < x.size(); ++n) {
    const std::size_t t = n - static_cast<std::size_t>(delay);
    double acc = 0.0;
    for (std::size_t m = 0; m < h.size() && m <= t; ++m) acc += h[m] * x[t - m];
    y[n] = acc;
  }
  return y;
}

// A cabinet-like impulse: decaying noise from a fixed seed, its first
// sample well above Gorvane's trim threshold.
inline std::vector<double> cabinetImpulse(int length, std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<double> h(static_cast<std::size_t>(length));
  for (int n = 0; n < length; ++n) h[n] = u(rng) * std::exp(-5.0 * n / length);
  h[0] = 0.8;
  return h;
}

inline double maxAbsDifference(const std::vector<double>& a, const std::vector<double>& b) {
  double d = a.size() == b.size() ? 0.0 : INFINITY;
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) d = std::max(d, std::fabs(a[i] - b[i]));
  return d;
}

}  // namespace gorvane_test
