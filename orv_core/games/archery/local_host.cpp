/*
 * Turns the match screen's calls and the passing of time into a queue of match events. The
 * constructor starts or resumes a match; from then on nextTurn picks who shoots, and the arrow
 * comes from shoot() for the human or from update() for a bot. Both end in resolveShot, which
 * scores the arrow and calls nextTurn again. That call may run on through endRound into beginRound
 * or endMatch before it returns, so `live` has to be tested afterwards. The position in the match
 * is held in `match`, which autosave writes to storage.
 */
#include "games/archery/local_host.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

#include "base/lang.h"
#include "base/log.h"
#include "base/storage.h"
#include "base/take_front.h"
#include "frame/context.h"
#include "frame/offline_leaderboard.h"
#include "frame/saved_games.h"
#include "games/archery/aim_model.h"
#include "games/archery/bot_aim.h"
#include "games/archery/match_storage.h"
#include "net/archery_event.h"
#include "net/seat_placement.h"
#include "speech/speech.h"

namespace orv {

using archery::kArrowsPerRound;
using archery::kRounds;

archery::Match loadLocalMatch(Context& ctx, nlohmann::json const& stored) {
  archery::Match match = archery::loadMatch(stored);
  for (archery::Archer& a : match.players)
    if (a.account == 1) a.name = localPlayerName(ctx);
  return match;
}

LocalHost::LocalHost(Context& ctx, std::string gameId, int bots, nlohmann::json const* saved, long long slot)
    : ctx(ctx), level(std::move(gameId)), rng(std::random_device{"/dev/urandom"}()), slot(slot) {
  if (!saved) {
    me = localPlayerName(ctx);
    // Account 1 marks the human and negative accounts the bots; human(), shoot() and nextTurn()
    // rely on that. The closing -1 is outRound, which equals no round until the archer goes out.
    match.players.push_back({1, me, true, true, 0, 0, -1});
    for (int i = 1, n = std::clamp(bots, 0, kMaxBots); i <= n; ++i)
      match.players.push_back({-i, "Bot " + std::to_string(i), true, true, 0, 0, -1});
    log::write("archery offline: " + std::to_string(match.players.size()) + " archers");
    post({{"t", "archery_start"}, {"players", players()}});
    beginRound();
    return;
  }

  // A resumed match skips beginRound, which would wipe the round scores and go back to the first
  // arrow. nextTurn carries on from the stored archer and arrow, but draws a new start and
  // direction for the sweep.
  match = loadLocalMatch(ctx, *saved);
  if (Archer const* h = human()) me = h->name;
  nlohmann::json standings = nlohmann::json::array();
  for (Archer const& a : match.players) {
    standings.push_back({{"name", a.name},
                         {"total", a.total},
                         {"round_score", a.roundScore},
                         {"alive", a.alive && a.present}});
  }
  post({{"t", "archery_start"}, {"players", players()}, {"resumed", true}, {"standings", std::move(standings)}});
  nlohmann::json order = nlohmann::json::array();
  for (std::size_t i : match.order) order.push_back(match.players[i].name);
  post({{"t", "archery_round"},
        {"round", match.round + 1},
        {"requirement", archeryRequirement(match.round)},
        {"order", std::move(order)},
        {"resumed", true}});
  nextTurn();
}

std::vector<std::string> LocalHost::players() const {
  std::vector<std::string> names;
  for (Archer const& a : match.players) names.push_back(a.name);
  return names;
}

float LocalHost::seatPan(std::string const& name) const { return net::linePan(players(), name); }

float LocalHost::seatDistance(std::string const& name) const { return net::lineDistance(players(), name, me); }

bool LocalHost::nextGameEvent(net::GameEvent& out) { return takeFront(events, out); }

// The current player and arrow change as soon as the event is queued, so they can be ahead of what
// the screen has taken from the queue. The message must carry its type under "t".
void LocalHost::post(nlohmann::json message) {
  std::string const type = message["t"].get<std::string>();
  net::GameEvent event = net::archeryEvent(type, message);
  if (type == "archery_turn") {
    turnPlayer = event.player;
    turnArrow = event.arrow;
  } else if (type == "archery_end" || type == "archery_saved") {
    turnPlayer.clear();
  }
  events.push_back(std::move(event));
}

double LocalHost::uniform() { return std::generate_canonical<double, 64>(rng); }

LocalHost::Archer* LocalHost::human() {
  for (Archer& a : match.players)
    if (a.account == 1) return &a;
  return nullptr;
}

int LocalHost::aliveAndPresent() const {
  return static_cast<int>(
      std::count_if(match.players.begin(), match.players.end(), [](Archer const& a) { return a.alive && a.present; }));
}

// With bots the match stops once one archer is left; alone it goes on until that archer is out
// too, since 1 is still above 0.
int LocalHost::threshold() const { return match.players.size() > 1 ? 1 : 0; }

void LocalHost::beginRound() {
  match.order.clear();
  nlohmann::json names = nlohmann::json::array();
  for (std::size_t i = 0; i < match.players.size(); ++i) {
    Archer& a = match.players[i];
    if (!a.alive || !a.present) continue;
    a.roundScore = 0;
    match.order.push_back(i);
    names.push_back(a.name);
  }
  match.current = 0;
  match.arrow = 1;
  post({{"t", "archery_round"},
        {"round", match.round + 1},
        {"requirement", archeryRequirement(match.round)},
        {"order", std::move(names)}});
  nextTurn();
}

// Everybody shoots one arrow before anybody shoots the next. With two in the order, `current`
// reaching 2 wraps to 0 and moves on to the next arrow; past the last arrow the round ends.
// Archers who went out or gave up since the order was made are stepped over.
void LocalHost::nextTurn() {
  for (;;) {
    if (match.current >= match.order.size()) {
      match.current = 0;
      if (++match.arrow > kArrowsPerRound) {
        endRound();
        return;
      }
      continue;
    }
    Archer const& a = match.players[match.order[match.current]];
    if (a.alive && a.present) break;
    ++match.current;
  }

  Archer const& a = match.players[match.order[match.current]];
  // Spreads the start evenly from -350 up to 350: a draw of 0.5 starts at 0.
  match.start = uniform() * 700 - 350;
  match.direction = std::uniform_int_distribution<int>(0, 1)(rng) == 0 ? -1 : 1;
  match.aimed = false;
  ++match.turn;
  post({{"t", "archery_turn"},
        {"player", a.name},
        {"arrow", match.arrow},
        {"start", match.start},
        {"direction", match.direction}});
  if (a.account < 0) {
    // The bot chooses its release when it starts to draw, in a frame of its
    // own: the frame of this turn may already hold the last arrow's autosave.
    botAt = clock + 6 + uniform() * 2;
    botState = kWaiting;
    // Ties the timer to this turn: update() ignores it once match.turn has moved on.
    botTurn = match.turn;
  }
}

void LocalHost::endRound() {
  if (aliveAndPresent() > threshold() && match.round < kRounds - 1) {
    ++match.round;
    beginRound();
  } else {
    endMatch();
  }
}

// Misses the best moment by up to 0.12 seconds either way, but never releases before 0.1: a best
// of 0.15 with the lowest draw gives 0.03, raised to 0.1.
double LocalHost::botReleaseTime() {
  double const best = archeryBotAim(match.round, match.start, match.direction);
  return std::max(0.1, best + uniform() * 0.24 - 0.12);
}

// Takes at most one bot step per call, however large dt is, so drawing and shooting fall in
// separate updates.
void LocalHost::update(Context&, double dt) {
  clock += dt;
  if (!live || botState == kIdle || clock < botAt || botTurn != match.turn) return;
  if (botState == kWaiting) {
    botRelease = botReleaseTime();
    post({{"t", "archery_drawing"}, {"player", match.players[match.order[match.current]].name}, {"cancel", false}});
    botState = kDrawing;
    // The 1.4 seconds only delay the shot and are not part of the aim: a release of 2.0 is
    // resolved 3.4 seconds after the draw, but flies as aimed for 2.0.
    botAt = clock + 1.4 + botRelease;
  } else {
    // Set before the shot is resolved, because nextTurn may already set the timer of the next bot;
    // clearing the state afterwards would leave that bot waiting forever.
    botState = kIdle;
    resolveShot(botRelease);
  }
}

void LocalHost::shoot(double elapsed) {
  // Needs aim() first. resolveShot and nextTurn clear the flag, so a second release cannot shoot
  // another arrow.
  if (!live || match.current >= match.order.size() || !match.aimed) return;
  if (match.players[match.order[match.current]].account != 1) return;
  resolveShot(std::clamp(elapsed, 0.0, archery::kLongestAim));
}

void LocalHost::resolveShot(double aimingTime) {
  Archer& a = match.players[match.order[match.current]];
  // The release error applies to human and bots alike; the second clamp keeps an early or late
  // release within the aim's limits.
  double const release = std::clamp(aimingTime + archeryReleaseError(rng), 0.0, archery::kLongestAim);
  archery::Landing const landing = archeryLanding(match.round, match.start, match.direction, release);
  double const distance = std::hypot(landing.x, landing.y);
  int const points = archeryPoints(distance, archeryRingWidth(std::max(archeryLevel(level), 0)));
  bool const comic = distance > archery::kComicDistance;

  a.total += points;
  a.roundScore += points;
  match.aimed = false;
  // The requirement is judged on the last arrow only, and meeting it exactly is enough: with 12
  // required, 11 puts the archer out and 12 does not.
  bool const out = match.arrow == kArrowsPerRound && a.roundScore < archeryRequirement(match.round);
  if (out) {
    a.alive = false;
    a.outRound = match.round;
  }
  std::string const name = a.name;
  post({{"t", "archery_shot"},
        {"player", name},
        {"arrow", match.arrow},
        {"points", points},
        {"comic", comic},
        {"round_score", a.roundScore},
        {"total", a.total},
        {"timeout", false}});
  if (out) post({{"t", "archery_out"}, {"player", name}});
  ++match.current;
  nextTurn();
  // Saved after nextTurn, so the stored match already stands at the next turn. If that call ended
  // the match, saving would bring back the progress endMatch has just cleared.
  if (live) autosave();
}

void LocalHost::endMatch() {
  live = false;
  botState = kIdle;

  std::vector<std::size_t> candidates;
  for (std::size_t i = 0; i < match.players.size(); ++i)
    if (match.players[i].alive && match.players[i].present) candidates.push_back(i);
  // A lone archer who goes out gets no such second chance, so the match ends without a winner.
  if (candidates.empty() && match.players.size() > 1) {
    // Everybody went out in the last round played: the best of them win.
    for (std::size_t i = 0; i < match.players.size(); ++i)
      if (match.players[i].present && match.players[i].outRound == match.round) candidates.push_back(i);
  }
  nlohmann::json winners = nlohmann::json::array();
  if (!candidates.empty()) {
    std::int32_t best = match.players[candidates.front()].total;
    for (std::size_t i : candidates) best = std::max(best, match.players[i].total);
    // A tie gives several winners: candidates with 40, 40 and 35 yield two.
    for (std::size_t i : candidates)
      if (match.players[i].total == best) winners.push_back(match.players[i].name);
  }
  std::vector<std::size_t> ranked(match.players.size());
  std::iota(ranked.begin(), ranked.end(), std::size_t{0});
  // Ranks by total alone, whether or not the archer is still in, so somebody who went out may
  // stand above a winner. Equal totals keep seat order.
  std::stable_sort(ranked.begin(), ranked.end(),
                   [this](std::size_t l, std::size_t r) { return match.players[l].total > match.players[r].total; });
  nlohmann::json ranking = nlohmann::json::array();
  for (std::size_t i : ranked) ranking.push_back({{"name", match.players[i].name}, {"total", match.players[i].total}});
  post({{"t", "archery_end"}, {"winners", std::move(winners)}, {"ranking", std::move(ranking)}});

  ctx.storage->clearProgress(level);
  if (slot != 0) localForget(ctx, level, slot);
  if (Archer const* h = human(); h && !gaveUp) {
    ctx.storage->submitScore(level, h->total);
    ctx.storage->save();
    leaderboard::Place const place = leaderboard::offlinePlace(*ctx.storage, level, h->total, archeryNow());
    post({{"t", "archery_place"}, {"score", h->total}, {"best", place.best}, {"week", place.week}, {"all", place.all}});
  }
  log::write("archery offline: over");
}

// Does nothing for an archer already out. During a bot's turn its timer runs on, and nextTurn
// later steps over the human.
void LocalHost::quit() {
  Archer* h = human();
  if (!live || !h || !h->alive) return;
  std::size_t const seat = static_cast<std::size_t>(h - match.players.data());
  bool const myTurn = match.current < match.order.size() && match.order[match.current] == seat;
  h->alive = false;
  h->outRound = match.round;
  // Set before endMatch can run, which reads it to keep the score off the leaderboard.
  gaveUp = true;
  post({{"t", "archery_out"}, {"player", h->name}, {"gave_up", true}});
  // One bot left meets the threshold and ends the match at once; with three left they play on.
  if (aliveAndPresent() <= threshold()) {
    endMatch();
  } else if (myTurn) {
    ++match.current;
    nextTurn();
  }
  // Kept at once, so that no earlier autosave can bring the archer back.
  if (live) autosave();
}

// When no slot can be had the match simply goes on. Otherwise clearing `live` stops bots, shots
// and further autosaves.
void LocalHost::save() {
  if (!live) return;
  long long id = slot;
  nlohmann::json* entry = localSaveSlot(ctx, level, id);
  if (!entry) {
    // The levels share one phrase.
    saySavedListFull(ctx, ctx.topVoice(), "archery");  // the save key's answer
    return;
  }
  slot = id;
  (*entry)["when"] = archeryNow();
  (*entry)["match"] = archery::saveMatch(match);
  // Has to come before clearProgress, whose write carries it to the file.
  ctx.storage->game(level)["lastSlot"] = slot;
  ctx.storage->clearProgress(level);  // writes the storage file
  live = false;
  botState = kIdle;
  post({{"t", "archery_saved"}, {"by", me}});
}

void LocalHost::leave() {
  if (live) {
    // archeryAdopt is given no match, so the current state must be in storage before it is called.
    autosave();
    long long const id = archeryAdopt(ctx, level);
    if (id != 0) {
      slot = id;
      ctx.storage->game(level)["lastSlot"] = id;
      ctx.storage->save();
    } else {
      // No room in the full list: the player was told the match is lost,
      // and no autosave outlives it for the next match to overwrite.
      ctx.storage->clearProgress(level);
    }
  }
  left = true;
}

// A slot id alone is not enough, as its entry may have been deleted from the list meanwhile; then
// it takes room for a new one.
bool LocalHost::leavingKeeps(Context& c) {
  return !live || (slot != 0 && findSavedMatch(c, level, slot)) || !savedListFull(c, level);
}

void LocalHost::autosave() {
  ctx.storage->setProgress(level, {{"match", archery::saveMatch(match)}, {"slot", slot}});
}

}  // namespace orv
