#include "core/design_exchange.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// A design whose fields must always agree: a torn or reused-while-read record
// shows as a mismatch (and as a race under ThreadSanitizer).
struct Probe {
  long serial = 0;
  std::vector<long> copies = std::vector<long>(64, 0);
};

void fill(Probe& p, long serial) {
  p.serial = serial;
  for (long& c : p.copies) c = serial;
}

TEST(DesignExchange, AdoptsOnlyWhatWasPublishedAndTheNewest) {
  DesignExchange<Probe> exchange;
  EXPECT_FALSE(exchange.adopt());
  exchange.publish([](Probe& p) { fill(p, 1); });
  exchange.publish([](Probe& p) { fill(p, 2); });  // replaces 1 before adoption
  EXPECT_TRUE(exchange.pending());
  EXPECT_TRUE(exchange.adopt());
  EXPECT_EQ(exchange.active().serial, 2);
  EXPECT_FALSE(exchange.adopt());
  EXPECT_EQ(exchange.active().serial, 2);
  // The handed-back records are reused, and the active one is never built into.
  for (long s = 3; s < 10; ++s) {
    exchange.publish([&](Probe& p) {
      EXPECT_NE(&p, &exchange.active());
      fill(p, s);
    });
    EXPECT_TRUE(exchange.adopt());
    EXPECT_EQ(exchange.active().serial, s);
  }
}

TEST(DesignExchange, PublishReturnsWhatTheBuildReturns) {
  DesignExchange<Probe> exchange;
  EXPECT_EQ(exchange.publish([](Probe& p) {
              fill(p, 7);
              return 42;
            }),
            42);
}

TEST(DesignExchangeThreaded, ReaderSeesWholeDesignsInOrderWhileTwoWritersPublish) {
  DesignExchange<Probe> exchange;
  std::atomic<long> next{1};
  std::atomic<bool> stop{false};
  auto writer = [&] {
    while (!stop.load()) {
      exchange.publish([&](Probe& p) { fill(p, next.fetch_add(1)); });
    }
  };
  std::thread w1(writer), w2(writer);
  long last = 0;
  long adoptions = 0;
  bool torn = false;
  for (int i = 0; i < 200000; ++i) {
    if (exchange.adopt()) ++adoptions;
    Probe& p = exchange.active();
    for (long c : p.copies) torn |= (c != p.serial);
    // The audio thread may write into its own record.
    p.copies[i % 64] = p.serial;
    if (p.serial < last) torn = true;
    last = p.serial;
  }
  stop = true;
  w1.join();
  w2.join();
  EXPECT_FALSE(torn);
  EXPECT_GT(adoptions, 0);
}

}  // namespace
