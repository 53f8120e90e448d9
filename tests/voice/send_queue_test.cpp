// The queue between the capture thread and the sending thread.

#include <gtest/gtest.h>

#include <thread>

#include "voice/send_queue.h"

namespace orv::voice {
namespace {

// Every byte of a frame is its tag, so a test can tell from the content which frame came out.
void put(SendQueue& q, unsigned char tag, std::size_t length = 3) {
  std::vector<unsigned char> frame(length, tag);
  q.put(frame.data(), frame.size());
}

TEST(SendQueue, TheTwentyFirstFramePushesOutTheFirst) {
  SendQueue q;
  for (unsigned char i = 1; i <= 21; ++i) put(q, i);
  EXPECT_EQ(q.size(), 20u);
  std::string out;
  out.reserve(SendQueue::kSlotBytes);
  // Frames 2 to 21 remain, oldest first; tag 1 was displaced by the put of 21.
  for (unsigned char i = 2; i <= 21; ++i) {
    ASSERT_TRUE(q.take(out));
    EXPECT_EQ(out, std::string(3, static_cast<char>(i)));
  }
  // The longest frame tested, filling a slot exactly, must come out at full length.
  put(q, 9, SendQueue::kSlotBytes);
  ASSERT_TRUE(q.take(out));
  EXPECT_EQ(out.size(), SendQueue::kSlotBytes);
}

TEST(SendQueue, StoppingWakesAWaitingSenderAndDropsWhatIsQueued) {
  SendQueue q;
  std::string out;
  bool taken = true;
  // The thread may reach take before or after stop; either way it must return false, and join
  // makes reading `taken` race-free.
  std::thread sender([&] { taken = q.take(out); });
  q.stop();
  sender.join();
  EXPECT_FALSE(taken);
  put(q, 1);
  EXPECT_FALSE(q.take(out));
}

}  // namespace
}  // namespace orv::voice
