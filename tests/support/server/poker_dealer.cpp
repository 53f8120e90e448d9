/*
 * Deals poker to the people and bots of a table and plays the bots' moves itself. start seats
 * everybody, then advance drives the engine until a person has to act or the game ends, and
 * message feeds that person's move in and calls advance again. flush sends the engine's queued
 * events and views sends the state as one seat may see it. The public entries take mutex_, and the
 * helpers they call rely on it being held already.
 */
#include "support/server/poker_dealer.h"

#include <algorithm>

#include "net/fold_name.h"

namespace orv::test {

using nlohmann::json;

PokerDealer::PokerDealer(poker::Settings settings, int bots, std::uint32_t seed)
    : settings_(settings), bots_(bots), rng_(seed) {}

// Returns a copy made under the lock, so a test can inspect it while the table plays on.
poker::Game PokerDealer::game() const {
  std::lock_guard lock(mutex_);
  return game_;
}

int PokerDealer::seatOf(std::string const& name) const {
  for (std::size_t i = 0; i < game_.seats.size(); ++i)
    if (net::foldName(game_.seats[i].name) == net::foldName(name)) return static_cast<int>(i);
  return -1;
}

// People have accounts from 1 up and bots negative ones. Somebody who left keeps the seat but no
// longer counts as a person, so advance plays it and no more messages are addressed to it.
bool PokerDealer::person(int seat) const {
  if (seat < 0 || seat >= static_cast<int>(game_.seats.size())) return false;
  poker::Seat const& s = game_.seats[static_cast<std::size_t>(seat)];
  return s.account >= 1 && !gone_.count(net::foldName(s.name));
}

void PokerDealer::left(Table& table, std::string const& name) {
  std::lock_guard lock(mutex_);
  // insert reports false for a name already gone, so a repeated departure changes nothing.
  if (ended_ || !gone_.insert(net::foldName(name)).second) return;
  for (std::size_t i = 0; i < game_.seats.size(); ++i)
    if (person(static_cast<int>(i))) return advance(table);
  end(table, false, {});
}

void PokerDealer::start(Table& table) {
  std::lock_guard lock(mutex_);
  if (json const options = table.options(); !options.empty()) settings_.load(options);
  std::vector<std::pair<std::string, std::int64_t>> players;
  characters_.clear();
  std::int64_t people = 0, bots = 0;
  auto const seatBot = [&](std::string const& name) {
    // The counter rises before it is negated, giving bots accounts -1, -2 and so on. characters_
    // grows with players, so both share the seat index.
    players.emplace_back(name, -++bots);
    characters_.push_back(poker::Character::random(rng_));
  };
  // The host's bots keep their seats and play as the dealer's own.
  for (auto const& name : table.players()) {
    if (isTableBot(name)) {
      seatBot(name);
    } else {
      players.emplace_back(name, ++people);
      characters_.emplace_back();
    }
  }
  auto const taken = [&](std::string const& name) {
    return std::any_of(players.begin(), players.end(),
                       [&](auto const& p) { return net::foldName(p.first) == net::foldName(name); });
  };
  // bots already counts those the host seated: with bots_ at 3 and one seated, two more are added.
  // A taken name is passed over without counting.
  for (int i = 1; bots < bots_; ++i)
    if (!taken(poker::botName(i))) seatBot(poker::botName(i));
  game_.start(settings_, players, rng_);
  // The first view greets the people before anything happens.
  auto const events = std::move(game_.events);
  // A moved-from container has no guaranteed content, so it is cleared explicitly before the
  // events are put back.
  game_.events.clear();
  views(table);
  game_.events = events;
  flush(table);
  advance(table);
}

void PokerDealer::message(Table& table, std::string const& from, json const& m) {
  std::lock_guard lock(mutex_);
  if (ended_) return;
  std::string const type = m.value("t", std::string());
  if (type == "poker_stop") return end(table, true, from);
  if (type == "save_game") return table.toAll({{"t", "poker_saved"}, {"by", from}});
  if (type == "poker_pause") {
    paused_ = !paused_;
    return table.toAll({{"t", "poker_paused"}, {"paused", paused_}, {"by", from}});
  }
  if (type != "poker_act") return;
  int const seat = seatOf(from);
  // The test for a negative seat comes first because to_act can be negative too, and an unknown
  // sender would then match it.
  if (seat < 0 || seat != game_.to_act) return table.to(from, {{"t", "account_error"}, {"code", "not_your_turn"}});
  auto const given = m.find("move");
  std::string const name = given != m.end() && given->is_string() ? given->get<std::string>() : std::string();
  // Any move name not listed below, or a missing one, keeps this kind 1 move, and the engine
  // decides whether it is legal.
  poker::Move move{1, 0};
  if (name == "fold") {
    move = {0, 0};
  } else if (name == "bet") {
    auto const to = m.find("to");
    move = {2, to != m.end() && to->is_number_integer() ? to->get<std::int64_t>() : 0};
  } else if (name == "all_in") {
    move = {3, 0};
  }
  if (!game_.act(seat, move)) return table.to(from, {{"t", "account_error"}, {"code", "illegal_move"}});
  // If the next seat is a person, advance goes straight to the views, so the move's events have to
  // go out first.
  flush(table);
  advance(table);
}

void PokerDealer::advance(Table& table) {
  while (!ended_) {
    if (game_.street == 5) {
      // The limit is checked between hands: with mostHands at 2, the game ends when hand 2 is
      // over. Zero sets no limit.
      if (game_.over || (mostHands > 0 && game_.hand >= mostHands)) return end(table, false, {});
      if (!game_.startHand(rng_)) {
        flush(table);
        return end(table, false, {});
      }
      // Runs with the lock held and before flush, so hole cards stacked here are the ones sent to
      // their owners.
      if (onHand) onHand(game_);
      flush(table);
      continue;
    }
    int const seat = game_.to_act;
    if (seat < 0 || person(seat)) break;
    auto const s = static_cast<std::size_t>(seat);
    poker::Move const move =
        poker::decide(game_, seat, s < characters_.size() ? characters_[s] : poker::Character{}, rng_);
    // Should the engine refuse the decision, the seat folds, so that the loop can move on.
    if (!game_.act(seat, move)) game_.act(seat, poker::Move{0, 0});
    flush(table);
  }
  views(table);
}

void PokerDealer::flush(Table& table) {
  while (!game_.events.empty()) {
    json e = std::move(game_.events.front());
    game_.events.pop_front();
    if (e.value("private", false)) {
      // Hole cards as the seat holds them now, which a test may have stacked.
      std::string const owner = e.value("player", std::string());
      int const seat = seatOf(owner);
      if (seat >= 0) e["cards"] = blackjack::cardsJson(game_.seats[static_cast<std::size_t>(seat)].hole);
      // A private event goes to its owner alone, and is dropped for a bot or somebody who left.
      if (person(seat)) table.to(owner, {{"t", "poker_event"}, {"e", e}});
      continue;
    }
    table.toAll({{"t", "poker_event"}, {"e", e}});
  }
}

void PokerDealer::views(Table& table) {
  for (std::size_t you = 0; you < game_.seats.size(); ++you) {
    if (!person(static_cast<int>(you))) continue;
    // Saved afresh for each person, because the copy is then cut down: other seats' hole cards and
    // the deck are emptied before it is sent.
    json view = game_.save();
    for (std::size_t i = 0; i < view["seats"].size(); ++i)
      if (i != you) view["seats"][i]["hole"] = json::array();
    view["deck"] = json::array();
    view["dealt"] = 0;
    view["you"] = you;
    view["paused"] = paused_;
    table.to(game_.seats[you].name, {{"t", "poker_view"}, {"view", view}});
  }
}

void PokerDealer::end(Table& table, bool stopped, std::string const& by) {
  // From here on message and left return at once, and the loop in advance stops.
  ended_ = true;
  json m = {{"t", "poker_end"}, {"stopped", stopped}};
  if (stopped) m["by"] = by;
  table.toAll(m);
}

}  // namespace orv::test
