#pragma once
// The server's side of an online poker table for the tests: it runs our own
// rules engine and bots, so the table hears the same events online as at a
// local table. The table's players sit in its order (the host's bots play
// as the dealer's own), then more bots of the dealer up to its number;
// each event goes out in "poker_event" (hole cards only to their owner),
// and after every step each person gets a "poker_view" of the game as that
// person may see it (nobody else's hole cards, no deck). Bots move at once;
// the dealer waits for "poker_act" of the person to act, answers "poker_stop",
// "save_game" and "poker_pause", plays on for a person who left, and ends
// with "poker_end".

#include <cstdint>
#include <functional>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "games/poker/bots.h"
#include "games/poker/game.h"
#include "support/server/table_game.h"

namespace orv::test {

class PokerDealer : public TableGame {
 public:
  // `bots`: the least number of bots at the table; the host's options,
  // when the table has some, replace `settings`.
  PokerDealer(poker::Settings settings, int bots, std::uint32_t seed = 1);

  // Runs after each deal, before any event of the hand goes out: a test
  // stacks hole cards and the board here (the hole events follow the seats).
  std::function<void(poker::Game&)> onHand;
  // The tournament ends ("poker_end") after this many hands; 0: when won.
  int mostHands = 0;

  void start(Table& table) override;
  void message(Table& table, std::string const& from, nlohmann::json const& m) override;
  // The dealer plays the seat of a person who left; with nobody left the
  // game ends.
  void left(Table& table, std::string const& name) override;
  bool finished() const override {
    std::lock_guard lock(mutex_);
    return ended_;
  }

  // A copy of the game as the dealer holds it.
  poker::Game game() const;

 private:
  // Bots move and hands start until a person must act or the game ends.
  void advance(Table& table);
  // The engine's events, oldest first, to those who may hear them.
  void flush(Table& table);
  void views(Table& table);
  void end(Table& table, bool stopped, std::string const& by);
  int seatOf(std::string const& name) const;
  bool person(int seat) const;

  mutable std::mutex mutex_;
  poker::Settings settings_;
  int bots_;
  std::mt19937 rng_;
  poker::Game game_;
  std::vector<poker::Character> characters_;
  bool paused_ = false;
  bool ended_ = false;
  std::set<std::string> gone_;  // folded names of the people who left
};

}  // namespace orv::test
