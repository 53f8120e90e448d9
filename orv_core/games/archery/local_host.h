#pragma once
// The local referee of an archery match: the human archer alone or with up
// to seven bots ("Bot 1" to "Bot 7"). It runs the rounds and turns, lets the
// bots draw and shoot on timers, scores every arrow with the aim model,
// puts out who misses a round's requirement, decides the winners and the
// ranking, records the human's score on the local leaderboard, autosaves
// after every arrow and saves on request. It posts the same events as the
// game server, so the match screen cannot tell the two apart.
//
// The bots' timers run on the clock of update(), so they stand still while
// the match screen is not updated. Main thread only.

#include <cstdint>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "games/archery/archery_host.h"
#include "games/archery/match_state.h"

namespace orv {

// A stored local match with its human archer (account 1) under the player's
// name in the current language: a match saved in another language, or
// under the fixed name older versions stored ("You"), is read alike.
archery::Match loadLocalMatch(Context& ctx, nlohmann::json const& stored);

class LocalHost : public ArcheryHost {
 public:
  using Archer = archery::Archer;
  using Match = archery::Match;

  static constexpr int kMaxBots = 7;

  // `saved` null: a new match with `bots` bots (0 to 7). Otherwise the
  // stored match `*saved` continues under saved-list id `slot` (0: none).
  LocalHost(Context& ctx, std::string gameId, int bots, nlohmann::json const* saved, long long slot);

  std::string myName() const override { return me; }
  bool connected() const override { return true; }
  bool seated() const override { return !left; }
  std::string gameId() const override { return level; }
  std::vector<std::string> players() const override;
  float seatPan(std::string const& name) const override;
  float seatDistance(std::string const& name) const override;
  std::string const& currentPlayer() const override { return turnPlayer; }
  int currentArrow() const override { return turnArrow; }
  bool nextGameEvent(net::GameEvent& out) override;
  void update(Context& ctx, double dt) override;
  void draw(bool) override {}
  void aim() override { match.aimed = true; }
  void shoot(double elapsed) override;
  void quit() override;
  void save() override;
  void leave() override;
  bool leavingKeeps(Context& ctx) override;
  bool isOnline() const override { return false; }

  // The state is open for the referee's tests; the referee is its only
  // writer while a match runs.
  Context& ctx;
  std::string level;  // the level's game id
  std::string me;     // the human archer's name
  Match match;
  std::mt19937 rng;
  std::deque<net::GameEvent> events;
  std::string turnPlayer;
  int turnArrow = 0;
  bool live = true;   // running: not ended, not saved
  bool left = false;  // the player left the table
  bool gaveUp = false;  // the player gave up: the match enters no leaderboard
  double clock = 0;   // the sum of update()'s seconds
  int botState = 0;   // 0 idle, 1 waiting to draw, 2 drawing and aiming
  double botAt = 0;   // clock time of the bot's next step
  double botRelease = 0;
  std::uint64_t botTurn = 0;
  long long slot = 0;  // the match's saved-list id, 0 for none

  static constexpr int kIdle = 0, kWaiting = 1, kDrawing = 2;

 private:
  void post(nlohmann::json message);
  void beginRound();
  void nextTurn();
  void endRound();
  void endMatch();
  void resolveShot(double aimingTime);
  double botReleaseTime();
  double uniform();
  void autosave();
  int aliveAndPresent() const;
  // At or below this many archers left, a match ends.
  int threshold() const;
  Archer* human();
};

}  // namespace orv
