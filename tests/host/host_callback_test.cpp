/*
 * Exercises HostCallback from the plug-in's side, first through a fake entry run by createThrough
 * and then by direct calls to the static callback. The callback gets no host argument, so the
 * tests bind descriptors to hosts and read each host's automation list to see where an event
 * landed. The last test does this from several threads at once.
 */
#include "host/lib/host_callback.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <thread>
#include <vector>

namespace {

// What a fake plug-in entry learned from the host while it ran.
struct EntryObservation {
  // None of the expected answers is -1, so a field still holding it shows that the entry did not
  // ask.
  VstIntPtr versionWithoutDescriptor = -1;
  VstIntPtr sampleRate = -1;
  VstIntPtr canDo = -1;
};
// An entry is a plain function without a context argument, so it can leave its findings only in
// globals. The test resets observed before use.
EntryObservation observed;
AEffect fakeEffect{};

// Runs inside createThrough. The queries pass a null effect, as a plug-in does that has no
// descriptor yet.
AEffect* VSTCALLBACK fakeEntry(audioMasterCallback host) {
  observed.versionWithoutDescriptor = host(nullptr, audioMasterVersion, 0, 0, nullptr, 0);
  observed.sampleRate = host(nullptr, audioMasterGetSampleRate, 0, 0, nullptr, 0);
  observed.canDo = host(nullptr, audioMasterCanDo, 0, 0, const_cast<char*>("sendVstEvents"), 0);
  // A plug-in may report automation before its entry has returned.
  host(&fakeEffect, audioMasterAutomate, 7, 0, nullptr, 0.25f);
  return &fakeEffect;
}

TEST(HostCallback, AnswersTheEntryBeforeTheDescriptorIsKnown) {
  HostCallback host;
  observed = {};
  ASSERT_EQ(host.createThrough(fakeEntry), &fakeEffect);
  EXPECT_EQ(observed.versionWithoutDescriptor, 2400);
  EXPECT_EQ(observed.sampleRate, 0);
  EXPECT_EQ(observed.canDo, 0);
  // The event came with a descriptor the host had not yet been given, and must still be recorded
  // by the host whose createThrough was running.
  const auto events = host.automation();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].index, 7);
  EXPECT_FLOAT_EQ(events[0].value, 0.25f);
}

TEST(HostCallback, AnswersEveryOtherOpcodeWithZero) {
  AEffect effect{};
  HostCallback host;
  host.bind(&effect);
  // Index, value and float argument are all 1, so a handler that echoed one of them would not pass
  // for a zero answer.
  for (VstInt32 opcode : std::initializer_list<VstInt32>{audioMasterCurrentId, audioMasterIdle, audioMasterGetTime, audioMasterGetSampleRate,
                          audioMasterGetBlockSize, audioMasterGetVendorString, audioMasterCanDo,
                          audioMasterBeginEdit, audioMasterEndEdit, 9999}) {
    EXPECT_EQ(HostCallback::callback(&effect, opcode, 1, 1, nullptr, 1.0f), 0) << "opcode " << opcode;
  }
  EXPECT_EQ(HostCallback::callback(&effect, audioMasterVersion, 0, 0, nullptr, 0), 2400);
  EXPECT_TRUE(host.automation().empty());
}

TEST(HostCallback, RoutesAutomationToTheHostOfEachDescriptor) {
  AEffect first{};
  AEffect second{};
  HostCallback hostA;
  HostCallback hostB;
  hostA.bind(&first);
  hostB.bind(&second);
  HostCallback::callback(&first, audioMasterAutomate, 1, 0, nullptr, 0.1f);
  HostCallback::callback(&second, audioMasterAutomate, 2, 0, nullptr, 0.2f);
  HostCallback::callback(&first, audioMasterAutomate, 3, 0, nullptr, 0.3f);
  // The calls alternate between the descriptors: hostA gets indices 1 and 3, hostB gets 2.
  ASSERT_EQ(hostA.automation().size(), 2u);
  ASSERT_EQ(hostB.automation().size(), 1u);
  EXPECT_EQ(hostA.automation()[1].index, 3);
  EXPECT_EQ(hostB.automation()[0].index, 2);

  // Once unbound, a descriptor's calls reach nobody, and the version is still answered.
  hostA.bind(nullptr);
  HostCallback::callback(&first, audioMasterAutomate, 4, 0, nullptr, 0.4f);
  // Unbinding keeps the two events already recorded; clearAutomation is what drops them.
  EXPECT_EQ(hostA.automation().size(), 2u);
  EXPECT_EQ(HostCallback::callback(&first, audioMasterVersion, 0, 0, nullptr, 0), 2400);
  hostA.clearAutomation();
  EXPECT_TRUE(hostA.automation().empty());
}

TEST(HostCallback, ThreadedAutomationIsRecordedWithoutLoss) {
  AEffect effect{};
  HostCallback host;
  host.bind(&effect);
  constexpr int kThreads = 8;
  constexpr int kEach = 2000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The thread number is captured by value because the loop goes on changing it; effect may be a
    // reference since the threads are joined before it goes away.
    threads.emplace_back([&effect, t] {
      for (int i = 0; i < kEach; ++i)
        HostCallback::callback(&effect, audioMasterAutomate, t, 0, nullptr, static_cast<float>(i));
    });
  }
  for (auto& thread : threads) thread.join();

  const auto events = host.automation();
  ASSERT_EQ(events.size(), static_cast<std::size_t>(kThreads * kEach));
  // Each thread's events arrive complete and in the order it sent them.
  std::vector<float> next(kThreads, 0.0f);
  // Threads may interleave freely, so next holds the value due from each one. Values stay below
  // 2000, which floats hold exactly, so equality is fair. With 16000 events in total and no gap in
  // a sequence, each thread must have delivered all 2000.
  for (const auto& e : events) {
    ASSERT_GE(e.index, 0);
    ASSERT_LT(e.index, kThreads);
    ASSERT_EQ(e.value, next[static_cast<std::size_t>(e.index)]);
    next[static_cast<std::size_t>(e.index)] += 1.0f;
  }
}

}  // namespace
