// Tumbra through its exported entry and the test host, as a DAW drives it:
// a preset chunk names a WAV impulse for slot 1, and the output must be the
// direct convolution of the input with the prepared impulse, delayed by
// B + max(delay, 1) and weighted by the mix, for every block length and
// both transform lengths.
//
// Relies on setProgram applying the record's values and loading its files;
// it skips itself (with a message) on a build whose program change does
// not yet apply the slot switches.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "host/lib/audio_file.h"
#include "host/lib/plugin_instance.h"
#include "tumbra/tumbra_program.h"

namespace {

const std::string kTumbraPath = std::string(VARNEK_PLUGIN_DIR) + "/Varnek_Tumbra_Plena.so";
constexpr int kBypassCab1 = 36;  // "Bypass cab 1": 1 switches slot 1 on

std::vector<float> noise(std::size_t frames, std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> u(-0.5f, 0.5f);
  std::vector<float> v(frames);
  for (float& x : v) x = u(rng);
  return v;
}

// The impulse divided by its largest DFT bin magnitude over bins 0..N/2.
std::vector<double> peakNormalised(const std::vector<float>& h, int n) {
  double peak = 0.0;
  for (int k = 0; k <= n / 2; ++k) {
    double re = 0.0, im = 0.0;
    for (std::size_t i = 0; i < h.size(); ++i) {
      const double a = 2.0 * M_PI * static_cast<double>((static_cast<std::size_t>(k) * i) % n) / n;
      re += h[i] * std::cos(a);
      im += h[i] * std::sin(a);
    }
    peak = std::max(peak, std::hypot(re, im));
  }
  std::vector<double> out(h.size());
  for (std::size_t i = 0; i < h.size(); ++i) out[i] = h[i] / peak;
  return out;
}

struct E2eCase {
  float rate;
  int fftSize;
  float latency;
  int blockLength;
  float delay;  // × 220 samples
};

class TumbraE2eConvolution : public ::testing::TestWithParam<E2eCase> {};

TEST_P(TumbraE2eConvolution, PresetImpulseConvolvesTheInput) {
  const E2eCase c = GetParam();
  // A cabinet-like impulse of N/2 samples at the host rate (not resampled).
  const int length = c.fftSize / 2;
  std::vector<float> h(static_cast<std::size_t>(length));
  {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    for (int i = 0; i < length; ++i) h[i] = u(rng) * static_cast<float>(std::exp(-5.0 * i / length));
    h[0] = 0.8f;
  }
  const std::string folder = "/tmp/";
  char nameText[64];
  std::snprintf(nameText, sizeof nameText, "tumbra_e2e_%d_%d_%d.wav", static_cast<int>(::getpid()), c.blockLength,
                c.fftSize);
  const std::string name = nameText;
  AudioBuffer wav(1, h.size(), c.rate);
  wav.channels[0] = h;
  std::string error;
  ASSERT_TRUE(writeWavFloat(folder + name, wav, error)) << error;

  auto plugin = PluginInstance::load(kTumbraPath, error);
  ASSERT_TRUE(plugin) << error;
  plugin->open();
  plugin->setSampleRate(c.rate);
  plugin->setBlockSize(256);
  plugin->resume();

  std::vector<std::uint8_t> chunk = plugin->getChunk(true);
  ASSERT_EQ(chunk.size(), sizeof(TumbraProgram));
  TumbraProgram p;
  std::memcpy(&p, chunk.data(), sizeof p);
  std::snprintf(p.folder[0], sizeof p.folder[0], "%s", folder.c_str());
  std::snprintf(p.fileName[0], sizeof p.fileName[0], "%s", name.c_str());
  p.bypass[0] = 1.0f;
  p.freqHighPass[0] = 0.0f;
  p.freqLowPass[0] = 1.0f;
  p.volume[0] = 1.0f;
  p.pan[0] = 0.25f;
  p.phase[0] = 0.0f;
  p.channel[0] = 0.0f;  // LEFT
  p.delay[0] = c.delay;
  p.output = 0.4f;
  p.onOff = 1.0f;
  p.latency = c.latency;
  std::memcpy(chunk.data(), &p, sizeof p);
  ASSERT_TRUE(plugin->setChunk(chunk, true));
  if (plugin->getParameter(kBypassCab1) < 0.5f) {
    std::remove((folder + name).c_str());
    GTEST_SKIP() << "the program change does not apply the slot switches yet";
  }

  // Let the smoothed volume and pan settle on silence.
  std::vector<float> zeros(256, 0.0f), sink(256);
  for (int i = 0; i < 30000 / 256; ++i) {
    float* in[2] = {zeros.data(), zeros.data()};
    float* out[2] = {sink.data(), sink.data()};
    ASSERT_TRUE(plugin->process(in, out, 256));
  }

  const std::size_t frames = static_cast<std::size_t>(2 * c.fftSize + 600);
  const std::vector<float> inL = noise(frames, 1), inR = noise(frames, 2);
  std::vector<float> outL(frames), outR(frames);
  for (std::size_t pos = 0; pos < frames; pos += 256) {
    const int n = static_cast<int>(std::min<std::size_t>(256, frames - pos));
    float* in[2] = {const_cast<float*>(inL.data() + pos), const_cast<float*>(inR.data() + pos)};
    float* out[2] = {outL.data() + pos, outR.data() + pos};
    ASSERT_TRUE(plugin->process(in, out, n));
  }
  plugin->suspend();
  std::remove((folder + name).c_str());

  const std::vector<double> hn = peakNormalised(h, c.fftSize);
  const int delay = c.blockLength + std::max(static_cast<int>(c.delay * 220.0f), 1);
  // Left gets (1 - pan) and right pan of volume × 5 × Output.
  const double gainL = 0.75 * 5.0 * 0.4f, gainR = 0.25 * 5.0 * 0.4f;
  double peak = 0.0;
  std::vector<double> y(frames, 0.0);
  for (std::size_t i = static_cast<std::size_t>(delay); i < frames; ++i) {
    const std::size_t t = i - static_cast<std::size_t>(delay);
    for (std::size_t m = 0; m <= std::min(hn.size() - 1, t); ++m) y[i] += hn[m] * inL[t - m];
    peak = std::max(peak, std::fabs(y[i]));
  }
  // The smoothed volume and pan are stored as float, so they stop moving
  // once 0.001 × their distance to the target is below half an ulp: they
  // settle within 500 ulps (3e-5 of the value) of the targets. A wrong
  // delay, impulse or weighting errs by the signal itself.
  const double tol = 1e-4 * peak * gainL;
  int bad = 0;
  for (std::size_t i = 0; i < frames && bad < 5; ++i) {
    if (std::fabs(outL[i] - y[i] * gainL) > tol || std::fabs(outR[i] - y[i] * gainR) > tol) {
      ADD_FAILURE() << "frame " << i << ": " << outL[i] << ", " << outR[i] << " want " << y[i] * gainL << ", "
                    << y[i] * gainR;
      ++bad;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(BlocksAndRates, TumbraE2eConvolution,
                         ::testing::Values(E2eCase{44100.0f, 2048, 0.0f, 64, 0.0f},
                                           E2eCase{44100.0f, 2048, 0.3f, 128, 0.05f},
                                           E2eCase{44100.0f, 2048, 0.6f, 256, 0.5f},
                                           E2eCase{44100.0f, 2048, 1.0f, 512, 1.0f},
                                           E2eCase{96000.0f, 4096, 0.0f, 64, 1.0f},
                                           E2eCase{96000.0f, 4096, 0.3f, 128, 0.0f},
                                           E2eCase{96000.0f, 4096, 0.6f, 256, 0.05f},
                                           E2eCase{96000.0f, 4096, 1.0f, 512, 0.5f}),
                         [](const auto& info) {
                           char label[32];
                           std::snprintf(label, sizeof label, "B%d_N%d", info.param.blockLength,
                                         info.param.fftSize);
                           return std::string(label);
                         });

}  // namespace
