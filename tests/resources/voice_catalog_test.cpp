// The dealer's recorded voice: its catalogue names every line the tables ask
// for, in English and French, and every take it names exists.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "sound_names.h"
#include "support/temp_dir.h"
#include "support/build_paths.h"

namespace fs = std::filesystem;

namespace {

fs::path voiceDir() { return fs::path(ORV_RESOURCES_DIR) / "Sounds/Voices/Verlo"; }

// Parsing is told not to throw, so malformed text gives a discarded value. The first test reports
// that directly; the others stop because such a value does not contain "lines".
nlohmann::json catalog() {
  return nlohmann::json::parse(orv::test::readFile(voiceDir() / "catalog.json"), nullptr, false);
}

// Keys the blackjack tables, the countdown and the poker narration say as they are.
std::vector<std::string> plainKeys() {
  // Keys are compared with the catalogue character by character, so an apostrophe, as in
  // "poker_you're_solid", is part of the key. The "line_" entries here are complete keys and do
  // not pass through series().
  std::vector<std::string> keys = {
      "place_your_bets", "please_place_your_bets", "action", "heads_up", "heads_on", "shuffle_up", "shuffle",
      "cut", "burn_cards", "re_bet", "high_roller", "big_player", "bets_placed", "bet_placed", "deal",
      "chip_down", "wager", "aces", "pair", "up_card", "hole_card", "jack_black", "blackjack", "blackjack_2",
      "you_got_blackjack", "natural", "even_money", "insurance", "soft_total", "make_your_play", "first_base",
      "third_base", "anchor_man", "anchor", "hit", "hit_me", "draw", "twist", "card", "paint", "monkey",
      "face_card", "king_kong", "bust", "bust_card", "twenty_one", "stand", "stay", "stick", "pat_hand",
      "standing_hand", "standing_total", "hard_hand", "stiff", "stiff_total", "breaking_hand",
      "double_after_split", "double_down", "double", "splitting_paint", "re_split_aces", "re_split", "split",
      "late_surrender", "surrender", "cannot_double", "stand_17", "dealer_bust", "wonderful_big", "fantastic",
      "awesome", "wonderful", "winner", "way_to_go", "win", "push", "tie", "stand_off", "house_wins", "house",
      "loser", "line_lose_1", "line_lose_2", "line_lose_3", "line_house_1", "line_house_2", "line_house_3",
      "steaming", "you_are_barred", "heater", "youre_a_whale", "vegas_whale", "whale", "new_game", "count_down",
      // poker
      "poker_texas_hold_em", "poker_no_limit", "poker_tournament_of_champions", "poker_blind_raise",
      "poker_small_blind", "poker_big_blind", "poker_pocket_rockets", "poker_cowboys", "poker_ladies",
      "poker_big_slick", "poker_all_in", "poker_re_raise", "poker_raise", "poker_you_call", "poker_fold",
      "poker_check", "poker_call", "poker_bet", "poker_keep_them_honest", "poker_flop", "poker_turn",
      "poker_river", "poker_community_cards", "poker_showdown", "poker_lay_down_your_hand", "poker_side_pot",
      "poker_main_pot", "poker_you_win_the_pot", "poker_split", "poker_tie", "poker_bad_beat", "poker_bluff",
      "poker_nuts", "poker_monster", "poker_big_hand", "poker_nice_hand", "poker_good_hand",
      "poker_you're_solid", "poker_option", "poker_you're_stuck", "poker_action", "poker_ace_high",
      "poker_high_card", "poker_pair", "poker_two_pair", "poker_three_of_a_kind", "poker_ace_high_straight",
      "poker_five_high_straight", "poker_straight", "poker_flush", "poker_aces_full", "poker_full_house",
      "poker_four_of_a_kind", "poker_staight_flush", "poker_royal_flush"};
  // Ranks count from 1 and suits from 0, giving rank_1 to rank_13 and suit_0 to suit_3.
  for (int rank = 1; rank <= 13; ++rank) keys.push_back("rank_" + std::to_string(rank));
  for (int suit = 0; suit <= 3; ++suit) keys.push_back("suit_" + std::to_string(suit));
  for (int seat = 1; seat <= 7; ++seat) keys.push_back("player_" + std::to_string(seat));
  for (int second = 1; second <= 5; ++second) keys.push_back("count_" + std::to_string(second));
  // Pairs are keyed by the plural word and not by the rank number, as in "poker_pair_of_twos".
  for (char const* pair : {"twos", "threes", "fours", "fives", "sixes", "sevens", "eights", "nines", "tens",
                           "jacks", "queens", "kings", "aces"})
    keys.push_back(std::string("poker_pair_of_") + pair);
  return keys;
}

// Numbered series ("line_" + key + "_" + number) with the numbers the tables single out.
std::vector<std::pair<std::string, int>> series() {
  // The number is one exact line to look for, not a count: {"blackjack", 3} asks for
  // line_blackjack_3 and says nothing about 1 or 2.
  std::vector<std::pair<std::string, int>> s = {
      {"alone", 1},   {"bets", 1},   {"shuffle", 1}, {"blackjack", 3}, {"bust", 6},  {"dealer_bust", 1},
      {"big_win", 1}, {"push", 1},   {"steaming", 1}, {"heater", 1},   {"gift", 1},  {"slow", 1},
      {"goodbye", 1}, {"midhand", 1}, {"resume", 1},  {"first", 1},    {"back", 1}};
  // Adds eight greetings by time of day, such as line_first_morning_1, beside the plain "first"
  // and "back" above.
  for (char const* met : {"first", "back"})
    for (char const* part : {"morning", "afternoon", "evening", "night"})
      s.emplace_back(std::string(met) + "_" + part, 1);
  return s;
}

}  // namespace

TEST(VoiceCatalog, ParsesWithOggTakes) {
  auto c = catalog();
  ASSERT_FALSE(c.is_discarded());
  ASSERT_TRUE(c.is_object());
  EXPECT_EQ(c.value("format", ""), "ogg");
  ASSERT_TRUE(c.contains("lines") && c["lines"].is_object());
}

// Goes from the catalogue to the disk: the take count of each line and language decides which
// files must exist. The opposite direction, from files to catalogue, has its own test below.
TEST(VoiceCatalog, EveryLineHasOneToThreeTakesInEachLanguageAndEveryTakeExists) {
  auto c = catalog();
  ASSERT_TRUE(c.contains("lines"));
  for (auto const& [key, line] : c["lines"].items()) {
    ASSERT_TRUE(line.contains("takes") && line["takes"].is_object()) << key;
    for (char const* lang : {"en", "fr"}) {
      // The key and its type are checked before the number is read, so a faulty entry is reported
      // with its key instead of failing inside get<int>().
      ASSERT_TRUE(line["takes"].contains(lang) && line["takes"][lang].is_number_integer()) << key << " " << lang;
      int n = line["takes"][lang].get<int>();
      EXPECT_GE(n, 1) << key << " " << lang;
      EXPECT_LE(n, 3) << key << " " << lang;
      for (int take = 1; take <= n; ++take) {
        // The first take carries the bare key and later ones a suffix: "hit" with three takes
        // needs hit.ogg, hit_v2.ogg and hit_v3.ogg.
        std::string file = key + (take == 1 ? "" : "_v" + std::to_string(take)) + ".ogg";
        fs::path path = voiceDir() / lang / file;
        ASSERT_TRUE(fs::is_regular_file(path)) << path;
        auto audio = orv::test::decode(path);
        // A file that does not decode has a length of 0, so this catches it as well as a clip that
        // is too short.
        EXPECT_GT(audio.seconds(), 0.1) << path;
      }
    }
    // Both languages are known to be present by now, so a size of 2 leaves no room for a third.
    EXPECT_EQ(line["takes"].size(), 2u) << key << " is in a language beyond English and French";
  }
}

TEST(VoiceCatalog, CoversEveryLineTheTablesSay) {
  auto c = catalog();
  ASSERT_TRUE(c.contains("lines"));
  auto const& lines = c["lines"];
  for (auto const& key : plainKeys()) EXPECT_TRUE(lines.contains(key)) << key;
  for (auto const& [key, number] : series()) {
    // The pair {"alone", 1} becomes "line_alone_1".
    std::string name = "line_" + key + "_" + std::to_string(number);
    EXPECT_TRUE(lines.contains(name)) << name;
  }
}

TEST(VoiceCatalog, HoldsNoTakeFileItDoesNotName) {
  auto c = catalog();
  ASSERT_TRUE(c.contains("lines"));
  for (char const* lang : {"en", "fr"}) {
    // Looks only at the language folder itself, not below it, and compares stems, so the extension
    // plays no part here.
    for (auto const& entry : fs::directory_iterator(voiceDir() / lang)) {
      std::string stem = entry.path().stem().string();
      auto v = stem.rfind("_v");
      // The whole stem is tried first, so a key that itself contains "_v" is not split by mistake.
      bool named = c["lines"].contains(stem);
      if (!named && v != std::string::npos) {
        std::string key = stem.substr(0, v);
        // Skips the two characters of "_v": the stem "hit_v3" gives the key "hit" and take 3,
        // which is named when "hit" has at least three takes in this language.
        int take = std::atoi(stem.c_str() + v + 2);
        // The key must be tested before it is indexed, because operator[] on a json that is not
        // const would add the missing key.
        named = c["lines"].contains(key) && take <= c["lines"][key]["takes"][lang].get<int>();
      }
      EXPECT_TRUE(named) << entry.path();
    }
  }
}
