#pragma once
// The Texas hold'em tournament engine: a plain value that holds one table's
// whole state and changes it only through its operations, with no input,
// output, clock or generator of its own. Every change is also recorded as a
// JSON event {"t": type, ...} at the back of `events`; the table narrates
// them, and the game server sends the same objects to online tables. The
// snapshot of save() is also the "view" the server sends.
//
// Seats are named by index in the operations and by name in the events. An
// illegal move is refused and changes nothing; it is never corrected.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "games/cards/card.h"
#include "games/poker/settings.h"

namespace orv::poker {

using blackjack::Card;

// The most seats a table has: a hand of ten players uses 28 of the 52 cards.
inline constexpr int kMaxSeats = 10;
// What one deck deals: two hole cards a seat, five on the board, 52 in all.
inline constexpr std::size_t kHoleCards = 2;
inline constexpr std::size_t kBoardCards = 5;
inline constexpr std::size_t kDeckCards = 52;

// "Bot " and n: the bots' names, the same in every language.
std::string botName(int n);

struct Seat {
  std::string name;
  // Given with the name to start(); kept and saved, never read by the rules.
  std::int64_t account = 0;
  std::int64_t stack = 0;  // chips behind
  std::vector<Card> hole;
  bool out = false;      // eliminated; the player keeps the seat
  bool in_hand = false;  // dealt into the current hand
  bool folded = false;
  bool allin = false;         // no chips left behind in this hand
  std::int64_t bet = 0;       // put in on this street
  std::int64_t put = 0;       // put in during the whole hand, blinds included
  bool acted = false;         // has acted on this street
  std::int64_t acted_at = 0;  // `highest` just after the seat's last move
  std::int32_t place = 0;     // finishing place, 1 the winner; 0 while playing

  friend bool operator==(Seat const&, Seat const&) = default;
};

// 0 fold; 1 check, or call when something is owed; 2 bet or raise so that
// the seat's bet on this street reaches `amount`; 3 all in.
struct Move {
  std::int32_t kind = 0;
  std::int64_t amount = 0;
};

// What one seat may do now.
struct Choices {
  bool canCheck = false;
  std::int64_t toCall = 0;  // at most the stack
  bool canRaise = false;
  std::int64_t minRaiseTo = 0;
  std::int64_t maxRaiseTo = 0;
};

class Game {
 public:
  Settings settings;
  std::vector<Seat> seats;
  std::int32_t button = -1;
  std::int64_t small = 0, big = 0;
  std::int32_t level = 0;
  double played = 0;  // seconds of play, advanced by the table
  std::int32_t hand = 0;
  // 0 pre-flop, 1 flop, 2 turn, 3 river, 4 showdown, 5 no hand.
  std::int32_t street = 5;
  std::vector<Card> board;
  std::int32_t to_act = -1;
  std::int64_t highest = 0;
  std::int64_t min_raise = 0;
  std::int32_t raises = 0;
  std::int64_t full_raise_to = 0;
  std::int32_t last_aggressor = -1;
  std::int32_t last_big_blind = -1;
  bool over = false;
  // Not saved: events the table has not taken yet, oldest first.
  std::deque<nlohmann::json> events;
  std::vector<Card> deck;
  std::uint64_t dealt = 0;

  // The snapshot: every field above but the events.
  nlohmann::json save() const;
  // Replaces the whole game by a snapshot, missing members taking the fresh
  // values. Cards that are no poker card are dropped, seat numbers outside
  // the seats become -1 and `dealt` stays within the deck. False, with the
  // game left as it was, for anything but an object or more than ten seats.
  bool load(nlohmann::json const& j);

  std::int32_t playersLeft() const;
  // Every seat's `put`: the chips in the middle.
  std::int64_t pot() const;

  // A new tournament of the players (name, account) in seat order. False,
  // changing nothing, for no players or more than ten.
  bool start(Settings const& given, std::vector<std::pair<std::string, std::int64_t>> const& players,
             std::mt19937& rng);
  // The next hand; false, when it ends the tournament instead (fewer than
  // two players left) or the tournament is over.
  bool startHand(std::mt19937& rng);
  void postBlind(int seat, std::int64_t amount, char const* kind);
  // Burns a card and turns `count` board cards for the street `name`.
  void deal(int count, char const* name);
  // Opens the street `street` names (1 flop, 2 turn, 3 river): the bets and
  // raise counts start over and its cards are dealt.
  void openStreet();

  Choices options(int seat) const;
  // Applies the move of the seat to act; false, changing nothing, when it is
  // not that seat's turn or the move is not allowed.
  bool act(int seat, Move move);
  void afterAction(int seat);
  void endRound();

  // Pays the whole pot to `seat`.
  void award(int seat);
  void runOut();
  void showdown();
  void finishHand();

  friend bool operator==(Game const&, Game const&) = default;

 private:
  void push(nlohmann::json event);
  bool live(int seat) const;
  int nextSeat(int from, bool (Game::*wanted)(int) const) const;
  bool notOut(int seat) const;
};

}  // namespace orv::poker
