// The hand-over from any thread to the UI thread: parameter refreshes
// coalesce to the latest value per index, actions keep their order, and a
// flood of either loses nothing a later drain needs.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>
#include <utility>
#include <vector>

#include "core/action_tally.h"
#include "core/dirty_parameter_set.h"
#include "core/ui_handover.h"

namespace {

using Applied = std::vector<std::pair<std::int32_t, float>>;

Applied drainAll(UiHandover& h) {
  Applied out;
  h.drain([&out](std::int32_t i, float v) { out.emplace_back(i, v); });
  return out;
}

TEST(DirtyParameterSet, EachMarkedIndexOnceWithItsLatestValueAscending) {
  DirtyParameterSet set(130);  // three words, the last partly used
  const std::pair<std::int32_t, float> marks[] = {{129, 0.1f}, {0, 0.2f}, {64, 0.3f}, {0, 0.4f},
                                                  {63, 0.5f},  {129, 0.6f}, {65, 0.7f}};
  for (auto [i, v] : marks) set.mark(i, v);
  Applied got;
  set.take([&got](std::int32_t i, float v) { got.emplace_back(i, v); });
  EXPECT_EQ(got, (Applied{{0, 0.4f}, {63, 0.5f}, {64, 0.3f}, {65, 0.7f}, {129, 0.6f}}));
  got.clear();
  set.take([&got](std::int32_t i, float v) { got.emplace_back(i, v); });
  EXPECT_TRUE(got.empty()) << "taken marks are cleared";
}

TEST(DirtyParameterSet, CoversOnlyItsIndices) {
  DirtyParameterSet set(84);
  EXPECT_TRUE(set.covers(0));
  EXPECT_TRUE(set.covers(83));
  EXPECT_FALSE(set.covers(84));
  EXPECT_FALSE(set.covers(-1));
  EXPECT_FALSE(DirtyParameterSet(0).covers(0));
}

TEST(ActionTally, ReplaysEachActionAsOftenAsAddedThenForgetsTheCount) {
  ActionTally<8> tally;
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(tally.add(-5600, 2.0f));
  ASSERT_TRUE(tally.add(-7777, 1.0f));
  ASSERT_TRUE(tally.add(-7777, 3.0f));  // same index, other value: another action
  std::map<std::pair<std::int32_t, float>, int> runs;
  tally.replay([&runs](std::int32_t i, float v) { ++runs[{i, v}]; });
  EXPECT_EQ(runs, (std::map<std::pair<std::int32_t, float>, int>{{{-7777, 1.0f}, 1}, {{-7777, 3.0f}, 1},
                                                                 {{-5600, 2.0f}, 5}}));
  int again = 0;
  tally.replay([&again](std::int32_t, float) { ++again; });
  EXPECT_EQ(again, 0);
  EXPECT_TRUE(tally.add(-5600, 2.0f)) << "a known action reuses its entry";
  EXPECT_EQ(tally.dropped(), 0u);
}

TEST(ActionTally, CountsWhatAFullTableCannotTake) {
  ActionTally<4> tally;
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(tally.add(-1, static_cast<float>(i)));
  EXPECT_TRUE(tally.add(-1, 2.0f));
  EXPECT_FALSE(tally.add(-1, 9.0f));
  EXPECT_EQ(tally.dropped(), 1u);
}

TEST(UiHandover, ActionsInOrderThenParametersWithTheirLatestValue) {
  UiHandover h(10);
  h.post(3, 0.1f);
  h.post(-7777, 1.0f);
  h.post(3, 0.9f);
  h.post(12, 0.5f);  // past the parameters: ordered like an action
  h.post(-8888, 2.0f);
  h.post(0, 0.25f);
  EXPECT_EQ(drainAll(h), (Applied{{-7777, 1.0f}, {12, 0.5f}, {-8888, 2.0f}, {0, 0.25f}, {3, 0.9f}}));
  EXPECT_TRUE(drainAll(h).empty());
}

TEST(UiHandover, DenseAutomationBetweenTwoDrainsLeavesTheLatestValues) {
  UiHandover h(84);
  constexpr int kPosts = 50000;
  for (int n = 0; n < kPosts; ++n) h.post(n % 84, static_cast<float>(n));
  Applied got = drainAll(h);
  ASSERT_EQ(got.size(), 84u);
  for (std::int32_t i = 0; i < 84; ++i) {
    const int last = kPosts - 1 - (kPosts - 1 - i) % 84;  // the last n with n % 84 == i
    EXPECT_EQ(got[static_cast<std::size_t>(i)].first, i);
    EXPECT_EQ(got[static_cast<std::size_t>(i)].second, static_cast<float>(last));
  }
  EXPECT_EQ(h.dropped(), 0u);
}

TEST(UiHandover, ActionsPastTheRingAreAllReplayedAfterThoseInIt) {
  UiHandover h(4);
  const std::size_t ring = UiHandover::kActionCapacity;
  // A program change's syncs of six slots, over and over, while the UI
  // thread does not idle.
  const std::size_t posted = 3 * ring + 7;
  for (std::size_t n = 0; n < posted; ++n) h.post(-7777, static_cast<float>(1 + n % 6));
  h.post(-6200, 4.0f);  // once, after the flood: it must still come
  Applied got = drainAll(h);
  ASSERT_EQ(got.size(), posted + 1);
  for (std::size_t n = 0; n < ring; ++n) ASSERT_EQ(got[n], std::make_pair(-7777, static_cast<float>(1 + n % 6)));
  std::map<std::pair<std::int32_t, float>, std::size_t> counts;
  for (const auto& a : got) ++counts[a];
  for (int slot = 1; slot <= 6; ++slot) {
    std::size_t expected = 0;
    for (std::size_t n = 0; n < posted; ++n) expected += (1 + n % 6 == static_cast<std::size_t>(slot));
    EXPECT_EQ((counts[{-7777, static_cast<float>(slot)}]), expected) << "slot " << slot;
  }
  EXPECT_EQ((counts[{-6200, 4.0f}]), 1u);
  EXPECT_EQ(h.dropped(), 0u);
  // Caught up: the ring is used again and keeps the order.
  h.post(-1, 1.0f);
  h.post(-2, 1.0f);
  EXPECT_EQ(drainAll(h), (Applied{{-1, 1.0f}, {-2, 1.0f}}));
}

// Writers post increasing values to their own parameter and a numbered run
// of actions while the UI thread drains: each parameter's shown value only
// moves forward and ends at the last one; every action arrives exactly
// once, and those of one writer in order while nothing overflows.
TEST(UiHandoverThreaded, WritersAndADrainingUiThreadLoseNothing) {
  constexpr int kWriters = 4, kEach = 20000, kActionsEach = 200;  // 800 actions: within the ring
  UiHandover h(kWriters);
  std::atomic<int> running{kWriters};
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w)
    writers.emplace_back([&h, &running, w] {
      for (int n = 1; n <= kEach; ++n) {
        h.post(w, static_cast<float>(n));
        if (n % (kEach / kActionsEach) == 0) h.post(-1 - w, static_cast<float>(n / (kEach / kActionsEach)));
      }
      running.fetch_sub(1);
    });
  std::vector<float> shown(kWriters, 0.0f);
  std::vector<std::vector<float>> actions(kWriters);
  bool backwards = false;
  auto apply = [&](std::int32_t i, float v) {
    if (i >= 0) {
      backwards |= v < shown[static_cast<std::size_t>(i)];
      shown[static_cast<std::size_t>(i)] = v;
    } else {
      actions[static_cast<std::size_t>(-1 - i)].push_back(v);
    }
  };
  while (running.load() > 0) h.drain(apply);
  for (auto& t : writers) t.join();
  h.drain(apply);
  EXPECT_FALSE(backwards);
  for (int w = 0; w < kWriters; ++w) {
    EXPECT_EQ(shown[static_cast<std::size_t>(w)], static_cast<float>(kEach));
    const auto& a = actions[static_cast<std::size_t>(w)];
    ASSERT_EQ(a.size(), static_cast<std::size_t>(kActionsEach)) << "writer " << w;
    for (std::size_t k = 0; k < a.size(); ++k) EXPECT_EQ(a[k], static_cast<float>(k + 1));
  }
  EXPECT_EQ(h.dropped(), 0u);
}

}  // namespace
