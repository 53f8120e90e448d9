// The room of the Effects bus: pass-through without a room, the 50 ms fade,
// the tail and the idle pass-through after it, switching rooms, and the
// engine's wiring.

#include "audio/reverb.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "audio/audio_engine.h"
#include "audio/buffer_source.h"
#include "audio/engine.h"
#include "audio/sound_node.h"
#include "audio_fixtures.h"

namespace orv {
namespace {

constexpr std::uint32_t kBlock = audio::Engine::kBlock;

std::vector<float> noise(std::size_t frames) {
  std::vector<float> samples(frames * 2);
  std::mt19937 random(5);
  std::uniform_real_distribution<float> value(-0.5f, 0.5f);
  for (float& s : samples) s = value(random);
  return samples;
}

// Silence with 1.0 on both channels at frame `at`, then `after` frames.
std::vector<float> impulse(std::size_t at, std::size_t after = 0) {
  std::vector<float> samples((at + 1 + after) * 2, 0.0f);
  samples[2 * at] = samples[2 * at + 1] = 1.0f;
  return samples;
}

// A stereo sound over fixed samples, not playing until play().
struct Clip {
  Clip(audio::Engine& engine, audio::Node* target, std::vector<float> samples)
      : data(std::make_shared<std::vector<float> const>(std::move(samples))),
        source(data, data->data(), data->size() / 2, 2, 48000),
        sound(audio::makeNode<audio::SoundNode>(engine, source, 2u)) {
    sound->attach(target);
  }
  std::shared_ptr<std::vector<float> const> data;
  audio::BufferSource source;
  audio::NodePtr<audio::SoundNode> sound;
};

// An engine whose endpoint is fed by a reverb.
struct Room {
  Room() { reverb.node()->attach(&engine.endpoint()); }
  // Plays samples into the reverb from now on.
  Clip& play(std::vector<float> samples) {
    clips.push_back(std::make_unique<Clip>(engine, reverb.node(), std::move(samples)));
    clips.back()->sound->play();
    return *clips.back();
  }
  std::vector<float> read(std::size_t frames) {
    std::vector<float> out(frames * 2);
    engine.commit();
    engine.read(out.data(), frames);
    return out;
  }

  audio::Engine engine{48000};
  Reverb reverb{&engine};
  std::vector<std::unique_ptr<Clip>> clips;
};

bool silent(std::vector<float> const& samples) {
  for (float s : samples)
    if (s != 0.0f) return false;
  return true;
}

TEST(Reverb, WithoutARoomTheInputPassesBitForBit) {
  Room room;
  ASSERT_TRUE(room.reverb.ok());
  auto input = noise(48000);
  room.play(input);
  EXPECT_EQ(room.read(48000), input);
}

TEST(Reverb, SilenceIntoARoomStaysSilent) {
  for (Place place : {Place::Taps, Place::Combs}) {
    Room room;
    room.reverb.setPlace(place);
    room.play(std::vector<float>(2 * 24000, 0.0f));
    EXPECT_TRUE(silent(room.read(48000)));
  }
}

// The first early reflection of the Combs room (7 ms, left) is a fixed share
// of the input at the impulse, times the wet level then.
float firstReflection(std::size_t impulseAt, Place before, std::size_t switchAt) {
  Room room;
  room.reverb.setPlace(before);
  room.play(impulse(impulseAt));
  room.read(switchAt);
  room.reverb.setPlace(before == Place::None ? Place::Combs : Place::None);
  auto out = room.read(impulseAt + 336 + 1 - switchAt);
  return out[2 * (impulseAt + 336 - switchAt)];
}

TEST(Reverb, TheRoomFadesInAndOutOverFiftyMilliseconds) {
  float full = firstReflection(4800, Place::None, 0);
  ASSERT_GT(full, 0.05f);
  // 2400 frames of ramp: a quarter, half and all of the way in.
  EXPECT_NEAR(firstReflection(599, Place::None, 0) / full, 0.25f, 1e-3);
  EXPECT_NEAR(firstReflection(1199, Place::None, 0) / full, 0.5f, 1e-3);
  EXPECT_FLOAT_EQ(firstReflection(2399, Place::None, 0), full);
  // Switched off at frame 4800: half way out 1200 frames later.
  EXPECT_NEAR(firstReflection(4800 + 1199, Place::Combs, 4800) / full, 0.5f, 1e-3);
}

TEST(Reverb, SwitchedOffTheTailRingsOnAndThenTheInputPassesUnchanged) {
  Room room;
  room.reverb.setPlace(Place::Combs);
  room.play(noise(24000));
  room.read(47 * kBlock);
  room.reverb.setPlace(Place::None);
  // The wet level reaches 0 during the fifth block; 3.6 s of whole blocks
  // later (the 343rd) the node still rings, from the 344th it is idle.
  for (int block = 1; block <= 342; ++block) room.read(kBlock);
  EXPECT_FALSE(silent(room.read(kBlock)));
  EXPECT_TRUE(silent(room.read(kBlock)));
  auto input = noise(4800);
  room.play(input);
  EXPECT_EQ(room.read(4800), input);
}

TEST(Reverb, SwitchingRoomsEmptiesTheNetworkWithoutAFade) {
  // Noise in the Combs room, then Taps: an impulse now sounds exactly as in a
  // room that was Taps all along.
  Room switched;
  switched.reverb.setPlace(Place::Combs);
  switched.play(noise(9600));
  switched.read(12000);
  switched.reverb.setPlace(Place::Taps);
  switched.play(impulse(0));
  auto heard = switched.read(48000);

  Room taps;
  taps.reverb.setPlace(Place::Taps);
  taps.read(12000);
  taps.play(impulse(0));
  auto expected = taps.read(48000);
  EXPECT_FALSE(silent(expected));
  EXPECT_EQ(heard, expected);

  // Back to Combs: its tail of the noise is gone.
  switched.reverb.setPlace(Place::Combs);
  EXPECT_TRUE(silent(switched.read(48000)));
}

TEST(Reverb, TapsDependOnlyOnTheRate) {
  Room a, b;
  auto input = noise(4800);
  for (Room* room : {&a, &b}) {
    room->reverb.setPlace(Place::Taps);
    room->play(input);
  }
  auto heard = a.read(96000);
  EXPECT_FALSE(silent(std::vector<float>(heard.begin() + 2 * 4800, heard.end())));  // the taps
  EXPECT_EQ(heard, b.read(96000));
}

// Both rooms sound the same whatever the lengths of the reads, also once
// their delay lines have come round (after 1.6 s).
TEST(Reverb, TheRoomIsTheSameWhateverTheReadLengths) {
  for (Place place : {Place::Taps, Place::Combs}) {
    Room whole, pieces;
    auto input = noise(96000);
    for (Room* room : {&whole, &pieces}) {
      room->reverb.setPlace(place);
      room->play(input);
    }
    auto expected = whole.read(120000);
    std::vector<float> heard;
    std::size_t const lengths[] = {97, 512, 1, 700, 64, 333};
    for (std::size_t i = 0; heard.size() < expected.size(); ++i) {
      std::size_t n = std::min(lengths[i % 6], (expected.size() - heard.size()) / 2);
      auto part = pieces.read(n);
      heard.insert(heard.end(), part.begin(), part.end());
    }
    EXPECT_EQ(heard, expected) << static_cast<int>(place);
  }
}

TEST(Reverb, WithoutAnEngineThereIsNoReverb) {
  Reverb reverb(nullptr);
  EXPECT_FALSE(reverb.ok());
  reverb.setPlace(Place::Combs);
}

TEST(AudioEngine, EffectsGoThroughTheRoomButEffectsDryDoNot) {
  for (Bus bus : {Bus::Effects, Bus::EffectsDry}) {
    test::FakeAudio a(std::vector<std::string>(5, ""));
    a.engine->setPlace(Place::Combs);
    test::ConstantSource burst(0.5f, 2, a.engine->sampleRate(), 480);
    auto sound = a.engine->fromDataSource(&burst, bus);
    sound->play();
    auto out = a.mix(4800);
    EXPECT_EQ(silent(std::vector<float>(out.begin() + 2 * 480, out.end())), bus == Bus::EffectsDry)
        << static_cast<int>(bus);
  }
}

}  // namespace
}  // namespace orv
