/*
 * Plays a President game and turns each step into a list of addressed messages, which start,
 * message and left hand to deliver. begin seats the players and deals; after it, receive and leave
 * change the game and let it run on. Within a step, events drains the engine's queue into the
 * list, advance plays until a person has a choice to make, and views adds each person's picture of
 * the result. Both paused and over stop advance, and once over is set, receive and leave return
 * nothing.
 */
#include "support/server/president_dealer.h"

#include <algorithm>
#include <utility>

#include "base/json.h"
#include "games/president/bot.h"
#include "net/fold_name.h"

namespace orv::test {

namespace {

TableMessage error(std::string const& to, char const* code) { return {to, {{"t", "account_error"}, {"code", code}}}; }

}  // namespace

// The parameter hides the member and has been moved from by the time rng is built, so the seed is
// read through this->options. That needs options to stay declared before rng in the class.
PresidentDealer::PresidentDealer(Options options) : options(std::move(options)), rng(this->options.seed) {}

int PresidentDealer::seatOf(std::string const& name) const {
  for (int s = 0; s < game.seatCount(); ++s)
    if (net::foldName(game.seats[static_cast<std::size_t>(s)].name) == net::foldName(name)) return s;
  return -1;
}

// Who is a person depends on the people list alone, so taking a name off that list hands the seat
// to the bots without touching the engine.
bool PresidentDealer::person(int seat) const {
  if (!game.validSeat(seat)) return false;
  std::string const name = net::foldName(game.seats[static_cast<std::size_t>(seat)].name);
  return std::any_of(people.begin(), people.end(), [&](std::string const& p) { return net::foldName(p) == name; });
}

void PresidentDealer::start(Table& table) {
  if (nlohmann::json const o = table.options(); !o.empty()) options.settings.load(o);
  deliver(table, begin(table.players()));
}

std::vector<TableMessage> PresidentDealer::begin(std::vector<std::string> const& players) {
  people.clear();
  std::vector<std::pair<std::string, long long>> seated;
  // People get ids 1, 2, ... and bots -1, -2, ..., so the two never meet: a person, a table bot
  // and a second person at a table of four get 1, -1, 2, and the added bot gets -2.
  long long bots = 0;
  // The host's bots keep their seats and play as the dealer's own.
  for (auto const& name : players) {
    if (isTableBot(name)) {
      seated.emplace_back(name, -++bots);
    } else {
      people.push_back(name);
      seated.emplace_back(name, static_cast<long long>(people.size()));
    }
  }
  auto const taken = [&](std::string const& name) {
    return std::any_of(seated.begin(), seated.end(),
                       [&](auto const& s) { return net::foldName(s.first) == net::foldName(name); });
  };
  // A bot name already at the table is skipped and the next number tried, because seatOf finds
  // seats by folded name and would only ever return the first of two equal ones.
  for (int bot = 1; static_cast<int>(seated.size()) < options.seats; ++bot)
    if (!taken(president::botName(bot))) seated.emplace_back(president::botName(bot), -++bots);
  game.start(options.settings, seated);
  std::vector<TableMessage> out;
  events(out);
  views(out);  // the table before its first deal
  game.startRound(rng);
  events(out);
  advance(out);
  views(out);
  return out;
}

std::vector<TableMessage> PresidentDealer::leave(std::string const& name) {
  std::vector<TableMessage> out;
  auto const gone = std::find_if(people.begin(), people.end(),
                                 [&](std::string const& p) { return net::foldName(p) == net::foldName(name); });
  if (over || gone == people.end()) return out;
  // The name must go before advance runs: if it was this person's turn, advance now sees a bot's
  // seat and plays it instead of waiting.
  people.erase(gone);
  if (people.empty()) {
    end(out, false, "");
    return out;
  }
  if (!paused) advance(out);
  if (!over) views(out);
  return out;
}

std::vector<TableMessage> PresidentDealer::receive(std::string const& from, nlohmann::json const& m) {
  std::vector<TableMessage> out;
  std::string const t = jsonText(m, "t");
  if (over) return out;
  if (t == "president_act") {
    int const seat = seatOf(from);
    if (paused || seat < 0 || seat != game.to_act) return {error(from, "not_your_turn")};
    std::string const move = jsonText(m, "move");
    // A move that is neither "pass" nor "play" leaves done false without calling the engine, and
    // is refused like an illegal play.
    bool const done =
        move == "pass"
            ? game.pass(seat)
            : move == "play" && game.play(seat, president::Game::cardsFrom(m.value("cards", nlohmann::json())));
    if (!done) return {error(from, "invalid_move")};
    // The queue is emptied before advance, which marks every "pass" event it finds there as
    // "cannot_beat"; a pass the person chose would otherwise get that reason too.
    events(out);
    advance(out);
    if (!over) views(out);
  } else if (t == "president_stop") {
    end(out, true, from);
  } else if (t == "president_pause") {
    paused = !paused;
    out.push_back(toAll({{"t", "president_paused"}, {"paused", paused}, {"by", from}}));
    // Resuming may have work to do, such as a seat whose person left during the pause.
    if (!paused) advance(out);
    views(out);
  } else if (t == "save_game") {
    out.push_back(toAll({{"t", "president_saved"}, {"by", from}}));
    end(out, false, from);
  } else if (t == "president_options") {
    if (auto const* o = jsonMember(m, "options"); o && o->is_object()) options.settings.load(*o);
    out.push_back(toAll({{"t", "president_options"}, {"options", options.settings.save()}}));
  }
  return out;
}

void PresidentDealer::advance(std::vector<TableMessage>& out) {
  while (!over && !paused) {
    if (!game.going) {
      // Checked only between rounds, so a round under way is played out before the limit ends the
      // game.
      if (game.round >= options.rounds) return end(out, false, "");
      game.startRound(rng);
      events(out);
      continue;
    }
    int const seat = game.to_act;
    if (!game.validSeat(seat)) {
      game.endRound();
      events(out);
      continue;
    }
    if (person(seat)) {
      // On an empty top, or with cards that beat it, the person has a real choice and the loop
      // waits for "president_act"; otherwise the pass is made for them.
      if (game.top.empty() || game.canBeat(seat)) return;
      if (!game.pass(seat)) game.endRound();
      for (auto& e : game.events)
        if (jsonText(e, "t") == "pass") e["why"] = "cannot_beat";
      events(out);
      continue;
    }
    auto const cards = president::decide(game, seat, president::Character{}, rng);
    // No cards means pass. A refused play falls back to a pass, and a refused pass ends the round,
    // so the loop cannot hang on a bot whose move the engine rejects.
    if (!(cards.empty() ? game.pass(seat) : game.play(seat, cards)) && !game.pass(seat)) game.endRound();
    events(out);
  }
}

void PresidentDealer::events(std::vector<TableMessage>& out) {
  while (!game.events.empty()) {
    nlohmann::json e = std::move(game.events.front());
    game.events.pop_front();
    std::string const t = jsonText(e, "t");
    if (t == "deal") {
      // Each person learns their own hand only.
      std::string const player = jsonText(e, "player");
      if (person(seatOf(player))) out.push_back({player, {{"t", "president_event"}, {"e", e}}});
    } else if (t == "exchange") {
      std::string const from = jsonText(e, "from"), to = jsonText(e, "to");
      nlohmann::json hidden = e;
      // Players outside the exchange learn only how many cards moved: two cards become "n": 2 with
      // "cards" removed.
      hidden["n"] = e.value("cards", nlohmann::json::array()).size();
      hidden.erase("cards");
      for (auto const& p : people) {
        bool const shown = net::foldName(p) == net::foldName(from) || net::foldName(p) == net::foldName(to);
        out.push_back({p, {{"t", "president_event"}, {"e", shown ? e : hidden}}});
      }
    } else {
      out.push_back(toAll({{"t", "president_event"}, {"e", e}}));
    }
  }
}

void PresidentDealer::views(std::vector<TableMessage>& out) const {
  for (auto const& person : people) {
    nlohmann::json view = game.save();
    view["you"] = seatOf(person);
    view["paused"] = paused;
    out.push_back({person, {{"t", "president_view"}, {"view", view}}});
  }
}

void PresidentDealer::end(std::vector<TableMessage>& out, bool stopped, std::string const& by) {
  over = true;
  nlohmann::json message = {{"t", "president_end"}, {"stopped", stopped}};
  // Without a name the field is left out, as when the rounds run out or the last person leaves.
  if (!by.empty()) message["by"] = by;
  out.push_back(toAll(std::move(message)));
}

}  // namespace orv::test
