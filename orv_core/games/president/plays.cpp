// A round being played: what may be played on the table, plays and passes
// under the three trick modes, the revolution, going out, and the end of the
// round with titles and points.

#include <algorithm>

#include "games/president/engine.h"

namespace orv::president {

// Tests the cards alone, not the turn. A set is one to four cards, all jokers or all of one rank,
// and must be held by the seat.
bool Game::canPlay(int seat, std::vector<Card> const& cards) const {
  if (!validSeat(seat) || cards.empty() || cards.size() > 4) return false;
  // Works on a copy and removes each card found, so naming a card twice requires holding it twice.
  std::vector<Card> hand = seats[static_cast<std::size_t>(seat)].hand;
  for (Card const& c : cards) {
    auto const at = std::find(hand.begin(), hand.end(), c);
    if (at == hand.end()) return false;
    hand.erase(at);
  }
  bool const jokers = isJoker(cards.front());
  for (Card const& c : cards) {
    if (isJoker(c) != jokers) return false;
    if (!jokers && c.rank != cards.front().rank) return false;
  }
  if (top.empty()) return true;
  // Nothing beats a joker, not even another joker. On any other set a joker wins whatever the
  // size, so one joker beats three 9s; ranked cards need the same count and strictly more power.
  if (std::any_of(top.begin(), top.end(), isJoker)) return false;
  if (jokers) return true;
  return cards.size() == top.size() && power(cards.front(), revolution) > power(top.front(), revolution);
}

// Tells whether some legal answer exists without building it; it must agree with `canPlay`.
// Against two 7s in the ordinary order, a hand of 9, 10, 10 passes over the lone 9 and succeeds on
// the 10s.
bool Game::canBeat(int seat) const {
  if (!validSeat(seat)) return false;
  auto const& hand = seats[static_cast<std::size_t>(seat)].hand;
  if (top.empty()) return !hand.empty();
  if (std::any_of(top.begin(), top.end(), isJoker)) return false;
  if (std::any_of(hand.begin(), hand.end(), isJoker)) return true;
  int const beat = power(top.front(), revolution);
  for (Card const& c : hand) {
    if (power(c, revolution) <= beat) continue;
    auto const same = std::count_if(hand.begin(), hand.end(), [&](Card const& o) { return o.rank == c.rank; });
    if (static_cast<std::size_t>(same) >= top.size()) return true;
  }
  return false;
}

bool Game::play(int seat, std::vector<Card> const& cards) {
  // All checks come before the first change, so a refused play leaves the game untouched.
  if (!going || seat != to_act || !canPlay(seat, cards)) return false;
  Seat& player = seats[static_cast<std::size_t>(seat)];
  for (Card const& c : cards) player.hand.erase(std::find(player.hand.begin(), player.hand.end(), c));
  if (top.empty()) {
    opener = seat;
    // In trick mode 0 `to_go` counts the turns still owed. With four seats in, the opener sets 3
    // and each later play or pass takes one. It is set before the opener can go out, so the others
    // keep their turns.
    to_go = seatsIn() - 1;
  } else if (settings.trick == 0) {
    --to_go;
  }
  top = cards;
  top_seat = seat;
  // A play breaks the run of passes that mode 1 counts. The `passed` flags, which mode 2 reads,
  // last until the trick ends.
  passes = 0;
  emit({{"t", "play"},
        {"player", player.name},
        {"cards", cardsJson(cards)},
        {"left", static_cast<int>(player.hand.size())}});
  // The order turns after the set is laid, so the next player already has to beat it under the new
  // order.
  if (settings.revolution && cards.size() == 4) {
    revolution = !revolution;
    emit({{"t", "revolution"}, {"on", revolution}});
  }
  // Must come before the count of seats in, because this last card may end the round.
  if (player.hand.empty()) goesOut(seat);
  if (seatsIn() <= 1) {
    endRound();
    return true;
  }
  if (settings.trick == 0) {
    if (to_go < 1) {
      endTrick();
    } else {
      turn(nextIn(seat));
    }
  } else {
    int const next = nextIn(seat);
    // No other seat can follow, so the trick ends at once.
    if (next < 0 || next == seat) {
      endTrick();
    } else {
      turn(next);
    }
  }
  return true;
}

bool Game::pass(int seat) {
  if (!going || seat != to_act || !validSeat(seat) || top.empty()) return false;
  seats[static_cast<std::size_t>(seat)].passed = true;
  ++passes;
  emit({{"t", "pass"}, {"player", seats[static_cast<std::size_t>(seat)].name}});
  bool over = false;
  if (settings.trick == 0) {
    --to_go;
    over = to_go < 1;
  } else if (settings.trick == 1) {
    // The top player owes no pass, but only while still in. With four in, three passes in a row
    // end the trick; if the top player went out on that play, the three left must all pass.
    int const owed = seatsIn() - (validSeat(top_seat) && !seats[static_cast<std::size_t>(top_seat)].out ? 1 : 0);
    over = passes >= owed;
  } else {
    // The passes need not be in a row: each seat still in, other than the top one, must have
    // passed at some time in this trick.
    over = true;
    for (int s = 0; s < seatCount(); ++s) {
      Seat const& other = seats[static_cast<std::size_t>(s)];
      if (s != top_seat && !other.out && !other.passed) over = false;
    }
  }
  if (over) {
    endTrick();
  } else {
    turn(nextIn(seat));
  }
  return true;
}

void Game::goesOut(int seat) {
  Seat& s = seats[static_cast<std::size_t>(seat)];
  s.out = true;
  ++finished;
  // The place is the order of the calls, so the first seat to go out gets 1.
  s.place = finished;
  emit({{"t", "out"}, {"player", s.name}, {"place", s.place}});
}

void Game::endTrick() {
  // Kept before the table is cleared. The winner leads next, or, if already out, the seat found
  // after them.
  int const winner = top_seat;
  if (validSeat(winner)) emit({{"t", "trick_won"}, {"player", seats[static_cast<std::size_t>(winner)].name}});
  top.clear();
  top_seat = -1;
  to_go = 0;
  passes = 0;
  for (Seat& s : seats) s.passed = false;

  int leader = -1;
  if (validSeat(winner) && !seats[static_cast<std::size_t>(winner)].out) {
    leader = winner;
  } else {
    int const from = validSeat(winner) ? winner : opener;
    // No trick mode applies with the table empty: the first seat not out.
    leader = nextIn(validSeat(from) ? from : -1);
  }
  opener = leader;
  turn(leader);
}

void Game::endRound() {
  // Seats still holding cards take the remaining places in seat order.
  for (int s = 0; s < seatCount(); ++s)
    if (!seats[static_cast<std::size_t>(s)].out) goesOut(s);
  int const n = seatCount();
  std::vector<int> order;
  for (int s = 0; s < n; ++s) order.push_back(s);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return seats[static_cast<std::size_t>(a)].place < seats[static_cast<std::size_t>(b)].place;
  });
  auto results = nlohmann::json::array();
  for (int s : order) {
    Seat& seat = seats[static_cast<std::size_t>(s)];
    int const p = seat.place;
    // The tests run from the top, which settles small tables: with three seats, place 2 is
    // VicePresident and nobody is ViceScum. Five seats score 5, 2, 1, 1, 0.
    int points = 1;
    if (p == 1) {
      seat.title = PresidentTitle, points = 5;
    } else if (p == 2) {
      seat.title = VicePresident, points = 2;
    } else if (p == n) {
      seat.title = Scum, points = 0;
    } else if (p == n - 1) {
      seat.title = ViceScum, points = 1;
    } else {
      seat.title = Citizen, points = 1;
    }
    seat.points += points;
    results.push_back(
        {{"player", seat.name}, {"title", titleName(seat.title)}, {"points", points}, {"total", seat.points}});
  }
  // Titles stay on the seats, because the next round's dealer, leader and exchange are taken from
  // them.
  going = false;
  top.clear();
  top_seat = -1;
  to_act = -1;
  emit({{"t", "round_end"}, {"round", round}, {"results", results}});
}

}  // namespace orv::president
