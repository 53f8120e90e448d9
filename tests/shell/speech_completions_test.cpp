#include "speech_completions.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace orv::shell {
namespace {

void* token(std::size_t n) { return reinterpret_cast<void*>(n); }

TEST(SpeechCompletions, ReportsEachMessageOnceWhenItEnds) {
  SpeechCompletions c;
  EXPECT_FALSE(c.queued(1, token(10)));
  EXPECT_FALSE(c.queued(2, token(20)));
  EXPECT_EQ(c.ended(2), token(20));
  EXPECT_EQ(c.ended(1), token(10));
  EXPECT_EQ(c.ended(1), nullptr);  // a repeated event
}

TEST(SpeechCompletions, AnEndBeforeTheNumberIsKnownIsKeptForIt) {
  SpeechCompletions c;
  EXPECT_EQ(c.ended(5), nullptr);
  EXPECT_TRUE(c.queued(5, token(50)));  // the caller reports at once
  EXPECT_EQ(c.ended(5), nullptr);
  // An old number that was never queued here is not kept forever.
  EXPECT_EQ(c.ended(3), nullptr);
  EXPECT_FALSE(c.queued(6, token(60)));
  EXPECT_EQ(c.ended(6), token(60));
}

TEST(SpeechCompletions, TheHostsOwnTextsEndWithoutReport) {
  SpeechCompletions c;
  EXPECT_FALSE(c.queued(1, nullptr));
  EXPECT_EQ(c.ended(1), nullptr);
}

// The library's thread reports ends while the main thread queues: every
// token comes out exactly once, whichever side is first.
TEST(SpeechCompletions, EveryTokenIsReportedExactlyOnceAcrossThreads) {
  constexpr std::size_t kMessages = 2000;
  SpeechCompletions c;
  std::vector<std::atomic<int>> reports(kMessages + 1);
  std::atomic<std::size_t> sent{0};
  std::thread events([&] {
    for (std::size_t id = 1; id <= kMessages; ++id) {
      while (sent.load() + 1 < id) std::this_thread::yield();  // the server numbers in order
      if (void* t = c.ended(id)) ++reports[reinterpret_cast<std::size_t>(t)];
    }
  });
  for (std::size_t id = 1; id <= kMessages; ++id) {
    if (c.queued(id, token(id))) ++reports[id];
    sent.store(id);
  }
  events.join();
  for (std::size_t id = 1; id <= kMessages; ++id) EXPECT_EQ(reports[id].load(), 1) << id;
}

}  // namespace
}  // namespace orv::shell
