#pragma once
// The server's side of an online blackjack table for the tests: scripted
// message sequences rather than a dealer of its own. A script is a list of
// steps; a step either sends its messages at once or waits for one message
// of a type from the table's people and then sends messages, which may be
// built from the message that came. Messages go to everybody at the table.
// Everything the script received is kept, for the tests to read.

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/server/table_game.h"

namespace orv::test {

class BlackjackScript : public TableGame {
 public:
  // The messages of a step, given the message that was waited for (null
  // for a step that waits for nothing).
  using Reply = std::function<std::vector<nlohmann::json>(nlohmann::json const& received)>;

  struct Step {
    std::string await;  // a message type, or empty: the step runs at once
    Reply reply;
    std::string from = {};  // only this person's message runs the step; empty: anybody's
  };

  // Without steps of its own, a script plays `oneHand` for the first
  // player of its table.
  BlackjackScript() = default;
  explicit BlackjackScript(std::vector<Step> steps) : steps_(std::move(steps)) {}

  // Steps that send fixed messages.
  static Step send(std::vector<nlohmann::json> messages);
  static Step after(std::string type, std::vector<nlohmann::json> messages);

  // One whole hand for one player, whose messages alone move it on (the
  // others at the table only watch): the round opens, the player bets (the
  // amount is taken from the "bj_bet"), is dealt ten and six against a nine,
  // hits a four, stands on twenty, the dealer turns a seven and draws a two
  // to eighteen, and the player wins the bet; then the next round opens.
  static std::vector<Step> oneHand(std::string const& player, long long balance = 1000);

  void add(Step step);
  void add(std::vector<Step> steps);

  void start(Table& table) override;
  void message(Table& table, std::string const& from, nlohmann::json const& m) override;

  // The messages received so far, with their senders.
  std::vector<std::pair<std::string, nlohmann::json>> received() const;
  // Steps not yet run.
  std::size_t stepsLeft() const;

 private:
  void run(Table& table, nlohmann::json const& received);

  mutable std::mutex mutex_;
  std::vector<Step> steps_;
  std::size_t next_ = 0;
  std::vector<std::pair<std::string, nlohmann::json>> received_;
};

}  // namespace orv::test
