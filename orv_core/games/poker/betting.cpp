// Betting: what the seat to act may do under the table's limit rule, its
// move, the next player, and the end of each street.

#include <algorithm>
#include <limits>

#include "games/poker/game.h"

namespace orv::poker {

namespace {

// Sums of bets, saturating: a damaged snapshot may hold any figures.
std::int64_t plus(std::int64_t a, std::int64_t b) {
  std::int64_t r;
  // Two operands of opposite sign cannot overflow, so the sign of b alone tells which end of the
  // range to return.
  if (__builtin_add_overflow(a, b, &r))
    return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
  return r;
}

std::int64_t times(std::int64_t a, std::int64_t b) {
  std::int64_t r;
  if (__builtin_mul_overflow(a, b, &r))
    return (a < 0) != (b < 0) ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
  return r;
}

// Limits 4 to 9: the cap above the highest bet in big blinds (num / den).
struct Fraction {
  std::int64_t num;
  std::int64_t den;
};
// Indexed by limit - 4, so limit 6 takes 5/2: with a big blind of 100 and a highest bet of 200 the
// cap is 450.
constexpr Fraction kCapBlinds[] = {{3, 2}, {2, 1}, {5, 2}, {3, 1}, {5, 1}, {10, 1}};

}  // namespace

// The raise bounds are totals for the street, chips already bet included, while toCall counts only
// the chips to add. A seat outside the table gets the default Choices.
Choices Game::options(int seat) const {
  Choices c;
  if (seat < 0 || seat >= static_cast<int>(seats.size())) return c;
  Seat const& s = seats[static_cast<std::size_t>(seat)];
  std::int64_t const h = highest;
  std::int64_t const owe = std::max<std::int64_t>(h - s.bet, 0);
  c.canCheck = h <= s.bet;
  c.toCall = std::min(s.stack, owe);
  std::int64_t const everything = plus(s.stack, s.bet);
  c.maxRaiseTo = everything;
  if (settings.limit >= 1 && settings.limit <= 9) {
    std::int64_t const potsum = pot();
    std::int64_t cap = 0;
    switch (settings.limit) {
      case 1:
        cap = plus(h, street >= 2 ? times(2, big) : big);
        break;
      case 2:
        // The pot as it stands after a call, on top of the highest bet: h 100, owe 100 and a pot()
        // of 300 allow 500. The half-pot rule below allows 300.
        cap = plus(plus(h, owe), potsum);
        break;
      case 3:
        cap = plus(h, plus(potsum, owe) / 2);
        break;
      default: {
        auto const [num, den] = kCapBlinds[settings.limit - 4];
        // Multiplied before dividing, so that the half survives: a big blind of 25 at 3/2 adds 37,
        // where 3/2 cut first would add 25.
        cap = plus(h, times(num, big) / den);
        break;
      }
    }
    // Keeps the cap above the highest bet even when the rule adds nothing, as with a big blind of
    // 0.
    cap = std::max(cap, plus(h, 1));
    c.maxRaiseTo = std::min(cap, everything);
  }
  bool otherLive = false;
  for (int i = 0; i < static_cast<int>(seats.size()); ++i)
    if (i != seat && live(i)) otherLive = true;
  // A seat that has acted may raise again only after a full raise. With a bet of 100 and min_raise
  // 100, an all-in to 150 leaves full_raise_to at 100, so the bettor may only call or fold; a
  // raise to 200 lets him raise again.
  bool const reopened = !s.acted || full_raise_to > s.acted_at;
  bool const underCap = settings.max_raises == 0 || h == 0 || raises < settings.max_raises;
  c.canRaise = otherLive && reopened && underCap && c.maxRaiseTo > h;
  if (settings.limit == 1) {
    c.minRaiseTo = c.maxRaiseTo;
  } else {
    // A stack too short for the minimum may still raise with all it has: highest 100, min_raise
    // 100 and 150 chips in all give 150 as both bounds.
    c.minRaiseTo = std::min(h == 0 ? big : plus(h, min_raise), c.maxRaiseTo);
  }
  return c;
}

bool Game::act(int seat, Move move) {
  if (seat < 0 || seat >= static_cast<int>(seats.size()) || seat != to_act || street < 0 || street > 3) return false;
  Choices const c = options(seat);
  Seat& s = seats[static_cast<std::size_t>(seat)];
  nlohmann::json event{{"t", "action"}, {"player", s.name}};

  auto call = [&] {
    if (c.canCheck) {
      event["act"] = "check";
      return;
    }
    s.stack -= c.toCall;
    s.bet += c.toCall;
    s.put += c.toCall;
    s.allin = s.stack == 0;
    event["act"] = "call";
    event["amount"] = c.toCall;
    event["allin"] = s.allin;
  };
  auto raiseTo = [&](std::int64_t total) {
    std::int64_t const h = highest;
    // A short all-in skips this block: it lifts the highest bet but neither the minimum raise nor
    // full_raise_to.
    if (h == 0 || total - h >= min_raise) {
      min_raise = std::max(total - h, big);
      full_raise_to = total;
    }
    last_aggressor = seat;
    std::int64_t const added = total - s.bet;
    s.stack -= added;
    s.put += added;
    s.bet = total;
    s.allin = s.stack == 0;
    highest = std::max(h, total);
    if (h == 0) {
      event["act"] = "bet";
    } else {
      // Only raises over an existing bet count toward max_raises; the bet that opens a street does
      // not.
      raises += 1;
      event["act"] = "raise";
    }
    event["amount"] = total;
    event["allin"] = s.allin;
  };

  switch (move.kind) {
    case 0:
      s.folded = true;
      event["act"] = "fold";
      break;
    case 1:
      call();
      break;
    case 2:
      // Refused before anything is changed, so the seat keeps its turn.
      if (!c.canRaise || move.amount < c.minRaiseTo || move.amount > c.maxRaiseTo) return false;
      raiseTo(move.amount);
      break;
    case 3:
      if (c.canRaise) {
        // Under a limit the top of the range can be less than the stack, and the seat then stays
        // in with chips left.
        raiseTo(c.maxRaiseTo);
      } else {
        call();
      }
      break;
    default:
      return false;
  }
  s.acted = true;
  // Taken after the move, so a raiser's own raise does not reopen the betting for him.
  s.acted_at = highest;
  push(std::move(event));
  afterAction(seat);
  return true;
}

void Game::afterAction(int seat) {
  int contenders = 0, last = -1;
  for (int i = 0; i < static_cast<int>(seats.size()); ++i) {
    if (seats[static_cast<std::size_t>(i)].in_hand && !seats[static_cast<std::size_t>(i)].folded) {
      ++contenders;
      last = i;
    }
  }
  if (contenders == 1) {
    award(last);
    finishHand();
    return;
  }
  bool someoneOwes = false;
  for (int i = 0; i < static_cast<int>(seats.size()); ++i) {
    Seat const& s = seats[static_cast<std::size_t>(i)];
    // Having matched the bet is not enough: a live seat that has not acted yet still gets its
    // turn.
    if (live(i) && (!s.acted || s.bet < highest)) someoneOwes = true;
  }
  if (!someoneOwes) {
    endRound();
    return;
  }
  to_act = nextSeat(seat, &Game::live);
  push({{"t", "turn"}, {"player", seats[static_cast<std::size_t>(to_act)].name}});
}

void Game::openStreet() {
  for (Seat& s : seats) {
    s.bet = 0;
    s.acted = false;
    s.acted_at = 0;
  }
  highest = 0;
  min_raise = big;
  full_raise_to = 0;
  raises = 0;
  static char const* const names[] = {"flop", "turn", "river"};
  deal(street == 1 ? 3 : 1, names[std::clamp(street - 1, 0, 2)]);
}

void Game::endRound() {
  int liveSeats = 0;
  for (int i = 0; i < static_cast<int>(seats.size()); ++i)
    if (live(i)) ++liveSeats;
  if (street == 3) {
    showdown();
    return;
  }
  if (liveSeats <= 1) {
    runOut();
    return;
  }
  // Raised before openStreet(), which picks the number of cards and their name from it: 3 for
  // street 1, otherwise 1.
  street += 1;
  openStreet();
  to_act = nextSeat(button, &Game::live);
  push({{"t", "turn"}, {"player", seats[static_cast<std::size_t>(to_act)].name}});
}

}  // namespace orv::poker
