#pragma once
// A game played at a table of the scripted game server. The server makes
// one when the host starts a table of the game, and hands it every message
// of the table's people that it does not answer itself. It runs on the
// server's thread, under the server's lock, and answers through `Table`.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace orv::test {

// A bot the host added to the table: the server names them "Bot " and a
// number, and the game plays them itself.
inline bool isTableBot(std::string const& name) { return name.rfind("Bot ", 0) == 0; }

class TableGame {
 public:
  // The people of one table, as the game reaches them.
  class Table {
   public:
    virtual ~Table() = default;
    // The seated players in seat order (spectators are not among them).
    virtual std::vector<std::string> players() const = 0;
    // To everybody at the table, spectators included.
    virtual void toAll(nlohmann::json const& message) = 0;
    // To one person at the table; nothing when nobody there has that name.
    virtual void to(std::string const& name, nlohmann::json const& message) = 0;
    // The options the host gave the table's game before the start (an
    // object, empty when none).
    virtual nlohmann::json options() const { return nlohmann::json::object(); }
  };

  virtual ~TableGame() = default;
  // The host started the table.
  virtual void start(Table& table) = 0;
  // A message of `from` that the server leaves to the game.
  virtual void message(Table& table, std::string const& from, nlohmann::json const& m) = 0;
  // `name` left the table.
  virtual void left(Table&, std::string const&) {}
  // The game is over: the table waits for its next start.
  virtual bool finished() const { return false; }
};

}  // namespace orv::test
