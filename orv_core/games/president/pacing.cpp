// A local President game paced for the player: starting anew or from a saved
// table, the bots' turns and the next round taken only while speech is idle,
// the player's thinking time and the moves the table makes for the player,
// saving, stopping, pausing.

#include <algorithm>

#include "audio/audio_engine.h"
#include "base/json.h"
#include "base/lang.h"
#include "base/log.h"
#include "base/paths.h"
#include "base/storage.h"
#include "frame/context.h"
#include "frame/saved_games.h"
#include "net/online_client.h"
#include "games/president/table.h"
#include "speech/history.h"
#include "speech/speech.h"

namespace orv {

namespace {

// Seconds of silence, not of play: `wait` is counted down only on frames where speech is idle, so
// these pauses begin once the last line has ended.
constexpr double kFirstRoundWait = 1.0;
constexpr double kMoveWait = 0.7;
constexpr double kDealtWait = 0.5;

}  // namespace

void PresidentTable::start(Context& ctx, Mode) {
  if (ctx.audio) {
    ctx.audio->preloadFolder(paths::soundsDir() / "Poker");
    if (ambience) ambience->stop();
    playAmbience(ctx.audio->load(any("ambience", 3), Bus::Ambience, true));
  }
  ctx.speech->history.game(History::gameTitle(*ctx.lang, ctx.lang->get("president.name")));
  if (online) return;
  // The online check above comes first because an online table has no local game to resume or
  // deal. Here a saved table wins, and a new game starts only when there is none.
  if (auto const open = takeOpenTable(ctx)) {
    resumeSaved(ctx, *open);
  } else {
    newGame(ctx);
  }
}

// Rebuilds the table from its saved record. Missing parts are tolerated: without a saved game the
// engine loads an empty object, and `update` ends a game left with no seats.
void PresidentTable::resumeSaved(Context& ctx, nlohmann::json const& open) {
  Lang const& lang = *ctx.lang;
  slot = jsonInteger<long long>(open, "slot", 0);
  nlohmann::json const empty = nlohmann::json::object();
  auto const* table = jsonMember(open, "table");
  auto const* saved = table ? jsonMember(*table, "game") : nullptr;
  game.load(saved ? *saved : empty);
  characters.clear();
  if (auto const* list = table ? jsonMember(*table, "characters") : nullptr; list && list->is_array())
    for (auto const& c : *list) characters.push_back(president::Character::load(c));
  // Keeps one temperament per seat, whatever the record held: a short list is filled with defaults
  // and a long one is cut.
  characters.resize(game.seats.size());
  if (!game.seats.empty()) game.seats[0].name = localPlayerName(ctx);
  // A table saved before its first deal has round 0 and is announced as round 1.
  voice(ctx).say(lang.format("president.resumed", {Arg("n", std::max(1, game.round))}));
  if (game.going) voice(ctx).say(lang.format("president.your_hand", {Arg("cards", handText(ctx))}));
  wait = kMoveWait;
}

void PresidentTable::newGame(Context& ctx) {
  nlohmann::json const& stored = ctx.storage->game(kPresidentId);
  president::Settings settings;
  // Null, {} and [] all count as no stored options and leave the defaults of `settings` in place.
  if (auto const* options = jsonMember(stored, "options");
      options && !options->is_null() && !((options->is_object() || options->is_array()) && options->empty()))
    settings.load(*options);
  // Three to six bots, three when nothing is stored, so a local table has four to seven seats.
  int const bots = jsonInteger<int>(stored, "bots", 3, 3, 6);
  std::vector<std::pair<std::string, long long>> players{{localPlayerName(ctx), 1}};
  // Seat 0 gets a placeholder temperament, so that the index into `characters` equals the seat
  // number.
  characters.assign(1, president::Character{});
  for (int i = 1; i <= bots; ++i) {
    players.emplace_back(president::botName(i), -i);
    characters.push_back(president::Character::random(rng));
  }
  game.start(settings, players);
  flush(ctx);
  wait = kFirstRoundWait;
}

// Runs one frame as a row of gates, each returning once it has acted, so at most one move or deal
// happens per frame. The order matters: the thinking time is checked before speech, so it also
// runs out while something is being said, whereas bots, deals and the end of the game wait for
// silence.
void PresidentTable::update(Context& ctx, double dt) {
  if (online) {
    onlineUpdate(ctx, dt);
    return;
  }
  if (over || paused) return;
  clockStart.update();
  if (clockRunning && clock > 0 && !stopping && myTurn()) {
    clock -= dt;
    if (clock <= 0) {
      forcedMove(ctx);
      return;
    }
  }
  if (asking || !voice(ctx).idle()) return;
  // The frame that uses up the wait still returns; the next step comes on a later idle frame.
  if (wait > 0) {
    wait -= dt;
    return;
  }
  // Tested after the speech gate, so a stopped game is over only when its last words have been
  // spoken.
  if (stopping) {
    over = true;
    return;
  }
  if (game.seats.empty()) {
    log::write("president: no seat at the table, the game ends");
    over = true;
    return;
  }
  if (!game.going) {
    // Saves between rounds, before the new deal, so the record holds the finished round's titles
    // and points. Nothing has been played yet before round 1.
    if (game.round >= 1) checkpoint(ctx);
    game.startRound(rng);
    cursor = 0;
    chosen = 0;
    flush(ctx);
    wait = kDealtWait;
    return;
  }
  int const seat = game.to_act;
  if (!game.validSeat(seat)) {
    endStuckRound(ctx, "no seat is to act");
    return;
  }
  if (seat == you) {
    // The turn is already announced; from here the keys or the clock make the move.
    if (prompted) return;
    // Passes for a player who has no possible answer. With an empty table this does not apply,
    // since the leader must open.
    if (!game.top.empty() && !game.canBeat(you)) {
      why = "cannot_beat";
      if (!game.pass(you)) {
        why.clear();
        endStuckRound(ctx, "the player can neither beat the table nor pass");
        return;
      }
      flush(ctx);
      wait = kMoveWait;
      return;
    }
    sayMyTurn(ctx);
    return;
  }
  // A bot's turn takes two visits: the first announces it and stores the seat in `thinking`, the
  // second, after the speech and the wait, makes the move.
  if (thinking == seat) {
    thinking = -1;
    botMove(ctx, seat);
    return;
  }
  thinking = seat;
  turnName = game.seats[static_cast<std::size_t>(seat)].name;
  voice(ctx).say(ctx.lang->format("president.t_turn", {Arg("name", turnName)}));
  wait = kMoveWait;
}

void PresidentTable::botMove(Context& ctx, int seat) {
  president::Character const who =
      static_cast<std::size_t>(seat) < characters.size() ? characters[static_cast<std::size_t>(seat)]
                                                         : president::Character{};
  auto const cards = president::decide(game, seat, who, rng);
  bool moved = cards.empty() ? game.pass(seat) : game.play(seat, cards);
  // Falls back in steps: a refused choice becomes a pass, and a refused pass, as on an empty
  // table, becomes the first card of the hand. Only when that fails too does the round end.
  if (!moved) moved = game.pass(seat);
  auto const& hand = game.seats[static_cast<std::size_t>(seat)].hand;
  if (!moved && !hand.empty()) moved = game.play(seat, {hand.front()});
  if (!moved) {
    endStuckRound(ctx, "every move of " + game.seats[static_cast<std::size_t>(seat)].name + " was refused");
    return;
  }
  flush(ctx);
  wait = kMoveWait;
}

void PresidentTable::forcedMove(Context& ctx) {
  dropClock(ctx);
  voice(ctx).stop();
  // Set before the move so that it is there when `flush` narrates the result; cleared below if no
  // move is made.
  why = "time_up";
  bool moved = game.pass(you);
  if (!moved) {
    auto const gs = groups();
    // The pass is refused when the player has to open, so one card of the weakest group is laid
    // instead.
    if (!gs.empty()) moved = game.play(you, {gs.front().cards.front()});
  }
  if (!moved) {
    why.clear();
    endStuckRound(ctx, "the player's time ran out and no move was possible");
    return;
  }
  flush(ctx);
  wait = kMoveWait;
}

void PresidentTable::endStuckRound(Context& ctx, std::string const& reason) {
  log::write("president: " + reason + "; the round ends");
  thinking = -1;
  // Gives places to the seats still in and clears `going`, so a later `update` deals the next
  // round.
  game.endRound();
  flush(ctx);
  wait = kMoveWait;
}

nlohmann::json PresidentTable::savedTable() const {
  auto temperaments = nlohmann::json::array();
  for (auto const& c : characters) temperaments.push_back(c.save());
  return {{"game", game.save()}, {"characters", std::move(temperaments)}};
}

void PresidentTable::answer(Context& ctx, bool yes) {
  asking = false;
  confirmStop(ctx, yes, [this, &ctx] { stopGame(ctx); });
}

bool PresidentTable::saveProgress(Context& ctx) {
  // Reports success because there is nothing to save here: the server runs an online game, and a
  // stopping or finished one is not stored.
  if (online || stopping || over) return true;
  return checkpoint(ctx);
}

std::vector<std::string> PresidentTable::unheardResults(Context& ctx) { return decided.unheard(*ctx.speech); }

bool PresidentTable::endCovered(Context&) {
  if (over) return false;
  over = true;
  return true;
}

}  // namespace orv
