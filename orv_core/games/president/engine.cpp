// The state of a President game: its JSON form and the small lookups every
// rule uses.

#include "games/president/engine.h"

#include <algorithm>
#include <array>
#include <limits>

#include "base/json.h"

namespace orv::president {

namespace {

constexpr std::array<char const*, 6> kTitleNames{"none", "president", "vice_president", "citizen", "vice_scum", "scum"};

// A stored seat index, -1 when it names no seat.
std::int32_t seatIndex(nlohmann::json const& j, char const* key, int seats) {
  // Checked as 64 bits before narrowing, so a huge stored number cannot wrap into a valid seat.
  auto const v = jsonInt64(j, key);
  return v && *v >= 0 && *v < seats ? static_cast<std::int32_t>(*v) : -1;
}

Seat seatFrom(nlohmann::json const& j, int seats) {
  Seat s;
  s.name = jsonText(j, "name");
  s.account = jsonInteger<std::int64_t>(j, "account", 0);
  if (auto const* hand = jsonMember(j, "hand")) s.hand = Game::cardsFrom(*hand);
  s.title = titleOf(jsonText(j, "title"));
  s.points = jsonInteger<std::int64_t>(j, "points", 0);
  s.out = jsonFlag(j, "out", false);
  s.place = jsonInteger<std::int32_t>(j, "place", 0, 0, seats);
  s.passed = jsonFlag(j, "passed", false);
  return s;
}

}  // namespace

std::string titleName(int title) {
  return title >= 1 && title <= 5 ? kTitleNames[static_cast<std::size_t>(title)] : kTitleNames[0];
}

int titleOf(std::string const& name) {
  // Starts at 1, so "none" matches nothing here and ends as NoTitle like any unknown text.
  for (int t = 1; t <= 5; ++t)
    if (name == kTitleNames[static_cast<std::size_t>(t)]) return t;
  return NoTitle;
}

nlohmann::json Game::cardsJson(std::vector<Card> const& cards) { return blackjack::cardsJson(cards); }

std::vector<Card> Game::cardsFrom(nlohmann::json const& j) {
  std::vector<Card> out;
  // One deck and its jokers: no list of more is a hand of this game.
  if (!j.is_array() || j.size() > kDeckCards) return out;
  for (auto const& e : j)
    if (auto const card = blackjack::cardFromJson(e)) out.push_back(*card);
  return out;
}

int Game::seatsIn() const {
  return static_cast<int>(std::count_if(seats.begin(), seats.end(), [](Seat const& s) { return !s.out; }));
}

int Game::nextIn(int seat) const {
  int const n = seatCount();
  if (n == 0) return -1;
  // Only in trick mode 2, with cards on the table, does a pass keep a seat out of the search; once
  // top is empty the passed seats count again.
  bool const skipPassed = settings.trick == 2 && !top.empty();
  // Step n comes back to the seat itself, so it is returned when no other seat qualifies.
  for (int step = 1; step <= n; ++step) {
    // With 4 seats, seat 3 goes on to 0, and -1 also starts the search at 0. The added n keeps the
    // index from going negative should seat be below -1.
    int const s = ((seat + step) % n + n) % n;
    Seat const& candidate = seats[static_cast<std::size_t>(s)];
    if (candidate.out || (skipPassed && candidate.passed)) continue;
    return s;
  }
  return -1;
}

int Game::firstWithTitle(int title) const {
  // When several seats hold the title, the lowest is returned.
  for (int s = 0; s < seatCount(); ++s)
    if (seats[static_cast<std::size_t>(s)].title == title) return s;
  return -1;
}

void Game::emit(nlohmann::json event) { events.push_back(std::move(event)); }

// Pending events are not part of the saved form. Titles are written by name and read back through
// titleOf, and the keys here must match those that load and seatFrom read.
nlohmann::json Game::save() const {
  auto seatList = nlohmann::json::array();
  for (Seat const& s : seats) {
    seatList.push_back({{"name", s.name},
                        {"account", s.account},
                        {"hand", cardsJson(s.hand)},
                        {"title", titleName(s.title)},
                        {"points", s.points},
                        {"out", s.out},
                        {"place", s.place},
                        {"passed", s.passed}});
  }
  return {{"settings", settings.save()}, {"seats", seatList},       {"round", round},
          {"going", going},              {"revolution", revolution}, {"top", cardsJson(top)},
          {"top_seat", top_seat},        {"to_act", to_act},         {"dealer", dealer},
          {"opener", opener},            {"to_go", to_go},           {"passes", passes},
          {"finished", finished}};
}

void Game::load(nlohmann::json const& j) {
  *this = Game();
  // The reset above has already emptied the seats and events, so a member the JSON lacks keeps its
  // default.
  if (auto const* s = jsonMember(j, "settings")) settings.load(*s);
  // The seat count is taken first because places, seat indices and counters are all bounded by it.
  // Anything but an array counts as no seats, which makes each seat index below -1.
  int const count = [&] {
    auto const* list = jsonMember(j, "seats");
    return list && list->is_array() ? static_cast<int>(list->size()) : 0;
  }();
  if (count > 0) {
    // A malformed entry still takes up a seat, so the indices of the later seats do not shift.
    for (auto const& s : *jsonMember(j, "seats")) seats.push_back(seatFrom(s, count));
  }
  round = jsonInteger<std::int32_t>(j, "round", 0, 0, std::numeric_limits<std::int32_t>::max());
  going = jsonFlag(j, "going", false);
  revolution = jsonFlag(j, "revolution", false);
  if (auto const* t = jsonMember(j, "top")) top = cardsFrom(*t);
  top_seat = seatIndex(j, "top_seat", count);
  to_act = seatIndex(j, "to_act", count);
  dealer = seatIndex(j, "dealer", count);
  opener = seatIndex(j, "opener", count);
  to_go = jsonInteger<std::int32_t>(j, "to_go", 0, 0, count);
  passes = jsonInteger<std::int32_t>(j, "passes", 0, 0, count);
  finished = jsonInteger<std::int32_t>(j, "finished", 0, 0, count);
}

}  // namespace orv::president
