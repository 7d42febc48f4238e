// Writes a synthetic loudspeaker-cabinet impulse response as a mono 32-bit
// float WAV: a few damped resonances of a closed box and its cone, the
// box's low-frequency cut and the cone's high-frequency roll-off.
// Deterministic: the same file on every run.
//
//   tumbra_impulse_gen <out.wav> [rate Hz, default 44100] [samples, default 1024]
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Resonance {
  double hz;
  double decaySeconds;  // time to fall by 1/e
  double gain;
};

// Cone break-up modes in the presence range, a box mode, the bass bump.
constexpr Resonance kModes[] = {
    {110.0, 0.012, 0.6}, {420.0, 0.006, 0.35}, {1150.0, 0.004, 0.5},
    {2300.0, 0.0025, 0.45}, {3100.0, 0.002, 0.3}, {4700.0, 0.0012, 0.15},
};
constexpr double kHighPassHz = 75.0;  // the closed box's cut
constexpr double kRollOffHz = 5000.0;  // the cone's roll-off, two poles
constexpr double kPeak = 0.9;

std::vector<double> cabinet(double rate, int length) {
  std::vector<double> h(static_cast<std::size_t>(length), 0.0);
  for (int n = 0; n < length; ++n) {
    const double t = n / rate;
    double x = n == 0 ? 1.0 : 0.0;  // the direct sound
    for (const Resonance& m : kModes) x += m.gain * std::exp(-t / m.decaySeconds) * std::sin(2.0 * kPi * m.hz * t);
    h[static_cast<std::size_t>(n)] = x;
  }
  // One-pole high-pass, then two one-pole low-passes.
  const double hp = std::exp(-2.0 * kPi * kHighPassHz / rate);
  const double lp = std::exp(-2.0 * kPi * kRollOffHz / rate);
  double prevIn = 0.0, prevOut = 0.0, low1 = 0.0, low2 = 0.0;
  for (double& x : h) {
    const double high = hp * (prevOut + x - prevIn);
    prevIn = x;
    prevOut = high;
    low1 = (1.0 - lp) * high + lp * low1;
    low2 = (1.0 - lp) * low1 + lp * low2;
    x = low2;
  }
  double peak = 0.0;
  for (double x : h) peak = std::fmax(peak, std::fabs(x));
  for (double& x : h) x *= kPeak / peak;
  return h;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 4) {
    std::fprintf(stderr, "usage: %s <out.wav> [rate Hz] [samples]\n", argv[0]);
    return 2;
  }
  const int rate = argc > 2 ? std::atoi(argv[2]) : 44100;
  const int length = argc > 3 ? std::atoi(argv[3]) : 1024;
  if (rate < 8000 || rate > 384000 || length < 16 || length > 1 << 16) {
    std::fprintf(stderr, "rate must be 8000..384000 Hz and samples 16..65536\n");
    return 2;
  }
  const std::vector<double> h = cabinet(rate, length);
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* f = sf_open(argv[1], SFM_WRITE, &info);
  if (f == nullptr) {
    std::fprintf(stderr, "cannot write %s: %s\n", argv[1], sf_strerror(nullptr));
    return 1;
  }
  const sf_count_t written = sf_write_double(f, h.data(), static_cast<sf_count_t>(h.size()));
  sf_close(f);
  if (written != static_cast<sf_count_t>(h.size())) {
    std::fprintf(stderr, "short write to %s\n", argv[1]);
    return 1;
  }
  std::printf("%s: %d samples at %d Hz\n", argv[1], length, rate);
  return 0;
}
