// The end of a hand: the uncontested pot, the run-out, the showdown with its
// show-or-muck order, side pots and odd chips, then eliminations, places and
// the end of the tournament.

#include <algorithm>

#include "games/poker/evaluator.h"
#include "games/poker/game.h"

namespace orv::poker {

// Gives one seat the whole pot without comparing hands or splitting side pots. The put amounts
// stay as they are, because finishHand orders busted seats by them; unlike showdown, this does not
// call finishHand itself.
void Game::award(int seat) {
  std::int64_t const total = pot();
  Seat& s = seats[static_cast<std::size_t>(seat)];
  s.stack += total;
  push({{"t", "win"}, {"player", s.name}, {"amount", total}});
}

void Game::runOut() {
  auto hands = nlohmann::json::array();
  for (Seat const& s : seats)
    if (s.in_hand && !s.folded) hands.push_back({{"player", s.name}, {"cards", blackjack::cardsJson(s.hole)}});
  push({{"t", "reveal"}, {"hands", std::move(hands)}});
  while (board.size() < 5) {
    std::size_t const before = board.size();
    // The street follows from the cards already on the board: none gives 1, three give 2, four
    // give 3. It is set before openStreet runs.
    street = board.empty() ? 1 : board.size() <= 3 ? 2 : 3;
    openStreet();
    // Only a damaged snapshot holds a deck too short for the board.
    if (board.size() == before) break;
  }
  showdown();
}

// Rates the hands still in, tells who shows or mucks, then pays the pot in layers, one for each
// distinct stake, and ends the hand through finishHand.
void Game::showdown() {
  street = 4;
  int const n = static_cast<int>(seats.size());
  auto contends = [&](int i) {
    Seat const& s = seats[static_cast<std::size_t>(i)];
    return s.in_hand && !s.folded;
  };
  // Seats that do not contend keep 0 here; the value is never compared, since contends is checked
  // first.
  std::vector<std::uint32_t> value(static_cast<std::size_t>(n), 0);
  std::vector<Card> cards;
  for (int i = 0; i < n; ++i) {
    if (!contends(i)) continue;
    cards = seats[static_cast<std::size_t>(i)].hole;
    cards.insert(cards.end(), board.begin(), board.end());
    value[static_cast<std::size_t>(i)] = evaluate(cards).value();
  }
  // Clockwise from the seat after the button.
  auto afterButton = [&](int k) { return ((button + 1 + k) % n + n) % n; };

  // The last aggressor shows first if still contending, otherwise the first contender after the
  // button. If nobody contends it stays -1 and the loop below does not run.
  int first = -1;
  if (last_aggressor >= 0 && last_aggressor < n && contends(last_aggressor)) {
    first = last_aggressor;
  } else {
    for (int k = 0; k < n && first < 0; ++k)
      if (contends(afterButton(k))) first = afterButton(k);
  }
  bool shownAny = false;
  std::uint32_t best = 0;
  std::int64_t mostPut = 0;
  for (int k = 0; k < n && first >= 0; ++k) {
    int const i = (first + k) % n;
    if (!contends(i)) continue;
    Seat const& s = seats[static_cast<std::size_t>(i)];
    std::uint32_t const v = value[static_cast<std::size_t>(i)];
    // A worse hand that has no side pot of its own to contest is mucked.
    if (shownAny && v < best && s.put <= mostPut) {
      push({{"t", "muck"}, {"player", s.name}});
      continue;
    }
    push({{"t", "show"}, {"player", s.name}, {"cards", blackjack::cardsJson(s.hole)}});
    best = shownAny ? std::max(best, v) : v;
    // The largest stake among the hands shown so far. If the best hand shown put in 100, a worse
    // hand with 300 must still show, because it contests the chips above 100; a worse hand with
    // 100 is mucked.
    mostPut = shownAny ? std::max(mostPut, s.put) : s.put;
    shownAny = true;
  }

  // Folded seats make no level of their own, but their chips are still counted in the amounts
  // below.
  std::vector<std::int64_t> levels;
  for (int i = 0; i < n; ++i)
    if (contends(i) && seats[static_cast<std::size_t>(i)].put > 0)
      levels.push_back(seats[static_cast<std::size_t>(i)].put);
  std::sort(levels.begin(), levels.end());
  levels.erase(std::unique(levels.begin(), levels.end()), levels.end());

  std::int64_t previous = 0;
  for (std::size_t index = 0; index < levels.size(); ++index) {
    std::int64_t const level = levels[index];
    bool const lastLevel = index + 1 == levels.size();
    // With stakes of 100, 300 and 300 plus a folded 50, the levels are 100 and 300. The first pot
    // is 100 + 100 + 100 + 50 = 350, the second 200 + 200 = 400, together the 750 put in.
    std::int64_t amount = 0;
    int reaching = 0;
    for (Seat const& s : seats) {
      // The last pot takes every chip put in, so none is left behind.
      amount += (lastLevel ? s.put : std::min(s.put, level)) - std::min(s.put, previous);
      if (s.put >= level) ++reaching;
    }
    int eligible = 0;
    std::uint32_t top = 0;
    for (int i = 0; i < n; ++i) {
      if (!contends(i) || seats[static_cast<std::size_t>(i)].put < level) continue;
      top = eligible == 0 ? value[static_cast<std::size_t>(i)] : std::max(top, value[static_cast<std::size_t>(i)]);
      ++eligible;
    }
    // Winners are gathered clockwise from the button, which decides who gets the odd chips.
    std::vector<int> winners;
    for (int k = 0; k < n; ++k) {
      int const i = afterButton(k);
      if (contends(i) && seats[static_cast<std::size_t>(i)].put >= level && value[static_cast<std::size_t>(i)] == top)
        winners.push_back(i);
    }
    auto const count = static_cast<std::int64_t>(winners.size());
    // The count is at least 1, because each level is the stake of a contending seat. A pot of 350
    // with three winners gives 116 each and leaves 2, so the first two get 117.
    std::int64_t const share = amount / count;
    std::int64_t remainder = amount - share * count;
    auto names = nlohmann::json::array();
    for (int w : winners) {
      Seat& s = seats[static_cast<std::size_t>(w)];
      s.stack += share + (remainder > 0 ? 1 : 0);
      if (remainder > 0) --remainder;
      names.push_back(s.name);
    }
    // A pot counts as returned when a single seat reached this level, folded seats included:
    // nobody matched those chips, so they go back rather than being won.
    push({{"t", "pot"},
          {"index", static_cast<std::int64_t>(index)},
          {"amount", amount},
          {"winners", std::move(names)},
          {"returned", eligible == 1 && reaching == 1}});
    previous = level;
  }
  finishHand();
}

void Game::finishHand() {
  street = 5;
  to_act = -1;
  // Taken before anyone is marked out, so places count down from the players who began the hand.
  // With 4 alive and two busted on stakes of 300 and 500, the first gets place 4 and the second
  // place 3.
  std::int32_t alive = playersLeft();
  std::vector<int> busted;
  for (int i = 0; i < static_cast<int>(seats.size()); ++i)
    if (!seats[static_cast<std::size_t>(i)].out && seats[static_cast<std::size_t>(i)].stack == 0) busted.push_back(i);
  // Who put less into the hand finishes behind; on equal stakes the lower
  // seat does.
  std::stable_sort(busted.begin(), busted.end(), [&](int a, int b) {
    return seats[static_cast<std::size_t>(a)].put < seats[static_cast<std::size_t>(b)].put;
  });
  for (int i : busted) {
    Seat& s = seats[static_cast<std::size_t>(i)];
    s.out = true;
    s.place = alive;
    push({{"t", "out"}, {"player", s.name}, {"place", alive}});
    alive -= 1;
  }
  push({{"t", "hand_end"}, {"hand", hand}});
  // Asked again because the loop above has changed who is out.
  if (playersLeft() == 1) {
    over = true;
    for (Seat& s : seats) {
      if (s.out) continue;
      s.place = 1;
      push({{"t", "winner"}, {"player", s.name}});
    }
  }
}

}  // namespace orv::poker
