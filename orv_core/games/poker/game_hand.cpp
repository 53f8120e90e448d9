// Opening a tournament and each hand: seats and button, blind levels by
// playing time, blinds, the shuffle and the deal.

#include <algorithm>

#include "games/poker/evaluator.h"
#include "games/poker/game.h"

namespace orv::poker {

namespace {
// Blinds stop doubling here, far above any table's chips, so that no sum of
// bets can overflow however long a tournament is played.
constexpr std::int64_t kHighestBlind = std::int64_t{1} << 40;
}  // namespace

bool Game::start(Settings const& given, std::vector<std::pair<std::string, std::int64_t>> const& players,
                 std::mt19937& rng) {
  if (players.empty() || players.size() > static_cast<std::size_t>(kMaxSeats)) return false;
  *this = Game{};
  settings = given;
  small = settings.small_blind;
  big = 2 * settings.small_blind;
  auto names = nlohmann::json::array();
  for (auto const& [name, account] : players) {
    Seat seat;
    seat.name = name;
    seat.account = account;
    seat.stack = settings.stack;
    seats.push_back(std::move(seat));
    names.push_back(name);
  }
  int const n = static_cast<int>(seats.size());
  int const r = std::uniform_int_distribution<int>(0, n - 1)(rng);
  // The first hand moves the button one seat on, onto seat r.
  button = r == 0 ? n - 1 : r - 1;
  push({{"t", "poker_start"},
        {"players", std::move(names)},
        {"stack", settings.stack},
        {"small", small},
        {"big", big},
        {"blind_minutes", settings.blind_minutes}});
  return true;
}

bool Game::startHand(std::mt19937& rng) {
  if (over) return false;
  if (playersLeft() < 2) {
    over = true;
    return false;
  }
  if (settings.blind_minutes > 0 &&
      played >= static_cast<double>(std::int64_t{level + 1} * settings.blind_minutes) * 60.0) {
    level += 1;
    std::int64_t const old = big;
    small = old;
    big = old < kHighestBlind ? 2 * old : old;
    push({{"t", "blinds_up"}, {"small", small}, {"big", big}, {"level", level}});
  }

  int const n = static_cast<int>(seats.size());
  button = nextSeat(button, &Game::notOut);
  // Heads-up the button posts the small blind: nobody posts the big blind in
  // two hands running when play becomes heads-up.
  bool const headsUp = playersLeft() == 2;
  if (headsUp && last_big_blind >= 0 && last_big_blind < n && notOut(last_big_blind) &&
      nextSeat(button, &Game::notOut) == last_big_blind)
    button = last_big_blind;

  for (Seat& s : seats) {
    s.in_hand = !s.out;
    s.folded = s.allin = s.acted = false;
    s.bet = s.put = s.acted_at = 0;
    s.hole.clear();
  }
  deck = poker::deck();
  for (std::size_t i = 0; i + 1 < deck.size(); ++i) {
    auto const after = static_cast<int>(deck.size() - 1 - i);
    int const j = std::uniform_int_distribution<int>(0, after)(rng);
    if (j != 0) std::swap(deck[i], deck[i + static_cast<std::size_t>(j)]);
  }
  dealt = 0;
  board.clear();
  hand += 1;
  last_aggressor = -1;

  auto players = nlohmann::json::array();
  for (Seat const& s : seats)
    if (!s.out) players.push_back({{"player", s.name}, {"stack", s.stack}});
  push({{"t", "hand"},
        {"hand", hand},
        {"button", seats[static_cast<std::size_t>(button)].name},
        {"small", small},
        {"big", big},
        {"players", std::move(players)}});

  int const smallSeat = headsUp ? button : nextSeat(button, &Game::notOut);
  int const bigSeat = nextSeat(smallSeat, &Game::notOut);
  postBlind(smallSeat, small, "small");
  postBlind(bigSeat, big, "big");
  last_big_blind = bigSeat;

  for (int pass = 0; pass < 2; ++pass) {
    for (int k = 0; k < n; ++k) {
      Seat& s = seats[static_cast<std::size_t>((smallSeat + k) % n)];
      if (s.in_hand && dealt < deck.size()) s.hole.push_back(deck[dealt++]);
    }
  }
  for (Seat const& s : seats)
    if (s.in_hand)
      push({{"t", "hole"}, {"player", s.name}, {"cards", blackjack::cardsJson(s.hole)}, {"private", true}});

  street = 0;
  highest = min_raise = full_raise_to = big;
  raises = 0;
  to_act = nextSeat(bigSeat, &Game::live);
  if (to_act >= 0) {
    push({{"t", "turn"}, {"player", seats[static_cast<std::size_t>(to_act)].name}});
  } else {
    endRound();
  }
  return true;
}

void Game::postBlind(int seat, std::int64_t amount, char const* kind) {
  Seat& s = seats[static_cast<std::size_t>(seat)];
  std::int64_t const posted = std::min(amount, s.stack);
  s.allin = s.stack <= amount;
  s.stack -= posted;
  s.bet = s.put = posted;
  push({{"t", "blind"}, {"player", s.name}, {"kind", kind}, {"amount", posted}, {"allin", s.allin}});
}

void Game::deal(int count, char const* name) {
  // A deck that ran short (only a damaged snapshot can hold one) deals what
  // it has left.
  if (dealt < deck.size()) ++dealt;
  std::vector<Card> turned;
  for (int i = 0; i < count && dealt < deck.size(); ++i) {
    turned.push_back(deck[dealt++]);
    board.push_back(turned.back());
  }
  push({{"t", "street"},
        {"street", name},
        {"cards", blackjack::cardsJson(turned)},
        {"board", blackjack::cardsJson(board)}});
}

}  // namespace orv::poker
