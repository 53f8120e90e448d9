#pragma once
// Small helpers for the poker engine tests: cards written as "As Td 9h",
// tables of lettered players, and decks stacked through the game's state.

#include <random>
#include <string>
#include <vector>

#include "games/poker/evaluator.h"
#include "games/poker/game.h"

namespace orv::poker::test {

// "As", "Td", "9h": rank then suit (s 0, h 1, d 2, c 3).
inline Card card(std::string const& text) {
  static std::string const ranks = "A23456789TJQK", suits = "shdc";
  return Card{static_cast<std::uint32_t>(ranks.find(text[0]) + 1), static_cast<std::uint32_t>(suits.find(text[1]))};
}

inline std::vector<Card> cards(std::string const& text) {
  std::vector<Card> out;
  for (std::size_t i = 0; i + 1 < text.size(); i += 3) out.push_back(card(text.substr(i, 2)));
  return out;
}

// Players "A", "B", ... with the given stacks; the events of the start are
// dropped.
inline Game table(std::vector<std::int64_t> const& stacks, Settings settings = {}) {
  Game g;
  std::mt19937 rng(7);
  std::vector<std::pair<std::string, std::int64_t>> players;
  for (std::size_t i = 0; i < stacks.size(); ++i) players.emplace_back(std::string(1, char('A' + i)), i);
  g.start(settings, players, rng);
  for (std::size_t i = 0; i < stacks.size(); ++i) g.seats[i].stack = stacks[i];
  g.events.clear();
  return g;
}

// Starts a hand with the button on `button` (every seat in), gives the
// listed hole cards and stacks the deck so that the board comes out as
// `board` (up to five cards, burns in between). Events are kept.
inline void deal(Game& g, int button, std::vector<std::string> const& holes = {}, std::string const& board = "") {
  std::mt19937 rng(11);
  int const n = static_cast<int>(g.seats.size());
  g.button = (button + n - 1) % n;
  g.startHand(rng);
  for (std::size_t i = 0; i < holes.size(); ++i)
    if (!holes[i].empty()) g.seats[i].hole = cards(holes[i]);
  auto const turned = cards(board);
  std::size_t const places[] = {1, 2, 3, 5, 7};
  for (std::size_t i = 0; i < turned.size(); ++i) g.deck[g.dealt + places[i]] = turned[i];
}

// The "t" of every event, then the queue emptied.
inline std::vector<std::string> take(Game& g) {
  std::vector<std::string> types;
  for (auto const& e : g.events) types.push_back(e.value("t", ""));
  g.events.clear();
  return types;
}

// The last "action" event.
inline nlohmann::json lastAction(Game const& g) {
  for (auto it = g.events.rbegin(); it != g.events.rend(); ++it)
    if ((*it)["t"] == "action") return *it;
  return {};
}

inline std::int64_t chips(Game const& g) {
  std::int64_t sum = 0;
  for (auto const& s : g.seats) sum += s.stack;
  return sum;
}

}  // namespace orv::poker::test
