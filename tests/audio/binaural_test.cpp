// Binaural rendering through a stand-in for the Steam Audio library (built
// with the tests): loading, starting the renderer, the panner's blocks and
// its switch between plain and binaural mode, and the engine's bus panners.
// The stand-in delays by one frame and gives each ear a gain from the
// direction (see phonon/standin.cpp).

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "audio/audio_engine.h"
#include "audio/engine.h"
#include "audio/panner.h"
#include "audio/sound_node.h"
#include "audio/steam_audio.h"
#include "audio_fixtures.h"
#include "base/paths.h"
#include "base/program_dir.h"
#include "phonon/standin_state.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

std::size_t count(std::string const& text, std::string const& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// An installed prefix: the program's folder, its private library folder and
// the resource folder; and the debug log.
struct Folders {
  Folders() {
    fs::create_directories(resources());
    fs::create_directories(program());
    paths::configure(resources(), log.dir() / "data", "en");
    paths::setProgramDir(program());
  }
  fs::path program() const { return log.dir() / "games"; }
  fs::path libraries() const { return log.dir() / "lib" / "orvane"; }
  fs::path resources() const { return log.dir() / "share" / "orvane"; }

  // Copies a stand-in library into `folder` under the library's own name and
  // returns its state (the same instance that the renderer will load).
  StandinState* install(char const* library, fs::path const& folder) {
    fs::create_directories(folder);
    fs::copy_file(library, folder / "libphonon.so");
    void* handle = dlopen((folder / "libphonon.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    auto state = reinterpret_cast<StandinState* (*)()>(dlsym(handle, "phonon_standin_state"));
    return state ? state() : nullptr;
  }

  test::LogCapture log;
};

TEST(SteamAudio, WithoutTheLibraryThereIsNoRenderer) {
  Folders folders;
  // A library among the resources (architecture-independent files) is no
  // place a library lives: not loaded.
  StandinState* shared = folders.install(ORV_PHONON_STANDIN, folders.resources());
  EXPECT_EQ(SteamAudio::create(folders.program(), 48000), nullptr);
  EXPECT_EQ(SteamAudio::create(folders.program(), 48000), nullptr);  // logs nothing more
  EXPECT_EQ(shared->contexts, 0);
  EXPECT_NE(folders.log.text().find("audio: Steam Audio not found, plain pan\n"), std::string::npos);
  EXPECT_EQ(count(folders.log.text(), "Steam Audio"), 1u);

  test::FakeAudio a;
  EXPECT_FALSE(a.engine->binauralAvailable());
  EXPECT_EQ(count(folders.log.text(), "binaural"), 0u);
}

TEST(SteamAudio, AnIncompleteLibraryIsTheEndOfTheSearch) {
  Folders folders;
  // Beside the program comes first; its library lacks a function, and the
  // complete one in the library folder is not tried.
  folders.install(ORV_PHONON_STANDIN_INCOMPLETE, folders.program());
  StandinState* complete = folders.install(ORV_PHONON_STANDIN, folders.libraries());
  test::FakeAudio a;
  EXPECT_FALSE(a.engine->binauralAvailable());
  std::string text = folders.log.text();
  EXPECT_NE(text.find("audio: Steam Audio incomplete, plain pan\n"), std::string::npos);
  EXPECT_EQ(count(text, "Steam Audio"), 1u);
  EXPECT_EQ(complete->contexts, 0);
}

TEST(SteamAudio, StartsWithTheSettingsOfItsVersionAndReleasesEverything) {
  Folders folders;
  StandinState* state = folders.install(ORV_PHONON_STANDIN, folders.libraries());
  EXPECT_EQ(SteamAudio::create(folders.program(), 0), nullptr);
  {
    auto steam = SteamAudio::create(folders.program(), 44100);
    ASSERT_NE(steam, nullptr);
    EXPECT_EQ(steam->describe(), "Steam Audio 4.8.1, 44100 Hz, frames of 64");
    EXPECT_EQ(state->contexts, 1);
    EXPECT_EQ(state->hrtfs, 1);
  }
  EXPECT_EQ(state->contexts, 0);
  EXPECT_EQ(state->hrtfs, 0);
  EXPECT_EQ(state->badCalls, 0);
  EXPECT_EQ(count(folders.log.text(), "Steam Audio"), 0u);
}

TEST(SteamAudio, ARendererThatWillNotStartLeavesNothingBehind) {
  Folders folders;
  StandinState* state = folders.install(ORV_PHONON_STANDIN, folders.program());
  state->failContext = true;
  EXPECT_EQ(SteamAudio::create(folders.program(), 48000), nullptr);
  state->failContext = false;
  state->failHrtf = true;
  EXPECT_EQ(SteamAudio::create(folders.program(), 48000), nullptr);
  std::string text = folders.log.text();
  EXPECT_NE(text.find("audio: Steam Audio refused to start, plain pan\n"), std::string::npos);
  EXPECT_NE(text.find("audio: Steam Audio has no HRTF, plain pan\n"), std::string::npos);
  EXPECT_EQ(state->contexts, 0);
  EXPECT_EQ(state->hrtfs, 0);
}

// The stand-in, loaded once per test, and its renderer.
struct Renderer {
  Renderer()
      : state(folders.install(ORV_PHONON_STANDIN, folders.program())),
        steam(SteamAudio::create(folders.program(), 48000)) {}
  Folders folders;
  StandinState* state;
  std::unique_ptr<SteamAudio> steam;
};

using test::Placed;

TEST(BinauralPanner, SwitchingOnDelaysBySixtyFourFramesAndSwitchingOffIsImmediate) {
  Renderer r;
  Placed b(1, r.steam.get());
  b.binaural = false;
  EXPECT_FLOAT_EQ(b.read(100)[0], 0.8f);  // plain at once

  b.binaural = true;
  auto out = b.read(200);
  for (int f = 0; f < 64; ++f) ASSERT_EQ(out[2 * f], 0.0f) << f;
  EXPECT_EQ(out[2 * 64], 0.0f);  // the stand-in's own frame of delay, reset on entry
  EXPECT_FLOAT_EQ(out[2 * 65], 0.4f);
  EXPECT_FLOAT_EQ(out[2 * 199 + 1], 0.4f);

  b.binaural = false;  // in the middle of a block
  EXPECT_FLOAT_EQ(b.read(1)[0], 0.8f);

  b.binaural = true;  // starts over: silence, and effects without history
  out = b.read(70);
  for (int f = 0; f <= 64; ++f) ASSERT_EQ(out[2 * f], 0.0f) << f;
  EXPECT_FLOAT_EQ(out[2 * 65], 0.4f);
  EXPECT_EQ(r.state->resets, 4);
  EXPECT_EQ(r.state->badCalls, 0);
}

TEST(BinauralPanner, RendersAtThePanWithItsMirrorImageAndTheDistance) {
  struct Case {
    float pan, distance, left, right;
  };
  // Right ear 0.5 + 0.125 x, left 0.5 - 0.25 x, averaged with the mirror
  // image; halved behind; 0.8 in.
  Renderer r;
  for (Case c : {Case{0.0f, 1.0f, 0.4f, 0.4f}, Case{1.0f, 1.0f, 0.25f, 0.55f},
                 Case{-1.0f, 1.0f, 0.55f, 0.25f}, Case{2.0f, 1.0f, 0.2f, 0.2f},
                 Case{0.0f, 2.0f, 0.4f / 1.3f, 0.4f / 1.3f}}) {
    Placed b(1, r.steam.get());
    b.panner.setPan(c.pan);
    b.panner.setDistance(c.distance);
    auto out = b.read(2048);
    EXPECT_NEAR(out[2 * 2047], c.left, 1e-4) << c.pan << " " << c.distance;
    EXPECT_NEAR(out[2 * 2047 + 1], c.right, 1e-4) << c.pan << " " << c.distance;
  }
  EXPECT_EQ(r.state->badCalls, 0);
}

TEST(BinauralPanner, AStereoPannerPlaysItsChannelsFromTwoLoudspeakers) {
  Renderer r;
  Placed b(2, r.steam.get());
  auto out = b.read(256);
  EXPECT_EQ(out[2 * 64], 0.0f);
  // Equal channels from 30 degrees left and right add up to the input.
  EXPECT_FLOAT_EQ(out[2 * 255], 0.8f);
  EXPECT_FLOAT_EQ(out[2 * 255 + 1], 0.8f);
  EXPECT_EQ(r.state->effects, 4);
}

TEST(BinauralPanner, WithoutItsEffectsAPannerStaysPlain) {
  Renderer r;
  r.state->failEffect = true;
  Placed b(1, r.steam.get());
  b.panner.setPan(-1.0f);
  auto out = b.read(4);
  EXPECT_FLOAT_EQ(out[0], 0.8f);
  EXPECT_EQ(out[1], 0.0f);
  EXPECT_EQ(r.state->applies, 0);
}

TEST(BinauralEngine, BusesGetStereoPannersAndPlacedSoundsRenderButEffectsDry) {
  Folders folders;
  // The engine finds the library in the prefix's private library folder.
  StandinState* state = folders.install(ORV_PHONON_STANDIN, folders.libraries());
  {
    test::FakeAudio a(std::vector<std::string>(5, ""));
    AudioEngine& engine = *a.engine;
    EXPECT_TRUE(engine.binauralAvailable());
    EXPECT_NE(folders.log.text().find(
                  "audio: binaural, Steam Audio 4.8.1, 48000 Hz, frames of 64\n"),
              std::string::npos);
    EXPECT_EQ(state->effects, 5 * 2 * 2);  // five stereo bus panners
    auto voice = engine.placer(Bus::Effects);
    EXPECT_EQ(state->effects, 5 * 2 * 2 + 2);
    voice.reset();

    // Plain sounds on Notifications pass its bus panner: 64 frames late.
    test::ConstantSource notice(0.5f, 2, engine.sampleRate());
    auto sound = engine.fromDataSource(&notice, Bus::Notifications);
    sound->play();
    auto out = a.mix(256);
    EXPECT_EQ(out[2 * 64], 0.0f);
    EXPECT_FLOAT_EQ(out[2 * 255], 0.5f);

    engine.binauralFlag().store(false);
    EXPECT_FLOAT_EQ(a.mix(1)[0], 0.5f);
    sound.reset();

    // A placed sound on EffectsDry stays plain with the switch on.
    engine.binauralFlag().store(true);
    auto dry = engine.placer(Bus::EffectsDry);
    EXPECT_EQ(state->effects, 5 * 2 * 2);
    test::ConstantSource click(0.5f, 1, engine.sampleRate());
    auto placed = audio::makeNode<audio::SoundNode>(*engine.engine(Output::Main), click, 1u);
    placed->attach(dry->node());
    dry->setPan(1.0f);
    placed->play();
    out = a.mix(2);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_FLOAT_EQ(out[1], 0.5f);
  }
  EXPECT_EQ(state->effects, 0);
  EXPECT_EQ(state->hrtfs, 0);
  EXPECT_EQ(state->contexts, 0);
  EXPECT_EQ(state->badCalls, 0);
}

// The "off" outputs are mixed by the pacing thread while the main thread
// flips the switch, changes rooms and positions, and makes and frees placed
// sounds (ThreadSanitizer watches this run).
TEST(BinauralEngine, SwitchesRoomsAndSoundsChangeWhileTheAudioThreadMixes) {
  using namespace std::chrono_literals;
  Folders folders;
  StandinState* state = folders.install(ORV_PHONON_STANDIN, folders.program());
  auto file = folders.log.dir() / "beep.wav";
  test::writeSound(file, std::vector<float>(4800, 0.25f), 1, 48000);
  {
    test::FakeAudio a(std::vector<std::string>(5, "off"));
    AudioEngine& engine = *a.engine;
    ASSERT_TRUE(engine.binauralAvailable());
    std::vector<std::unique_ptr<Sound>> sounds;
    auto until = std::chrono::steady_clock::now() + 300ms;
    for (int i = 0; std::chrono::steady_clock::now() < until; ++i) {
      engine.binauralFlag().store(i % 3 != 0);
      engine.setPlace(static_cast<Place>(i % 3));
      auto sound = engine.loadPlaced(file, i % 2 ? Bus::Effects : Bus::Ambience);
      ASSERT_NE(sound, nullptr);
      sound->setPan(static_cast<float>(i % 9) / 2.0f - 2.0f);
      sound->setDistance(static_cast<float>(i % 4));
      sound->setLooping(true);
      sound->play();
      sounds.push_back(std::move(sound));
      if (sounds.size() > 8) sounds.erase(sounds.begin());
      engine.update();
      std::this_thread::sleep_for(3ms);
    }
    // The churn over, binaural on and placed sounds playing: the pacing
    // thread renders them, however late a loaded machine lets it run.
    engine.binauralFlag().store(true);
    auto const limit = std::chrono::steady_clock::now() + 60s;
    while (state->applies.load() == 0 && std::chrono::steady_clock::now() < limit) {
      engine.update();
      std::this_thread::sleep_for(5ms);
    }
  }
  // The pacing thread has ended: its counts can be read.
  EXPECT_GT(state->applies, 0);
  EXPECT_EQ(state->effects, 0);
  EXPECT_EQ(state->badCalls, 0);
}

}  // namespace
}  // namespace orv
