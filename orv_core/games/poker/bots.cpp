/*
 * Picks a computer player's move from what the engine's options() allow. Before the flop decide()
 * weighs the Chen score, scaled by looseness, against thresholds that depend on stack depth and
 * the number of opponents; afterwards it compares the simulated pot share from equity() with an
 * even share or with the price of a call. Raise targets then pass through finishRaise(), which
 * fits them to the legal range. All chance comes from the caller's generator, so the number and
 * order of draws are part of the result.
 */
#include "games/poker/bots.h"

#include <algorithm>
#include <cmath>

#include "base/json.h"

namespace orv::poker {

namespace {

double draw(std::mt19937& rng) { return std::uniform_real_distribution<double>(0.0, 1.0)(rng); }

Move fold() { return Move{0, 0}; }
Move checkOrCall() { return Move{1, 0}; }
Move allIn() { return Move{3, 0}; }

// A raise to `target`, rounded to the small blind and kept within the legal
// range; the top of the range is played as all in.
Move finishRaise(Choices const& c, std::int64_t target, std::int64_t unit) {
  // To the nearest multiple: with a unit of 50, a target of 330 becomes 350. The bounds are
  // applied afterwards, so a bound need not be a multiple.
  std::int64_t t = (target + unit / 2) / unit * unit;
  if (t < c.minRaiseTo) {
    t = c.minRaiseTo;
  } else if (t > c.maxRaiseTo) {
    t = c.maxRaiseTo;
  }
  // With fixed limits both bounds are equal, so every raise leaves here as kind 3, which act()
  // plays as a raise to maxRaiseTo.
  return t < c.maxRaiseTo ? Move{2, t} : allIn();
}

Move offerRaise(Choices const& c, std::int64_t target, std::int64_t unit) {
  return c.canRaise ? finishRaise(c, target, unit) : checkOrCall();
}

// A target computed in doubles, cut toward zero, kept within 64 bits.
std::int64_t whole(double target) {
  // Just under the 64-bit limit of about 9.22e18; casting a double beyond that limit is undefined.
  constexpr double kLimit = 9.0e18;
  return static_cast<std::int64_t>(std::clamp(target, -kLimit, kLimit));
}

}  // namespace

Character Character::random(std::mt19937& rng) {
  Character c;
  c.looseness = std::uniform_real_distribution<double>(0.7, 1.3)(rng);
  c.aggression = std::uniform_real_distribution<double>(0.7, 1.3)(rng);
  c.bluff = std::uniform_real_distribution<double>(0.05, 0.2)(rng);
  return c;
}

nlohmann::json Character::save() const {
  return nlohmann::json{{"looseness", looseness}, {"aggression", aggression}, {"bluff", bluff}};
}

Character Character::load(nlohmann::json const& j) {
  Character c;
  c.looseness = jsonNumber<double>(j, "looseness", c.looseness);
  c.aggression = jsonNumber<double>(j, "aggression", c.aggression);
  c.bluff = jsonNumber<double>(j, "bluff", c.bluff);
  return c;
}

// Ace-king suited scores 10 + 2 = 12. Seven-two offsuit scores 3.5 - 5 = -1.5, rounded up to -1,
// so a score can be negative.
double chen(std::span<Card const> cards) {
  if (cards.size() < 2) return 0;
  int const a = high(static_cast<int>(cards[0].rank)), b = high(static_cast<int>(cards[1].rank));
  int const hi = std::max(a, b), lo = std::min(a, b);
  double const base = hi == 14 ? 10 : hi == 13 ? 8 : hi == 12 ? 7 : hi == 11 ? 6 : hi / 2.0;
  if (hi == lo) return std::max(2 * base, 5.0);
  double score = base;
  if (cards[0].suit == cards[1].suit) score += 2;
  int const gap = hi - lo - 1;
  score -= gap <= 0 ? 0 : gap == 1 ? 1 : gap == 2 ? 2 : gap == 3 ? 4 : 5;
  if (gap <= 1 && hi < 12) score += 1;
  return std::ceil(score);
}

double equity(std::span<Card const> hole, std::span<Card const> board, int opponents, int trials, std::mt19937& rng) {
  std::vector<Card> rest;
  rest.reserve(52);
  for (Card c : deck()) {
    bool const known =
        std::find(hole.begin(), hole.end(), c) != hole.end() || std::find(board.begin(), board.end(), c) != board.end();
    if (!known) rest.push_back(c);
  }
  if (opponents < 1) return 1.0;
  auto const boardSize = static_cast<int>(std::min<std::size_t>(board.size(), 5));
  int const missing = 5 - boardSize;
  // On the flop against two opponents missing is 2 and need is 6: rest[0..1] complete the board,
  // rest[2..3] and rest[4..5] are the hands.
  int const need = 2 * opponents + missing;
  if (static_cast<int>(rest.size()) < need) return 1.0;
  trials = std::max(trials, 1);

  // Seven cards per evaluation: the hand's two in front of the board.
  std::vector<Card> own(hole.begin(), hole.end());
  own.insert(own.end(), board.begin(), board.begin() + boardSize);
  std::vector<Card> theirs(2);
  theirs.insert(theirs.end(), board.begin(), board.begin() + boardSize);
  std::size_t const ownBoard = own.size();
  own.resize(ownBoard + static_cast<std::size_t>(missing));
  theirs.resize(theirs.size() + static_cast<std::size_t>(missing));

  double sum = 0;
  auto const deckSize = static_cast<int>(rest.size());
  for (int trial = 0; trial < trials; ++trial) {
    // A partial shuffle: only the first `need` places are drawn. The order left by the last trial
    // needs no reset, as each draw is uniform over the cards that remain.
    for (int i = 0; i < need; ++i) {
      int const j = std::uniform_int_distribution<int>(0, deckSize - 1 - i)(rng);
      std::swap(rest[static_cast<std::size_t>(i)], rest[static_cast<std::size_t>(i + j)]);
    }
    for (int k = 0; k < missing; ++k) {
      own[ownBoard + static_cast<std::size_t>(k)] = rest[static_cast<std::size_t>(k)];
      theirs[2 + static_cast<std::size_t>(boardSize + k)] = rest[static_cast<std::size_t>(k)];
    }
    std::uint32_t const mine = evaluate(own).value();
    int ties = 0;
    bool beaten = false;
    for (int k = 0; k < opponents && !beaten; ++k) {
      theirs[0] = rest[static_cast<std::size_t>(missing + 2 * k)];
      theirs[1] = rest[static_cast<std::size_t>(missing + 2 * k + 1)];
      std::uint32_t const v = evaluate(theirs).value();
      if (v > mine) beaten = true;
      if (v == mine) ++ties;
    }
    // A tie splits the pot: level with one opponent counts 0.5, with two a third.
    if (!beaten) sum += 1.0 / (1 + ties);
  }
  return sum / trials;
}

Move decide(Game const& game, int seat, Character const& character, std::mt19937& rng) {
  Choices const c = game.options(seat);
  if (seat < 0 || seat >= static_cast<int>(game.seats.size())) return fold();
  Seat const& me = game.seats[static_cast<std::size_t>(seat)];
  std::int64_t const bb = std::max<std::int64_t>(game.big, 1);
  std::int64_t const unit = std::max<std::int64_t>(game.small, 1);
  std::int64_t const pot = game.pot();
  int n = 0, k = 0;
  for (int i = 0; i < static_cast<int>(game.seats.size()); ++i) {
    Seat const& s = game.seats[static_cast<std::size_t>(i)];
    if (i == seat || !s.in_hand || s.folded) continue;
    ++n;
    // Counts opponents whose bet is exactly the big blind; each adds one big blind to the opening
    // raise below.
    if (s.bet == game.big) ++k;
  }

  if (game.street == 0) {
    double const score = chen(me.hole) * character.looseness;
    double const depth = static_cast<double>(me.stack + me.bet) / static_cast<double>(bb);
    // A short stack, at most 12 big blinds with its bet, either moves in or gives up, without a
    // middle-sized raise.
    if (depth <= 12) {
      double const threshold = n < 3 ? 7 : 9;
      if (score >= threshold) return c.canRaise ? allIn() : checkOrCall();
      return c.canCheck ? checkOrCall() : fold();
    }
    std::int64_t const opening = bb * (k + 3);
    // Over an earlier raise the target is three times the highest bet; otherwise, with bb 100 and
    // k 1, it is 400.
    if (score >= 12 && c.canRaise) return finishRaise(c, game.highest > bb ? 3 * game.highest : opening, unit);
    double const playable = n <= 2 ? 6 : n <= 5 ? 8 : 9;
    if (c.canCheck) {
      if (score < playable) return checkOrCall();
      return draw(rng) < 0.6 * character.aggression ? offerRaise(c, opening, unit) : checkOrCall();
    }
    if (score >= playable && static_cast<double>(c.toCall) <= character.looseness * 12 * static_cast<double>(bb)) {
      // A playable hand below 12 only calls a raise.
      if (game.highest > bb) return checkOrCall();
      return draw(rng) < 0.5 * character.aggression ? offerRaise(c, opening, unit) : checkOrCall();
    }
    if (n == 1) {
      return draw(rng) < 0.06 * character.aggression && c.canRaise ? offerRaise(c, 3 * game.highest, unit) : fold();
    }
    return fold();
  }

  // Fewer trials as opponents add evaluations: 900 for one or two, 600 for three, 300 from six on.
  int const trials = n > 6 ? 300 : std::min(1800 / std::max(n, 1), 900);
  double const e = equity(me.hole, game.board, n, trials, rng);
  auto const potSize = static_cast<double>(pot);
  auto valueBet = [&] {
    // Drawn before the canRaise test, so the generator advances equally either way.
    double const u = draw(rng);
    if (!c.canRaise) return checkOrCall();
    return finishRaise(c, whole(character.aggression * (0.55 + 0.2 * u) * potSize), unit);
  };
  if (c.canCheck) {
    // One and a half times an even share: above 0.75 against one opponent, above 0.5 against two.
    if (e > 1.5 / (n + 1)) return valueBet();
    if (n > 2) return checkOrCall();
    return draw(rng) < character.bluff ? valueBet() : checkOrCall();
  }
  double const toCall = static_cast<double>(c.toCall);
  // The price of the call: 100 into a pot of 300 needs 0.25, and 0.28 while cards are still to
  // come.
  double const need = toCall / (toCall + potSize) + (game.street == 3 ? 0.0 : 0.03);
  if (e >= need) {
    if (e <= 0.7) return checkOrCall();
    if (draw(rng) >= 0.6 * character.aggression || !c.canRaise) return checkOrCall();
    return finishRaise(c, whole(static_cast<double>(game.highest) + 0.7 * (toCall + potSize)), unit);
  }
  // The rare bluff raise: a bluff of 0.12 gives a chance of about 1.4 percent.
  if (draw(rng) >= 0.12 * character.bluff || !c.canRaise) return fold();
  return finishRaise(c, whole(static_cast<double>(game.highest) + 0.7 * potSize), unit);
}

}  // namespace orv::poker
