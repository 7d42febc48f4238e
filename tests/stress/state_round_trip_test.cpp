// A project is saved and reopened: the state a host takes from one instance
// and gives to a new one comes back byte for byte and sounds the same.
#include <gtest/gtest.h>

#include <string>

#include "stress/stress_host.h"

namespace stress {
namespace {

constexpr float kRate = 48000.0f;

// "" when equal, else where they part.
std::string difference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  if (a.size() != b.size()) return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return "first difference at byte " + std::to_string(i);
  return "";
}

TEST(HostStress, ChunksRoundTripToIdenticalBytesAndSound) {
  for (const bool preset : {false, true}) {
    SCOPED_TRACE(preset ? "preset" : "bank");
    auto original = start(kRate);
    if (!original) return;
    // The state a user left: another program current, every setting moved.
    original->setProgram(3);
    setAllParameters(*original, -1.0f, preset ? 21 : 22);
    const std::vector<std::uint8_t> saved = original->getChunk(preset);
    ASSERT_FALSE(saved.empty());

    auto restored = start(kRate);
    restored->setProgram(3);
    ASSERT_TRUE(restored->setChunk(saved, preset));
    EXPECT_EQ(difference(restored->getChunk(preset), saved), "") << "the restored instance hands back other bytes";
    for (std::int32_t i = 0; i < original->numParameters(); ++i)
      EXPECT_EQ(restored->getParameter(i), original->getParameter(i)) << "parameter " << i;

    const AudioBuffer in = noise(kRate, 20000, 8);
    const AudioBuffer a = processInBlocks(*original, in, {300});
    const AudioBuffer b = processInBlocks(*restored, in, {300});
    EXPECT_TRUE(a.channels == b.channels) << "the restored instance sounds different";
    EXPECT_EQ(difference(original->getChunk(preset), restored->getChunk(preset)), "") << "after processing";
  }
}

}  // namespace
}  // namespace stress
