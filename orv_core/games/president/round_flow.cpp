// A President game's start and each round's beginning: the dealer, the
// deal, the draw for the first opener, the exchange between titles, and
// handing the turn to a seat.

#include <algorithm>

#include "games/president/engine.h"

namespace orv::president {

// Resets everything, then seats the players without dealing; `startRound` must follow. The
// settings are copied after the reset, which would wipe them.
void Game::start(Settings const& options, std::vector<std::pair<std::string, long long>> const& players) {
  *this = Game();
  settings = options;
  auto names = nlohmann::json::array();
  for (auto const& [name, account] : players) {
    Seat s;
    s.name = name;
    s.account = account;
    seats.push_back(std::move(s));
    names.push_back(name);
  }
  emit({{"t", "president_start"}, {"players", names}, {"settings", settings.save()}});
}

// Deals and opens a round; false without seats. The steps depend on each other: last round's
// titles or a draw fix the dealer, the dealer fixes the deal, and the exchange needs the dealt
// hands.
bool Game::startRound(std::mt19937& rng) {
  int const n = seatCount();
  if (n == 0) return false;
  // The round number before the increase: 0 marks the first round, when no titles exist yet.
  int const previous = round;
  ++round;
  for (Seat& s : seats) {
    s.hand.clear();
    s.passed = false;
    s.out = false;
    s.place = 0;
  }
  revolution = false;
  top.clear();
  top_seat = -1;
  to_go = 0;
  passes = 0;
  finished = 0;

  // -1 means no leader found so far; whatever is still open after the deal goes to the seat after
  // the dealer.
  int candidate = -1;
  if (previous == 0 && settings.first == 0) {
    draw(rng);
    candidate = opener;
    // Puts the dealer just before the opener: with four seats and opener 0, the dealer is seat 3.
    dealer = (n + opener - 1) % n;
  } else if (previous == 0) {
    std::uniform_int_distribution<int> pick(0, n - 1);
    dealer = pick(rng);
  } else {
    // The Scum deals and the President leads. Without a Scum the former dealer stays.
    if (int const scum = firstWithTitle(Scum); scum >= 0) dealer = scum;
    candidate = firstWithTitle(PresidentTitle);
  }
  if (dealer < 0 || dealer >= n) dealer = 0;
  emit({{"t", "round"}, {"round", round}, {"dealer", seats[static_cast<std::size_t>(dealer)].name}});

  // Cards go round one by one from the seat after the dealer. If they do not divide evenly, the
  // first seats in that order hold one more.
  std::vector<Card> cards = deck(true);
  shuffle(cards, rng);
  for (std::size_t i = 0; i < cards.size(); ++i)
    seats[static_cast<std::size_t>((dealer + 1 + static_cast<int>(i)) % n)].hand.push_back(cards[i]);
  for (Seat& s : seats) {
    sortHand(s.hand);
    emit({{"t", "deal"}, {"player", s.name}, {"cards", cardsJson(s.hand)}, {"private", true}});
  }

  if (previous == 0 && settings.first == 1) {
    for (int s = 0; s < n && candidate < 0; ++s) {
      auto const& hand = seats[static_cast<std::size_t>(s)].hand;
      if (std::find(hand.begin(), hand.end(), Card{3, 2}) != hand.end()) candidate = s;
    }
  } else if (previous > 0) {
    exchange();
  }
  if (candidate < 0) candidate = (dealer + 1) % n;

  going = true;
  opener = candidate;
  turn(opener);
  return true;
}

// Sets `opener` to the seat with the highest card, comparing plain ranks rather than `power`.
// Needs at least one seat, which `startRound` has checked.
void Game::draw(std::mt19937& rng) {
  std::vector<Card> pack = deck(false);
  shuffle(pack, rng);
  std::vector<int> candidates;
  for (int s = 0; s < seatCount(); ++s) candidates.push_back(s);
  emit({{"t", "draw_rules"}});
  for (;;) {
    std::vector<std::uint32_t> drawn;
    for (int s : candidates) {
      // The pack is not refilled between tied rounds, only when it runs out.
      if (pack.empty()) {
        pack = deck(false);
        shuffle(pack, rng);
      }
      Card const card = pack.back();
      pack.pop_back();
      drawn.push_back(card.rank);
      emit({{"t", "draw"}, {"player", seats[static_cast<std::size_t>(s)].name}, {"card", blackjack::cardJson(card)}});
    }
    std::uint32_t const best = *std::max_element(drawn.begin(), drawn.end());
    std::vector<int> winners;
    auto names = nlohmann::json::array();
    // `drawn` and `candidates` share their index. If four seats draw 9, 12, 12, 4, only seats 1
    // and 2 draw again.
    for (std::size_t i = 0; i < candidates.size(); ++i) {
      if (drawn[i] != best) continue;
      winners.push_back(candidates[i]);
      names.push_back(seats[static_cast<std::size_t>(candidates[i])].name);
    }
    if (winners.size() == 1) {
      opener = winners.front();
      emit({{"t", "draw_winner"}, {"player", names.front()}});
      return;
    }
    emit({{"t", "draw_tie"}, {"players", names}});
    candidates = std::move(winners);
  }
}

// The lower title gives first, so the President picks the two weakest cards from a hand that
// already holds the Scum's best. A title nobody has gives seat -1, and `give` then does nothing.
void Game::exchange() {
  int const president = firstWithTitle(PresidentTitle);
  int const scum = firstWithTitle(Scum);
  int const vice = firstWithTitle(VicePresident);
  int const viceScum = firstWithTitle(ViceScum);
  give(scum, president, 2, true);
  give(president, scum, 2, false);
  give(viceScum, vice, 1, true);
  give(vice, viceScum, 1, false);
}

void Game::give(int from, int to, int count, bool best) {
  if (!validSeat(from) || !validSeat(to)) return;
  auto& giver = seats[static_cast<std::size_t>(from)].hand;
  auto& taker = seats[static_cast<std::size_t>(to)].hand;
  // Sorting puts the strongest cards at the back and the weakest at the front, which both branches
  // below rely on. A hand shorter than `count` gives what it has.
  sortHand(giver);
  std::vector<Card> taken;
  for (int i = 0; i < count && !giver.empty(); ++i) {
    if (best) {
      taken.push_back(giver.back());
      giver.pop_back();
    } else {
      taken.push_back(giver.front());
      giver.erase(giver.begin());
    }
  }
  taker.insert(taker.end(), taken.begin(), taken.end());
  sortHand(taker);
  emit({{"t", "exchange"},
        {"from", seats[static_cast<std::size_t>(from)].name},
        {"to", seats[static_cast<std::size_t>(to)].name},
        {"cards", cardsJson(taken)},
        {"private", true}});
}

void Game::turn(int seat) {
  // Stored even when no seat is valid; no event follows then, and the local table ends such a
  // round as stuck.
  to_act = seat;
  if (!validSeat(seat)) return;
  emit({{"t", "turn"}, {"player", seats[static_cast<std::size_t>(seat)].name}, {"open", top.empty()}});
}

}  // namespace orv::president
