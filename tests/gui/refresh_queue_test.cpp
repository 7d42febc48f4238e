// The refresh hand-over: many writers, one reader, order kept per writer.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "core/refresh_queue.h"

namespace {

// Fills the queue from several threads, then from one, and checks what comes out. Each entry
// carries its writer as index and a running number as value, so the reader can check every
// writer's order separately.
TEST(RefreshQueue, ManyWritersLoseNothingWithinCapacityAndKeepTheirOrder) {
  // 800 entries fit into 1024 places, so every push must succeed although nothing is read
  // meanwhile.
  constexpr int kWriters = 4, kEach = 200;
  RefreshQueue<1024> queue;
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w)
    writers.emplace_back([&queue, w] {
      for (int i = 0; i < kEach; ++i) ASSERT_TRUE(queue.push({w, static_cast<float>(i)}));
    });
  for (auto& t : writers) t.join();
  std::vector<int> next(kWriters, 0);
  ParameterRefresh r;
  int total = 0;
  while (queue.pop(r)) {
    ASSERT_EQ(r.value, static_cast<float>(next[static_cast<std::size_t>(r.index)]++));
    ++total;
  }
  EXPECT_EQ(total, kWriters * kEach);
  EXPECT_EQ(queue.dropped(), 0u);
}

TEST(RefreshQueue, WrapsAroundWhileReaderKeepsUp) {
  RefreshQueue<4> queue;
  ParameterRefresh r;
  for (int i = 0; i < 50; ++i) {
    ASSERT_TRUE(queue.push({i, 0.0f}));
    ASSERT_TRUE(queue.pop(r));
    EXPECT_EQ(r.index, i);
  }
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(queue.push({i, 0.0f}));
  // The fifth entry is refused and counted; the oldest, 0, is not overwritten.
  EXPECT_FALSE(queue.push({9, 0.0f}));
  EXPECT_EQ(queue.dropped(), 1u);
  EXPECT_TRUE(queue.pop(r));
  EXPECT_EQ(r.index, 0);
  EXPECT_FALSE(RefreshQueue<4>().pop(r));
}

}  // namespace
