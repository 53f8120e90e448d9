// The game's snapshot, its validated load, and the counts read from it.

#include <algorithm>
#include <optional>

#include "base/json.h"
#include "games/poker/game.h"

namespace orv::poker {

namespace {

// The poker cards of a JSON list: elements that are not [rank, suit] with a
// rank 1..13 and a suit 0..3 are dropped.
std::vector<Card> readCards(nlohmann::json const& j, std::string_view key) {
  std::vector<Card> cards;
  // A missing key or a value that is no array reads as an empty list, so a snapshot without this
  // member still loads.
  auto const* list = jsonMember(j, key);
  if (!list || !list->is_array()) return cards;
  for (auto const& e : *list) {
    auto card = blackjack::cardFromJson(e);
    // This line itself tests only for rank 0; the other limits are left to cardFromJson.
    if (card && card->rank >= 1) cards.push_back(*card);
  }
  return cards;
}

// Missing members take the same defaults as a fresh Seat, but an empty result makes load() refuse
// the whole snapshot.
std::optional<Seat> readSeat(nlohmann::json const& j) {
  if (!j.is_object()) return std::nullopt;
  Seat s;
  s.name = jsonText(j, "name");
  s.account = jsonNumber<std::int64_t>(j, "account", 0);
  s.stack = jsonNumber<std::int64_t>(j, "stack", 0);
  s.hole = readCards(j, "hole");
  // More cards than one deck deals a seat make the view no game.
  if (s.hole.size() > kHoleCards) return std::nullopt;
  s.out = jsonFlag(j, "out", false);
  s.in_hand = jsonFlag(j, "in_hand", false);
  s.folded = jsonFlag(j, "folded", false);
  s.allin = jsonFlag(j, "allin", false);
  s.bet = jsonNumber<std::int64_t>(j, "bet", 0);
  s.put = jsonNumber<std::int64_t>(j, "put", 0);
  s.acted = jsonFlag(j, "acted", false);
  s.acted_at = jsonNumber<std::int64_t>(j, "acted_at", 0);
  s.place = jsonNumber<std::int32_t>(j, "place", 0);
  return s;
}

}  // namespace

std::string botName(int n) { return "Bot " + std::to_string(n); }

// The keys here must match those that load() and readSeat() look up. A field added to Game or Seat
// has to go into both directions, or it silently falls back to its default after a reload.
nlohmann::json Game::save() const {
  auto list = nlohmann::json::array();
  for (Seat const& s : seats) {
    list.push_back(nlohmann::json{{"name", s.name},
                                  {"account", s.account},
                                  {"stack", s.stack},
                                  {"hole", blackjack::cardsJson(s.hole)},
                                  {"out", s.out},
                                  {"in_hand", s.in_hand},
                                  {"folded", s.folded},
                                  {"allin", s.allin},
                                  {"bet", s.bet},
                                  {"put", s.put},
                                  {"acted", s.acted},
                                  {"acted_at", s.acted_at},
                                  {"place", s.place}});
  }
  return nlohmann::json{{"settings", settings.save()},
                        {"seats", std::move(list)},
                        {"button", button},
                        {"small", small},
                        {"big", big},
                        {"level", level},
                        {"played", played},
                        {"hand", hand},
                        {"street", street},
                        {"board", blackjack::cardsJson(board)},
                        {"to_act", to_act},
                        {"highest", highest},
                        {"min_raise", min_raise},
                        {"full_raise_to", full_raise_to},
                        {"last_aggressor", last_aggressor},
                        {"last_big_blind", last_big_blind},
                        {"raises", raises},
                        {"over", over},
                        {"deck", blackjack::cardsJson(deck)},
                        {"dealt", dealt}};
}

// Everything is read into a fresh Game that replaces this one only at the end, so each early
// return leaves the current game as it was. Success also empties `events`, because the fresh game
// has none.
bool Game::load(nlohmann::json const& j) {
  if (!j.is_object()) return false;
  Game g;
  if (auto const* list = jsonMember(j, "seats"); list && list->is_array()) {
    if (list->size() > static_cast<std::size_t>(kMaxSeats)) return false;
    for (auto const& e : *list) {
      auto seat = readSeat(e);
      // A bad seat cannot just be skipped as a bad card is: later seats would move down one index,
      // and button, to_act and the other seat numbers would point at the wrong players.
      if (!seat) return false;
      g.seats.push_back(std::move(*seat));
    }
  }
  // Settings that are no object count as missing.
  static nlohmann::json const none = nlohmann::json::object();
  auto const* given = jsonMember(j, "settings");
  g.settings.load(given && given->is_object() ? *given : none);

  // Needs the seats to be read already. With six seats an index of 5 is kept, while 6 or -4
  // becomes -1.
  auto const seatCount = static_cast<std::int32_t>(g.seats.size());
  auto seatIndex = [&](char const* key) {
    auto const v = jsonNumber<std::int32_t>(j, key, -1);
    return v >= 0 && v < seatCount ? v : -1;
  };
  g.button = seatIndex("button");
  g.small = jsonNumber<std::int64_t>(j, "small", 0);
  g.big = jsonNumber<std::int64_t>(j, "big", 0);
  g.level = jsonNumber<std::int32_t>(j, "level", 0);
  g.played = jsonNumber<double>(j, "played", 0.0);
  g.hand = jsonNumber<std::int32_t>(j, "hand", 0);
  g.street = jsonNumber<std::int32_t>(j, "street", 5);
  g.board = readCards(j, "board");
  g.to_act = seatIndex("to_act");
  g.highest = jsonNumber<std::int64_t>(j, "highest", 0);
  g.min_raise = jsonNumber<std::int64_t>(j, "min_raise", 0);
  g.full_raise_to = jsonNumber<std::int64_t>(j, "full_raise_to", 0);
  g.last_aggressor = seatIndex("last_aggressor");
  g.last_big_blind = seatIndex("last_big_blind");
  g.raises = jsonNumber<std::int32_t>(j, "raises", 0);
  g.over = jsonFlag(j, "over", false);
  g.deck = readCards(j, "deck");
  // The sizes are taken after readCards has dropped invalid entries, so only usable cards count
  // towards the limits.
  if (g.board.size() > kBoardCards || g.deck.size() > kDeckCards) return false;
  // The next card to deal never lies beyond the deck.
  auto const dealt = jsonNumber<std::int64_t>(j, "dealt", 0);
  // Has to follow the reading of the deck, whose size is the upper bound: with 52 cards, 60
  // becomes 52 and -3 becomes 0. A value equal to the size means that no card is left, which
  // deal() and startHand() both test for.
  g.dealt = static_cast<std::uint64_t>(std::clamp<std::int64_t>(dealt, 0, static_cast<std::int64_t>(g.deck.size())));
  *this = std::move(g);
  return true;
}

// Folded and all-in players still count; only elimination takes a seat out.
std::int32_t Game::playersLeft() const {
  return static_cast<std::int32_t>(std::count_if(seats.begin(), seats.end(), [](Seat const& s) { return !s.out; }));
}

// Sums `put` rather than `bet`, which covers one street only. Chips of folded seats stay included.
std::int64_t Game::pot() const {
  std::int64_t sum = 0;
  for (Seat const& s : seats) sum += s.put;
  return sum;
}

void Game::push(nlohmann::json event) { events.push_back(std::move(event)); }

// True for a seat that still has decisions to make in this hand. `seat` must be a valid index, as
// nothing checks it here.
bool Game::live(int seat) const {
  Seat const& s = seats[static_cast<std::size_t>(seat)];
  return s.in_hand && !s.folded && !s.allin;
}

// Looks at elimination alone, because startHand() moves the button before it sets in_hand for the
// new hand.
bool Game::notOut(int seat) const { return !seats[static_cast<std::size_t>(seat)].out; }

// Walks clockwise from the seat after `from` and tries `from` itself last, so a lone matching seat
// finds itself again.
int Game::nextSeat(int from, bool (Game::*wanted)(int) const) const {
  int const n = static_cast<int>(seats.size());
  for (int k = 1; k <= n; ++k) {
    // The remainder of a negative number is negative in C++, hence the second step: with six
    // seats, from -3 and k 1 give -2, then 4. A `from` of -1 starts the search at seat 0.
    int const s = ((from + k) % n + n) % n;
    if ((this->*wanted)(s)) return s;
  }
  // No seat matches, or there are no seats; startHand() then goes straight to endRound() instead
  // of giving anyone the turn.
  return -1;
}

}  // namespace orv::poker
