/*
 * Exercises a ring of interleaved float frames, first on one thread and then between two. Lengths
 * and positions count frames, not samples. A write takes what fits and a read gives what is there,
 * each returning that count, so a caller has to carry on from the count it got back.
 */
#include "audio/ring_buffer.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace orv::audio {
namespace {

TEST(RingBuffer, WrapsAroundAndKeepsItsCapacity) {
  RingBuffer ring(2, 5);
  std::vector<float> in = {1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6};
  EXPECT_EQ(ring.write(in.data(), 6), 5u);  // full after five frames
  EXPECT_EQ(ring.writable(), 0u);
  std::vector<float> out(12, 0.0f);
  EXPECT_EQ(ring.read(out.data(), 3), 3u);
  EXPECT_EQ(out[4], 3.0f);
  EXPECT_EQ(ring.write(in.data() + 10, 1), 1u);  // frame 6 wraps to the start
  // Ten frames are asked for though out holds six; only three are left, 5 - 3 + 1.
  EXPECT_EQ(ring.read(out.data(), 10), 3u);
  EXPECT_EQ((std::vector<float>(out.begin(), out.begin() + 6)),
            (std::vector<float>{4, 4, 5, 5, 6, 6}));
  // Positions are running totals that do not wrap at the capacity of 5.
  EXPECT_EQ(ring.readPosition(), 6u);
  EXPECT_EQ(ring.writePosition(), 6u);
}

// The target is an absolute position: skipping to 2 drops the values 1 and 2.
TEST(RingBuffer, SkipToDropsOnlyWhatWasWritten) {
  RingBuffer ring(1, 8);
  std::vector<float> in = {1, 2, 3, 4};
  ring.write(in.data(), 4);
  ring.skipTo(2);
  float x = 0;
  ring.read(&x, 1);
  EXPECT_EQ(x, 3.0f);
  ring.skipTo(100);  // beyond what was written: clamp
  EXPECT_EQ(ring.readable(), 0u);
  ring.skipTo(1);  // behind the reader: nothing
  EXPECT_EQ(ring.readPosition(), 4u);
}

// One producer and one consumer thread see every frame once, in order.
TEST(RingBuffer, CarriesAStreamBetweenTwoThreads) {
  RingBuffer ring(2, 64);
  constexpr int kFrames = 200000;
  std::thread producer([&] {
    std::vector<float> chunk(2 * 37);
    int next = 0;
    while (next < kFrames) {
      int n = std::min(37, kFrames - next);
      // Frame numbers up to 200000 are exact in a float, so the consumer can compare for equality.
      for (int i = 0; i < n; ++i) chunk[2 * i] = chunk[2 * i + 1] = static_cast<float>(next + i);
      std::size_t wrote = ring.write(chunk.data(), n);
      next += static_cast<int>(wrote);
      if (wrote == 0) std::this_thread::yield();
    }
  });
  std::vector<float> chunk(2 * 29);
  int expected = 0;
  // A mismatch is only noted, since leaving the loop early could strand the producer on a full
  // ring and block the join.
  bool ordered = true;
  while (expected < kFrames) {
    std::size_t got = ring.read(chunk.data(), 29);
    for (std::size_t i = 0; i < got; ++i) {
      ordered = ordered && chunk[2 * i] == static_cast<float>(expected) &&
                chunk[2 * i + 1] == static_cast<float>(expected);
      ++expected;
    }
    if (got == 0) std::this_thread::yield();
  }
  producer.join();
  EXPECT_TRUE(ordered);
}

}  // namespace
}  // namespace orv::audio
