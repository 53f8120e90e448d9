// Sounds decoded ahead on the loader's thread: what a folder's request
// makes, that the engine then plays them without reading a file, and that
// the forms are the very ones a frame would have decoded itself.

#include "audio/sound_loader.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <set>
#include <thread>

#include "audio/audio_engine.h"
#include "audio_fixtures.h"

namespace orv {
namespace {

using test::FakeAudio;
using test::TempDir;

std::vector<std::string> const kLoaderOutputs(5, "");

std::vector<float> loaderTone(std::size_t frames, unsigned channels, float step) {
  std::vector<float> out(frames * channels);
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = 0.5f * std::sin(step * static_cast<float>(i));
  return out;
}

// A folder of a game's sounds at 44.1 kHz, so every form is resampled.
struct GameSounds {
  TempDir dir;
  std::filesystem::path folder = dir / "Game";
  GameSounds() {
    std::filesystem::create_directories(folder / "sub");
    test::writeSound(folder / "shot.wav", loaderTone(4410, 1, 0.05f), 1, 44100);
    test::writeSound(folder / "crowd.ogg", loaderTone(22050, 2, 0.01f), 2, 44100, SF_FORMAT_OGG | SF_FORMAT_VORBIS);
    test::writeSound(folder / "cheer.flac", loaderTone(8820, 2, 0.02f), 2, 44100, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    test::writeSound(folder / "huge.wav", loaderTone(200000, 1, 0.05f), 1, 44100);
    test::writeSound(folder / "notes.txt", loaderTone(10, 1, 0.05f), 1, 44100);
    test::writeSound(folder / "sub/inner.wav", loaderTone(100, 1, 0.05f), 1, 44100);
  }
  audio::FolderRequest request() const {
    return {.folder = folder, .maxBytes = 200000, .mono = true, .sides = {{"crowd", 0.35f}}};
  }
};

TEST(SoundLoader, AFolderIsMadeOnceInTheFormsAskedFor) {
  GameSounds f;
  audio::SoundLoader loader(48000);
  EXPECT_FALSE(loader.finished(f.folder));
  loader.request(f.request());
  loader.request(f.request());  // asked again: not made again
  loader.wait();
  EXPECT_TRUE(loader.finished(f.folder));
  auto const ready = loader.take();
  std::set<std::string> names;
  for (auto const& sound : ready) {
    std::string const name = std::filesystem::path(sound.key).filename().string();
    EXPECT_TRUE(names.insert(name).second) << name;
    if (name == "crowd.ogg") {
      EXPECT_EQ(sound.plain, nullptr);
      EXPECT_EQ(sound.mono, nullptr);
      ASSERT_NE(sound.sides, nullptr);
      EXPECT_FLOAT_EQ(sound.centre, 0.35f);
    } else {
      ASSERT_NE(sound.plain, nullptr) << name;
      EXPECT_EQ(sound.plain->rate, 48000u) << name;
      ASSERT_NE(sound.mono, nullptr) << name;
      EXPECT_EQ(sound.sides, nullptr) << name;
    }
  }
  // Large files, other kinds of file and sub-folders are left.
  EXPECT_EQ(names, (std::set<std::string>{"shot.wav", "crowd.ogg", "cheer.flac"}));
  EXPECT_TRUE(loader.take().empty());

  // A request of one file makes that file alone, even in a folder made
  // before; a file that is too large finishes with nothing.
  audio::SoundLoader single(48000);
  single.request({.folder = f.folder / "cheer.flac", .maxBytes = 200000, .mono = true});
  single.request({.folder = f.folder / "huge.wav", .maxBytes = 200000});
  single.wait();
  EXPECT_TRUE(single.finished(f.folder / "cheer.flac"));
  EXPECT_TRUE(single.finished(f.folder / "huge.wav"));
  EXPECT_FALSE(single.finished(f.folder));
  auto const one = single.take();
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(std::filesystem::path(one[0].key).filename(), "cheer.flac");
  EXPECT_NE(one[0].mono, nullptr);

  // A folder that is not there finishes at once, with nothing.
  loader.request({.folder = f.dir / "nowhere", .maxBytes = 1000});
  EXPECT_TRUE(loader.finished(f.dir / "nowhere"));
  EXPECT_TRUE(loader.take().empty());
}

TEST(SoundLoader, MakesNothingWhileHeldThenWhatWasAskedFirstComesFirst) {
  GameSounds f;
  TempDir takes;
  for (char const* name : {"greeting.wav", "bets.wav"})
    test::writeSound(takes / name, loaderTone(2205, 1, 0.05f), 1, 44100);
  // One thread, so that the order files are finished in is the order they
  // were begun in.
  audio::SoundLoader loader(48000, 1);
  EXPECT_EQ(loader.threads(), 1u);
  loader.hold();
  loader.request({.folder = takes / "greeting.wav", .maxBytes = 200000});
  loader.request(f.request());
  loader.request({.folder = takes / "bets.wav", .maxBytes = 200000});
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // a held loader's thread has had its chance
  EXPECT_TRUE(loader.take().empty());
  EXPECT_FALSE(loader.finished(takes / "greeting.wav"));
  loader.release();
  loader.wait();
  std::vector<std::string> order;
  for (auto const& sound : loader.take()) order.push_back(std::filesystem::path(sound.key).filename().string());
  ASSERT_EQ(order.size(), 5u);
  EXPECT_EQ(order.front(), "greeting.wav");
  EXPECT_EQ(order.back(), "bets.wav") << "the folder's files, asked for before it, come before it";

  // Several threads make a folder's files side by side, each once.
  audio::SoundLoader several(48000, 3);
  several.request(f.request());
  several.wait();
  EXPECT_TRUE(several.finished(f.folder));
  EXPECT_EQ(several.take().size(), 3u);
  EXPECT_GE(audio::SoundLoader(48000).threads(), 1u);
}

TEST(SoundLoader, EndsAtOnceWithWorkLeft) {
  GameSounds f;
  for (int i = 0; i < 12; ++i)
    test::writeSound(f.folder / ("more" + std::to_string(i) + ".wav"), loaderTone(44100, 2, 0.01f), 2, 44100);
  {
    audio::SoundLoader loader(48000);
    loader.request(f.request());
    for (int i = 0; i < 20; ++i) loader.request({.folder = f.dir / std::to_string(i), .maxBytes = 1});
  }  // stops after the file it is decoding, without waiting for the rest
  SUCCEED();
}

// Polls the frame's view of the loader; the loader's own thread does the work.
void untilPrepared(AudioEngine& engine, std::filesystem::path const& folder) {
  using namespace std::chrono_literals;
  for (int i = 0; i < 60000 && !engine.prepared(folder); ++i) std::this_thread::sleep_for(1ms);
  ASSERT_TRUE(engine.prepared(folder));
}

TEST(SoundLoader, APreparedFolderPlaysWithoutReadingAFileAndAsAFrameWouldDecodeIt) {
  GameSounds f;
  // What the frame would decode itself, from an engine of its own.
  FakeAudio plain{kLoaderOutputs};
  auto const shot = f.folder / "shot.wav", cheer = f.folder / "cheer.flac", crowd = f.folder / "crowd.ogg";
  auto const expectedMono = plain.engine->monoLoop(cheer);
  double const expectedLength = plain.engine->lengthOf(shot);
  ASSERT_NE(expectedMono, nullptr);

  FakeAudio a{kLoaderOutputs};
  AudioEngine& engine = *a.engine;
  engine.prepareFolder(f.request());
  untilPrepared(engine, f.folder);
  std::filesystem::remove_all(f.folder);

  EXPECT_NE(engine.load(shot, Bus::Effects, false), nullptr);
  EXPECT_DOUBLE_EQ(engine.lengthOf(shot), expectedLength);
  auto const mono = engine.monoLoop(cheer);
  ASSERT_NE(mono, nullptr);
  EXPECT_EQ(*mono, *expectedMono);
  EXPECT_NE(engine.loadPlaced(cheer, Bus::Effects), nullptr);
  EXPECT_NE(engine.loadSides(crowd, Bus::Ambience, 0.35f), nullptr);
  // Only the forms asked for were made.
  EXPECT_EQ(engine.loadSides(crowd, Bus::Ambience, 0.5f), nullptr);
  EXPECT_EQ(engine.load(f.folder / "huge.wav", Bus::Effects, false), nullptr);
}

TEST(SoundLoader, WithoutAnAudioSystemNothingIsDecodedAndNothingWaits) {
  GameSounds f;
  FakeAudio a{kLoaderOutputs, 0, false};
  a.engine->prepareFolder(f.request());
  EXPECT_TRUE(a.engine->prepared(f.folder));
}

}  // namespace
}  // namespace orv
