#pragma once
// Games set up through their saved state, as the tests of the rules, the bot
// and the table need them: hands, the trick on the table and whose turn it is.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/json.h"
#include "games/president/engine.h"

namespace orv::president::test {

struct Stack {
  std::vector<std::vector<Card>> hands;  // one per seat, named A, B, C, ...
  std::vector<Card> top;
  int top_seat = -1;
  int to_act = 0;
  int trick = 0;
  bool revolutionRule = false;
  bool revolution = false;
  bool going = true;
  int round = 1;
};

inline std::string seatName(int seat) { return std::string(1, static_cast<char>('A' + seat)); }

// The state JSON of the stack, read back by Game::load.
inline nlohmann::json stackedState(Stack const& s) {
  auto seats = nlohmann::json::array();
  for (std::size_t i = 0; i < s.hands.size(); ++i) {
    seats.push_back({{"name", seatName(static_cast<int>(i))},
                     {"hand", Game::cardsJson(s.hands[i])},
                     {"out", s.hands[i].empty()}});
  }
  return {{"settings", {{"trick", s.trick}, {"revolution", s.revolutionRule}}},
          {"seats", seats},
          {"round", s.round},
          {"going", s.going},
          {"revolution", s.revolution},
          {"top", Game::cardsJson(s.top)},
          {"top_seat", s.top_seat},
          {"to_act", s.to_act},
          {"opener", s.top.empty() ? s.to_act : s.top_seat},
          {"to_go", 0}};
}

inline Game stacked(Stack const& s) {
  Game g;
  g.load(stackedState(s));
  return g;
}

// The "t" of every queued event, in order; the queue is emptied.
inline std::vector<std::string> drain(Game& g) {
  std::vector<std::string> out;
  for (auto const& e : g.events) out.push_back(jsonText(e, "t"));
  g.events.clear();
  return out;
}

}  // namespace orv::president::test
