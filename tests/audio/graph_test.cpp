// The mixing graph of one engine: groups, attachment, channel conversion,
// and nodes that come and go while another thread reads.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <future>
#include <thread>

#include "audio/engine.h"
#include "audio/group.h"
#include "audio/sound_node.h"
#include "audio_fixtures.h"

namespace orv::audio {
namespace {

using test::ConstantSource;

std::vector<float> readFrames(Engine& engine, std::size_t frames) {
  std::vector<float> out(frames * 2);
  engine.commit();
  engine.read(out.data(), frames);
  return out;
}

// Counts its calls and remembers what it was given.
class Probe final : public Node {
 public:
  explicit Probe(Engine& engine) : Node(engine, 2, 2) {}
  bool process(float const* in, std::uint32_t inFrames, float* out, std::uint32_t outFrames) override {
    ++calls;
    lastInFrames = inFrames;
    lastIn = in[0];
    std::copy(in, in + 2 * outFrames, out);
    return inFrames > 0;
  }
  int calls = 0;
  std::uint32_t lastInFrames = 0;
  float lastIn = -1.0f;
};

TEST(Graph, EmptyEngineReadsSilenceAndCountsFrames) {
  Engine engine(48000);
  auto out = readFrames(engine, 1000);
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float x) { return x == 0.0f; }));
  EXPECT_EQ(engine.time(), 1000u);
  EXPECT_EQ(engine.smoothingFrames(), 480u);
}

TEST(Graph, EveryNodeIsProcessedOnEveryBlockWithSilenceWhenNothingPlays) {
  Engine engine(48000);
  auto probe = makeNode<Probe>(engine);  // attached to nothing at all
  auto fed = makeNode<Probe>(engine);
  ConstantSource source(0.25f, 1, 48000);
  auto sound = makeNode<SoundNode>(engine, source, 2);
  sound->attach(fed.get());
  fed->attach(&engine.endpoint());

  readFrames(engine, Engine::kBlock * 3);
  EXPECT_EQ(probe->calls, 3);
  EXPECT_EQ(probe->lastInFrames, 0u);
  EXPECT_EQ(fed->calls, 3);
  EXPECT_EQ(fed->lastInFrames, 0u);  // its sound is not playing
  EXPECT_EQ(fed->lastIn, 0.0f);

  sound->play();
  auto out = readFrames(engine, 10);
  EXPECT_EQ(fed->lastInFrames, 10u);
  EXPECT_FLOAT_EQ(out[0], 0.25f);
  EXPECT_FLOAT_EQ(out[19], 0.25f);
}

TEST(Graph, GroupGainGlidesLinearlyOverTenMillisecondsAndMayExceedOne) {
  Engine engine(48000);
  auto group = makeNode<Group>(engine);
  group->attach(&engine.endpoint());
  ConstantSource source(0.5f, 2, 48000);
  auto sound = makeNode<SoundNode>(engine, source, 2);
  sound->attach(group.get());
  sound->play();
  readFrames(engine, 100);

  group->setGain(0.0f);
  auto out = readFrames(engine, 600);
  EXPECT_NEAR(out[2 * 0], 0.5f * (1.0f - 1.0f / 480), 1e-4);
  EXPECT_NEAR(out[2 * 239], 0.25f, 1e-3);
  EXPECT_FLOAT_EQ(out[2 * 479], 0.0f);
  EXPECT_FLOAT_EQ(out[2 * 599 + 1], 0.0f);

  group->setGain(3.0f);
  out = readFrames(engine, 600);
  EXPECT_FLOAT_EQ(out[2 * 599], 1.5f);

  group->setGain(std::nanf(""));
  out = readFrames(engine, 600);
  EXPECT_FLOAT_EQ(out[2 * 599], 0.0f);
}

TEST(Graph, AttachMovesTheConnectionAndRefusesLoops) {
  Engine engine(48000);
  auto a = makeNode<Probe>(engine);
  auto b = makeNode<Probe>(engine);
  a->attach(&engine.endpoint());
  b->attach(&engine.endpoint());
  ConstantSource source(1.0f, 2, 48000);
  auto sound = makeNode<SoundNode>(engine, source, 2);
  sound->play();

  sound->attach(a.get());
  readFrames(engine, 8);
  EXPECT_EQ(a->lastInFrames, 8u);
  EXPECT_EQ(b->lastInFrames, 0u);

  sound->attach(b.get());
  readFrames(engine, 8);
  EXPECT_EQ(a->lastInFrames, 0u);
  EXPECT_EQ(b->lastInFrames, 8u);

  b->attach(a.get());
  a->attach(b.get());  // would close a loop
  EXPECT_EQ(a->target(), &engine.endpoint());
  EXPECT_EQ(readFrames(engine, 4)[0], 1.0f);
}

TEST(Graph, MonoOutputGoesToBothSidesAndStereoIntoMonoIsAveraged) {
  Engine engine(48000);
  ConstantSource mono(0.3f, 1, 48000);
  auto toBoth = makeNode<SoundNode>(engine, mono, 1);
  toBoth->attach(&engine.endpoint());
  toBoth->play();
  auto out = readFrames(engine, 4);
  EXPECT_FLOAT_EQ(out[0], 0.3f);
  EXPECT_FLOAT_EQ(out[1], 0.3f);
  toBoth->stop();

  class Split final : public Node {  // stereo source of (0.2, 0.6)
   public:
    explicit Split(Engine& e) : Node(e, 0, 2) {}
    bool process(float const*, std::uint32_t, float* out, std::uint32_t frames) override {
      for (std::uint32_t f = 0; f < frames; ++f) {
        out[2 * f] = 0.2f;
        out[2 * f + 1] = 0.6f;
      }
      return true;
    }
  };
  class MonoPass final : public Node {
   public:
    explicit MonoPass(Engine& e) : Node(e, 1, 1) {}
    bool process(float const* in, std::uint32_t inFrames, float* out, std::uint32_t frames) override {
      std::copy(in, in + frames, out);
      return inFrames > 0;
    }
  };
  auto split = makeNode<Split>(engine);
  auto pass = makeNode<MonoPass>(engine);
  split->attach(pass.get());
  pass->attach(&engine.endpoint());
  out = readFrames(engine, 4);
  EXPECT_FLOAT_EQ(out[0], 0.4f);
  EXPECT_FLOAT_EQ(out[7], 0.4f);
}

// Every depth sums its feeders whatever their order, channels and silence:
// the first producer into a sum writes it, the others add to it.
TEST(Graph, SumsOfManyFeedersAtEveryDepth) {
  Engine engine(48000);
  auto top = makeNode<Group>(engine);
  auto inner = makeNode<Group>(engine);
  top->attach(&engine.endpoint());
  inner->attach(top.get());
  inner->setGain(2.0f);
  ConstantSource a(0.01f, 1, 48000), b(0.02f, 2, 48000), c(0.04f, 1, 48000), d(0.08f, 2, 48000);
  auto silent = makeNode<SoundNode>(engine, a, 2);  // never played: feeds nothing
  auto mono = makeNode<SoundNode>(engine, a, 1);    // 1 channel into 2
  auto stereo = makeNode<SoundNode>(engine, b, 2);
  auto deep = makeNode<SoundNode>(engine, c, 2);
  auto deeper = makeNode<SoundNode>(engine, d, 2);
  silent->attach(top.get());
  mono->attach(top.get());
  stereo->attach(top.get());
  deep->attach(inner.get());
  deeper->attach(inner.get());
  for (auto* n : {mono.get(), stereo.get(), deep.get(), deeper.get()}) n->play();
  readFrames(engine, 480);             // the inner gain's glide
  auto out = readFrames(engine, 700);  // two blocks
  float const expected = 0.01f + 0.02f + 2.0f * (0.04f + 0.08f);
  EXPECT_NEAR(out[0], expected, 1e-6);
  EXPECT_NEAR(out[2 * 699 + 1], expected, 1e-6);

  stereo->stop();  // the first feeder falls silent: the next one writes the sum
  mono->stop();
  out = readFrames(engine, 4);
  EXPECT_NEAR(out[7], 2.0f * 0.12f, 1e-6);
}

// Sounds are made, attached, played and destroyed on this thread, a commit
// a round, while another thread reads the engine the whole time.
TEST(Graph, NodesComeAndGoWhileAnotherThreadReads) {
  Engine engine(48000);
  auto group = makeNode<Group>(engine);
  group->attach(&engine.endpoint());
  engine.commit();
  std::atomic<bool> done{false};
  std::atomic<int> reads{0};
  std::thread reader([&] {
    std::vector<float> out(2 * 256);
    while (!done.load()) {
      engine.read(out.data(), 256);
      reads.fetch_add(1);
    }
  });
  ConstantSource source(0.1f, 1, 44100);
  for (int i = 0; i < 300; ++i) {
    auto sound = makeNode<SoundNode>(engine, source, 2);
    sound->attach(group.get());
    sound->play();
    if (i % 3 == 0) group->setGain(static_cast<float>(i % 7) / 7.0f);
    engine.commit();
    if (i % 50 == 0) {
      int seen = reads.load();
      while (reads.load() < seen + 2) std::this_thread::yield();
    }
  }
  done.store(true);
  reader.join();
  EXPECT_GT(reads.load(), 0);
}

// Holds the reading thread inside its read until released, and tells when it
// is freed.
class Gate final : public Node {
 public:
  Gate(Engine& engine, std::atomic<bool>& inside, std::atomic<bool>& open, std::atomic<bool>& freed)
      : Node(engine, 0, 2), inside_(inside), open_(open), freed_(freed) {}
  ~Gate() override { freed_.store(true); }
  bool process(float const*, std::uint32_t, float*, std::uint32_t) override {
    inside_.store(true);
    while (!open_.load()) std::this_thread::yield();
    return false;
  }

 private:
  std::atomic<bool>& inside_;
  std::atomic<bool>& open_;
  std::atomic<bool>& freed_;
};

// Graph changes wait for no mix: a node freed while a read is using it is
// kept until that read is over, and freed by a later commit.
TEST(Graph, FreedNodesOutliveTheReadInProgressWithoutWaitingForIt) {
  Engine engine(48000);
  std::atomic<bool> inside{false}, open{false}, freed{false};
  auto gate = makeNode<Gate>(engine, inside, open, freed);
  gate->attach(&engine.endpoint());
  engine.commit();
  std::thread reader([&] {
    std::vector<float> out(2 * 64);
    engine.read(out.data(), 64);
  });
  while (!inside.load()) std::this_thread::yield();

  auto changes = std::async(std::launch::async, [&] {
    gate.reset();
    ConstantSource source(0.5f, 1, 48000);
    auto sound = makeNode<SoundNode>(engine, source, 2);
    sound->attach(&engine.endpoint());
    engine.commit();
    sound.reset();
    engine.commit();
  });
  bool returned = changes.wait_for(std::chrono::seconds(2)) == std::future_status::ready;
  EXPECT_TRUE(returned) << "a commit waited for the mix";
  EXPECT_FALSE(freed.load()) << "freed under the read";
  open.store(true);
  reader.join();
  changes.wait();
  engine.commit();
  EXPECT_TRUE(freed.load());
}

}  // namespace
}  // namespace orv::audio
