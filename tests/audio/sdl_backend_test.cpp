// The engine on SDL's dummy driver (no sound card needed) and on its disk
// driver, which writes what is played to a file.

#include "audio/sdl_backend.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "audio/audio_engine.h"
#include "audio_fixtures.h"

namespace orv {
namespace {

using namespace std::chrono_literals;

TEST(SdlBackend, FiveOutputsOpenOnOneCardAndAnUnknownNameFallsBack) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  test::LogCapture log;
  AudioEngine engine;
  engine.start({"", "", "name:No such card", "", ""});
  ASSERT_TRUE(engine.isReady());
  EXPECT_EQ(engine.sampleRate(), 48000u);  // the dummy driver tells no rate
  ASSERT_EQ(engine.openCards().size(), 1u);
  EXPECT_EQ(engine.openCards()[0]->mask.load(), 0x1fu);
  std::string text = log.text();
  EXPECT_NE(text.find("audio: the card name:No such card is gone, the default one instead\n"),
            std::string::npos);
  EXPECT_NE(text.find("audio: card open, "), std::string::npos);
  EXPECT_EQ(text.find("audio: card open, ", text.find("audio: card open, ") + 1), std::string::npos);

  // The dummy driver opens one device at a time: its named device, asked
  // for beside the open default one, falls back to the default.
  auto devices = engine.outputDevices();
  ASSERT_FALSE(devices.empty());
  engine.setOutput(Output::Music, "name:" + devices[0].first);
  EXPECT_EQ(engine.currentCard(Output::Music), "");
  EXPECT_NE(log.text().find("audio: the card " + devices[0].second +
                            " would not open, the default one instead\n"),
            std::string::npos);
  EXPECT_EQ(engine.openCards().size(), 1u);

  // The dummy device plays in real time: a short sound ends.
  test::TempDir dir;
  test::writeSound(dir / "short.wav", std::vector<float>(2400, 0.5f), 1, 48000);
  auto sound = engine.load(dir / "short.wav", Bus::Music, false);
  sound->play();
  auto until = std::chrono::steady_clock::now() + 3s;
  while (!sound->atEnd() && std::chrono::steady_clock::now() < until) {
    engine.update();
    std::this_thread::sleep_for(2ms);
  }
  EXPECT_TRUE(sound->atEnd());
}

TEST(SdlBackend, TheDiskDriverRecordsTheMix) {
  test::TempDir dir;
  auto recording = dir / "out.raw";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", recording.c_str(), 1);
  setenv("SDL_DISKAUDIODELAY", "0", 1);
  {
    test::ConstantSource half(0.5f, 1, 48000, 4800);
    AudioEngine engine;
    engine.start({});
    auto sound = engine.fromDataSource(&half, Bus::Effects);
    sound->play();
    auto until = std::chrono::steady_clock::now() + 3s;
    while (!sound->atEnd() && std::chrono::steady_clock::now() < until) {
      engine.update();
      std::this_thread::sleep_for(1ms);
    }
    EXPECT_TRUE(sound->atEnd());
  }
  std::ifstream in(recording, std::ios::binary);
  std::vector<float> samples;
  float x;
  while (in.read(reinterpret_cast<char*>(&x), sizeof x)) samples.push_back(x);
  std::size_t halves = static_cast<std::size_t>(std::count(samples.begin(), samples.end(), 0.5f));
  EXPECT_EQ(halves, 2u * 4800u);  // every frame of the sound, on both sides, once
}

}  // namespace
}  // namespace orv
