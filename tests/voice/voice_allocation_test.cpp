// The capture, network, sending and mixing threads of voice chat allocate
// and free nothing in the steady state: each thread counts its allocations
// after a few warm-up blocks. The sanitizers bring allocators of their own,
// so this runs in the plain build only.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

#include "support/allocation_count/allocation_count.h"
#include "support/silent_transport.h"
#include "voice_fixture.h"

#if !ORV_SANITIZED

namespace orv::test {
namespace {

// Runs `step` `warm` times, then `counted` times armed; the counts.
template <class Step>
AllocationCounts countOn(int warm, int counted, Step step) {
  for (int i = 0; i < warm; ++i) step(i);
  startCountingAllocations();
  for (int i = warm; i < warm + counted; ++i) step(i);
  return stopCountingAllocations();
}

// Sends without keeping anything; counts its own thread once warmed up.
class QuietTransport final : public SilentTransport {
 public:
  void sendBinary(std::string const&) override {
    int const n = ++sent;
    if (n == 10) {
      startCountingAllocations();
    } else if (n == 210) {
      seen = stopCountingAllocations();
      done.store(true);
      done.notify_all();
    }
  }
  std::atomic<int> sent{0};
  std::atomic<bool> done{false};
  AllocationCounts seen;
};

TEST(VoiceAllocation, TheCountingWorks) {
  auto const c = countOn(0, 1, [](int) {
    ::operator delete(::operator new(16));
    // Through a volatile, or the compiler drops the pair as unused.
    void* volatile raw = malloc(16);
    free(raw);
  });
  EXPECT_EQ(c.allocations, 2);
  EXPECT_EQ(c.frees, 2);
}

void noAllocationAtRate(unsigned outputRate) {
  VoiceRig rig({.outputRate = outputRate});
  QuietTransport quiet;
  rig.voice.reset();
  rig.voice = std::make_unique<VoiceChat>(*rig.engine, quiet, rig.clock);
  VoiceChat& voice = *rig.voice;
  std::vector<VoiceChat::Person> room;
  char const* names[] = {"Ann", "Bob", "Cy", "Dee", "Eve", "Fay", "Gus", "Hal"};
  for (int i = 0; i < 8; ++i) room.push_back({names[i], static_cast<float>(i) / 4.0f - 1.0f, 1.0f + i});
  voice.setRoom(room);
  rig.heard({names, names + 8});
  ASSERT_EQ(voice.streams().size(), 8u);
  ASSERT_TRUE(voice.setMicOpen(true));
  ASSERT_TRUE(voice.setMonitor(true));
  rig.engine->update();

  auto const speech = tone(48000, 220.0f, 0.4f);
  auto const packets = encodeAll(speech);

  AllocationCounts capture, network, mixing;
  // The capture waits for room in the send queue, as a real microphone's
  // pace would give it: a full queue drops frames, and the sender must see
  // all of its counted ones however loaded the machine is.
  std::thread capturing([&] {
    capture = countOn(20, 300, [&](int i) {
      while (voice.sendQueue().size() + 1 >= voice::SendQueue::kSlots) std::this_thread::yield();
      rig.fake->feed("", speech.data() + (static_cast<std::size_t>(i) * 480) % speech.size(), 480);
    });
  });
  // Every 50th frame of a talker is lost: concealed on the way.
  std::vector<std::string> frames;
  for (int i = 0; i < 320; ++i)
    for (char const* name : names)
      frames.push_back(serverFrame(name, static_cast<std::uint16_t>(i + i / 50),
                                   packets[static_cast<std::size_t>(i) % packets.size()]));
  std::thread receiving([&] {
    network = countOn(20, 300, [&](int i) {
      for (std::size_t k = 0; k < 8; ++k) voice.receive(frames[static_cast<std::size_t>(i) * 8 + k]);
    });
  });
  unsigned const period = rig.fake->periodOf("");
  std::vector<float> out(2 * std::size_t{period});
  float loudest = 0.0f;
  std::thread mixer([&] {
    mixing = countOn(50, 1000, [&](int) {
      rig.fake->pull("", out.data(), period);
      for (float x : out) loudest = std::max(loudest, std::abs(x));
    });
  });
  capturing.join();
  receiving.join();
  mixer.join();
  quiet.done.wait(false);

  EXPECT_GT(loudest, 0.01f);
  EXPECT_EQ(capture.allocations, 0);
  EXPECT_EQ(capture.frees, 0);
  EXPECT_EQ(network.allocations, 0);
  EXPECT_EQ(network.frees, 0);
  EXPECT_EQ(mixing.allocations, 0);
  EXPECT_EQ(mixing.frees, 0);
  EXPECT_EQ(quiet.seen.allocations, 0);
  EXPECT_EQ(quiet.seen.frees, 0);
  rig.voice.reset();
}

TEST(VoiceAllocation, NoneOnTheVoiceThreadsAtTheVoiceRate) { noAllocationAtRate(0); }

// A device at 44.1 kHz: the voices pass the resampler on the mixing thread.
TEST(VoiceAllocation, NoneOnTheVoiceThreadsWhenTheMixIsResampled) { noAllocationAtRate(44100); }

}  // namespace
}  // namespace orv::test

#else

TEST(VoiceAllocation, CountedInThePlainBuildOnly) { GTEST_SKIP() << "the sanitizers allocate for themselves"; }

#endif
