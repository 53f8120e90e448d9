#pragma once
// The server's side of a hangman table for the tests: our own rules engine
// plays one shared board for the table's people, in turns (mode
// table_turns) or on words that one of them chooses for the others (mode
// chosen). It sends what the game server sends: the engine's events in
// "hangman_event", naming the player who moved, the server's own events
// (turns, choosing, word results, the final standings) and each person's
// "hangman_view". It answers "hangman_act", "hangman_stop",
// "hangman_pause" and "save_game"; a move out of turn gets an
// "account_error", a chosen word that is not letters only, of 4 to 14
// letters and (when the test gives them) one of the known words gets
// "word_refused". The words come from a list the test gives.

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "games/hangman/game.h"
#include "support/server/table_messages.h"

namespace orv::test {

class HangmanHost : public TableGame {
 public:
  struct Options {
    hangman::Settings settings;      // mode table_turns or chosen
    std::vector<std::string> words;  // drawn at the settings' level
    // The words a chooser may set, compared folded; empty takes any word.
    std::vector<std::string> known;
    unsigned seed = 1;
  };

  explicit HangmanHost(Options options);

  // The host's options, when the table has some, replace the settings
  // (modes other than "chosen" are played in turns).
  void start(Table& table) override;
  void message(Table& table, std::string const& from, nlohmann::json const& m) override {
    deliver(table, receive(from, m));
  }
  void left(Table& table, std::string const& name) override { deliver(table, leave(name)); }
  bool finished() const override { return over; }

  // The same steps as values: the game begins with these players in seat
  // order; one message of a person at the table.
  std::vector<TableMessage> begin(std::vector<std::string> const& players);
  std::vector<TableMessage> receive(std::string const& from, nlohmann::json const& message);
  // A person left: a turn of theirs passes to the next ("turn_passed", why
  // "absent"), a word they were to choose falls to the next chooser; with
  // nobody left the game is over.
  std::vector<TableMessage> leave(std::string const& name);

  hangman::Game game;
  std::string phase;
  std::string toAct;
  std::string chooser;
  bool paused = false;

 private:
  struct Score {
    std::int64_t points = 0;
    std::int32_t won = 0;
  };
  bool same(std::string const& a, std::string const& b) const;
  // Why a chooser's word is refused ("letters", "length", "unknown"); empty
  // when it is taken.
  std::string refusedWord(std::string const& text) const;
  // The person after `name` in seat order who is not the chooser.
  std::string after(std::string const& name) const;
  void nextWord(std::vector<TableMessage>& out);
  void events(std::vector<TableMessage>& out, std::string const& player);
  void views(std::vector<TableMessage>& out) const;
  void finish(std::vector<TableMessage>& out);

  Options options;
  std::vector<std::string> people;
  std::map<std::string, Score> scores;  // by name as seated
  std::size_t choosers = 0;             // words chosen so far
  std::mt19937 rng;
  bool over = false;
};

}  // namespace orv::test
