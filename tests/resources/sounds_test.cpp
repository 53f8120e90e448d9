// The generated Sounds folder: every name the program plays resolves to a
// file, and each file has the shape its use needs.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "base/paths.h"
#include "sound_names.h"
#include "support/build_paths.h"

namespace fs = std::filesystem;
using orv::test::Audio;
using orv::test::decode;

namespace {

// Points the path lookup at the built resources before each test, so that load can turn a bare
// name into a file and decode it. An unreadable file comes back with channels 0.
class Sounds : public ::testing::Test {
 protected:
  void SetUp() override { orv::paths::configure(ORV_RESOURCES_DIR, fs::temp_directory_path(), "en"); }

  static Audio load(std::string const& name) { return decode(orv::paths::sound(name)); }
};

// Root mean square of one channel over the frames from `from` up to but not including `to`. An
// empty range gives 0. Audio::at does not check its index, so `to` must not pass the frame count.
double rms(Audio const& a, std::size_t from, std::size_t to, int channel) {
  double sum = 0;
  for (std::size_t i = from; i < to; ++i) sum += double(a.at(i, channel)) * a.at(i, channel);
  return to > from ? std::sqrt(sum / double(to - from)) : 0.0;
}

// How far the jump from frame `from` back to frame `to` stands out from the
// steps between neighbouring samples inside the file: a click shows as a jump
// far above almost every step.
double jumpOverSteps(Audio const& a, std::size_t from, std::size_t to) {
  // Steps are taken within each channel, never between left and right. The file needs at least two
  // frames, so that there is a step to pick.
  std::vector<float> steps;
  for (std::size_t i = 1; i < a.frames(); ++i)
    for (int c = 0; c < a.channels; ++c) steps.push_back(std::fabs(a.at(i, c) - a.at(i - 1, c)));
  // The step that 99.9 percent of the others do not exceed, found without a full sort. One second
  // of mono at 48000 Hz has 47999 steps, so index 47951 is picked and the 47 above it are left out
  // as rare peaks.
  auto p999 = steps.begin() + static_cast<std::ptrdiff_t>(steps.size() * 999 / 1000);
  std::nth_element(steps.begin(), p999, steps.end());
  double jump = 0;
  for (int c = 0; c < a.channels; ++c) jump = std::max(jump, double(std::fabs(a.at(to, c) - a.at(from, c))));
  // The floor keeps the division defined when the file hardly moves. A jump of 0.03 against a
  // usual large step of 0.02 gives 1.5.
  return jump / std::max(double(*p999), 1e-6);
}

}  // namespace

TEST_F(Sounds, EveryNameTheProgramPlaysResolvesToADecodableFile) {
  auto names = orv::test::soundNames();
  EXPECT_EQ(names.size(), 211u);
  // The set drops repeats, so its size falls below the list's as soon as one name occurs twice.
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size()) << "a name is listed twice";
  for (auto const& name : names) {
    fs::path file = orv::paths::sound(name);
    ASSERT_TRUE(fs::is_regular_file(file)) << name << " resolves to the missing " << file;
    EXPECT_EQ(file.extension(), ".ogg") << name;
    Audio a = decode(file);
    ASSERT_GT(a.channels, 0) << name << " does not decode";
    EXPECT_GT(a.seconds(), 0.02) << name;
    float peak = 0;
    for (float s : a.samples) peak = std::max(peak, std::fabs(s));
    // The peak is taken over all channels; 0.1 of full scale is -20 dB.
    EXPECT_GT(peak, 0.1f) << name << " is nearly silent";
  }
}

TEST_F(Sounds, LoopedAmbienceAndMusicAreLongAndJoinTheirEndToTheirStart) {
  for (auto const& name : orv::test::loopedSounds()) {
    Audio a = load(name);
    ASSERT_GT(a.channels, 0) << name;
    EXPECT_GE(a.seconds(), 20.0) << name << " repeats too soon";
    // When a loop restarts, the last frame is followed by frame 0, so that is the pair compared.
    EXPECT_LT(jumpOverSteps(a, a.frames() - 1, 0), 3.0) << name << " clicks where it loops";
  }
}

TEST_F(Sounds, TheAimCueLoopsItsMiddleThirdWithoutAClick) {
  Audio a = load("Archery/target");
  ASSERT_EQ(a.channels, 1);
  EXPECT_GE(a.seconds(), 1.5);
  std::size_t third = a.frames() / 3;
  // With 90000 frames the loop covers 30000 to 59999, so the jump heard is from 59999 back to
  // 30000.
  EXPECT_LT(jumpOverSteps(a, 2 * third - 1, third), 3.0);
  EXPECT_GT(rms(a, third, 2 * third, 0), 0.05) << "the looped part is the steady tone";
}

TEST_F(Sounds, TheTickingClockLastsThroughTheLastThirteenSeconds) {
  Audio a = load("Menus/ticktock");
  EXPECT_GE(a.seconds(), 13.0);
  // Still ticking in its last second.
  EXPECT_GT(rms(a, a.frames() - a.rate, a.frames(), 0), 0.005);
}

TEST_F(Sounds, TwoSidedSoundsAreStereoWithDifferentSides) {
  for (auto const& name : orv::test::twoSidedSounds()) {
    Audio a = load(name);
    ASSERT_EQ(a.channels, 2) << name;
    // The side signal (L - R) must survive when the centre is turned down.
    double side = 0, mid = 0;
    for (std::size_t i = 0; i < a.frames(); ++i) {
      double l = a.at(i, 0), r = a.at(i, 1);
      // Equal sides give a side sum of 0. Unrelated sides of equal strength give two sums of about
      // the same size, well above the limit of 0.3.
      side += (l - r) * (l - r);
      mid += (l + r) * (l + r);
    }
    EXPECT_GT(side, 0.3 * mid) << name << " is nearly mono";
  }
}

TEST_F(Sounds, PassBySoundsLastTheCrossingAndMoveFromSideToSide) {
  for (auto const& [name, seconds] : orv::test::passBySounds()) {
    Audio a = load(name);
    ASSERT_EQ(a.channels, 2) << name;
    EXPECT_NEAR(a.seconds(), seconds, 0.1) << name;
    std::size_t quarter = a.frames() / 4;
    bool entersRight = name.ends_with("_rl");
    // Channel 0 is left and 1 is right. A name ending in "_rl" enters on the right, so there
    // `first` is 1 and `second` is 0.
    int first = entersRight ? 1 : 0, second = 1 - first;
    // The entering side must have twice the level of the other, about 6 dB, in the first quarter;
    // the next check asks the reverse of the last quarter.
    EXPECT_GT(rms(a, 0, quarter, first), 2 * rms(a, 0, quarter, second)) << name << " starts on the wrong side";
    EXPECT_GT(rms(a, 3 * quarter, a.frames(), second), 2 * rms(a, 3 * quarter, a.frames(), first))
        << name << " ends on the wrong side";
    // Loudest as it passes, quiet at both ends.
    double middle = rms(a, quarter, 3 * quarter, 0) + rms(a, quarter, 3 * quarter, 1);
    // The quiet reference is the entering side's opening twentieth, 0.35 s of a 7 s pass.
    EXPECT_GT(middle, rms(a, 0, a.frames() / 20, first) * 2) << name;
  }
}

TEST_F(Sounds, BeaconsAreShortEnoughToRestartEveryBeat) {
  for (char const* name : {"Hensprint/tree_beacon", "Hensprint/coin_beacon"}) {
    Audio a = load(name);
    ASSERT_GT(a.channels, 0) << name;
    EXPECT_LE(a.seconds(), 0.5) << name;
  }
}

TEST_F(Sounds, OneShotsShareACommonLoudness) {
  // The loudest 50 ms of each one-shot lies within a few decibels of the
  // others', so no sound startles and none is lost.
  std::set<std::string> loops;
  for (auto const& n : orv::test::loopedSounds()) loops.insert(n);
  for (auto const& name : orv::test::soundNames()) {
    // Loops are background sounds, so they are not held to the one-shots' range.
    if (loops.count(name)) continue;
    Audio a = load(name);
    // A twentieth of a second, 2205 frames at 44100 Hz. A shorter sound is measured whole, as one
    // window.
    std::size_t window = std::clamp<std::size_t>(a.rate / 20, 1, a.frames());
    double loudest = 0;
    // Windows overlap by half, so a burst that straddles the end of one window is still caught by
    // the next.
    for (std::size_t i = 0; i + window <= a.frames(); i += window / 2)
      for (int c = 0; c < a.channels; ++c) loudest = std::max(loudest, rms(a, i, i + window, c));
    // Level against full scale: the limits of -30 and -8 dB are an rms of about 0.032 and 0.4. The
    // floor turns pure silence into -180 dB instead of the logarithm of zero.
    double db = 20 * std::log10(std::max(loudest, 1e-9));
    EXPECT_GT(db, -30.0) << name << " is too quiet";
    EXPECT_LT(db, -8.0) << name << " is too loud";
  }
}

// The reverse of the check that every listed name has a file: a sound left on disk after its name
// is dropped from the list fails here.
TEST(SoundFiles, NothingButTheListedSoundsAndTheVoicesLiesInTheSoundsFolder) {
  auto names = orv::test::soundNames();
  std::set<fs::path> expected;
  fs::path root = fs::path(ORV_RESOURCES_DIR) / "Sounds";
  for (auto const& n : names) expected.insert(root / (n + ".ogg"));
  for (auto const& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    auto rel = entry.path().lexically_relative(root);
    // The first part of the relative path is the top folder. Recorded voices are checked against
    // their own catalogue instead.
    if (*rel.begin() == "Voices") continue;
    EXPECT_TRUE(expected.count(entry.path())) << "unexpected file " << rel;
  }
}
