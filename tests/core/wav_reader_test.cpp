/*
 * Checks WavReader and WavSampleStream against two kinds of reference. Files written by libsndfile
 * or sox are read back through libsndfile and must agree sample for sample, while files assembled
 * byte by byte carry their expected values in a table. The tests write into one shared scratch
 * directory, and most go through a helper that copies what a reader reports into a plain struct.
 * The hand-made rows run twice, once through the reader and once through the stream in pieces of
 * several sizes. Expected samples are compared exactly, with no tolerance.
 */
#include "core/wav_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "test_wav_files.h"

namespace {

using testwav::RiffBuilder;

// The directory object is a function-local static, so it is built on first use and shared by the
// whole process. File names must therefore differ between tests, which is why several of them add
// a prefix.
testwav::ScratchDir& scratch() {
  static testwav::ScratchDir dir("wav_reader");
  return dir;
}

// Snapshot of one reader, taken so that assertions can run after the reader itself is gone.
struct ReadResult {
  int ok = -1;
  int channels = 0;
  int bits = 0;
  double rate = 0;
  std::vector<double> samples;
};

// The flag starts at a nonzero preset, so a test that expects 0 proves the reader stored the
// failure itself. Success is tested as "not 0", because the preset 7 also counts as success.
ReadResult readWithReader(const std::string& path, int preset = 7) {
  ReadResult r;
  r.ok = preset;
  // The reader receives the address of r.ok, so the preset has to be in place before this line.
  WavReader reader(path.c_str(), &r.ok);
  r.channels = reader.getNumChannels();
  r.bits = reader.getBitsPerSample();
  r.rate = reader.getSampleRate();
  // The count covers the samples of all channels together, so this one loop collects interleaved
  // data. After a failed open it is 0 and the vector stays empty.
  for (int i = 0; i < reader.getSampleCount(); ++i) r.samples.push_back(reader.readSample());
  return r;
}

// Deterministic test signal in -1..1 with both full-scale ends included.
std::vector<double> testSignal(int frames, int channels) {
  // A fixed seed repeats the signal from run to run. The drawn values may differ between standard
  // libraries, which does no harm because the expected samples are read back from the written
  // file.
  std::mt19937 rng(1234);
  std::uniform_real_distribution<double> dist(-1.0, 1.0);
  std::vector<double> s(std::size_t(frames) * channels);
  for (double& x : s) x = dist(rng);
  // The first three samples are pinned instead of drawn. This write has no size check, so frames
  // and channels must both be at least 1; a single mono frame holds just the -1.0.
  s[0] = -1.0;
  if (s.size() > 1) s[1] = 0.0;
  if (s.size() > 2) s[2] = 0.999;
  return s;
}

// ---------------------------------------------------------------------------
// Files written by other software, compared with what libsndfile reads.

struct SndfileCase {
  // Serves as both file name and test name, so it must be unique within its table and hold only
  // letters, digits and underscores, as GoogleTest requires.
  const char* name;
  int major;  // SF_FORMAT_WAV or SF_FORMAT_WAVEX (extensible format tag)
  int subtype;
  // Expected result of getBitsPerSample(). It is 32 for integer and float rows alike, so it does
  // not tell the two apart.
  int bits;
  int channels;
  int rate;
};

class SndfileWritten : public ::testing::TestWithParam<SndfileCase> {};

// The reference is what libsndfile reads back, not the signal that was passed in, because
// quantising to 8 or 16 bits changes the values. For scale, 301 mono frames take 301 bytes at 8
// bits and 903 at 24; with two channels the sizes are even.
TEST_P(SndfileWritten, SamplesMatchLibsndfile) {
  const SndfileCase& c = GetParam();
  const std::string path = scratch().file(std::string(c.name) + ".wav");
  // An odd frame count gives odd data sizes for the 8- and 24-bit cases.
  ASSERT_TRUE(testwav::writeWithSndfile(path, c.major, c.subtype, c.rate, c.channels,
                                        testSignal(301, c.channels)));
  const testwav::SndfileContent reference = testwav::readWithSndfile(path);
  ASSERT_TRUE(reference.ok);

  const ReadResult r = readWithReader(path);
  ASSERT_NE(r.ok, 0);
  EXPECT_EQ(r.rate, double(c.rate));
  EXPECT_EQ(r.channels, c.channels);
  EXPECT_EQ(r.bits, c.bits);
  // Must stop the test on a mismatch, since the loop below indexes both vectors with one counter.
  ASSERT_EQ(r.samples.size(), reference.samples.size());
  // Both scale by the same power of two: exact agreement.
  for (std::size_t i = 0; i < r.samples.size(); ++i) {
    // ASSERT ends the test at the first differing sample, so a wrong scale gives one message
    // instead of hundreds.
    ASSERT_EQ(r.samples[i], reference.samples[i]) << "sample " << i;
  }
}

constexpr int kWav = SF_FORMAT_WAV;
constexpr int kWavEx = SF_FORMAT_WAVEX;

// libsndfile puts a LIST chunk (the strings) before "data" in every case,
// a "fact" chunk in the extensible and float ones, and "PEAK" for float.
INSTANTIATE_TEST_SUITE_P(
    FormatsAndChannels, SndfileWritten,
    ::testing::Values(SndfileCase{"u8_mono", kWav, SF_FORMAT_PCM_U8, 8, 1, 44100},
                      SndfileCase{"u8_stereo", kWav, SF_FORMAT_PCM_U8, 8, 2, 48000},
                      SndfileCase{"s16_mono", kWav, SF_FORMAT_PCM_16, 16, 1, 44100},
                      SndfileCase{"s16_stereo", kWav, SF_FORMAT_PCM_16, 16, 2, 96000},
                      SndfileCase{"s24_mono", kWav, SF_FORMAT_PCM_24, 24, 1, 48000},
                      SndfileCase{"s24_stereo", kWav, SF_FORMAT_PCM_24, 24, 2, 44100},
                      SndfileCase{"s32_mono", kWav, SF_FORMAT_PCM_32, 32, 1, 44100},
                      SndfileCase{"s32_stereo", kWav, SF_FORMAT_PCM_32, 32, 2, 88200},
                      SndfileCase{"f32_mono", kWav, SF_FORMAT_FLOAT, 32, 1, 44100},
                      SndfileCase{"f32_stereo", kWav, SF_FORMAT_FLOAT, 32, 2, 192000},
                      SndfileCase{"ext_s16_stereo", kWavEx, SF_FORMAT_PCM_16, 16, 2, 44100},
                      SndfileCase{"ext_s24_mono", kWavEx, SF_FORMAT_PCM_24, 24, 1, 48000},
                      SndfileCase{"ext_s32_mono", kWavEx, SF_FORMAT_PCM_32, 32, 1, 44100},
                      SndfileCase{"ext_s32_stereo", kWavEx, SF_FORMAT_PCM_32, 32, 2, 48000},
                      SndfileCase{"ext_f32_mono", kWavEx, SF_FORMAT_FLOAT, 32, 1, 44100},
                      SndfileCase{"ext_f32_stereo", kWavEx, SF_FORMAT_FLOAT, 32, 2, 96000},
                      SndfileCase{"s16_three_channels", kWav, SF_FORMAT_PCM_16, 16, 3, 44100},
                      SndfileCase{"f32_four_channels", kWav, SF_FORMAT_FLOAT, 32, 4, 44100}),
    [](const auto& info) { return std::string(info.param.name); });

struct SoxCase {
  const char* name;
  // Goes into the shell command without quotes, so the shell splits it into separate arguments.
  const char* encoding;  // sox options for the sample format
  int bits;
  int channels;
};

class SoxWritten : public ::testing::TestWithParam<SoxCase> {};

TEST_P(SoxWritten, SamplesMatchLibsndfile) {
  const SoxCase& c = GetParam();
  // The shell's own lookup returns nonzero when sox is absent, and the case is then skipped
  // instead of failed.
  if (std::system("command -v sox > /dev/null 2>&1") != 0) {
    GTEST_SKIP() << "sox is not installed (Debian package sox)";
  }
  // The prefix keeps these files apart from the libsndfile ones, since names such as "u8_mono"
  // occur in both tables.
  const std::string path = scratch().file(std::string("sox_") + c.name + ".wav");
  // No dither, so the file holds exactly the quantised tones.
  const std::string command = "sox -D -n -r 48000 -c " + std::to_string(c.channels) + " " +
                              c.encoding + " '" + path +
                              "' synth 0.02 sine 440 sine 660 sine 1000 gain -1 2> /dev/null";
  // The command discards sox's error output, so a failure prints the command line for running by
  // hand.
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const testwav::SndfileContent reference = testwav::readWithSndfile(path);
  ASSERT_TRUE(reference.ok);

  const ReadResult r = readWithReader(path);
  ASSERT_NE(r.ok, 0);
  EXPECT_EQ(r.rate, 48000.0);
  EXPECT_EQ(r.channels, c.channels);
  EXPECT_EQ(r.bits, c.bits);
  ASSERT_EQ(r.samples.size(), reference.samples.size());
  // 0.02 s at 48000 Hz is 960 frames, so a stereo file holds 1920 samples. The fixed count also
  // rules out both readers agreeing on an empty file.
  ASSERT_EQ(r.samples.size(), std::size_t(960 * c.channels));
  for (std::size_t i = 0; i < r.samples.size(); ++i) {
    ASSERT_EQ(r.samples[i], reference.samples[i]) << "sample " << i;
  }
}

// sox writes 24- and 32-bit integer and more than two channels with the
// extensible tag and a "fact" chunk, float with an 18-byte format chunk.
INSTANTIATE_TEST_SUITE_P(FormatsAndChannels, SoxWritten,
                         ::testing::Values(SoxCase{"u8_mono", "-b 8 -e unsigned-integer", 8, 1},
                                           SoxCase{"s16_stereo", "-b 16 -e signed-integer", 16, 2},
                                           SoxCase{"s24_mono", "-b 24 -e signed-integer", 24, 1},
                                           SoxCase{"s24_stereo", "-b 24 -e signed-integer", 24, 2},
                                           SoxCase{"s32_stereo", "-b 32 -e signed-integer", 32, 2},
                                           SoxCase{"f32_mono", "-b 32 -e floating-point", 32, 1},
                                           SoxCase{"f32_stereo", "-b 32 -e floating-point", 32, 2},
                                           SoxCase{"s16_three", "-b 16 -e signed-integer", 16, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Hand-made files: exact conversions, chunk walking and the faults that no
// conforming writer produces.

using Bytes = std::vector<unsigned char>;

// fmtExtra follows the 16 standard bytes of the format chunk: {0, 0} makes it 18 bytes long, a
// 24-byte extension makes it 40.
Bytes monoFile(unsigned tag, unsigned bits, const Bytes& data, const Bytes& fmtExtra = {}) {
  return RiffBuilder().fmt(tag, 1, 44100, bits, fmtExtra).chunk("data", data).finish();
}

struct HandCase {
  const char* name;
  Bytes file;
  bool ok;
  std::vector<double> samples;  // expected when ok
  // Defaults to mono so that most rows can leave it out. It is checked only for rows that are
  // expected to succeed.
  int channels = 1;
};

// Builds the rows shared by both HandMade tests. The samples are signed fractions of full scale:
// an 8-bit byte is offset by 128, so 255 gives 127 / 128 = 0.9921875.
std::vector<HandCase> handCases() {
  // Little-endian 16-bit values: 0x4000 is 16384, and 16384 / 32768 = 0.5; 0xC000 is -16384.
  const Bytes tone16 = {0x00, 0x40, 0x00, 0xC0};  // 0.5, -0.5
  const std::vector<double> tone = {0.5, -0.5};
  // The odd length is the point: 4 + 4 + 4 + 3 bytes, so the chunk after it starts at an odd or
  // even offset depending on the pad byte.
  const Bytes list = {'I', 'N', 'F', 'O', 'I', 'S', 'F', 'T', 3, 0, 0, 0, 'a', 'b', 0};  // 15 bytes
  std::vector<HandCase> c;

  // Conversions of every format, by the bytes that pin their scaling.
  c.push_back({"u8_zero_min_max", monoFile(1, 8, {128, 0, 255}), true, {0.0, -1.0, 0.9921875}});
  c.push_back({"s16_min_max", monoFile(1, 16, {0x00, 0x80, 0xFF, 0x7F, 0x01, 0x00}), true,
               {-1.0, 32767.0 / 32768.0, 1.0 / 32768.0}});
  // The lowest byte comes first. FF FF FF is -1 and tests sign extension, while FF 00 00 is +255
  // and shows that a high bit in the low byte is not taken for the sign.
  c.push_back({"s24_edges", monoFile(1, 24, {0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x80, 0xFF, 0x00, 0x00}),
               true, {-std::ldexp(1.0, -23), -1.0, 255 * std::ldexp(1.0, -23)}});
  // The largest value, 1 - 2^-31, needs a double; in a float it would round to 1.0.
  c.push_back({"s32_edges",
               monoFile(1, 32, {0x00, 0x00, 0x00, 0x80, 0xFF, 0xFF, 0xFF, 0x7F, 0x01, 0, 0, 0}), true,
               {-1.0, 1.0 - std::ldexp(1.0, -31), std::ldexp(1.0, -31)}});
  // Infinities and NaN are taken as 0; a subnormal is kept.
  c.push_back({"f32_specials",
               monoFile(3, 32, {0, 0, 0, 0, 0, 0, 0, 0xBF, 0, 0, 0x80, 0x7F, 0, 0, 0xC0, 0x7F, 1, 0,
                                0, 0, 0, 0, 0x80, 0xFF, 0x01, 0x00, 0x80, 0xFF}),
               true, {0.0, -0.5, 0.0, 0.0, double(std::numeric_limits<float>::denorm_min()), 0.0, 0.0}});
  // The tag is consulted for 32 bits only: 16 bits under the float tag are integers.
  c.push_back({"s16_under_float_tag", monoFile(3, 16, tone16), true, tone});

  // 32 bits under the extensible tag go by the sub-format.
  c.push_back({"ext_s32_pcm", monoFile(0xFFFE, 32, {0, 0, 0, 0xC0}, testwav::extensibleExtension(32, 1)),
               true, {-0.5}});
  // These bytes are -0.5 as a float but would give -0.5078125 as a 32-bit integer, so the value
  // shows which path was taken.
  c.push_back({"ext_f32_float",
               monoFile(0xFFFE, 32, {0, 0, 0, 0xBF}, testwav::extensibleExtension(32, 3)), true,
               {-0.5}});
  // The scale follows the 32-bit container, not the valid bits: 0x40000000 / 2^31 = 0.5.
  c.push_back({"ext_s32_with_24_valid_bits",
               monoFile(0xFFFE, 32, {0, 0, 0, 0x40}, testwav::extensibleExtension(24, 1)), true,
               {0.5}});
  // Any other 32-bit format fails.
  c.push_back({"s32_alaw_tag", monoFile(6, 32, {0, 0, 0, 0}), false, {}});
  c.push_back({"ext_alaw_subformat",
               monoFile(0xFFFE, 32, {0, 0, 0, 0}, testwav::extensibleExtension(32, 6)), false, {}});
  {
    // Changing only the last byte leaves the sub-format code as it was, so a reader that looked at
    // the code alone would accept this file.
    Bytes foreignGuid = testwav::extensibleExtension(32, 1);
    foreignGuid.back() ^= 0xFF;
    c.push_back({"ext_foreign_guid", monoFile(0xFFFE, 32, {0, 0, 0, 0}, foreignGuid), false, {}});
  }
  // The two extra bytes are an extension size of 0, so nothing says whether the 32 bits are
  // integer or float.
  c.push_back({"ext_without_extension", monoFile(0xFFFE, 32, {0, 0, 0, 0}, {0, 0}), false, {}});

  // Chunk layout.
  c.push_back({"fmt_of_18_bytes", monoFile(1, 16, tone16, {0, 0}), true, tone});
  c.push_back({"fmt_of_40_bytes", monoFile(1, 16, tone16, testwav::extensibleExtension(16, 1)), true,
               tone});
  c.push_back({"list_and_fact_before_data",
               RiffBuilder()
                   .fmt(1, 1, 44100, 16)
                   .chunk("fact", {2, 0, 0, 0})
                   .chunk("LIST", {'I', 'N', 'F', 'O', 'I', 'S', 'F', 'T', 2, 0, 0, 0, 'a', 0})
                   .chunk("data", tone16)
                   .finish(),
               true, tone});
  // Samples come out in file order, left then right for each frame: 0x2000 / 32768 = 0.25 is the
  // left sample of the second frame.
  c.push_back({"stereo_interleaved",
               RiffBuilder().fmt(1, 2, 44100, 16).chunk("data", {0x00, 0x40, 0x00, 0xC0, 0, 0x20, 0, 0})
                   .finish(),
               true, {0.5, -0.5, 0.25, 0.0}, 2});
  // Seven bytes hold three whole samples; the last byte is dropped.
  c.push_back({"data_of_7_bytes_at_16_bits",
               monoFile(1, 16, {0x00, 0x40, 0x00, 0xC0, 0x00, 0x20, 0x55}), true, {0.5, -0.5, 0.25}});
  // An empty "data" chunk is a success with no samples, unlike the next row, where the chunk walk
  // finds no "data" at all.
  c.push_back({"empty_data", monoFile(1, 16, {}), true, {}});
  c.push_back({"no_data_chunk", RiffBuilder().fmt(1, 1, 44100, 16).chunk("LIST", list, true).finish(),
               false, {}});
  // The format chunk has to come directly after "WAVE"; a chunk ahead of it makes the read fail.
  c.push_back({"first_chunk_not_fmt",
               RiffBuilder().chunk("JUNK", {0, 0, 0, 0}).fmt(1, 1, 44100, 16).chunk("data", tone16)
                   .finish(),
               false, {}});
  {
    Bytes notRiff = monoFile(1, 16, tone16);
    notRiff[0] = 'R', notRiff[1] = 'I', notRiff[2] = 'F', notRiff[3] = 'X';
    c.push_back({"not_riff", notRiff, false, {}});
    Bytes notWave = monoFile(1, 16, tone16);
    // Offset 11 is the last letter of "WAVE", after "RIFF" and the 4-byte size.
    notWave[11] = 'X';
    c.push_back({"not_wave", notWave, false, {}});
  }
  c.push_back({"bits_12", monoFile(1, 12, tone16), false, {}});
  c.push_back({"bits_64_float", monoFile(3, 64, Bytes(8, 0)), false, {}});
  // The file ends after 15 bytes, inside the "fmt " identifier.
  c.push_back({"short_header", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't'},
               false, {}});

  // Mended faults.
  // A "data" size beyond the end of the file: the whole samples that are there.
  c.push_back({"data_size_past_end",
               RiffBuilder().fmt(1, 1, 44100, 16).chunk("data", {0x00, 0x40, 0x00, 0xC0, 0x11}, false, 1000)
                   .finish(),
               true, tone});
  // This size is -1 in a signed 32-bit integer, yet it has to be read as "up to the end of the
  // file".
  c.push_back({"data_size_unpatched",
               RiffBuilder().fmt(1, 1, 44100, 16).chunk("data", tone16, false, 0xFFFFFFFF).finish(), true,
               tone});
  // Zero channels would leave the frames uncountable.
  c.push_back({"zero_channels", RiffBuilder().fmt(1, 0, 44100, 16).chunk("data", tone16).finish(), false,
               {}});
  // An odd-sized chunk before "data", with the pad byte and without it.
  c.push_back({"odd_chunk_padded",
               RiffBuilder().fmt(1, 1, 44100, 16).chunk("LIST", list, true).chunk("data", tone16).finish(),
               true, tone});
  c.push_back({"odd_chunk_unpadded",
               RiffBuilder().fmt(1, 1, 44100, 16).chunk("LIST", list, false).chunk("data", tone16).finish(),
               true, tone});
  // Skipping a pad byte that is not there would shift the next header by one: its identifier
  // becomes "ata" plus 0x04 and its size 0, which looks like a valid empty chunk. A plausible size
  // alone therefore cannot decide whether there is a pad.
  c.push_back({"odd_chunk_unpadded_then_zero_first_byte",
               RiffBuilder()
                   .fmt(1, 1, 44100, 16)
                   .chunk("abc ", {7}, false)
                   .chunk("data", {0x00, 0x00, 0x00, 0x40})
                   .finish(),
               true, {0.0, 0.5}});
  c.push_back({"odd_fmt_chunk_padded",
              [&] {
                RiffBuilder b;
                // One extra byte makes the format chunk 17 bytes long. The pad is then pushed
                // straight into the builder's bytes, so it has to come before the "data" chunk is
                // added.
                b.fmt(1, 1, 44100, 16, {0x33});
                b.bytes.push_back(0);  // pad after the 17-byte format chunk
                return b.chunk("data", tone16).finish();
              }(),
              true, tone});
  // Lengths that run past the file or backwards fail instead of seeking there.
  c.push_back({"chunk_size_past_end",
               RiffBuilder().fmt(1, 1, 44100, 16).chunk("LIST", {1, 2, 3, 4}, false, 5000).chunk("data", tone16)
                   .finish(),
               false, {}});
  {
    Bytes shortFmt = monoFile(1, 16, tone16);
    // Offset 16 is the low byte of the format chunk's size, after the 12-byte RIFF header and "fmt
    // ".
    shortFmt[16] = 8;  // fmtSize 8 < the 16 bytes read
    c.push_back({"fmt_size_below_16", shortFmt, false, {}});
    Bytes hugeFmt = monoFile(1, 16, tone16);
    // Gives 0x7FFFFFFF, the largest signed 32-bit value, so adding a file offset to it in 32 bits
    // would overflow.
    hugeFmt[16] = 0xFF, hugeFmt[17] = 0xFF, hugeFmt[18] = 0xFF, hugeFmt[19] = 0x7F;
    c.push_back({"fmt_size_past_end", hugeFmt, false, {}});
  }
  return c;
}

// GoogleTest finds these overloads by argument type, so they must stay in the namespace of the
// structs. Failure messages then show the row name.
void PrintTo(const HandCase& c, std::ostream* os) { *os << c.name; }
void PrintTo(const SndfileCase& c, std::ostream* os) { *os << c.name; }
void PrintTo(const SoxCase& c, std::ostream* os) { *os << c.name; }

class HandMade : public ::testing::TestWithParam<HandCase> {};

TEST_P(HandMade, ReadsAsExpected) {
  const HandCase& c = GetParam();
  const std::string path = scratch().file(std::string("hand_") + c.name + ".wav");
  ASSERT_TRUE(testwav::writeBytes(path, c.file));
  const ReadResult r = readWithReader(path);
  if (!c.ok) {
    EXPECT_EQ(r.ok, 0);
    // A rejected file must also offer no samples, so that a caller that ignores the flag gets
    // nothing from it.
    EXPECT_TRUE(r.samples.empty());
    return;
  }
  ASSERT_NE(r.ok, 0);
  EXPECT_EQ(r.channels, c.channels);
  ASSERT_EQ(r.samples.size(), c.samples.size());
  for (std::size_t i = 0; i < c.samples.size(); ++i) {
    EXPECT_EQ(r.samples[i], c.samples[i]) << "sample " << i;  // exact: powers of two
  }
}

// The stream behind the reader, read in pieces of several sizes: the same
// verdict and samples, then nothing more.
TEST_P(HandMade, StreamsAsExpectedInPieces) {
  const HandCase& c = GetParam();
  const std::string path = scratch().file(std::string("stream_") + c.name + ".wav");
  ASSERT_TRUE(testwav::writeBytes(path, c.file));
  // Pieces of 1, 2 and 5 make the stream resume in mid-file: the seven samples of "f32_specials"
  // arrive as 5 and then 2. With 4096 the first read already comes back short.
  for (int piece : {1, 2, 5, 4096}) {
    int ok = 7;
    WavSampleStream stream(path.c_str(), &ok);
    std::vector<double> samples;
    std::vector<double> buffer(static_cast<std::size_t>(piece));
    // read() returns how many samples it delivered, and 0 ends the loop. A stream that failed to
    // open never enters the body.
    for (int got; (got = stream.read(buffer.data(), piece)) > 0;) {
      // Only the first `got` entries are new; the rest of the buffer may still hold the previous
      // piece.
      samples.insert(samples.end(), buffer.begin(), buffer.begin() + got);
    }
    // Reading on after the end must keep giving 0, for failed streams as well.
    EXPECT_EQ(stream.read(buffer.data(), piece), 0);
    if (!c.ok) {
      EXPECT_EQ(ok, 0);
      EXPECT_TRUE(samples.empty());
      // Continues instead of returning, so a rejected file is tried with the other piece sizes
      // too.
      continue;
    }
    ASSERT_NE(ok, 0);
    EXPECT_EQ(stream.getNumChannels(), c.channels);
    // Checked after everything has been read, so the count has to be the total and not what is
    // left.
    EXPECT_EQ(stream.getSampleCount(), static_cast<int>(c.samples.size()));
    EXPECT_EQ(samples, c.samples) << "pieces of " << piece;
  }
}

// A row added to handCases() runs in both HandMade tests without further registration.
INSTANTIATE_TEST_SUITE_P(Cases, HandMade, ::testing::ValuesIn(handCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WavReader, MissingFileReportsFailure) {
  const ReadResult r = readWithReader(scratch().file("does_not_exist.wav"));
  EXPECT_EQ(r.ok, 0);
  EXPECT_TRUE(r.samples.empty());
}

TEST(WavReader, ReadsInOrderAndStopsAtTheEnd) {
  const std::string path = scratch().file("sequence.wav");
  ASSERT_TRUE(testwav::writeBytes(
      path, RiffBuilder().fmt(1, 1, 22050, 16).chunk("data", {0x00, 0x40, 0x00, 0xC0}).finish()));
  // Starts at 0, the reverse of the helper's preset, so this test proves that success stores a
  // nonzero value.
  int ok = 0;
  WavReader reader(path.c_str(), &ok);
  ASSERT_NE(ok, 0);
  EXPECT_EQ(reader.getSampleRate(), 22050.0);
  ASSERT_EQ(reader.getSampleCount(), 2);
  EXPECT_EQ(reader.readSample(), 0.5);
  EXPECT_EQ(reader.readSample(), -0.5);
  // Past the end: silence, and the position stays in range.
  EXPECT_EQ(reader.readSample(), 0.0);
  // Asked twice, because a position that kept advancing might pass the first check only.
  EXPECT_EQ(reader.readSample(), 0.0);
}

TEST(WavReader, FailedReadYieldsSilence) {
  int ok = 1;
  // The temporary path string lives only until this statement ends, so the reader cannot rely on
  // the pointer after construction.
  WavReader reader(scratch().file("absent.wav").c_str(), &ok);
  EXPECT_EQ(ok, 0);
  EXPECT_EQ(reader.getSampleCount(), 0);
  EXPECT_EQ(reader.readSample(), 0.0);
}

TEST(WavReader, ThousandStereoFramesGiveTwoThousandSamples) {
  const std::string path = scratch().file("stereo_1000.wav");
  ASSERT_TRUE(testwav::writeWithSndfile(path, SF_FORMAT_WAV, SF_FORMAT_PCM_16, 44100, 2,
                                        testSignal(1000, 2), false));
  const ReadResult r = readWithReader(path);
  ASSERT_NE(r.ok, 0);
  // getSampleCount() counts samples, not frames: 1000 frames of 2 channels.
  EXPECT_EQ(r.samples.size(), 2000u);
}

}  // namespace
