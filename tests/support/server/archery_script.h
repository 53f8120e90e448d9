#pragma once
// The server's side of an archery match for the tests: a scripted
// sequence, not a referee. The match is one round of three arrows for each
// archer in seat order; every shot scores the next number of a list the
// test gives, whatever the release time. It sends "archery_start",
// "archery_round", "archery_turn", "archery_drawing" to the others while an
// archer draws, "archery_shot", "archery_out" for an archer below the
// round's requirement or giving up, then "archery_end" and the
// "archery_place" of each archer who did not give up; "save_game" gets "archery_saved". A request from anyone
// but the archer whose turn it is gets an "account_error". The host's bots
// shoot as soon as their turn comes.

#include <map>
#include <string>
#include <vector>

#include "support/server/table_messages.h"

namespace orv::test {

class ArcheryScript : public TableGame {
 public:
  struct Options {
    std::vector<int> points = {10, 8, 6};  // taken in turn, round and round
    int requirement = 15;
  };

  explicit ArcheryScript(Options options);

  void start(Table& table) override { deliver(table, begin(table.players())); }
  void message(Table& table, std::string const& from, nlohmann::json const& m) override {
    deliver(table, receive(from, m));
  }
  void left(Table& table, std::string const& name) override { deliver(table, leave(name)); }
  bool finished() const override { return over; }

  // The same steps as values: the game begins with these players in seat
  // order; one message of a person at the table.
  std::vector<TableMessage> begin(std::vector<std::string> const& players);
  std::vector<TableMessage> receive(std::string const& from, nlohmann::json const& message);
  // An archer left the table: out of the match ("archery_out" with "left"),
  // and a turn of theirs goes to the next.
  std::vector<TableMessage> leave(std::string const& name);

 private:
  struct Archer {
    int total = 0;
    bool out = false;
    bool gaveUp = false;  // a match given up enters no leaderboard: no place
  };
  bool turnOf(std::string const& name) const;
  // The archer whose turn it is shoots the next number of the list.
  void shoot(std::vector<TableMessage>& out);
  // The next turn, or the end when every archer has shot three arrows.
  void next(std::vector<TableMessage>& out);
  void finish(std::vector<TableMessage>& out);

  Options options;
  std::vector<std::string> archers;
  std::map<std::string, Archer> scores;
  std::size_t shooter = 0;
  int arrow = 1;
  std::size_t shots = 0;
  bool over = false;
};

}  // namespace orv::test
