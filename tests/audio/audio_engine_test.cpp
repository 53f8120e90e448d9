// The audio engine over a fake audio system: outputs and cards, the mix
// with its soft limiter, hand-overs, the volume law, device lookups and the
// timing report. Mixes are pulled by hand from the fake devices.

#include "audio/audio_engine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "audio_fixtures.h"

namespace orv {
namespace {

using namespace std::chrono_literals;
using test::ConstantSource;
using test::FakeAudio;
using test::kAllDefault;
using test::LogCapture;

// The tests build a FakeAudio, whose devices mix only when pulled, and read the outcome from
// samples, open cards and the captured log. Settings are one string per output: empty for the
// default device, "off" for silent mixing, "name:" or a hexadecimal id for a certain card. Outputs
// with the same card share it, and its mask has one bit per output with main lowest, so 0x1f means
// all five. LogCapture comes before FakeAudio, since starting already writes to the log. Outputs
// that are off advance on a pacing thread in real time, so those tests wait with eventually.
int count(std::string const& text, std::string const& part) {
  int n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Waits (up to 3 s) until the condition holds, and tells whether it did.
template <class F>
bool eventually(F condition) {
  // A steady clock, so a change of the system time neither shortens nor stretches the wait. The
  // condition is tried before the deadline, so one that already holds costs no time.
  auto until = std::chrono::steady_clock::now() + 3s;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

TEST(AudioEngine, EveryBusBelongsToOneOutput) {
  EXPECT_EQ(outputOf(Bus::None), Output::Main);
  EXPECT_EQ(outputOf(Bus::Effects), Output::Main);
  EXPECT_EQ(outputOf(Bus::Ambience), Output::Main);
  EXPECT_EQ(outputOf(Bus::Music), Output::Music);
  EXPECT_EQ(outputOf(Bus::VoiceChat), Output::VoiceChat);
  EXPECT_EQ(outputOf(Bus::Notifications), Output::Notifications);
  EXPECT_EQ(outputOf(Bus::Stream), Output::Stream);
  EXPECT_EQ(outputOf(Bus::EffectsDry), Output::Main);
  EXPECT_EQ(outputOf(Bus::Dealer), Output::Main);
  // A value outside the enumeration falls back to the main output, as None does.
  EXPECT_EQ(outputOf(static_cast<Bus>(42)), Output::Main);
}

TEST(AudioEngine, NothingWorksBeforeStart) {
  LogCapture log;
  // The last argument leaves the engine unstarted. Other tests use the same form to change the
  // fake devices before they call start.
  FakeAudio a({}, 0, false);
  EXPECT_FALSE(a.engine->isReady());
  EXPECT_EQ(a.engine->engine(Output::Main), nullptr);
  EXPECT_EQ(a.engine->group(Bus::Effects), nullptr);
  // These two calls have nothing to check afterwards; they only have to return without an engine
  // or a group to work on.
  a.engine->setOutput(Output::Main, "");
  a.engine->setBusVolume(Bus::Effects, 50);
  EXPECT_TRUE(a.engine->openCards().empty());
  EXPECT_EQ(a.engine->load(log.dir() / "x.wav", Bus::Effects, false), nullptr);
  EXPECT_EQ(a.engine->lengthOf(log.dir() / "x.wav"), 0.0);
}

TEST(AudioEngine, BusVolumeLaw) {
  FakeAudio a(kAllDefault);
  struct Case {
    int percent;
    float gain;
  };
  // Between 1 and 100 the gain is -30 dB * (1 - percent / 100): 50 gives -15 dB, or 0.177828, and
  // 1 gives -29.7 dB, or 0.0327341. 0 and below are full silence and not the -30 dB the formula
  // would give, and values over 100 count as 100.
  for (Case c : {Case{0, 0.0f}, Case{-5, 0.0f}, Case{100, 1.0f}, Case{250, 1.0f},
                 Case{50, 0.177828f}, Case{1, 0.0327341f}}) {
    a.engine->setBusVolume(Bus::Music, c.percent);
    EXPECT_NEAR(a.engine->group(Bus::Music)->gain(), c.gain, 1e-5) << c.percent;
  }
  // The linear setting has no upper limit at 1, unlike the percentage.
  a.engine->setBusLinear(Bus::VoiceChat, 1.5f);
  EXPECT_FLOAT_EQ(a.engine->group(Bus::VoiceChat)->gain(), 1.5f);
  // Negative, undefined and infinite gains become 0, so such a value cannot reach the mix.
  for (float bad : {-1.0f, std::nanf(""), INFINITY}) {
    a.engine->setBusLinear(Bus::Dealer, bad);
    EXPECT_EQ(a.engine->group(Bus::Dealer)->gain(), 0.0f) << bad;
  }
}

TEST(AudioEngine, TheMixIsSummedAndSoftlyLimited) {
  FakeAudio a(kAllDefault);
  struct Case {
    float in, out;
  };
  // Up to 0.9 a sample passes unchanged. Above, the size becomes 0.9 + 0.1 * tanh((x - 0.9) / 0.1)
  // and the sign is kept: 0.95 gives 0.9 + 0.1 * tanh(0.5) = 0.9462117, and 1.5 comes close to 1
  // without reaching it.
  for (Case c : {Case{1.5f, 0.9999988f}, Case{-0.95f, -0.9462117f}, Case{0.9f, 0.9f},
                 Case{0.5f, 0.5f}, Case{-0.2f, -0.2f}}) {
    // Each sound carries half the level. For 1.5 that is 0.75 each, below the limiter's threshold,
    // so the result shows that the limiter works on the sum. The source is declared before the
    // sounds that read it and so is destroyed after them.
    ConstantSource source(c.in / 2, 2, 48000);
    auto music = a.engine->fromDataSource(&source, Bus::Music);
    auto effect = a.engine->fromDataSource(&source, Bus::Effects);  // two outputs, one card
    music->play();
    effect->play();
    auto out = a.mix(240);
    // 240 frames of two channels make 480 samples.
    ASSERT_EQ(out.size(), 480u);
    EXPECT_NEAR(out[100], c.out, 1e-6) << c.in;
  }
}

TEST(AudioEngine, FiveEmptySettingsShareTheDefaultCard) {
  LogCapture log;
  FakeAudio a(kAllDefault);
  ASSERT_EQ(a.engine->openCards().size(), 1u);
  EXPECT_EQ(a.engine->openCards()[0]->mask.load(), 0x1fu);
  EXPECT_EQ(a.fake->periodOf(""), 240u);  // 5 ms
  EXPECT_EQ(count(log.text(), "audio: card open, "), 1);
  // This text ends right after the device's name, so it also shows that no resampling was
  // reported. The shorter text above counts cards of any name.
  EXPECT_EQ(count(log.text(), "audio: card open, Default output\n"), 1);
}

TEST(AudioEngine, AResamplingDeviceGetsLongerPeriods) {
  LogCapture log;
  FakeAudio a({}, 0, false);
  // Set before start, because the engine takes its rate and the period length from the device when
  // it starts.
  a.fake->defaultPlayback.format = audio::DeviceFormat{32000, 2};
  a.start(kAllDefault);
  EXPECT_EQ(a.engine->sampleRate(), 48000u);  // below 44100: not taken
  EXPECT_EQ(a.fake->periodOf(""), 480u);      // 10 ms
  EXPECT_NE(log.text().find("audio: card open, Default output, resampled from 48000 Hz\n"),
            std::string::npos);
}

TEST(AudioEngine, TheRateIsTheDefaultDevicesFromFortyFourOneUp) {
  FakeAudio a({}, 0, false);
  a.fake->defaultPlayback.format = audio::DeviceFormat{44100, 2};
  a.start(kAllDefault);
  EXPECT_EQ(a.engine->sampleRate(), 44100u);
  // 5 ms at 44100 Hz are 220.5 frames, cut down to 220.
  EXPECT_EQ(a.fake->periodOf(""), 220u);
}

TEST(AudioEngine, AnOffOutputKeepsAdvancing) {
  // The third setting is the music output, so music goes to the pacing card and the other four
  // share the default one.
  FakeAudio a({"", "", "off", "", ""});
  ASSERT_EQ(a.engine->openCards().size(), 2u);
  EXPECT_EQ(a.engine->currentCard(Output::Music), "off");
  audio::Engine* music = a.engine->engine(Output::Music);
  std::uint64_t before = music->time();
  EXPECT_TRUE(eventually([&] { return music->time() >= before + 2400; }));  // 50 ms of mixing
  EXPECT_EQ(a.engine->engine(Output::Main)->time(), 0u);                     // nobody pulled
  // The card is the same "off" one that stands in for a device that fails, so unheard has to tell
  // a chosen silence from a forced one.
  EXPECT_FALSE(a.engine->unheard()) << "the player chose silence";
}

TEST(AudioEngine, ASoundOnAnOffOutputEnds) {
  test::TempDir dir;
  test::writeSound(dir / "short.wav", std::vector<float>(4800, 0.5f), 1, 48000);  // 0.1 s
  // All five outputs are off, so no device is pulled and only the pacing thread can bring the
  // sound to its end.
  FakeAudio a(std::vector<std::string>(5, "off"));
  auto sound = a.engine->load(dir / "short.wav", Bus::Effects, false);
  ASSERT_NE(sound, nullptr);
  sound->play();
  EXPECT_TRUE(sound->isPlaying());
  a.engine->update();
  EXPECT_TRUE(eventually([&] { return sound->atEnd() && !sound->isPlaying(); }));
}

TEST(AudioEngine, SwitchingOutputsClosesCardsNoLongerUsed) {
  FakeAudio a({"", "off", "off", "off", "off"});
  ASSERT_EQ(a.engine->openCards().size(), 2u);
  EXPECT_TRUE(a.fake->isOpen(""));

  a.engine->setOutput(Output::Main, "off");  // the default card loses its last output
  ASSERT_EQ(a.engine->openCards().size(), 1u);
  EXPECT_EQ(a.engine->openCards()[0]->id, "off");
  EXPECT_EQ(a.engine->openCards()[0]->mask.load(), 0x1fu);
  EXPECT_FALSE(a.fake->isOpen(""));

  // The default card opens again with the first of these moves, while the pacing card lives on for
  // the main output. Only the last move, below, leaves the pacing card without outputs and closes
  // it.
  for (auto o : {Output::Notifications, Output::Music, Output::VoiceChat, Output::Stream})
    a.engine->setOutput(o, "");
  a.engine->setOutput(Output::Main, "");  // the pacing thread is joined
  ASSERT_EQ(a.engine->openCards().size(), 1u);
  EXPECT_EQ(a.engine->openCards()[0]->id, "");
  EXPECT_EQ(a.engine->openCards()[0]->mask.load(), 0x1fu);
}

TEST(AudioEngine, DevicesResolveByNameAndById) {
  LogCapture log;
  FakeAudio a(kAllDefault, 2);
  auto devices = a.engine->outputDevices();
  ASSERT_EQ(devices.size(), 2u);
  // The fake devices' ids are the bytes of their names in hexadecimal: 43 is C, 61 is a, and so on
  // to 31 for 1.
  EXPECT_EQ(devices[0], (std::pair<std::string, std::string>{"Card 1", "436172642031"}));
  EXPECT_EQ(a.engine->outputs(), (std::vector<std::string>{"Card 1", "Card 2"}));
  EXPECT_EQ(a.engine->resolve("name:Card 2"), "436172642032");
  // An id that exists resolves to itself, while a setting with "name:" is looked up in the list
  // and turned into the id.
  EXPECT_EQ(a.engine->resolve("436172642032"), "436172642032");
  EXPECT_EQ(a.engine->resolve("off"), "off");
  EXPECT_EQ(a.engine->resolve(""), "");
  // None of the four lookups may report a missing card; "off" and the empty setting are no device
  // ids and come back as they are.
  EXPECT_EQ(log.text().find("is gone"), std::string::npos);

  a.engine->setOutput(Output::Stream, "name:Card 2");
  EXPECT_EQ(a.engine->currentCard(Output::Stream), "436172642032");
  EXPECT_TRUE(a.fake->isOpen("Card 2"));
  EXPECT_NE(log.text().find("audio: card open, Card 2\n"), std::string::npos);
}

TEST(AudioEngine, AMissingDeviceFallsBackToTheDefault) {
  LogCapture log;
  FakeAudio a({"name:Gone away", "", "", "", ""}, 1);
  EXPECT_NE(log.text().find("audio: the card name:Gone away is gone, the default one instead\n"),
            std::string::npos);
  EXPECT_EQ(a.engine->currentCard(Output::Main), "");
  // An unknown id is treated like an unknown name: the result is the empty setting, and the log
  // repeats the id as it was given.
  EXPECT_EQ(a.engine->resolve("00ff"), "");
  EXPECT_NE(log.text().find("audio: the card 00ff is gone, the default one instead\n"),
            std::string::npos);
}

TEST(AudioEngine, ADeviceThatWillNotOpenFallsBackToTheDefault) {
  LogCapture log;
  FakeAudio a({}, 0, false);
  a.fake->playback.push_back({"Broken", std::nullopt, false});
  a.start({"name:Broken", "", "", "", ""});
  // The device is in the list, so its name resolves first and the failure comes on opening. That
  // is why the log shows the id and not the setting "name:Broken".
  EXPECT_NE(log.text().find("audio: the card 42726f6b656e would not open, the default one instead\n"),
            std::string::npos);
  EXPECT_EQ(a.engine->currentCard(Output::Main), "");
  EXPECT_EQ(a.engine->openCards().size(), 1u);
}

// A default device that will not open or start leaves the outputs to the
// pacing card, so that their sounds still end.
TEST(AudioEngine, WithoutAWorkingDeviceOutputsAreMixedSilently) {
  test::TempDir dir;
  test::writeSound(dir / "short.wav", std::vector<float>(2400, 0.5f), 1, 48000);
  // Once with an audio system whose default device does not start, once with no audio system at
  // all. Both have to end in the same state with the same log line.
  for (bool systemThere : {true, false}) {
    LogCapture log;
    FakeAudio a({}, 0, false);
    a.fake->available = systemThere;
    a.fake->defaultPlayback.starts = false;
    a.start(kAllDefault);
    std::string text = log.text();
    EXPECT_EQ(text.find("card open"), std::string::npos);
    // Said once, naming the outputs.
    EXPECT_EQ(count(text, "audio: no card would open"), 1);
    EXPECT_EQ(count(text, "audio: no card would open, the outputs main, notifications, music, voice chat and "
                          "stream are mixed without sound\n"),
              1);
    // No output was set to off here, so the silence counts as unheard although the open card is
    // the same pacing one.
    EXPECT_TRUE(a.engine->unheard());
    EXPECT_FALSE(a.fake->isOpen(""));
    ASSERT_EQ(a.engine->openCards().size(), 1u);
    EXPECT_EQ(a.engine->openCards()[0]->id, "off");
    auto sound = a.engine->load(dir / "short.wav", Bus::Effects, false);
    ASSERT_NE(sound, nullptr);
    sound->play();
    a.engine->update();
    EXPECT_TRUE(eventually([&] { return sound->atEnd(); }));
  }
}

TEST(AudioEngine, HandOverFromADeviceThatStoppedCallingTakesAboutTwoHundredMilliseconds) {
  FakeAudio a(kAllDefault, 1);
  auto t0 = std::chrono::steady_clock::now();
  // Nobody pulls the default device, so it never confirms that it let go of the output, and the
  // hand-over has to wait until its time runs out.
  a.engine->setOutput(Output::Main, "name:Card 1");
  auto took = std::chrono::steady_clock::now() - t0;
  // A little under 200 ms, to leave room for the precision of the timers.
  EXPECT_GE(took, 195ms);
  // Then the device's own lock, once: no second wait.
  EXPECT_EQ(a.fake->deviceLocks(), 1u);
  // 0x1e is 0x1f without the lowest bit: the old card keeps four outputs, and the new one has main
  // alone.
  EXPECT_EQ(a.engine->openCards()[0]->mask.load(), 0x1eu);
  EXPECT_EQ(a.engine->openCards()[1]->mask.load(), 0x01u);
}

// All five outputs leave a card that stopped calling back: one wait, not five.
TEST(AudioEngine, OutputsSwitchedTogetherWaitOnce) {
  // Stream starts on the pacing card, so the joint switch has to empty two cards and not only the
  // default one.
  FakeAudio a({"", "", "", "", "off"}, 1);
  std::vector<std::pair<Output, std::string>> all;
  for (unsigned i = 0; i < kOutputCount; ++i) all.emplace_back(static_cast<Output>(i), "name:Card 1");
  auto t0 = std::chrono::steady_clock::now();
  a.engine->setOutputs(all);
  auto took = std::chrono::steady_clock::now() - t0;
  EXPECT_GE(took, 195ms);
  // The time has only a lower bound, as a slow machine may take longer. The single device lock is
  // what shows that the five outputs did not wait one after the other.
  EXPECT_EQ(a.fake->deviceLocks(), 1u);
  ASSERT_EQ(a.engine->openCards().size(), 1u);  // the default and the pacing card closed
  EXPECT_EQ(a.engine->openCards()[0]->mask.load(), 0x1fu);
  for (unsigned i = 0; i < kOutputCount; ++i)
    EXPECT_EQ(a.engine->currentCard(static_cast<Output>(i)), "436172642031");
}

// Devices call back on threads of their own while the main thread moves an
// output between them; a playing sound never stops and no engine is read
// by two threads at once.
TEST(AudioEngine, HandOverBetweenRunningDevices) {
  FakeAudio a(kAllDefault, 1);
  ConstantSource source(0.25f, 2, 48000);
  auto sound = a.engine->fromDataSource(&source, Bus::Effects);
  sound->play();
  std::atomic<bool> done{false};
  std::atomic<int> heard{0};
  auto pump = [&](std::string name) {
    while (!done.load()) {
      auto out = a.fake->pull(name, 240);
      // 0.25 is below the limiter's threshold and arrives unchanged, so an exact comparison works.
      // A pull that returns nothing is skipped.
      if (!out.empty() && out[0] == 0.25f) heard.fetch_add(1);
      std::this_thread::sleep_for(200us);
    }
  };
  a.engine->update();
  std::thread first(pump, ""), second(pump, "Card 1");
  for (int i = 0; i < 10; ++i) {
    // The two outputs move in opposite directions. On odd steps main leaves Card 1 before music
    // arrives, so that card loses its last output and is opened again while its thread goes on
    // pulling.
    a.engine->setOutput(Output::Main, i % 2 == 0 ? "name:Card 1" : "");
    a.engine->setOutput(Output::Music, i % 2 == 0 ? "" : "name:Card 1");
  }
  // Has to come before the joins, since both threads loop until they see it.
  done.store(true);
  first.join();
  second.join();
  EXPECT_GT(heard.load(), 10);
  EXPECT_TRUE(sound->isPlaying());
}

TEST(AudioEngine, FindInputReportsTheCaptureDevice) {
  FakeAudio a(kAllDefault);
  a.fake->defaultCaptureFormat = audio::DeviceFormat{48000, 1};
  a.fake->capture.push_back({"Mic", audio::DeviceFormat{44100, 2}});
  a.fake->capture.push_back({"Other", std::nullopt});
  std::string name;
  // Starts at a number no device here has, so the checks show that the call wrote the value.
  unsigned channels = 99;
  // The result tells whether the wanted device was found. The empty id gives false, yet the
  // channels of the default device are still filled in.
  EXPECT_FALSE(a.engine->findInput("", &name, &channels));
  EXPECT_EQ(channels, 1u);
  EXPECT_TRUE(a.engine->findInput("4d6963", &name, &channels));
  EXPECT_EQ(name, "Mic");
  EXPECT_EQ(channels, 2u);
  EXPECT_TRUE(a.engine->findInput("4f74686572", &name, &channels));
  // A device without a known format is found all the same, with 0 channels.
  EXPECT_EQ(channels, 0u);
  // An unknown id gives false and the default device's one channel, replacing the 0 from the call
  // before.
  EXPECT_FALSE(a.engine->findInput("abcd", &name, &channels));
  EXPECT_EQ(channels, 1u);
}

TEST(AudioEngine, TheTimingReportNamesLateCalls) {
  LogCapture log;
  FakeAudio a(kAllDefault);
  a.fake->pull("", 240);
  // Makes the second call come at least 20 ms after the first, over the limit of 15 ms, so exactly
  // one late call is counted.
  std::this_thread::sleep_for(20ms);
  a.fake->pull("", 240);
  a.engine->update();
  std::string text = log.text();
  // How many mixes ran over half their time depends on the machine (a
  // sanitizer build mixes slowly), so only the late call is asserted.
  auto at = text.find("audio: Default output: in 5 s, ");
  ASSERT_NE(at, std::string::npos) << text;
  // Each search starts from the hit before, so the parts have to follow each other in this order.
  at = text.find(" mixes over half their time, 1 calls over 15 ms after the one before (the longest gap ", at);
  ASSERT_NE(at, std::string::npos) << text;
  // The time allowed for one mix is the length of its period: 240 frames at 48000 Hz are 5 ms.
  EXPECT_NE(text.find(" ms of 5.000000 ms\n", at), std::string::npos);
  a.fake->pull("", 240);
  a.engine->update();  // within 5 s: no second report
  EXPECT_EQ(count(log.text(), "audio: Default output: in 5 s"), 1);
}

}  // namespace
}  // namespace orv
