// The panner without binaural rendering: the balance law with positions
// behind folded to the front, the distance, and the stereo form.

#include "audio/panner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

#include "audio/buffer_source.h"
#include "audio/engine.h"
#include "audio/sound_node.h"
#include "audio_fixtures.h"

namespace orv {
namespace {

using test::Placed;

// A pan beyond 1 or -1 folds back as 2 - 1.5 = 0.5, or -2 + 1.25 = -0.75, and then only the side
// turned away from is lowered, by the folded amount. The last of four frames already has the full
// balance, so a pan set before the first read takes hold without a glide.
TEST(Panner, PlainPanIsALinearBalanceWithBehindFolded) {
  struct Case {
    float pan, left, right;
  };
  for (Case c : {Case{0.5f, 0.5f, 1.0f}, Case{-1.0f, 1.0f, 0.0f}, Case{1.5f, 0.5f, 1.0f},
                 Case{2.0f, 1.0f, 1.0f}, Case{-2.0f, 1.0f, 1.0f}, Case{-1.25f, 1.0f, 0.25f}}) {
    Placed p;
    p.panner.setPan(c.pan);
    auto out = p.read(4);
    EXPECT_NEAR(out[6], 0.8f * c.left, 1e-6) << c.pan;
    EXPECT_NEAR(out[7], 0.8f * c.right, 1e-6) << c.pan;
  }
}

// Finite values clamp to -2..2 for the pan and 0..200 for the distance. Minus infinity does not
// clamp to the lower end; like NaN it gives pan 0 and distance 1.
TEST(Panner, SettersClampAndTurnNonFiniteValuesNeutral) {
  Placed p;
  struct Case {
    float in, pan, distance;
  };
  for (Case c : {Case{7.0f, 2.0f, 7.0f}, Case{-1.0f, -1.0f, 0.0f}, Case{500.0f, 2.0f, 200.0f},
                 Case{NAN, 0.0f, 1.0f}, Case{-INFINITY, 0.0f, 1.0f}}) {
    p.panner.setPan(c.in);
    p.panner.setDistance(c.in);
    EXPECT_EQ(p.panner.pan(), c.pan) << c.in;
    EXPECT_EQ(p.panner.distance(), c.distance) << c.in;
  }
}

TEST(Panner, PanChangesGlideOverTenMilliseconds) {
  Placed p;
  // Frames must be heard at pan 0 first, or the new pan would apply at once instead of gliding.
  p.read(10);
  p.panner.setPan(1.0f);
  auto out = p.read(480);
  EXPECT_GT(out[0], 0.7f);                 // barely moved after one frame
  EXPECT_NEAR(out[2 * 479], 0.8f * std::exp(-1.0f), 0.01f);  // one time constant
  out = p.read(4800);
  // By now 5280 frames, eleven time constants, have passed. A pure exponential would still leave
  // about 0.00001, so exact zero shows that the glide ends on its target.
  EXPECT_EQ(out[2 * 4799], 0.0f);
}

TEST(Panner, DistanceAttenuatesAndDarkens) {
  Placed near;
  near.panner.setDistance(0.5f);
  EXPECT_FLOAT_EQ(near.read(100)[198], 0.8f);

  Placed far;
  // The level is 1 / (1 + 0.3 (d - 1)), here 1 / 1.3, while a distance below 1, as above, leaves
  // it whole.
  far.panner.setDistance(2.0f);
  auto out = far.read(1000);
  EXPECT_NEAR(out[2 * 999], 0.8f / 1.3f, 1e-4);  // about 0.769 of the level
  EXPECT_LT(out[0], 0.8f / 1.3f * 0.95f);          // the low-pass rises into it
}

// The distance's low-pass is one pole, y += c (x - y), frame after frame,
// whatever the lengths of the blocks it is given.
TEST(Panner, TheDistanceLowPassIsOnePoleAcrossBlocks) {
  std::vector<float> noise(3000);
  std::mt19937 random(3);
  std::uniform_real_distribution<float> uniform(-0.5f, 0.5f);
  for (float& x : noise) x = uniform(random);
  auto const data = std::make_shared<std::vector<float> const>(noise);
  audio::BufferSource source(data, data->data(), data->size(), 1, 48000);
  audio::Engine engine(48000);
  std::atomic<bool> binaural{false};
  Panner panner(&engine, nullptr, &binaural, 1);
  auto sound = audio::makeNode<audio::SoundNode>(engine, source, 1u);
  sound->attach(panner.node());
  panner.node()->attach(&engine.endpoint());
  panner.setPan(-0.5f);  // left 1, right 0.5
  panner.setDistance(3.0f);
  sound->play();
  engine.commit();

  // At distance 3 the excess over 1 is 2, which gives a gain of 0.625, a cutoff near 14516 Hz and
  // c near 0.85.
  float const gain = 1.0f / (2.0f * 0.3f + 1.0f);
  float const cutoff = 18000.0f / (2.0f * 0.12f + 1.0f);
  float const c = 1.0f - std::exp(-2.0f * std::numbers::pi_v<float> * cutoff / 48000.0f);
  float y = 0.0f;
  std::size_t at = 0;
  // The lengths add up to 2940 frames, within the 3000 of noise, so the source never ends. Both y
  // and at run on from block to block, so a filter state lost between reads would show.
  for (std::size_t block : {1, 3, 4, 5, 7, 64, 511, 512, 600, 1233}) {
    std::vector<float> out(2 * block);
    engine.read(out.data(), block);
    for (std::size_t f = 0; f < block; ++f, ++at) {
      y += c * (noise[at] - y);
      ASSERT_NEAR(out[2 * f], gain * y, 1e-5) << at;
      ASSERT_NEAR(out[2 * f + 1], 0.5f * gain * y, 1e-5) << at;
    }
  }
}

// On a mono panner pan 1 would silence the left side; with two channels both sides keep their
// level.
TEST(Panner, AStereoPannerIsTransparentWithoutBinauralRendering) {
  Placed p(2);
  p.panner.setPan(1.0f);
  auto out = p.read(8);
  EXPECT_FLOAT_EQ(out[0], 0.8f);
  EXPECT_FLOAT_EQ(out[15], 0.8f);
}

// A null engine must leave a panner that can still be asked for its state.
TEST(Panner, WithoutAnEngineItIsNotOk) {
  std::atomic<bool> binaural{false};
  Panner p(nullptr, nullptr, &binaural, 1);
  EXPECT_FALSE(p.ok());
  EXPECT_EQ(p.node(), nullptr);
}

}  // namespace
}  // namespace orv
