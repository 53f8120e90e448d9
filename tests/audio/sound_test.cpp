// Sounds made by the engine's factories, heard through a fake device.

#include "audio/sound.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <numbers>
#include <thread>

#include "audio/audio_engine.h"
#include "audio_fixtures.h"

namespace orv {
namespace {

using namespace std::chrono_literals;
using test::FakeAudio;
using test::kAllDefault;
using test::TempDir;

// Members are built top down and destroyed in reverse: `a` must exist before the reference into it
// is bound, and its engine is gone before the temporary folder with the sound files is.
struct Sounds : ::testing::Test {
  TempDir dir;
  FakeAudio a{kAllDefault};
  AudioEngine& engine = *a.engine;

  // Samples are interleaved when there is more than one channel, so a stereo file takes two values
  // a frame. The path comes back so that a test can load the file and later delete it.
  std::filesystem::path file(std::string const& name, std::vector<float> const& samples,
                             unsigned channels = 1, unsigned rate = 48000, int format = 0) {
    auto path = dir / name;
    test::writeSound(path, samples, channels, rate, format);
    return path;
  }
  // A frame, then the next `frames` stereo frames of the default device.
  std::vector<float> pull(unsigned frames) { return a.mix(frames); }
};

TEST_F(Sounds, AMissingOrUndecodableFileGivesNothing) {
  test::writeFile(dir / "junk.wav", "not a sound file at all");
  // The two ways to fail are told apart here: no file at all, and a file that opens but holds no
  // sound. Every factory must answer both with null, and the length with zero.
  for (auto const& path : {dir / "missing", dir / "junk.wav"}) {
    EXPECT_EQ(engine.load(path, Bus::Effects, false), nullptr);
    EXPECT_EQ(engine.load(path, Bus::Music, true), nullptr);
    EXPECT_EQ(engine.open(path, Bus::Effects, false), nullptr);
    EXPECT_EQ(engine.loadPlaced(path, Bus::Effects), nullptr);
    EXPECT_EQ(engine.loadSides(path, Bus::Effects, 0.5f), nullptr);
    EXPECT_EQ(engine.monoLoop(path), nullptr);
    EXPECT_EQ(engine.lengthOf(path), 0.0);
    // A one-shot hands nothing back to check, so the test only asks that the call returns
    // normally.
    engine.playOnce(path, Bus::Effects, 0.5f, 1, 1, 1, 0);
  }
  EXPECT_EQ(engine.fromPcm(nullptr, 48000, Bus::Effects), nullptr);
  EXPECT_EQ(engine.fromPcm(std::make_shared<std::vector<short> const>(), 48000, Bus::Effects),
            nullptr);
  EXPECT_EQ(engine.fromDataSource(nullptr, Bus::Stream), nullptr);
}

TEST_F(Sounds, ALoadedFileIsKeptSoTheNextLoadDecodesNothing) {
  auto path = file("beep.wav", std::vector<float>(480, 0.5f));
  auto first = engine.load(path, Bus::Effects, false);
  ASSERT_NE(first, nullptr);
  // With the first sound released and the file deleted, the second load can succeed only from what
  // the engine kept in memory.
  first.reset();
  std::filesystem::remove(path);
  auto second = engine.load(path, Bus::Effects, false);
  ASSERT_NE(second, nullptr);
  EXPECT_NEAR(second->length(), 0.01, 1e-9);
  second->play();
  // Output is interleaved stereo, so index 4 is the left sample of frame 2. The same layout
  // explains the 2 * frame indexes in the tests below.
  EXPECT_FLOAT_EQ(pull(10)[4], 0.5f);
  EXPECT_NEAR(engine.lengthOf(path), 0.01, 1e-9);
}

TEST_F(Sounds, FilesAreDecodedAtTheEngineRateInEveryFormat) {
  // 44100 samples at 44100 Hz last exactly one second. The length is compared loosely because the
  // same tone also goes through a lossy format.
  std::vector<float> tone(44100);
  for (std::size_t i = 0; i < tone.size(); ++i)
    tone[i] = 0.5f * std::sin(2 * std::numbers::pi_v<float> * 440 * i / 44100);
  for (auto [name, format] : {std::pair{"t.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
                              std::pair{"t.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
                              std::pair{"t.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16}}) {
    auto path = file(name, tone, 1, 44100, format);
    EXPECT_NEAR(engine.lengthOf(path), 1.0, 1e-3) << name;
    auto sound = engine.load(path, Bus::Effects, false);
    ASSERT_NE(sound, nullptr) << name;
    sound->play();
    // 4800 frames are 0.1 s, or 44 cycles of 440 Hz, so the peak is certain to be reached. A wrong
    // rate would not show in the peak; the length check above covers the time.
    auto out = pull(4800);
    float peak = 0;
    for (float x : out) peak = std::max(peak, std::fabs(x));
    EXPECT_NEAR(peak, 0.5f, 0.05f) << name;
  }
}

TEST_F(Sounds, PreloadingKeepsOnlySmallSoundFilesOfTheFolder) {
  auto folder = dir / "game";
  std::filesystem::create_directories(folder / "sub");
  // With a header in front, 100000 samples of at least a byte each make a file larger than the
  // 100000 passed as the limit below, while 100 samples stay far under it.
  std::vector<float> small(100, 0.1f), big(100000, 0.1f);
  test::writeSound(folder / "a.wav", small, 1, 48000);
  test::writeSound(folder / "b.ogg", small, 1, 48000, SF_FORMAT_OGG | SF_FORMAT_VORBIS);
  test::writeSound(folder / "c.WAV", small, 1, 48000);
  test::writeSound(folder / "d.txt", small, 1, 48000);
  test::writeSound(folder / "big.wav", big, 1, 48000);
  test::writeSound(folder / "sub/e.wav", small, 1, 48000);
  engine.preloadFolder(folder, 100000);
  engine.preloadFolder(dir / "nowhere", 100000);
  // Decoded on the loader's threads: taken into the caches once finished.
  ASSERT_NE(engine.soundLoader(), nullptr);
  // The folder is deleted further down, so the loader has to finish first; otherwise a file could
  // vanish before it was decoded.
  engine.soundLoader()->wait();
  EXPECT_TRUE(engine.prepared(folder));
  // From here a load that succeeds proves the file was preloaded, and a null proves it was not.
  std::filesystem::remove_all(folder);
  EXPECT_NE(engine.load(folder / "a.wav", Bus::Effects, false), nullptr);
  EXPECT_NE(engine.load(folder / "b.ogg", Bus::Effects, false), nullptr);
  // All four hold real sound data, so only the name, size or place rules them out: an upper-case
  // ending, a foreign ending, too many bytes, and a subfolder that is not entered.
  for (char const* gone : {"c.WAV", "d.txt", "big.wav", "sub/e.wav"})
    EXPECT_EQ(engine.load(folder / gone, Bus::Effects, false), nullptr) << gone;
}

// Decoded sounds nothing plays are kept to their bound, those used longest
// ago let go first; a sound in use is never let go, and one let go is
// decoded again when wanted.
TEST_F(Sounds, IdleDecodedSoundsAreKeptToTheirBound) {
  std::size_t const each = 4800 * sizeof(float);  // a file's decoded bytes (mono, 0.1 s)
  // One decoded file is 4800 * 4 = 19200 bytes, which makes the bound 57600.
  engine.setMaxIdleSoundBytes(3 * each);
  std::vector<std::filesystem::path> files;
  for (int i = 0; i < 12; ++i) files.push_back(file("s" + std::to_string(i) + ".wav", std::vector<float>(4800, 0.25f)));
  // Held through the whole loop, so files[0] is in use and stays out of the idle count even though
  // it is the oldest.
  auto held = engine.load(files[0], Bus::Effects, false);
  ASSERT_NE(held, nullptr);
  for (std::size_t i = 1; i < files.size(); ++i) {
    // Plain, looped mono and looped sides: each cache is counted.
    if (i % 3 == 0) {
      EXPECT_NE(engine.monoLoop(files[i]), nullptr);
    } else if (i % 3 == 1) {
      EXPECT_NE(engine.loadSides(files[i], Bus::Effects, 0.5f), nullptr);
    } else {
      EXPECT_NE(engine.load(files[i], Bus::Effects, false), nullptr);
    }
    // The file used longest ago is used again: it stays.
    EXPECT_GT(engine.lengthOf(files[1]), 0.0);
    engine.update();
    EXPECT_LE(engine.idleSoundBytes(), 3 * each) << i;
  }
  // Without the files nothing can be decoded again, so the four checks below see only what is
  // still in memory.
  for (auto const& f : files) std::filesystem::remove(f);
  EXPECT_NE(engine.load(files[0], Bus::Effects, false), nullptr) << "in use: kept";
  EXPECT_GT(engine.lengthOf(files[1]), 0.0) << "used last: kept";
  EXPECT_NE(engine.load(files[11], Bus::Effects, false), nullptr) << "made last: kept";
  // 2 and 11 both leave 2 when divided by 3, so both were made by the plain load that is asked for
  // here. A null for files[2] therefore means it was let go, not that it sat in another cache.
  EXPECT_EQ(engine.load(files[2], Bus::Effects, false), nullptr) << "idle longest: let go";
  held.reset();
  engine.update();
}

TEST_F(Sounds, PlainPanFoldsPositionsBehindToTheFront) {
  auto path = file("one.wav", std::vector<float>(48000, 0.8f));
  struct Case {
    float pan, left, right;
  };
  // Expected values follow from limiting the pan to -2..2, then folding what lies beyond 1 back:
  // 1.5 becomes 0.5, so left is 1 - 0.5 and right stays full; -1.2 becomes -0.8, so right is 0.2;
  // -2.5 becomes -2, then 0. NaN and infinity end at the centre.
  for (Case c : {Case{1.5f, 0.5f, 1.0f}, Case{-2.5f, 1.0f, 1.0f}, Case{2.0f, 1.0f, 1.0f},
                 Case{-1.2f, 1.0f, 0.2f}, Case{0.5f, 0.5f, 1.0f}, Case{NAN, 1.0f, 1.0f},
                 Case{INFINITY, 1.0f, 1.0f}}) {
    auto sound = engine.load(path, Bus::Effects, false);
    sound->setPan(c.pan);
    sound->play();
    auto out = pull(4);
    EXPECT_NEAR(out[6], 0.8f * c.left, 1e-6) << c.pan;
    EXPECT_NEAR(out[7], 0.8f * c.right, 1e-6) << c.pan;
  }
}

TEST_F(Sounds, VolumePitchSeekAndFadeTakeOnlySoundValues) {
  // Each sample's value is its own time in seconds, so a single output sample tells which position
  // is being played.
  auto path = file("ramp.wav", test::ramp(48000, 1.0f / 48000));
  struct Case {
    float volume;
    float heard;
  };
  // Negative and non-finite volumes all become silence, while a volume above 1 is kept and
  // amplifies.
  for (Case c : {Case{-1.0f, 0.0f}, Case{NAN, 0.0f}, Case{-0.0f, 0.0f}, Case{INFINITY, 0.0f},
                 Case{2.0f, 2.0f}}) {
    auto sound = engine.load(path, Bus::Effects, false);
    sound->setVolume(c.volume);
    sound->seek(0.25);
    sound->play();
    auto out = pull(1000);
    // 0.25 s is frame 12000, and 999 frames later the ramp stands at 12999 / 48000, about 0.271,
    // times the volume.
    EXPECT_NEAR(out[2 * 999], c.heard * (0.25f + 999.0f / 48000), 1e-5) << c.volume;
  }
  auto sound = engine.load(path, Bus::Effects, false);
  sound->setPitch(0.0f);  // 0.01
  sound->seek(-3);        // the start
  sound->play();
  auto out = pull(201);
  // At the lowest pitch, 0.01, 200 output frames advance only 2 source frames.
  EXPECT_NEAR(out[2 * 200], 2.0f / 48000, 1e-7);

  sound->setPitch(NAN);   // 1
  sound->seek(NAN);       // the start
  sound->fadeTo(NAN, NAN);  // silence at once
  out = pull(10);
  EXPECT_EQ(out[18], 0.0f);
  sound->fadeTo(1.0f, 0.01);  // 480 frames from silence
  out = pull(480);
  // Ten frames were played silently before the fade, so output frame 239 is source frame 249. It
  // is the 240th of 480 fade steps, which gives a gain of exactly one half.
  EXPECT_NEAR(out[2 * 239], 0.5f * (249.0f / 48000), 1e-6);
}

TEST_F(Sounds, PlayInStartsOnTheEngineSampleAskedFor) {
  auto path = file("one.wav", std::vector<float>(4800, 0.8f));
  // Moves the engine's clock off zero, so that a delay counted from the clock's start instead of
  // from now would be heard 100 frames early.
  pull(100);
  auto sound = engine.load(path, Bus::Effects, false);
  sound->playIn(0.01);  // 480 frames from the engine's time
  // A scheduled sound already counts as playing while it is still silent; only waitingToStart()
  // tells the two states apart.
  EXPECT_TRUE(sound->isPlaying());
  EXPECT_TRUE(sound->waitingToStart());
  auto out = pull(1000);
  EXPECT_EQ(out[2 * 479], 0.0f);
  EXPECT_EQ(out[2 * 480], 0.8f);
  EXPECT_FALSE(sound->waitingToStart());
  // Without this the first sound, with most of its 4800 frames left, would be added to the one
  // checked next.
  sound->stop();
  auto now = engine.load(path, Bus::Effects, false);
  now->playIn(NAN);
  EXPECT_EQ(pull(1)[0], 0.8f);
}

// Times too long for the frame counters are a very long time, never a wrap
// to "at once".
TEST_F(Sounds, HugeDelaysAndFadesStayFarAway) {
  auto path = file("one.wav", std::vector<float>(4800, 0.8f));
  // At 48000 Hz even the smallest, 4e14 s, is 1.92e19 frames, just past the 1.84e19 an unsigned
  // 64-bit counter can hold.
  for (double seconds : {1e30, 1e300, 4e14}) {
    auto later = engine.load(path, Bus::Effects, false);
    later->playIn(seconds);
    EXPECT_TRUE(later->waitingToStart()) << seconds;
    EXPECT_EQ(pull(10)[18], 0.0f) << seconds;

    auto fading = engine.load(path, Bus::Effects, false);
    fading->play();
    fading->fadeTo(0.0f, seconds);
    // The fade has hardly begun after ten frames, so the level is still full; a wrapped length
    // would have silenced it early.
    EXPECT_NEAR(pull(10)[18], 0.8f, 1e-6) << seconds;
  }
}

TEST_F(Sounds, MiddleThirdLoopsOnlySoundsFromMemory) {
  std::vector<short> hundred(100);
  // Frame i holds i * 100, which lets `at` below turn an output sample back into the source frame
  // it came from.
  for (short i = 0; i < 100; ++i) hundred[static_cast<std::size_t>(i)] = static_cast<short>(i * 100);
  auto sound = engine.fromPcm(std::make_shared<std::vector<short> const>(hundred), 48000, Bus::Effects);
  ASSERT_NE(sound, nullptr);
  sound->loopMiddleThird();
  sound->play();
  auto out = pull(100);
  auto at = [&](int frame) { return static_cast<int>(std::lround(out[2 * frame] * 32768 / 100)); };
  // A third of 100 is 33 frames, so the loop covers frames 33 to 65. Output 66 jumps back to 33,
  // and 33 frames later output 99 does so again.
  EXPECT_EQ(at(65), 65);
  EXPECT_EQ(at(66), 33);
  EXPECT_EQ(at(99), 33);

  // A third of two frames rounds down to nothing, yet the sound must go on: it still plays after
  // 50 frames.
  auto two = engine.fromPcm(std::make_shared<std::vector<short> const>(2, short{1000}), 48000,
                            Bus::Effects);
  two->loopMiddleThird();
  two->play();
  pull(50);
  EXPECT_TRUE(two->isPlaying());

  auto path = file("short.wav", std::vector<float>(30, 0.1f));
  auto fromFile = engine.load(path, Bus::Effects, false);
  fromFile->loopMiddleThird();  // not changed
  fromFile->play();
  pull(100);
  EXPECT_TRUE(fromFile->atEnd());
}

TEST_F(Sounds, PcmAtAnotherRateIsConverted) {
  auto sound = engine.fromPcm(std::make_shared<std::vector<short> const>(24000, short{8192}), 24000,
                              Bus::Effects);
  EXPECT_NEAR(sound->length(), 1.0, 1e-9);
  sound->play();
  // One second at 24000 Hz must fill 48000 output frames: still playing 10 frames before that,
  // ended 10 frames after. Played unconverted it would have stopped at 24000.
  pull(47990);
  EXPECT_TRUE(sound->isPlaying());
  pull(20);
  EXPECT_TRUE(sound->atEnd());
}

TEST_F(Sounds, ACallersSourcePlaysOnItsBus) {
  // The sound is given a bare pointer, so the source is declared first and thereby outlives it.
  test::ConstantSource source(0.3f, 1, 48000);
  auto sound = engine.fromDataSource(&source, Bus::Stream);
  ASSERT_NE(sound, nullptr);
  sound->play();
  auto out = pull(10);
  EXPECT_FLOAT_EQ(out[0], 0.3f);
  EXPECT_FLOAT_EQ(out[1], 0.3f);
  engine.setBusVolume(Bus::Stream, 0);
  // The new bus volume gets 480 frames to take hold before exact silence is expected.
  pull(480);
  EXPECT_EQ(pull(10)[0], 0.0f);
}

// A caller frees its source right after the sound while a card mixes: the
// sound's end waits for the mix (the sanitizers watch this run).
TEST_F(Sounds, ACallersSourceMayGoOnceItsSoundIsGone) {
  std::atomic<bool> done{false};
  std::thread card([&] {  // long reads, so that a sound's end often falls inside one
    std::vector<float> out(2 * 4096);
    while (!done.load()) a.fake->pull("", out.data(), 4096);
  });
  for (int i = 0; i < 100; ++i) {
    auto source = std::make_unique<test::ConstantSource>(0.3f, 2, 48000);
    auto sound = engine.fromDataSource(source.get(), Bus::Stream);
    sound->play();
    engine.update();
    // Waits of 0 to 200 microseconds move the sound's end to different points of the running mix.
    std::this_thread::sleep_for(std::chrono::microseconds(50 * (i % 5)));
    // The order matters: the sound must be gone before its source is freed, or the mix could read
    // freed memory.
    sound.reset();
    source.reset();
  }
  // The mixing thread loops until it sees this flag, so joining it first would never return.
  done.store(true);
  card.join();
}

TEST_F(Sounds, DecodeLoopResamplesSoThatTheEndJoinsTheStart) {
  std::vector<float> tone(44100);
  auto wave = [](double phase) { return static_cast<float>(std::sin(2 * std::numbers::pi * phase)); };
  // Ten whole cycles fit the second, so the tone continues smoothly from its last sample to its
  // first, and the resampled loop can be compared with the pure wave at every frame.
  for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = wave(10.0 * i / 44100);
  auto path = file("tone.wav", tone, 1, 44100);
  auto looped = engine.decodeLoop(path, 1);
  ASSERT_EQ(looped.size(), 48000u);
  double worst = 0;
  for (std::size_t j = 0; j < looped.size(); ++j)
    worst = std::max(worst, static_cast<double>(std::fabs(looped[j] - wave(10.0 * j / 48000))));
  EXPECT_LT(worst, 1e-4);  // including the last frames, which lean on the first ones
  EXPECT_EQ(engine.decodeLoop(path, 2).size(), 96000u);
  EXPECT_TRUE(engine.decodeLoop(dir / "missing.wav", 1).empty());

  auto same = file("same.wav", {0.1f, 0.2f, 0.3f}, 1, 48000);
  // At the engine's own rate the samples pass through unchanged; a second channel only repeats
  // each one within its frame.
  EXPECT_EQ(engine.decodeLoop(same, 2), (std::vector<float>{0.1f, 0.1f, 0.2f, 0.2f, 0.3f, 0.3f}));
  auto mono = engine.monoLoop(same);
  ASSERT_NE(mono, nullptr);
  EXPECT_EQ(engine.monoLoop(same), mono);  // cached
}

TEST_F(Sounds, SidesReshapeTheStereoImage) {
  // Left 0.6 and right 0.2 are a middle of 0.4 with a side part of 0.2 added and subtracted. The
  // factor scales the middle: 1 gives the file back, 0 leaves 0.2 and -0.2.
  auto stereo = file("lr.wav", {0.6f, 0.2f, 0.6f, 0.2f, 0.6f, 0.2f}, 2);
  auto same = engine.loadSides(stereo, Bus::Effects, 1.0f);
  same->play();
  auto out = pull(2);
  EXPECT_FLOAT_EQ(out[0], 0.6f);
  EXPECT_FLOAT_EQ(out[1], 0.2f);
  auto hollow = engine.loadSides(stereo, Bus::Effects, 0.0f);
  same->stop();
  hollow->play();
  out = pull(2);
  EXPECT_FLOAT_EQ(out[0], 0.2f);
  EXPECT_FLOAT_EQ(out[1], -0.2f);
  hollow->stop();

  // Both sides of a mono file are equal, so nothing is left once the middle is taken out.
  auto mono = file("m.wav", {0.5f, 0.5f, 0.5f});
  engine.playOnceSides(mono, Bus::Effects, 0.0f, 1.0f);
  out = pull(2);
  EXPECT_EQ(out[0], 0.0f);
  EXPECT_EQ(out[1], 0.0f);
}

TEST_F(Sounds, PlayOnceIsPlacedOnlyOffCentreOrAway) {
  auto path = file("one.wav", std::vector<float>(4800, 0.8f));
  engine.playOnce(path, Bus::Effects, 0.0f, 1.0f, 1.0f, 1.0f, 0.0);
  EXPECT_EQ(pull(100)[2 * 99], 0.8f);  // plain: untouched
  // Plays out the rest of the 4800 frames, so the next one-shot is heard alone.
  pull(5000);
  engine.update();
  // The smallest step away from distance 1 is enough to place the sound: the gain becomes 1 / (1 +
  // 0.3 * 0.01), about 0.997.
  engine.playOnce(path, Bus::Effects, 0.0f, 1.0f, 1.0f, 1.01f, 0.0);
  EXPECT_NEAR(pull(100)[2 * 99], 0.8f / (0.01f * 0.3f + 1.0f), 1e-4);  // through a panner
  pull(5000);
  engine.playOnce(path, Bus::Effects, 0.5f, 0.5f, 1.0f, 1.0f, 0.01);
  auto out = pull(1000);
  EXPECT_EQ(out[2 * 479], 0.0f);
  // Pan 0.5 halves the left side and volume 0.5 halves both: 0.8 * 0.5 * 0.5 = 0.2 on the left,
  // 0.8 * 0.5 = 0.4 on the right.
  EXPECT_NEAR(out[2 * 999], 0.2f, 1e-3);
  EXPECT_NEAR(out[2 * 999 + 1], 0.4f, 1e-3);
  engine.update();
}

TEST_F(Sounds, PlacedSoundsKeepPositionsBehind) {
  auto path = file("one.wav", std::vector<float>(48000, 0.8f));
  auto sound = engine.loadPlaced(path, Bus::Effects);
  ASSERT_NE(sound, nullptr);
  sound->setPan(1.5f);      // behind and right: heard as 0.5 without binaural rendering
  sound->setDistance(2.0f);
  sound->play();
  auto out = pull(4800);
  // Distance 2 gives a gain of 1 / (1 + 0.3 * (2 - 1)), or 1 / 1.3, on both sides; the pan halves
  // only the left.
  EXPECT_NEAR(out[2 * 4799], 0.8f * 0.5f / 1.3f, 1e-3);
  EXPECT_NEAR(out[2 * 4799 + 1], 0.8f / 1.3f, 1e-3);
  sound->setDistance(NAN);  // 1
  sound->setPan(-7.0f);     // -2: straight behind, both sides
  out = pull(4800);
  EXPECT_NEAR(out[2 * 4799], 0.8f, 1e-3);
  EXPECT_NEAR(out[2 * 4799 + 1], 0.8f, 1e-3);
}

TEST_F(Sounds, StreamedFilesPlayLoopAndEnd) {
  std::vector<float> tone(22050 / 4);  // 0.25 s at 22050 Hz
  // One cycle is about 126 samples, or 5.7 ms, so each 20 ms block pulled below holds several
  // cycles and must come near the peak of 0.5.
  for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = 0.5f * std::sin(0.05f * i);
  auto path = file("loop.ogg", tone, 1, 22050, SF_FORMAT_OGG | SF_FORMAT_VORBIS);

  auto music = engine.load(path, Bus::Music, true);
  ASSERT_NE(music, nullptr);
  EXPECT_NEAR(music->length(), 0.25, 1e-3);
  music->setLooping(true);
  music->play();
  // The decoding thread fills the ring from the open on; until its first
  // chunk the sound is silent.
  auto const loudest = [](std::vector<float> const& out) {
    float peak = 0;
    for (float x : out) peak = std::max(peak, std::fabs(x));
    return peak;
  };
  for (int i = 0; i < 1000 && loudest(pull(48)) < 0.3f; ++i) std::this_thread::sleep_for(2ms);
  float quiet = 1;
  for (int i = 0; i < 60; ++i) {  // 1.2 s, pulled a little faster than real time
    // Keeps the quietest block's peak: a single silent block, where the loop joins or the ring
    // runs dry, would pull it down to zero. 1.2 s cover the 0.25 s file almost five times.
    quiet = std::min(quiet, loudest(pull(960)));
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_GT(quiet, 0.3f);
  EXPECT_TRUE(music->isPlaying());

  // Turned off in mid-play, so the sound should run to an end instead of starting over; the loop
  // below allows it up to 4 s of output.
  music->setLooping(false);
  bool ended = false;
  for (int i = 0; i < 200 && !ended; ++i) {
    pull(960);
    ended = music->atEnd();
    std::this_thread::sleep_for(2ms);
  }
  EXPECT_TRUE(ended);
  EXPECT_FALSE(music->isPlaying());
  music->play();  // from the start again
  EXPECT_TRUE(music->isPlaying());
}

TEST_F(Sounds, UpdateFreesEndedOneShotsButNotScheduledOnes) {
  auto path = file("short.wav", std::vector<float>(100, 0.8f));
  engine.playOnce(path, Bus::Effects, 0.0f, 1.0f, 1.0f, 1.0f, 0.5);
  pull(1000);
  // At frame 1000 the one-shot has not begun, and this update must not take it for one that has
  // ended.
  engine.update();
  auto out = pull(24000);
  EXPECT_EQ(out[2 * 22999], 0.0f);  // still scheduled, then heard on its frame
  // 0.5 s is frame 24000 of the engine, and 1000 were pulled before, which leaves 23000.
  EXPECT_EQ(out[2 * 23000], 0.8f);
}

}  // namespace
}  // namespace orv
