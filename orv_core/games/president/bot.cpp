/*
 * Chooses a bot's play from its hand and the trick on the table. decide sorts the hand into groups
 * of equal power and a list of jokers, leads the weakest group when the table is empty, and
 * otherwise looks for a group of the exact size, then a larger group to split, then a joker,
 * before passing. The boldness scales the odds wherever a random draw decides.
 */
#include "games/president/bot.h"

#include <algorithm>
#include <map>

#include "base/json.h"

namespace orv::president {

namespace {

// Power 12 and above: aces and twos, or fours and threes in a revolution.
constexpr int kCostly = 12;

}  // namespace

Character Character::random(std::mt19937& rng) { return Character{0.7 + 0.6 * unitDraw(rng)}; }

nlohmann::json Character::save() const { return {{"boldness", boldness}}; }

Character Character::load(nlohmann::json const& j) { return Character{jsonNumber<double>(j, "boldness", 1.0)}; }

std::vector<Card> decide(Game const& game, int seat, Character const& who, std::mt19937& rng) {
  if (!game.validSeat(seat)) return {};
  auto const& hand = game.seats[static_cast<std::size_t>(seat)].hand;
  double const bold = who.boldness;
  std::size_t const n = hand.size();

  // The non-jokers by power, rising; each group in hand order.
  std::map<int, std::vector<Card>> groups;
  std::vector<Card> jokers;
  for (Card const& c : hand) {
    if (isJoker(c)) {
      jokers.push_back(c);
    } else {
      groups[power(c, game.revolution)].push_back(c);
    }
  }

  if (game.top.empty()) {
    if (!groups.empty()) return groups.begin()->second;
    if (!jokers.empty()) return {jokers.front()};
    return {};
  }

  if (!game.canBeat(seat)) return {};
  int const beat = power(game.top.front(), game.revolution);
  std::size_t const k = game.top.size();

  auto const above = groups.upper_bound(beat);
  for (auto g = above; g != groups.end(); ++g) {
    if (g->second.size() != k) continue;
    // A draw is made only for a costly group in a hand of five or more: at boldness 1.0 two aces
    // go on a pair of nines 55% of the time. A refusal ends the loop, as the later groups are
    // stronger still.
    if (g->first < kCostly || n < 5 || unitDraw(rng) <= 0.55 * bold) return g->second;
    break;
  }
  for (auto g = above; g != groups.end(); ++g) {
    if (g->second.size() <= k) continue;
    if (n < 6 || unitDraw(rng) < 0.35 * bold)
      return std::vector<Card>(g->second.begin(), g->second.begin() + static_cast<std::ptrdiff_t>(k));
  }
  if (jokers.empty()) return {};
  if (n < 4) return {jokers.front()};
  if (beat < kCostly) return {};
  if (unitDraw(rng) < 0.5 * bold) return {jokers.front()};
  return {};
}

}  // namespace orv::president
