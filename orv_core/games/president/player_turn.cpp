// The player's turn: its announcement with the thinking time, walking the
// hand group by group, choosing how many cards to lay, laying and passing.
// The player never picks single cards: a move is the first cards of a group.

#include <algorithm>

#include "audio/audio_engine.h"
#include "base/lang.h"
#include "base/paths.h"
#include "base/settings.h"
#include "frame/context.h"
#include "games/president/table.h"
#include "speech/speech.h"

namespace orv {

namespace {

void playOnce(Context& ctx, char const* sound) {
  if (ctx.audio) ctx.audio->playOnce(paths::sound(sound), Bus::Effects, 0.0f, 1.0f, 1.0f, 1.0f, 0.0);
}

}  // namespace

// Needs `prompted` as well as the engine's turn, so the clock cannot run out on a turn the player
// has not been told about.
bool PresidentTable::myTurn() const { return game.going && game.to_act == you && game.validSeat(you) && prompted; }

bool PresidentTable::turnGiven() const {
  return online && viewed && !sent && !serverPaused && game.going && game.to_act == you && game.validSeat(you) &&
         (game.top.empty() || game.canBeat(you));
}

// When following, `chosen` is ignored and the group's size is not looked at: against a pair the
// result is 2 even for a single card. Callers must compare it with the group, as `selectedCount`
// and `lay` do.
std::size_t PresidentTable::layCount(Group const& g) const {
  if (g.rank == 0) return 1;
  if (!game.top.empty()) return game.top.size();
  return chosen == 0 ? g.cards.size() : chosen;
}

std::size_t PresidentTable::selectedCount(Group const& g) const {
  return myTurn() ? std::min(g.cards.size(), layCount(g)) : g.cards.size();
}

// Opens the player's turn: puts the cursor on a useful group, announces it and arms the thinking
// time. `prompted` is set first because `selectedCount` asks `myTurn`, which would otherwise be
// false and name the whole group.
void PresidentTable::sayMyTurn(Context& ctx) {
  Lang const& lang = *ctx.lang;
  prompted = true;
  turnName = game.validSeat(you) ? game.seats[static_cast<std::size_t>(you)].name : std::string();
  cursor = 0;
  chosen = 0;
  auto const gs = groups();
  if (!game.top.empty()) {
    // Groups run from weakest to strongest, so this stops at the weakest one that beats the table.
    // Against a pair of 7s in the ordinary order, with two 5s, one 9 and two 10s, the 5s are too
    // low, the 9 lacks a second card and the cursor lands on the 10s.
    for (std::size_t i = 0; i < gs.size(); ++i) {
      std::size_t const k = gs[i].rank == 0 ? 1 : game.top.size();
      if (gs[i].cards.size() < k) continue;
      if (game.canPlay(you, std::vector<blackjack::Card>(gs[i].cards.begin(), gs[i].cards.begin() + static_cast<std::ptrdiff_t>(k)))) {
        cursor = i;
        break;
      }
    }
  }
  std::string const group = gs.empty() ? std::string() : groupText(ctx, gs[cursor].rank, selectedCount(gs[cursor]));
  sayTurn(ctx,
          game.top.empty()
              ? lang.format("president.your_turn_open", {Arg("group", group)})
              : lang.format("president.your_turn_beat", {Arg("cards", cardsText(ctx, game.top)), Arg("group", group)}),
          [this] { return game.going && game.to_act == you && !sent && !stopping && !serverPaused; });
  int const seconds = game.settings.think_seconds;
  if (seconds < 1) return;
  Context* const c = &ctx;
  if (!online) {
    giveClock(seconds);
    // The time starts only after the announcement. The state is tested again in the callback,
    // since the turn may have been played or the game stopped by then.
    clockStart.queue(voice(ctx), [this, c] {
      if (stopping || !game.going || game.to_act != you || !prompted || clock <= 0) return;
      clockRunning = true;
      c->deadline.start(clock, {});
    });
  } else {
    // Online only the shown deadline is started; the local `clock` stays untouched, as the server
    // runs the game.
    clockStart.queue(voice(ctx), [this, c, seconds] {
      if (stopping || !game.going || game.to_act != you || !prompted) return;
      c->deadline.start(seconds, {});
    });
  }
}

void PresidentTable::moveCursor(Context& ctx, int index, bool towardStart) {
  auto const gs = groups();
  if (gs.empty()) {
    voice(ctx).sayNow(ctx.lang->get("president.no_cards"));
    return;
  }
  voice(ctx).stop();
  int const count = static_cast<int>(gs.size());
  // A valid index moves there and drops the chosen count, which belonged to the old group. Any
  // other index is clamped to an end: with three groups, index 3 plays the border sound if enabled
  // and selects group 2 as the last.
  if (index >= 0 && index < count) {
    playOnce(ctx, static_cast<std::size_t>(index) > cursor ? "Menus/move_down" : "Menus/move_up");
    cursor = static_cast<std::size_t>(index);
    chosen = 0;
    voice(ctx).sayNow(groupText(ctx, gs[cursor].rank, selectedCount(gs[cursor])));
    return;
  }
  if (ctx.settings && ctx.settings->borderSound) playOnce(ctx, "Menus/edge");
  cursor = static_cast<std::size_t>(std::clamp(index, 0, count - 1));
  chosen = 0;
  voice(ctx).sayNow(ctx.lang->get(towardStart ? "platform.first" : "platform.last") + ", " +
                     groupText(ctx, gs[cursor].rank, selectedCount(gs[cursor])));
}

void PresidentTable::changeCount(Context& ctx, int delta) {
  auto const gs = groups();
  if (cursor >= gs.size()) return;
  Group const& g = gs[cursor];
  // The count is free only when opening with ranked cards. Jokers go one at a time, and a
  // following set must match the table's size.
  if (!game.top.empty() || g.rank == 0) {
    long long const n = g.rank == 0 ? 1 : static_cast<long long>(game.top.size());
    voice(ctx).sayNow(ctx.lang->format("president.count_fixed", {Arg("n", n)}));
    return;
  }
  long long const size = static_cast<long long>(g.cards.size());
  // 0 stands for the whole group, so it is turned into a number before stepping. In a group of
  // three, -1 from 0 gives 2, while +1 stays at 3 and repeated -1 stops at 1.
  long long const current = chosen == 0 ? size : static_cast<long long>(chosen);
  chosen = static_cast<std::size_t>(std::min(size, std::max(1LL, current + delta)));
  voice(ctx).sayNow(groupText(ctx, g.rank, chosen));
}

// Lays the first cards of the selected group, or says why it cannot. `canPlay` looks at the cards
// and the table, not at whose turn it is, so the turn must be known to be the player's before the
// call.
void PresidentTable::lay(Context& ctx) {
  auto const gs = groups();
  if (cursor >= gs.size()) return;
  Group const& g = gs[cursor];
  std::size_t const k = layCount(g);
  if (g.cards.size() < k) {
    voice(ctx).sayNow(ctx.lang->format("president.need_cards", {Arg("n", static_cast<long long>(k))}));
    return;
  }
  std::vector<blackjack::Card> const cards(g.cards.begin(), g.cards.begin() + static_cast<std::ptrdiff_t>(k));
  if (!game.canPlay(you, cards)) {
    // The cards come from the player's own hand and have the right count, so a refusal here means
    // either a joker on the table or too low a rank.
    if (std::any_of(game.top.begin(), game.top.end(), president::isJoker)) {
      voice(ctx).sayNow(ctx.lang->get("president.joker_unbeaten"));
    } else {
      voice(ctx).sayNow(ctx.lang->format("president.too_weak", {Arg("cards", cardsText(ctx, game.top))}));
    }
    return;
  }
  if (online) {
    // The engine is left as it is; only the move is sent, and the server decides what happens.
    send(ctx, {{"move", "play"}, {"cards", president::Game::cardsJson(cards)}});
    return;
  }
  // The clock and any running speech stop before the engine moves, so that `flush` narrates the
  // result at once and no time runs out on a finished turn.
  dropClock(ctx);
  voice(ctx).stop();
  game.play(you, cards);
  turnName.clear();
  cursor = 0;
  chosen = 0;
  flush(ctx);
  wait = 0.7;
}

void PresidentTable::doPass(Context& ctx) {
  // The same rule as in `Game::pass`, tested early so that the player hears the reason. Passing
  // with a playable hand is allowed.
  if (game.top.empty()) {
    voice(ctx).sayNow(ctx.lang->get("president.must_open"));
    return;
  }
  if (online) {
    send(ctx, {{"move", "pass"}});
    return;
  }
  dropClock(ctx);
  voice(ctx).stop();
  game.pass(you);
  turnName.clear();
  flush(ctx);
  wait = 0.7;
}

}  // namespace orv
