// Sound items of the speech queue over an audio engine whose device is
// pulled by hand, so a sound advances only when the test mixes it.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "audio/audio_engine.h"
#include "audio/fake_backend.h"
#include "base/log.h"
#include "base/paths.h"
#include "support/recording_output.h"
#include "speech/speech.h"
#include "support/temp_dir.h"

namespace {

using orv::Bus;
using orv::Speech;
using orv::test::RecordingOutput;
using orv::test::TempDir;
using Calls = std::vector<std::string>;

// Checks how a queued sound starts at a speech update, holds back the items behind it, and is
// dropped, kept or played out by a stop or interruption according to its bus. Two clocks run
// apart: the time given to speech.update() moves the queue, while mix() renders frames and so
// moves the sound. Tests therefore queue items, update to begin them, mix, then update again so
// that the queue notices the end. Results are read from mixed peaks, recorded output calls and the
// log.
constexpr unsigned rate = 48000;

class SpeechSoundTest : public ::testing::Test {
 protected:
  SpeechSoundTest() {
    orv::paths::configure(dir.path(), dir / "data", "en");
    orv::log::open();
    engine.start({});  // every output on the default device
    writeTone(tone, rate / 10);
  }

  // The engine takes the backend over; the raw pointer left in `fake` is what mix() later pulls
  // from.
  static std::unique_ptr<orv::audio::FakeBackend> makeBackend(orv::audio::FakeBackend*& fake) {
    auto backend = std::make_unique<orv::audio::FakeBackend>();
    fake = backend.get();
    return backend;
  }

  // A mono WAV of constant level.
  static void writeTone(std::filesystem::path const& path, unsigned frames) {
    SF_INFO info{};
    info.channels = 1;
    info.samplerate = rate;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    // A fatal assertion returns from this function only, so the constructor would go on without a
    // tone.
    ASSERT_NE(file, nullptr);
    std::vector<float> samples(frames, 0.5f);
    sf_writef_float(file, samples.data(), frames);
    sf_close(file);
  }

  // Mixes `frames` frames of the default device; returns the loudest sample
  // of the left and the right channel.
  std::pair<float, float> mix(unsigned frames) {
    engine.update();  // the frame publishes the sounds made since the last one
    std::vector<float> out = fake->pull("", frames);
    float left = 0, right = 0;
    // Samples are interleaved left, right; an empty buffer gives {0, 0}.
    for (std::size_t i = 0; i + 1 < out.size(); i += 2) {
      left = std::max(left, std::abs(out[i]));
      right = std::max(right, std::abs(out[i + 1]));
    }
    return {left, right};
  }

  Calls speechLog() const { return orv::test::logLines(dir / "data/debug.txt", "speech: "); }

  std::function<void()> mark(std::string const& name) {
    return [this, name] { out.calls.push_back("then:" + name); };
  }

  TempDir dir;
  std::filesystem::path const tone = dir / "tone.wav";  // 0.1 seconds
  // Must stay declared before `engine`: makeBackend() sets it while `engine` is initialized, and a
  // later nullptr initializer would wipe that out.
  orv::audio::FakeBackend* fake = nullptr;
  orv::AudioEngine engine{makeBackend(fake)};
  RecordingOutput out;
  // Declared after `engine` and `out`, so it is destroyed before the two objects it uses.
  Speech speech{engine, out};
  Speech::Voice const host = speech.as(Speech::Owner::host());
};

TEST_F(SpeechSoundTest, SoundHoldsTheQueueUntilItEnds) {
  ASSERT_TRUE(engine.isReady());
  host.sound(tone, std::nullopt, 1, 1, Bus::Effects);
  host.then(mark("A"));
  speech.update(0);
  EXPECT_GT(mix(rate / 20).first, 0.1f);  // half of it
  // Half a second of queue time passes, yet only 0.05 seconds of the tone were mixed: the audio
  // decides the end, not the frame time.
  speech.update(0.5);
  EXPECT_EQ(out.calls, Calls{});
  mix(rate / 10);  // the rest
  speech.update(0);
  EXPECT_EQ(out.calls, Calls{"then:A"});
  EXPECT_EQ(speechLog(), Calls{"speech: then"});
}

TEST_F(SpeechSoundTest, PlacedSoundIsPannedAndHoldsTheQueue) {
  host.sound(tone, 1.0f, 1, 1, Bus::Effects);
  host.then(mark("A"));
  speech.update(0);
  auto [left, right] = mix(rate / 20);
  EXPECT_GT(right, 0.1f);
  // Some of the tone may reach the left channel, as long as it stays below a quarter of the right.
  EXPECT_LT(left, right / 4);
  speech.update(0);
  EXPECT_EQ(out.calls, Calls{});
  mix(rate / 10);
  speech.update(0);
  EXPECT_EQ(out.calls, Calls{"then:A"});
}

TEST_F(SpeechSoundTest, VolumeIsApplied) {
  host.sound(tone, std::nullopt, 0.25f, 1, Bus::EffectsDry);
  speech.update(0);
  mix(rate / 50);  // past the gain's glide
  // 0.5 tone level * 0.25 volume = 0.125; the two mixes use 1920 of the tone's 4800 frames, so it
  // is still sounding.
  EXPECT_NEAR(mix(rate / 50).first, 0.125f, 0.01f);
}

TEST_F(SpeechSoundTest, SoundThatNeverEndsIsGivenUpAfterItsLengthAndASecond) {
  host.sound(tone, std::nullopt, 1, 1, Bus::Effects);  // nothing mixes it
  host.then(mark("A"));
  speech.update(0);
  // The limit is 0.1 + 1 = 1.1 seconds: 1.0 is still within it, 1.2 after the next update is past
  // it.
  speech.update(1.0);
  EXPECT_EQ(out.calls, Calls{});
  speech.update(0.2);
  EXPECT_EQ(out.calls, Calls{"then:A"});
  EXPECT_EQ(speechLog(), (Calls{"speech: TIMEOUT, the sound never ended: " + tone.string(), "speech: then"}));
}

TEST_F(SpeechSoundTest, StoppedEffectsSoundPlaysOutOthersStopAtOnce) {
  struct Case {
    Bus bus;
    bool playsOut;
  };
  for (Case c : {Case{Bus::Effects, true}, Case{Bus::Notifications, false}, Case{Bus::Music, false},
                 Case{Bus::Dealer, false}}) {
    // The cases share one queue and engine, so each must end in silence before the next begins.
    host.sound(tone, std::nullopt, 1, 1, c.bus);
    speech.update(0);
    mix(rate / 40);
    speech.stopAll();
    EXPECT_EQ(mix(rate / 40).first > 0.1f, c.playsOut) << static_cast<int>(c.bus);
    mix(rate / 10);
    speech.update(0);  // lets go of the sound that played out
    EXPECT_EQ(mix(rate / 40).first, 0.0f);
  }
}

TEST_F(SpeechSoundTest, InterruptKeepsQueuedEffectsSoundsOnly) {
  struct Case {
    Bus bus;
    bool kept;
  };
  for (Case c : {Case{Bus::Effects, true}, Case{Bus::EffectsDry, false}, Case{Bus::Music, false},
                 Case{Bus::Dealer, false}}) {
    RecordingOutput rec;
    Speech s(engine, rec);
    // The text occupies the queue, so the sound is still waiting, not playing, when the
    // interruption comes.
    s.as(Speech::Owner::host()).say("t");
    s.update(0);
    s.as(Speech::Owner::host()).sound(tone, std::nullopt, 1, 1, c.bus);
    s.as(Speech::Owner::host()).then([&rec] { rec.calls.push_back("then:A"); });
    s.as(Speech::Owner::host()).interrupt();
    rec.calls.clear();
    s.update(0);  // a kept sound begins and holds the callback
    // The callback survives in each case; with its sound dropped nothing holds it, so it runs in
    // this update.
    EXPECT_EQ(rec.calls.empty(), c.kept) << static_cast<int>(c.bus);
    EXPECT_EQ(mix(rate / 20).first > 0.1f, c.kept) << static_cast<int>(c.bus);
    mix(rate / 10);
    s.update(0);
    EXPECT_EQ(rec.calls, Calls{"then:A"}) << static_cast<int>(c.bus);
  }
}

TEST_F(SpeechSoundTest, CurrentSoundDecidesEndsWithSoundWhenOnlyCallbacksWait) {
  host.sound(tone, std::nullopt, 1, 1, Bus::Dealer);
  speech.update(0);
  EXPECT_TRUE(speech.endsWithSound(Bus::Dealer));
  host.then([] {});
  EXPECT_TRUE(speech.endsWithSound(Bus::Dealer));
  EXPECT_FALSE(speech.endsWithSound(Bus::Effects));
  // Unlike a callback, a pause counts as the queue's last item, so the sound no longer ends it.
  host.pause(0.5);
  EXPECT_FALSE(speech.endsWithSound(Bus::Dealer));
}

}  // namespace
