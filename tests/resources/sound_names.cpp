/*
 * Builds the lists of sound names the resource tests check, each a folder and a stem without
 * extension, and decodes a sound file into float samples. The full list takes its pass-by names
 * from the function that also gives their lengths, so those are written once. The looped and
 * two-sided lists spell out names that are also in the full list, so a renamed sound has to change
 * in both places. Names with variants come from one helper that appends a range of numbers to a
 * prefix.
 */
#include "sound_names.h"

#include <sndfile.h>

#include <cstdio>

namespace orv::test {
namespace {

// prefix + each number from first to last, written with `digits` digits.
void numbered(std::vector<std::string>& out, std::string const& prefix, int first, int last,
              int digits = 1, std::string const& suffix = "") {
  // Both ends are included: prefix "Archery/applause_" with 4, 10 and two digits gives applause_04
  // up to applause_10.
  for (int i = first; i <= last; ++i) {
    char number[8];
    // The width comes from `digits` and is only a minimum: with one digit, 9 gives "9" and 10
    // still gives "10", so no number is cut.
    std::snprintf(number, sizeof number, "%0*d", digits, i);
    out.push_back(prefix + number + suffix);
  }
}

}  // namespace

// The sound tests expect exactly 211 distinct names from here: Archery 52, Blackjack 10, Casino 3,
// Hangman 28, Hensprint 70, Menus 8 and Poker 40. Adding or removing a name means changing that
// count too.
std::vector<std::string> soundNames() {
  std::vector<std::string> n;
  // Archery: two-digit variants.
  numbered(n, "Archery/applause_", 4, 10, 2);
  for (char const* bow : {"Archery/bow_cancel_", "Archery/bow_draw_", "Archery/bow_release_"})
    numbered(n, bow, 1, 4, 2);
  numbered(n, "Archery/cheer_", 1, 6, 2);
  numbered(n, "Archery/crowd_ooh_", 1, 2, 2);
  numbered(n, "Archery/hit_", 1, 5, 2);
  numbered(n, "Archery/miss_", 1, 4, 2);
  numbered(n, "Archery/miss_egg_", 1, 13, 2);
  for (char const* s : {"Archery/crowd", "Archery/target", "Archery/trumpet"}) n.push_back(s);
  // Blackjack: two-digit variants.
  numbered(n, "Blackjack/chip_", 1, 3, 2);
  numbered(n, "Blackjack/deal_", 1, 2, 2);
  for (char const* s : {"Blackjack/ambience", "Blackjack/chips_many", "Blackjack/flip", "Blackjack/rake",
                        "Blackjack/shuffle"})
    n.push_back(s);
  for (char const* s : {"Casino/join", "Casino/leave", "Casino/message"}) n.push_back(s);
  // Hangman: plain number variants.
  numbered(n, "Hangman/bad_", 1, 4);
  numbered(n, "Hangman/clock_", 1, 2);
  numbered(n, "Hangman/groan_", 1, 3);
  numbered(n, "Hangman/lose_", 1, 3);
  numbered(n, "Hangman/part_", 1, 4);
  numbered(n, "Hangman/rope_", 1, 6);
  for (char const* s : {"Hangman/crash", "Hangman/good", "Hangman/start", "Hangman/tick", "Hangman/win",
                        "Hangman/yell"})
    n.push_back(s);
  // Hensprint: plain number variants; vehicles carry their direction.
  numbered(n, "Hensprint/bush_", 1, 2);
  numbered(n, "Hensprint/cackle_", 1, 3);
  numbered(n, "Hensprint/crash_", 1, 3);
  numbered(n, "Hensprint/honk_car_", 1, 5);
  numbered(n, "Hensprint/jump_", 1, 5);
  numbered(n, "Hensprint/mega_jump_", 1, 2);
  numbered(n, "Hensprint/mega_roar_", 1, 2);
  numbered(n, "Hensprint/step_grass_", 1, 4);
  numbered(n, "Hensprint/step_rail_", 1, 9);
  numbered(n, "Hensprint/step_road_", 1, 4);
  // Adds 20 names, ten for each direction; the lengths are not needed here.
  for (auto const& [name, seconds] : passBySounds()) n.push_back(name);
  for (char const* s : {"Hensprint/achievement", "Hensprint/ambience", "Hensprint/bell", "Hensprint/border",
                        "Hensprint/chase", "Hensprint/coin", "Hensprint/coin_beacon", "Hensprint/honk_truck",
                        "Hensprint/skip", "Hensprint/train_explosion", "Hensprint/tree_beacon"})
    n.push_back(s);
  for (char const* s : {"Menus/beep_high", "Menus/beep_low", "Menus/edge", "Menus/menu_music", "Menus/move_down",
                        "Menus/move_up", "Menus/select", "Menus/ticktock"})
    n.push_back(s);
  // Poker (President plays from the same folder): plain number variants.
  numbered(n, "Poker/ambience_", 1, 3);
  numbered(n, "Poker/chip_", 1, 3);
  numbered(n, "Poker/deal_", 1, 19);
  numbered(n, "Poker/fiddle_", 1, 2);
  numbered(n, "Poker/pot_", 1, 2);
  numbered(n, "Poker/shuffle_", 1, 3);
  for (char const* s : {"Poker/all_in", "Poker/check", "Poker/chips_few", "Poker/chips_many", "Poker/flip",
                        "Poker/fold", "Poker/rake_large", "Poker/rake_small"})
    n.push_back(s);
  return n;
}

std::vector<std::string> loopedSounds() {
  return {"Archery/crowd",   "Blackjack/ambience", "Hensprint/ambience", "Menus/menu_music",
          "Poker/ambience_1", "Poker/ambience_2",  "Poker/ambience_3"};
}

std::vector<std::string> twoSidedSounds() {
  std::vector<std::string> n{"Archery/crowd"};
  numbered(n, "Archery/applause_", 4, 10, 2);
  numbered(n, "Archery/crowd_ooh_", 1, 2, 2);
  return n;
}

std::vector<std::pair<std::string, double>> passBySounds() {
  std::vector<std::pair<std::string, double>> out;
  for (char const* way : {"_lr", "_rl"}) {
    std::vector<std::string> n;
    // The direction follows the number, as in "Hensprint/car_1_lr".
    numbered(n, "Hensprint/car_", 1, 4, 1, way);
    numbered(n, "Hensprint/truck_", 1, 5, 1, way);
    for (auto& name : n) out.emplace_back(name, 7.0);
    out.emplace_back(std::string("Hensprint/train") + way, 9.0);
  }
  return out;
}

// A file that cannot be opened gives the default Audio with channels 0, so callers check the
// channels before they read samples.
Audio decode(std::filesystem::path const& file) {
  Audio a;
  SF_INFO info{};
  SNDFILE* f = sf_open(file.c_str(), SFM_READ, &info);
  if (!f) return a;
  // libsndfile counts frames, and a frame holds one sample for each channel: 1000 stereo frames
  // need 2000 floats.
  std::vector<float> samples(static_cast<std::size_t>(info.frames) * info.channels);
  sf_count_t got = sf_readf_float(f, samples.data(), info.frames);
  sf_close(f);
  // The header's frame count may be more than could be read. Cutting to what arrived keeps
  // frames() and seconds() from counting zeros that were never in the sound.
  samples.resize(static_cast<std::size_t>(got) * info.channels);
  a.channels = info.channels;
  a.rate = info.samplerate;
  a.samples = std::move(samples);
  return a;
}

}  // namespace orv::test
