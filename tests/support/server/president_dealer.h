#pragma once
// The server's side of a President table for the tests: it runs our own
// rules engine with the table's players in the first seats (the host's bots
// among them) and bots of its own after them, plays the bots at once, passes for a person who cannot beat the
// table (the event says why), and sends what the game server sends: every
// engine event in "president_event" (a card shown to one player goes to
// that player alone), then each person's "president_view". It answers
// "president_act", "president_stop", "president_pause", "save_game" and
// "president_options"; a move out of turn or refused by the rules gets an
// "account_error". The game ends after a number of rounds.

#include <random>
#include <string>
#include <vector>

#include "games/president/engine.h"
#include "support/server/table_messages.h"

namespace orv::test {

class PresidentDealer : public TableGame {
 public:
  struct Options {
    int seats = 4;  // the table's players in its order, then bots up to this
    int rounds = 1;
    president::Settings settings;
    unsigned seed = 1;
  };

  explicit PresidentDealer(Options options);

  // The host's options, when the table has some, replace the settings.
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
  // A person left: the bots play that seat from now on; with nobody left
  // the game ends.
  std::vector<TableMessage> leave(std::string const& name);

  president::Game game;
  bool paused = false;

 private:
  int seatOf(std::string const& name) const;
  bool person(int seat) const;
  // Bots and forced passes until a person is to act or the game is over.
  void advance(std::vector<TableMessage>& out);
  void events(std::vector<TableMessage>& out);
  void views(std::vector<TableMessage>& out) const;
  void end(std::vector<TableMessage>& out, bool stopped, std::string const& by);

  Options options;
  std::vector<std::string> people;  // the persons at the table, not its bots
  std::mt19937 rng;
  bool over = false;
};

}  // namespace orv::test
