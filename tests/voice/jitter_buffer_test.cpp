// The playout of one voice: when it starts, how its target delay grows and
// shrinks, skipping and dropping, and where the delay settles under a
// connection with jitter and losses.

#include <gtest/gtest.h>

#include <numeric>
#include <random>

#include "voice/jitter_buffer.h"
#include "voice_fixture.h"

namespace orv::test {
namespace {

using voice::JitterBuffer;

constexpr int kPacket = 480;

struct Playout {
  FakeClock clock;
  JitterBuffer buffer{clock};
  std::vector<float> out = std::vector<float>(kPacket);
  int next = 0;  // the value of the next sample pushed

  void packets(int count) {
    for (int p = 0; p < count; ++p) {
      std::vector<float> block(kPacket);
      std::iota(block.begin(), block.end(), static_cast<float>(next));
      next += kPacket;
      buffer.push(block.data(), kPacket);
    }
  }
  bool heard() {
    buffer.read(out.data(), out.size());
    return std::any_of(out.begin(), out.end(), [](float v) { return v != 0.0f; });
  }
  // Plays one packet out, then leaves the buffer dry `late` ms after it.
  void underrunAfter(std::int64_t late) {
    packets(3);
    while (buffer.buffered() > 0) heard();
    clock.advance(late);
    heard();
  }
};

TEST(JitterBuffer, ANewStreamStaysSilentUntilThreePacketsAreBuffered) {
  Playout p;
  p.packets(2);
  EXPECT_FALSE(p.heard());
  EXPECT_FALSE(p.buffer.playing());
  EXPECT_EQ(p.buffer.buffered(), 960u);
  p.packets(1);
  EXPECT_TRUE(p.heard());
  EXPECT_EQ(p.out[1], 1.0f);
  EXPECT_EQ(p.out.back(), 479.0f);
  EXPECT_TRUE(p.buffer.playing());
}

TEST(JitterBuffer, OnlyAnUnderrunSoonAfterAPacketRaisesTheTarget) {
  struct {
    std::int64_t late;
    std::int64_t target;
  } const cases[] = {{0, 1920}, {20, 1920}, {39, 1920}, {40, 1440}, {100, 1440}};
  for (auto const& c : cases) {
    SCOPED_TRACE(c.late);
    Playout p;
    p.underrunAfter(c.late);
    EXPECT_FALSE(p.buffer.playing());
    EXPECT_EQ(p.buffer.targetDelay(), c.target);
  }
}

TEST(JitterBuffer, TheTargetNeverPassesOneHundredTwentyMilliseconds) {
  Playout p;
  for (int i = 0; i < 30; ++i) {
    // Refill to the target, then run dry right after the last packet.
    while (!p.buffer.playing() || p.buffer.buffered() > 0) {
      if (!p.buffer.playing()) p.packets(1);
      p.heard();
    }
    p.heard();
  }
  EXPECT_EQ(p.buffer.targetDelay(), JitterBuffer::kMaxDelay);
}

TEST(JitterBuffer, TenSecondsWithoutAnUnderrunLowerTheTargetOnceAndNeverBelowTwentyMilliseconds) {
  Playout p;
  p.packets(3);
  int reads = 0;
  auto play = [&](int periods) {
    for (int i = 0; i < periods; ++i, ++reads) {
      p.packets(1);
      ASSERT_TRUE(p.heard()) << "read " << reads;
    }
  };
  play(1000);  // exactly 10 s: not yet
  EXPECT_EQ(p.buffer.targetDelay(), 1440);
  play(1);
  EXPECT_EQ(p.buffer.targetDelay(), 960);
  play(3000);
  EXPECT_EQ(p.buffer.targetDelay(), 960);
}

TEST(JitterBuffer, FarMoreThanTheTargetBufferedSkipsToTheTarget) {
  Playout p;
  std::vector<float> block(6300);
  std::iota(block.begin(), block.end(), 0.0f);
  p.buffer.push(block.data(), 6300);
  ASSERT_TRUE(p.heard());
  EXPECT_EQ(p.out.front(), 6300.0f - 1440.0f);  // the oldest 4860 samples are skipped
  EXPECT_EQ(p.buffer.buffered(), 1440u - kPacket);
}

TEST(JitterBuffer, ABlockThatWouldHoldMoreThanOneSecondIsDroppedWhole) {
  Playout p;
  std::vector<float> second(48000, 0.5f);
  EXPECT_TRUE(p.buffer.push(second.data(), 47800));
  EXPECT_FALSE(p.buffer.push(second.data(), 201));
  EXPECT_EQ(p.buffer.buffered(), 47800u);
  EXPECT_TRUE(p.buffer.push(second.data(), 200));
  EXPECT_EQ(p.buffer.buffered(), 48000u);
}

// A talker 60 s long over one ordered connection: every packet is late by 0
// to 20 ms (never overtaking the one before, as over TCP) and 2 % never
// arrive. Losses are made up by the decoder from the gaps in the numbers, so
// the added delay stays small.
TEST(JitterBuffer, WithJitterAndLossesTheDelaySettlesAtOrBelowSixtyMilliseconds) {
  VoiceRig rig({.start = false});
  rig.voice->setRoom({{"Ann", 0.0f, 1.0f}});
  rig.heard({"Ann"});
  auto const stream = rig.voice->streams().at("ann");
  auto const packets = encodeAll(tone(48000, 300.0f, 0.3f));

  std::minstd_rand script(2024);
  std::uniform_int_distribution<int> jitter(0, 20);
  std::uniform_int_distribution<int> percent(0, 99);
  struct Arrival {
    std::int64_t at;
    std::uint16_t sequence;
  };
  std::vector<Arrival> arrivals;
  std::int64_t last = 0;
  int lost = 0;
  for (int i = 0; i < 6000; ++i) {
    last = std::max(last, std::int64_t{10} * i + jitter(script));
    if (percent(script) < 2) {
      ++lost;
      continue;
    }
    arrivals.push_back({last, static_cast<std::uint16_t>(i)});
  }
  ASSERT_GT(lost, 80);

  std::int64_t const start = rig.clock.ms.load();
  std::vector<float> out(kPacket);
  std::size_t next = 0;
  double delaySum = 0;
  int reads = 0;
  std::int64_t highestTarget = 0;
  for (std::int64_t t = 0; t <= 60000; ++t) {
    rig.clock.ms.store(start + t);
    for (; next < arrivals.size() && arrivals[next].at <= t; ++next) {
      auto const& a = arrivals[next];
      rig.voice->receive(serverFrame("Ann", a.sequence, packets[a.sequence % packets.size()]));
    }
    if (t % 10 != 0) continue;
    if (t >= 40000) {
      delaySum += static_cast<double>(stream->playout->buffered()) / 48.0;
      ++reads;
      highestTarget = std::max(highestTarget, stream->playout->targetDelay());
    }
    stream->read(out.data(), out.size());
  }
  double const delay = delaySum / reads;
  EXPECT_LE(delay, 60.0);
  EXPECT_LE(highestTarget, 2880);  // 60 ms
  RecordProperty("settled_delay_ms", std::to_string(delay));
}

}  // namespace
}  // namespace orv::test
