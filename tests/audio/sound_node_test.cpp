// The playing voice: state changes seen at once, ends and replays, loop
// ranges, rate conversion and pitch, exact scheduled starts, gains and pan.

#include "audio/sound_node.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "audio/buffer_source.h"
#include "audio/engine.h"
#include "audio_fixtures.h"

namespace orv::audio {
namespace {

// One sound attached straight to an engine's endpoint. Both read helpers commit first, so changes
// made since the last read are in place for the next.
struct Voice {
  explicit Voice(std::vector<float> samples, unsigned channels = 1, unsigned rate = 48000,
                 unsigned outputs = 2)
      : data(std::make_shared<std::vector<float>>(std::move(samples))),
        source(data, data->data(), data->size() / channels, channels, rate),
        node(makeNode<SoundNode>(engine, source, outputs)) {
    node->attach(&engine.endpoint());
  }
  // Left channel of the next `frames` frames.
  std::vector<float> left(std::size_t frames) {
    std::vector<float> out(frames * 2), l(frames);
    engine.commit();
    engine.read(out.data(), frames);
    for (std::size_t i = 0; i < frames; ++i) l[i] = out[2 * i];
    return l;
  }
  std::vector<float> stereo(std::size_t frames) {
    std::vector<float> out(frames * 2);
    engine.commit();
    engine.read(out.data(), frames);
    return out;
  }

  // The order of declaration matters: the source is built over data and the node over engine and
  // source, and the node is destroyed before them.
  Engine engine{48000};
  std::shared_ptr<std::vector<float>> data;
  BufferSource source;
  NodePtr<SoundNode> node;
};

// The flags change on the calling thread before anything is committed or read. Stopping is not
// ending, so atEnd() stays false until the samples run out, and a new play() clears it at once.
TEST(SoundNode, PlayAndStopShowAtOnceAndAnEndedSoundReplaysFromTheStart) {
  Voice v(test::ramp(100, 0.01f));
  EXPECT_FALSE(v.node->isPlaying());
  v.node->play();
  EXPECT_TRUE(v.node->isPlaying());
  v.node->stop();
  EXPECT_FALSE(v.node->isPlaying());
  EXPECT_FALSE(v.node->atEnd());

  v.node->play();
  auto out = v.left(300);
  EXPECT_FLOAT_EQ(out[99], 0.99f);
  EXPECT_EQ(out[100], 0.0f);
  EXPECT_TRUE(v.node->atEnd());
  EXPECT_FALSE(v.node->isPlaying());

  v.node->play();
  EXPECT_FALSE(v.node->atEnd());
  out = v.left(3);
  EXPECT_FLOAT_EQ(out[1], 0.01f);
}

TEST(SoundNode, StopRewindsAndSeekMoves) {
  Voice v(test::ramp(1000, 0.001f));
  v.node->play();
  v.left(200);
  v.node->stop();
  v.node->play();
  EXPECT_FLOAT_EQ(v.left(2)[1], 0.001f);
  // A seek works on the playing voice: two frames had been heard, yet the next one is sample 500.
  v.node->seek(500);
  EXPECT_FLOAT_EQ(v.left(1)[0], 0.5f);
}

// The range leaves out its end: sample 65 is followed by 33, and one round is 33 frames.
TEST(SoundNode, LoopsTheMiddleThirdAfterPlayingIntoIt) {
  Voice v(test::ramp(100, 1.0f));
  v.source.setLoopRange(33, 66);
  v.source.setLooping(true);
  v.node->play();
  // The way to the loop's end, two rounds and one frame more, which leaves the voice at sample 34
  // when looping is switched off.
  auto out = v.left(66 + 33 * 2 + 1);
  EXPECT_EQ(out[65], 65.0f);
  EXPECT_EQ(out[66], 33.0f);   // back to the loop start
  EXPECT_EQ(out[98], 65.0f);
  EXPECT_EQ(out[99], 33.0f);
  EXPECT_TRUE(v.node->isPlaying());
  v.source.setLooping(false);  // plays on to the end of the buffer
  v.left(200);
  EXPECT_TRUE(v.node->atEnd());
}

// The source advances by its rate over the engine's, times the pitch, with linear interpolation
// between samples. At 24000 Hz the step is 0.5, so frame 3 falls at 1.5; at pitch 2 the step is 2,
// so frame 49 is sample 98.
TEST(SoundNode, ConvertsTheSourceRateAndAppliesPitch) {
  {
    Voice v(test::ramp(100, 1.0f), 1, 24000);
    v.node->play();
    auto out = v.left(400);
    EXPECT_FLOAT_EQ(out[1], 0.5f);
    EXPECT_FLOAT_EQ(out[3], 1.5f);
    EXPECT_FLOAT_EQ(out[198], 99.0f);
    EXPECT_EQ(out[200], 0.0f);
    EXPECT_TRUE(v.node->atEnd());
  }
  {
    Voice v(test::ramp(100, 1.0f));
    v.node->setPitch(2.0f);
    v.node->play();
    auto out = v.left(100);
    EXPECT_FLOAT_EQ(out[10], 20.0f);
    EXPECT_FLOAT_EQ(out[49], 98.0f);
    EXPECT_EQ(out[51], 0.0f);
  }
}

TEST(SoundNode, AScheduledStartBeginsOnItsExactFrame) {
  Voice v(std::vector<float>(2000, 0.5f));
  v.left(100);
  // The start is given on the engine's own clock. The 100 frames read before it make that clock
  // differ from zero, so a start counted from elsewhere would miss frame 700.
  v.node->setStartFrame(v.engine.time() + 700);
  v.node->play();
  auto out = v.left(1000);
  EXPECT_EQ(out[699], 0.0f);
  EXPECT_FLOAT_EQ(out[700], 0.5f);
}

// The volume moves in a straight line over 480 frames, so after 240 of them it is 0.75. The fade
// is a separate factor on top of it: half a fade at volume 0.5 is heard as 0.25.
TEST(SoundNode, VolumeGlidesAndFadeIsLinearFromTheCurrentLevel) {
  Voice v(std::vector<float>(48000, 1.0f));
  v.node->play();
  v.node->setVolume(0.5f);
  auto out = v.left(500);
  EXPECT_NEAR(out[239], 0.75f, 1e-3);
  EXPECT_FLOAT_EQ(out[499], 0.5f);

  v.node->fadeTo(0.0f, 1000);
  out = v.left(500);
  EXPECT_NEAR(out[499], 0.25f, 1e-3);  // halfway through the fade
  v.node->fadeTo(1.0f, 100);           // from the level reached, not from 1
  out = v.left(200);
  // The fade factor climbs from 0.5 to 1 in 100 steps of 0.005, each heard as 0.0025 at volume
  // 0.5.
  EXPECT_NEAR(out[0], 0.25f + 0.25f / 100, 1e-3);
  EXPECT_FLOAT_EQ(out[199], 0.5f);
}

// The pan only ever lowers the far side, by its own amount: -0.25 leaves 0.75 on the right, and
// the centre keeps both sides whole.
TEST(SoundNode, BalancePanScalesOneSide) {
  struct Case {
    float pan, left, right;
  };
  for (Case c : {Case{0.5f, 0.5f, 1.0f}, Case{-1.0f, 1.0f, 0.0f}, Case{1.0f, 0.0f, 1.0f},
                 Case{-0.25f, 1.0f, 0.75f}, Case{0.0f, 1.0f, 1.0f}}) {
    Voice v(std::vector<float>(1000, 0.8f));
    v.node->setPan(c.pan);
    v.node->play();
    auto out = v.stereo(10);
    EXPECT_FLOAT_EQ(out[18], 0.8f * c.left) << c.pan;
    EXPECT_FLOAT_EQ(out[19], 0.8f * c.right) << c.pan;
  }
}

TEST(SoundNode, StereoToMonoAveragesAndSixteenBitIsScaled) {
  // The single output averages 0.2 and 0.6 to 0.4, and the endpoint then gives that to both sides.
  Voice v({0.2f, 0.6f, 0.2f, 0.6f}, 2, 48000, 1);
  v.node->play();
  auto out = v.stereo(2);
  EXPECT_FLOAT_EQ(out[0], 0.4f);
  EXPECT_FLOAT_EQ(out[3], 0.4f);

  Engine engine(48000);
  // Samples are divided by 32768, so 16384 becomes 0.5 and the lowest value exactly -1.
  auto pcm = std::make_shared<std::vector<short>>(std::vector<short>{16384, -32768});
  BufferSource source(pcm, pcm->data(), 2, 1, 48000);
  auto node = makeNode<SoundNode>(engine, source, 2);
  node->attach(&engine.endpoint());
  node->play();
  std::vector<float> samples(4);
  engine.commit();
  engine.read(samples.data(), 2);
  EXPECT_FLOAT_EQ(samples[0], 0.5f);
  EXPECT_FLOAT_EQ(samples[3], -1.0f);
}

// Another thread reads the engine while this one replays a short sound the
// moment it ends: every play is heard whole, from its first frame, once.
TEST(SoundNode, PlaysRacingTheEndAreNeverLost) {
  Voice v(std::vector<float>(50, 0.5f));
  std::atomic<bool> done{false};
  std::atomic<int> heard{0};
  // One commit makes the attachment known before the reader starts; the plays below have to be
  // heard without another.
  v.engine.commit();
  std::thread reader([&] {
    std::vector<float> out(2 * 64);
    while (!done.load()) {
      v.engine.read(out.data(), 64);
      // Silence is 0 and every sample of the sound is exactly 0.5, so counting 0.5 counts what was
      // heard, on both channels.
      heard.fetch_add(static_cast<int>(std::count(out.begin(), out.end(), 0.5f)));
    }
  });
  int ended = 0;
  for (int i = 0; i < 500; ++i) {
    v.node->play();
    // The deadline turns a lost play into a wrong count instead of an endless wait.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!v.node->atEnd() && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    ended += v.node->atEnd() && !v.node->isPlaying();
  }
  done.store(true);
  // The end can show before the reader has added its last block, so the total is complete only
  // after the join.
  reader.join();
  EXPECT_EQ(ended, 500);
  EXPECT_EQ(heard.load(), 500 * 50 * 2);
}

}  // namespace
}  // namespace orv::audio
