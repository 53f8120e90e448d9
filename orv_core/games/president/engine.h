#pragma once
// The rules of President as a plain value: seats and hands, the trick on the
// table, the revolution, titles and points. Every change is recorded as a
// JSON event {"t": type, ...} at the back of `events`, which the table drains
// and narrates; the game server runs the same rules and sends the same
// events, and the state JSON of save() is also the server's view of a table.
// No screens, sounds or phrases here; randomness comes from the caller.

#include <cstdint>
#include <deque>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "games/president/cards.h"
#include "games/president/settings.h"

namespace orv::president {

// Titles earned in a round, used in the next one.
enum Title : std::int32_t {
  NoTitle = 0,
  PresidentTitle = 1,
  VicePresident = 2,
  Citizen = 3,
  ViceScum = 4,
  Scum = 5,
};

// "president", "vice_president", "citizen", "vice_scum", "scum"; "none" for
// anything else.
std::string titleName(int title);
// The code of a title name; 0 for any other text.
int titleOf(std::string const& name);

struct Seat {
  std::string name;
  // Supplied by the caller with each player; stored, never read.
  std::int64_t account = 0;
  std::vector<Card> hand;  // hand order
  std::int32_t title = NoTitle;
  std::int64_t points = 0;
  bool out = false;  // emptied the hand this round
  std::int32_t place = 0;  // finishing place this round, 0 while playing
  bool passed = false;     // passed in the current trick
};

class Game {
 public:
  Settings settings;
  std::vector<Seat> seats;
  std::int32_t round = 0;
  bool going = false;
  bool revolution = false;
  // The cards to beat; empty when the next play leads.
  std::vector<Card> top;
  std::int32_t top_seat = -1;
  std::int32_t to_act = -1;
  std::int32_t dealer = -1;
  std::deque<nlohmann::json> events;
  // The seat that led, or is to lead, the current trick.
  std::int32_t opener = -1;
  // Turns still owed in the current trick (trick mode 0).
  std::int32_t to_go = 0;
  // Passes since the last play in the current trick.
  std::int32_t passes = 0;
  // Seats gone out this round.
  std::int32_t finished = 0;

  // A new game with one seat per (name, account), no round dealt yet.
  void start(Settings const& options, std::vector<std::pair<std::string, long long>> const& players);
  // Deals and opens the next round; false, with nothing changed, when there
  // is no seat to deal to.
  bool startRound(std::mt19937& rng);

  bool canPlay(int seat, std::vector<Card> const& cards) const;
  bool canBeat(int seat) const;
  // For the seat to act; false with nothing changed when refused.
  bool play(int seat, std::vector<Card> const& cards);
  bool pass(int seat);
  // Ends the round now: the seats still in go out in seat order, then titles
  // and points are handed out. The table also uses it for a round in which
  // no move can be made.
  void endRound();

  nlohmann::json save() const;
  // Replaces the whole state (the event queue empties). Never throws:
  // missing or malformed members take their defaults, seat indices outside
  // the seats become -1, counters are kept within the seats.
  void load(nlohmann::json const& j);

  static nlohmann::json cardsJson(std::vector<Card> const& cards);
  // Every element that is a valid [rank, suit]; the others are skipped.
  static std::vector<Card> cardsFrom(nlohmann::json const& j);

  int seatCount() const { return static_cast<int>(seats.size()); }
  bool validSeat(int seat) const { return seat >= 0 && seat < seatCount(); }
  // Seats not out.
  int seatsIn() const;

 private:
  void emit(nlohmann::json event);
  void turn(int seat);
  void draw(std::mt19937& rng);
  void exchange();
  void give(int from, int to, int count, bool best);
  void goesOut(int seat);
  void endTrick();
  // The next seat in after `seat` (seat itself last); -1 when none.
  int nextIn(int seat) const;
  int firstWithTitle(int title) const;
};

}  // namespace orv::president
