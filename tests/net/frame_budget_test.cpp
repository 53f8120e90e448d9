// What one frame takes of a server's flood, and what a flood may leave
// waiting: each frame at least one message, then no more once its bytes or
// its time are spent; past the queue's bound in bytes the connection is
// ended as a loss, once.

#include <random>
#include <string>

#include <gtest/gtest.h>

#include "net_fixture.h"

namespace orv::test {
namespace {

using net::OnlineClient;

std::string chat(std::size_t index, std::size_t padding) {
  return nlohmann::json{{"t", "said"}, {"from", "S"}, {"text", std::to_string(index) + std::string(padding, ' ')}}
      .dump();
}

class FrameBudget : public NetTest {
 protected:
  FrameBudget() {
    client.frameBytes = 4096;
    client.frameClock = [this] {
      now += readCost;
      return now;
    };
  }
  // The index of the newest chat line handled, -1 for none.
  long newest() const {
    if (client.casinoChat.empty()) return -1;
    return std::stol(client.casinoChat.back().text);
  }

  double now = 0;
  double readCost = 0;
};

// Simulated servers: bursts of chat lines of random sizes, and a clock that
// moves a random step at each reading. Every frame takes the lines in order
// and without a gap, at least one while any waits, and stops only at the
// first line that spends its bytes or its time, or when none is left.
TEST_F(FrameBudget, EachFrameTakesInOrderUntilItsBytesOrTimeAreSpent) {
  signIn();
  constexpr int kSeeds = 2000;
  for (int seed = 1; seed <= kSeeds; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(static_cast<unsigned>(seed));
    client.casinoChat.clear();
    std::size_t sent = 0;
    std::vector<std::size_t> sizes;  // of each line sent, by index
    long expected = -1;
    std::uniform_int_distribution<int> burst(0, 12);
    for (int round = 0; round < 6; ++round) {
      int const n = burst(random);
      for (int i = 0; i < n; ++i) {
        // Mostly short lines, some long ones that spend the bytes.
        std::size_t const padding = random() % 8 == 0 ? random() % client.frameBytes : random() % 200;
        std::string const text = chat(sent++, padding);
        sizes.push_back(text.size());
        transport.text(text);
      }
      // The frames until the queue is empty, each checked.
      while (true) {
        std::size_t const waitingBefore = transport.queuedBytes();
        std::uint64_t const bytesBefore = client.receivedBytes;
        readCost = std::uniform_real_distribution<double>(0.0, OnlineClient::kFrameSeconds / 2)(random);
        double const started = now + readCost;  // the frame's first reading
        client.update(0.016);
        ASSERT_EQ(client.status, net::Status::Connected);
        std::uint64_t const taken = client.receivedBytes - bytesBefore;
        long const handled = newest() - expected;
        if (waitingBefore == 0) {
          ASSERT_EQ(taken, 0u);
          break;
        }
        ASSERT_GE(handled, 1) << "a frame takes at least one message";
        expected = newest();
        // Nothing past the line that spent the budget.
        ASSERT_LT(taken - sizes.at(static_cast<std::size_t>(expected)), client.frameBytes);
        bool const spent = taken >= client.frameBytes || now - started >= OnlineClient::kFrameSeconds;
        if (transport.queuedBytes() > 0) {
          ASSERT_TRUE(spent) << "stopped with bytes and time left";
          // Spent only with its last message: one fewer would have left
          // budget. Its time is n readings past the first.
          ASSERT_LT(now - started - readCost, OnlineClient::kFrameSeconds);
        }
      }
      ASSERT_EQ(expected, static_cast<long>(sent) - 1) << "every line taken, in order";
    }
  }
}

// A server that sends faster than the client takes: past the bound in
// bytes what waits is dropped and the connection is lost, said once; the
// socket's later messages are not queued, and the next connection starts
// clean.
TEST_F(FrameBudget, AQueuePastItsBoundInBytesEndsTheConnectionOnce) {
  signIn();
  std::string const big = chat(1, 6 * 1024 * 1024);
  std::size_t const fits = net::Transport::kMaxQueuedBytes / big.size();
  for (std::size_t i = 0; i < fits; ++i) transport.text(big);
  EXPECT_EQ(transport.queuedBytes(), fits * big.size());
  transport.text(big);  // one past the bound
  transport.text(chat(2, 0));
  EXPECT_EQ(transport.queuedBytes(), std::string(net::Transport::kFloodReason).size());
  client.update(0.016);
  EXPECT_EQ(client.status, net::Status::Lost);
  EXPECT_TRUE(client.casinoChat.empty());
  EXPECT_EQ(transport.closes, 1);
  auto const lines = logged("online: lost");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(net::Transport::kFloodReason), std::string::npos);

  connectNow();
  transport.text(chat(3, 0));
  EXPECT_GT(transport.queuedBytes(), 0u);
  client.update(0.016);
  EXPECT_EQ(client.status, net::Status::Connected);
}

// A flood past the bound while the player's resume awaits its answer: the
// connection is read on, nothing of the flood kept, until the answer comes
// (then the end) or the flood passes its own bound; without a session
// request waiting, the end comes at once.
TEST_F(FrameBudget, AnOverflowReadsOnForTheAnswerToTheSessionRequestOnly) {
  std::string const big = chat(1, 6 * 1024 * 1024);
  std::string const answer = R"({"t":"logged_in","name":"Ann","token":"t2"})";
  std::size_t const fits = net::Transport::kMaxQueuedBytes / big.size();
  struct Case {
    char const* what;
    bool resumed;
    std::size_t floodAfter;  // texts of the flood past the bound before the answer
    bool answered;           // the answer is taken before the end
  };
  Case const cases[] = {
      {"no session request", false, 1, false},
      {"the answer behind a little more flood", true, 2, true},
      {"the answer behind more than the drain takes", true, net::Transport::kMaxDrainBytes / big.size() + 2, false},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    connectNow();
    client.token = "t1";
    if (c.resumed) client.resume();
    for (std::size_t i = 0; i < fits + 1; ++i) transport.text(big);
    EXPECT_TRUE(transport.overflowed());
    EXPECT_EQ(transport.draining(), c.resumed);
    for (std::size_t i = 0; i < c.floodAfter; ++i) transport.text(big);
    transport.text(answer);
    transport.text(chat(2, 0));  // after the end: never queued
    EXPECT_FALSE(transport.draining());
    EXPECT_LE(transport.queuedBytes(), answer.size() + std::string(net::Transport::kFloodReason).size());
    client.update(0.016);
    EXPECT_EQ(client.status, net::Status::Lost);
    EXPECT_EQ(client.token, c.answered ? "t2" : "t1");
    EXPECT_TRUE(client.casinoChat.empty());
  }
}

}  // namespace
}  // namespace orv::test
