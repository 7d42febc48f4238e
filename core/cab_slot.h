// One cabinet position of a convolution cabinet stage: the impulse spectrum
// and the running state that convolves one input channel with it by uniform
// block FFT convolution (overlap-add), then a low-pass, a high-pass and a
// short delay line.
//
// Division of work: the owning effect collects B input samples per channel
// into N-sample blocks (zero beyond B), transforms each complete block once
// with the forward transform of length N and hands the channel's spectrum
// to processBlock of every enabled slot that reads that channel. Once per
// frame it calls delayStep of every slot, enabled or not, and mixes the
// returned samples. An input sample reaches the mix B + max(delayLength, 1)
// frames after it was collected.
//
// Partitioned form (the faster one): the owner pushes each completed block
// of a channel once into that channel's FrequencyDelayLine and calls
// processBlock(line, sampleRate) of every enabled slot reading it. The slot
// convolves by uniformly partitioned convolution: its impulse, taken from
// impulseSpectrum(), is cut into B-sample partitions whose spectra are
// derived on the first block after the impulse changed (clear(),
// adoptBuffers() or impulseChanged() mark that) or B changed; the
// products with the line's spectra are summed in the frequency domain and
// transformed back once. Same output and latency as the N-point form; an
// owner uses one form or the other for a slot.
//
// Threads: processBlock and delayStep run on the audio thread and neither
// allocates, locks nor does I/O. The settings are atomics so that the
// parameter thread may write them while audio runs. Buffer work (allocate,
// adoptBuffers, clear, loading an impulse into impulseSpectrum()) must not
// overlap processBlock or delayStep of the same slot; keeping them apart
// is the owner's job.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "core/biquad.h"
#include "core/real_fft.h"
#include "core/frequency_delay_line.h"


enum class CabChannel : int { Left = 0, Right = 1 };

// Q of both sections of every slot.
inline constexpr double kCabFilterQ = 0.7;

// Setting rules from a parameter value v (0..1). The comparisons are in
// double precision on the value as received: a single-precision 0.001 is
// slightly above 0.001 and so leaves the high-pass on, a single-precision
// 0.999 is slightly above 0.999 and so turns the low-pass off.
inline constexpr double kHighPassBaseHz = 10.0;
inline constexpr double kHighPassSpanHz = 990.0;
inline constexpr double kHighPassOffAtOrBelow = 0.001;
inline constexpr double kLowPassBaseHz = 1000.0;
inline constexpr double kLowPassSpanHz = 11000.0;
inline constexpr double kLowPassOffAtOrAbove = 0.999;
inline constexpr double kCabSwitchAt = 0.5;  // phase inverts, slot enables

inline double cabHighPassHz(double v) { return kHighPassBaseHz + kHighPassSpanHz * v; }
inline bool cabHighPassOn(double v) { return !(v <= kHighPassOffAtOrBelow); }
inline double cabLowPassHz(double v) { return kLowPassBaseHz + kLowPassSpanHz * v; }
inline bool cabLowPassOn(double v) { return !(v >= kLowPassOffAtOrAbove); }
inline int cabSign(double v) { return v >= kCabSwitchAt ? -1 : 1; }
inline bool cabEnabled(double v) { return v >= kCabSwitchAt; }
// v × maxDelay truncated toward zero, limited to 0..maxDelay (NaN gives 0).
int cabDelaySamples(double v, int maxDelay);

// Y = X·H bin by bin (complex product of packed spectra, N doubles each).
// Y may alias X or H.
void multiplyPackedSpectra(const double* x, const double* h, double* y, int fftSize);

// The buffers of one slot whose length is the transform length N. They are
// allocated as one set so that an owner changing N can build a complete new
// set for every slot first and swap them in only when all succeeded.
struct CabSlotBuffers {
  std::unique_ptr<double[]> impulseSpectrum;  // packed spectrum of the impulse
  std::unique_ptr<double[]> timeBlock;        // scratch: inverse of product (× 1/N where used)
  std::unique_ptr<double[]> product;          // scratch: spectrum product
  std::unique_ptr<double[]> overlap;          // tail carried into later blocks
  std::unique_ptr<double[]> output;           // finished samples of the last block
  // Spectra of the impulse's partitions (partitioned form), sized for
  // every supported block length: partitionStorage(N) doubles.
  std::unique_ptr<double[]> partitions;
  int fftSize = 0;

  // All buffers zeroed. fftSize must be 2048 or 4096. On failure (bad size
  // or no memory) returns false and holds nothing.
  bool allocate(int n) noexcept;
  bool valid() const noexcept { return fftSize > 0; }
};

struct CabSlot {
  // --- Settings: written by the owner's setParameter, read by the audio thread.
  std::atomic<int> enabled{0};     // takes part in the block step
  std::atomic<int> highPassOn{1};  // the section runs in the block step
  std::atomic<int> lowPassOn{1};
  std::atomic<CabChannel> channel{CabChannel::Left};
  std::atomic<double> highPassHz{0.0};  // set cut-offs, Hz
  std::atomic<double> lowPassHz{0.0};
  std::atomic<int> sign{1};           // +1 or -1; read by the owner's mixer
  std::atomic<float> volume{0.0f};    // read by the owner's mixer
  std::atomic<float> pan{0.0f};       // read by the owner's mixer
  std::atomic<int> delayLength{0};    // 0..maxDelay; 0 and 1 both delay by one

  // --- Audio thread only.
  // Cut-offs the block step uses, Hz. An owner that smooths keeps them at
  // single-precision values (store float results); one that does not copies
  // the set values before each block (useSetCutoffs).
  double highPassHzInUse = 0.0;
  double lowPassHzInUse = 0.0;
  int delayIndex = 0;  // next delay-line position to read and write
  Biquad lowPass;
  Biquad highPass;
  // Partitioned form.
  struct Partitions {
    std::uint32_t generation = 0;  // impulseGeneration they were derived at
    int blockLength = 0;           // B they were derived for; 0: none yet
    int count = 0;                 // partitions in use (negligible tail dropped)
    int filled = 0;                // newest blocks of the line in this slot's sum
    const FrequencyDelayLine* line = nullptr;  // line of the last block step
    std::uint64_t lastPush = 0;               // its pushes() then
  } partitioned;

  // Counts impulse changes (any thread); the partitioned block step
  // re-derives the partitions and restarts its sum when it moved.
  std::atomic<std::uint32_t> impulseGeneration{1};

  // --- Storage, owned.
  CabSlotBuffers buffers;
  std::unique_ptr<double[]> delayLine;  // maxDelay doubles (at least one)
  int maxDelay = 0;

  // Builds the slot: all N buffers and a delay line of maxDelay samples,
  // everything zeroed (delay index, filter states and cached cut-offs too).
  // All or nothing: on failure the slot keeps what it had and false is
  // returned. Not on the audio thread.
  bool allocate(int fftSize, int maxDelaySamples) noexcept;

  // Replaces the N buffers by a freshly allocated set (the old set moves
  // into fresh and is released with it). Settings, delay line, delay index
  // and filter states stay. Does nothing if fresh is not valid.
  void adoptBuffers(CabSlotBuffers& fresh) noexcept;

  int fftSize() const noexcept { return buffers.fftSize; }
  double* impulseSpectrum() noexcept { return buffers.impulseSpectrum.get(); }
  const double* impulseSpectrum() const noexcept { return buffers.impulseSpectrum.get(); }
  const double* output() const noexcept { return buffers.output.get(); }
  const double* overlap() const noexcept { return buffers.overlap.get(); }

  // Zeroes overlap and output (N each). For disabling, impulse loads and
  // reloads; the impulse, delay line and filter states stay. Also marks
  // the impulse changed (a load writes it after clearing).
  void clear() noexcept;
  // For an owner that rewrites impulseSpectrum() without clear(): the
  // partitioned block step takes the new impulse at its next block.
  void impulseChanged() noexcept;

  // The block step of this slot: product = channelSpectrum × impulse,
  // timeBlock = inverse, output[0..B-1] = overlap + timeBlock / N through
  // the low-pass then the high-pass (each if on, at the in-use cut-offs,
  // Q 0.7, sampleRate), then the tail (+ timeBlock / N) shifted down by B
  // into overlap.
  // channelSpectrum: N doubles, packed, from the forward transform of the
  // slot's channel block. Does nothing when the slot is disabled, when
  // blockLength is not 1..fftSize, or when fftSize, the slot's buffers and
  // the transform's length disagree. Audio thread.
  void processBlock(const double* channelSpectrum, int blockLength, int fftSize,
                    double sampleRate, RealFft2048& inverse) noexcept;
  void processBlock(const double* channelSpectrum, int blockLength, int fftSize,
                    double sampleRate, RealFft4096& inverse) noexcept;

  // The partitioned block step: output[0..B-1] and overlap from the line's
  // newest spectra (B = input.blockLength()) and the impulse's partitions,
  // through the sections as above. Does nothing when the slot is disabled,
  // when the line has no pushed block, when its N differs from the slot's
  // or B is not partitionBlockSupported. A line other than the last one,
  // or one that moved by more than one push since this slot's last step,
  // restarts the sum from the newest block (the carried tail stays).
  // Audio thread; allocates nothing.
  void processBlock(FrequencyDelayLine& input, double sampleRate) noexcept;

  // Once per frame: returns the sample written delayLength frames ago (one
  // frame for 0 or 1), then writes output[blockPos] into the line. Returns
  // 0 without stepping when the slot has no storage or blockPos is outside
  // 0..N-1. Audio thread.
  double delayStep(int blockPos) noexcept;
  // count consecutive delay steps at blockPos, blockPos + 1, ... (all in
  // one block, so output does not change between them); delayed[j] is what
  // the step at blockPos + j returns. delayLength is read once. Audio thread.
  void delaySteps(int blockPos, int count, double* delayed) noexcept;

  // Settings from a parameter value v (0..1), by the rules above.
  void setHighPass(double v) noexcept;
  void setLowPass(double v) noexcept;
  void setPhase(double v) noexcept;
  // Below 0.5 the slot is disabled and cleared.
  void setEnabled(double v) noexcept;
  void setDelay(double v) noexcept;
  // For owners without smoothing: in-use cut-offs = set cut-offs.
  void useSetCutoffs() noexcept;
};
