// The local referee: whole matches played by bots (and a human played at
// random), checked event by event against the rules and saved and read
// back after every arrow; then the cases that decide a match.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

#include "archery_fixture.h"
#include "frame/offline_leaderboard.h"
#include "frame/saved_games.h"
#include "games/archery/aim_model.h"
#include "games/archery/archery_table.h"
#include "games/archery/local_host.h"
#include "games/archery/match_state.h"
#include "games/archery/match_storage.h"

namespace orv::test {
namespace {

using archery::loadMatch;
using archery::saveMatch;
using net::GameEvent;
using nlohmann::json;

// Builds one seat of a saved match. The two ways of saying an archer is out must agree: alive goes
// with an outRound of -1, and an archer who is out carries the round it left, counted from 0. So
// archer(-1, "Bot 1", 200, 0, false, 0) left in the first round with 200 points.
json archer(long long account, std::string const& name, int total = 0, int roundScore = 0, bool alive = true,
            int outRound = -1) {
  return {{"account", account},         {"name", name}, {"alive", alive}, {"present", true}, {"total", total},
          {"round_score", roundScore}, {"out_round", outRound}};
}

// Follows a match through its events and checks each against the rules.
class Referee {
 public:
  // Keeps a reference, so the host must outlive the referee. What is read from it is the seat's
  // out round and the player's name; everything else comes from the events.
  explicit Referee(LocalHost const& host) : host(host) {}

  // Each event is judged by what the ones before it left in the fields, so a match's events must
  // all pass through here once and in order. A failed ASSERT returns from this method alone; a
  // caller that wants to stop has to ask HasFatalFailure.
  void check(GameEvent const& e) {
    SCOPED_TRACE(e.type + " " + e.player);
    ASSERT_FALSE(placed) << "nothing follows the place";
    if (e.type == "archery_start") {
      ASSERT_FALSE(started);
      started = true;
      players = e.names;
      // A resumed match starts with points already scored. Without these the first shot's total
      // would be compared with 0 plus its points.
      for (auto const& s : e.standings) totals[s.name] = s.total, roundScores[s.name] = s.roundScore;
      return;
    }
    ASSERT_TRUE(started);
    if (e.type == "archery_round") {
      ASSERT_FALSE(ended);
      // Rounds go up by one. The first round seen may have any number, because a match of stored
      // bots or a saved match need not begin at 1.
      EXPECT_TRUE(e.resumed || round == 0 || e.round == round + 1);
      EXPECT_GE(e.round, 1);
      EXPECT_LE(e.round, 16);
      // Round 1 asks for 15 points and round 16 for 30, which is three tens.
      EXPECT_EQ(e.requirement, e.round + 14);
      round = e.round;
      requirement = e.requirement;
      order = e.names;
      // A fresh round starts its scores at 0. A resumed one keeps those the start event brought,
      // since its earlier arrows still count.
      if (!e.resumed)
        for (auto& [name, score] : roundScores) score = 0;
      ++rounds;
    } else if (e.type == "archery_turn") {
      ASSERT_FALSE(ended);
      EXPECT_NE(std::find(order.begin(), order.end(), e.player), order.end());
      EXPECT_GE(e.arrow, 1);
      EXPECT_LE(e.arrow, 3);
      // The start lies in a half-open range: -350 can come up, 350 cannot.
      EXPECT_GE(e.start, -350);
      EXPECT_LT(e.start, 350);
      EXPECT_TRUE(e.direction == 1 || e.direction == -1);
      EXPECT_FALSE(out.contains(e.player));
      turn = e.player;
      arrow = e.arrow;
    } else if (e.type == "archery_drawing") {
      EXPECT_EQ(e.player, turn);
      EXPECT_FALSE(e.flag);
    } else if (e.type == "archery_shot") {
      EXPECT_EQ(e.player, turn);
      EXPECT_EQ(e.arrow, arrow);
      EXPECT_GE(e.points, 0);
      EXPECT_LE(e.points, 10);
      EXPECT_TRUE(!e.flag || e.points == 0) << "a comic arrow is a miss";
      // The event must carry the sum itself: after a total of 50, a shot of 7 has to say 57. The
      // sum is then stored as the base for that archer's next arrow.
      EXPECT_EQ(e.total, totals[e.player] + e.points);
      EXPECT_EQ(e.roundScore, roundScores[e.player] + e.points);
      EXPECT_FALSE(e.timeout);
      totals[e.player] = e.total;
      roundScores[e.player] = e.roundScore;
      // Kept for an archery_out that may follow, which is judged by the shot before it. Clearing
      // the turn makes a second shot without a new turn fail the player check above.
      lastShot = e;
      turn.clear();
    } else if (e.type == "archery_out") {
      EXPECT_FALSE(out.contains(e.player));
      // The flag marks an archer who gave up, which can happen at any arrow. Without it the archer
      // must just have shot a third arrow and still be short, for example with 10 of 15 in round
      // 1.
      if (!e.flag) {
        EXPECT_EQ(lastShot.player, e.player);
        EXPECT_EQ(lastShot.arrow, 3);
        EXPECT_LT(lastShot.roundScore, requirement);
      }
      out.insert(e.player);
    } else if (e.type == "archery_end") {
      ASSERT_FALSE(ended);
      ended = true;
      winners = e.names;
      // The ranking lists every archer of the match, those who went out included.
      ASSERT_EQ(e.ranking.size(), players.size());
      for (std::size_t i = 0; i < e.ranking.size(); ++i) {
        EXPECT_EQ(e.ranking[i].total, totals[e.ranking[i].name]);
        if (i > 0) {
          EXPECT_GE(e.ranking[i - 1].total, e.ranking[i].total);
        }
      }
      for (auto const& w : winners) EXPECT_NE(std::find(players.begin(), players.end(), w), players.end());
      // The winners are the best of those still in, or of the last ones out.
      std::vector<std::string> in;
      for (auto const& p : players)
        if (!out.contains(p)) in.push_back(p);
      // With nobody left, those who went out in the final round compete for the win. The match
      // counts rounds from 0 and the events from 1, hence round - 1. A solo archer is excepted:
      // the list stays empty and so does the expected list of winners.
      if (in.empty() && players.size() > 1) {
        for (auto const& p : players)
          if (host.match.players[index(p)].outRound == round - 1) in.push_back(p);
      }
      // Starting below 0 lets a total of 0 still be the best one.
      int best = -1;
      for (auto const& p : in) best = std::max(best, totals[p]);
      std::vector<std::string> expected;
      for (auto const& p : in)
        if (totals[p] == best) expected.push_back(p);
      // The order counts too: winners who share the win are named in the order of the start event.
      EXPECT_EQ(winners, expected);
      // A match ends after its last round or once at most one archer is
      // left (none, for a solo archer).
      auto const left = std::count_if(players.begin(), players.end(), [&](auto const& p) { return !out.contains(p); });
      // With several archers one survivor ends the match, while a solo archer plays on until out.
      // Reaching round 16 is the other way to end, with any number left.
      EXPECT_TRUE(left <= (players.size() > 1 ? 1 : 0) || round == 16) << left << " left in round " << round;
    } else if (e.type == "archery_place") {
      ASSERT_TRUE(ended);
      placed = true;
      EXPECT_EQ(e.total, totals[host.me]);
      EXPECT_GE(e.best, e.total);
      EXPECT_GE(e.week, 1);
      // The week's scores are part of all scores, so a place can be 2 for the week and 4 overall
      // but not the other way round.
      EXPECT_LE(e.week, e.all);
    } else {
      ADD_FAILURE() << "unknown event";
    }
  }

  // Turns a name into a seat number for host.match.players, which relies on the start event naming
  // the archers in seat order. An unknown name gives players.size(), one past the last seat.
  std::size_t index(std::string const& name) const {
    return static_cast<std::size_t>(std::find(players.begin(), players.end(), name) - players.begin());
  }

  LocalHost const& host;
  bool started = false, ended = false, placed = false;
  std::vector<std::string> players, order, winners;
  std::map<std::string, int> totals, roundScores;
  std::set<std::string> out;
  std::string turn;
  // The number of archery_round events seen, a resumed round included, is kept in rounds; round is
  // the number the latest of them gave.
  int arrow = 0, round = 0, requirement = 0, rounds = 0;
  GameEvent lastShot;
};

class ArcheryReferee : public ArcheryTest {
 protected:
  // Empties the host's queue, so each event is returned once. Tests also call it for that effect
  // alone, to drop the opening events before the part they look at.
  std::vector<GameEvent> take(LocalHost& host) {
    std::vector<GameEvent> out;
    GameEvent e;
    while (host.nextGameEvent(e)) out.push_back(std::move(e));
    return out;
  }

  // Plays the match to its end: bots on their timers, the human (when it
  // has one) releasing at random; checks every event, and after every step
  // that the autosave is the match and reads back unchanged.
  void playOut(LocalHost& host, Referee& referee, std::mt19937& rng) {
    // The cap keeps a match that does not end from hanging the run; the check of host.live after
    // the loop then fails.
    for (int step = 0; step < 100000 && host.live; ++step) {
      for (auto const& e : take(host)) {
        referee.check(e);
        if (testing::Test::HasFatalFailure()) return;
      }
      // The test for an empty name matters in a match of bots only, where host.me is empty as well
      // and the two would compare equal.
      bool const humanTurn = !host.turnPlayer.empty() && host.turnPlayer == host.me && host.botState == 0;
      // Two steps in three on the human's turn shoot. Of the rest one in ten gives up, so one step
      // in thirty, and the others let time pass.
      if (humanTurn && rng() % 3 != 0) {
        host.aim();
        // Some releases are before 0 s on purpose, so random play also meets times the host has to
        // clamp.
        host.shoot(std::uniform_real_distribution<double>(-0.5, 3.0)(rng));
      } else if (humanTurn && rng() % 10 == 0) {
        host.quit();
      } else {
        host.update(ctx, std::uniform_real_distribution<double>(0.2, 3.0)(rng));
      }
      // The stored match is compared with the live one first, then loaded and saved again. A field
      // that saving or loading drops or changes shows up right after the step that set it.
      if (host.live && storage.hasProgress(host.level)) {
        json const stored = storage.progress(host.level)["match"];
        ASSERT_EQ(stored, saveMatch(host.match));
        ASSERT_EQ(saveMatch(loadMatch(stored)), stored);
      }
      for (auto const& a : host.match.players) ASSERT_EQ(a.alive, a.outRound == -1) << a.name;
    }
    // The step that ends the match also ends the loop, so the end and the place are still waiting
    // in the queue here.
    for (auto const& e : take(host)) referee.check(e);
    EXPECT_FALSE(host.live) << "the match ends";
    EXPECT_TRUE(referee.ended);
    EXPECT_FALSE(storage.hasProgress(host.level)) << "an ended match leaves no autosave";
  }

  // A stored match of bots only, in round 0.
  json botsOnly(int bots) {
    // Accounts are negative, as for the other bots in these tests, so no seat is the human's. The
    // order holds seat numbers from 0, which puts "Bot 1" at 0.
    json players = json::array();
    json order = json::array();
    for (int i = 1; i <= bots; ++i) {
      players.push_back(archer(-i, "Bot " + std::to_string(i)));
      order.push_back(i - 1);
    }
    return {{"players", players}, {"round", 0}, {"order", order}, {"current", 0}, {"arrow", 1}};
  }

  // Sets the running turn so that a release at 0 s lands in the centre (10)
  // or far off the target (0, comic).
  void stack(LocalHost& host, bool ten) {
    // Writes straight into the running turn, so it has to come after that turn has begun. For a
    // bot it must also follow the draw, which is why botShoots waits for kDrawing first.
    host.match.start = ten ? 0 : 350;
    host.match.direction = 1;
    host.botRelease = 0;
  }

  // Skips the draw call: aim is what makes the host accept the shot. Both take effect on the
  // human's own turn alone.
  void humanShoots(LocalHost& host, bool ten) {
    stack(host, ten);
    host.aim();
    host.shoot(0);
  }

  // Runs a bot's timer until it has drawn, then lets it release at 0 s on a
  // stacked turn.
  void botShoots(LocalHost& host, bool ten) {
    // Half-second steps give the bot up to 50 s, well beyond the eight seconds it may wait before
    // drawing.
    for (int i = 0; i < 100 && host.botState != LocalHost::kDrawing; ++i) host.update(ctx, 0.5);
    stack(host, ten);
    untilShot(host);
  }

  // Runs bots' timers until the current turn has been shot.
  void untilShot(LocalHost& host) {
    // The turn number is copied first, so the loop sees it change. A shot that ends the match may
    // start no new turn, hence the look at host.live.
    auto const turn = host.match.turn;
    for (int i = 0; i < 100 && host.live && host.match.turn == turn; ++i) host.update(ctx, 1.0);
  }

  static std::vector<std::string> types(std::vector<GameEvent> const& events) {
    std::vector<std::string> out;
    for (auto const& e : events) out.push_back(e.type);
    return out;
  }
};

TEST_F(ArcheryReferee, RandomMatchesEndByTheRules) {
  // A new seed for each run means the checks have to hold for any course of play, not for one
  // recorded match.
  std::mt19937 rng(std::random_device{}());
  int const matches = ORV_SANITIZED ? 4 : 40;
  char const* levels[] = {"archery", "archery_intermediate", "archery_advanced"};
  for (int m = 0; m < matches; ++m) {
    SCOPED_TRACE("match " + std::to_string(m));
    std::string const level = levels[m % 3];
    std::unique_ptr<LocalHost> host;
    // Even matches have a human with 0, 2, 4 or 6 bots; odd ones are read from storage with 2, 4,
    // 6 or 8 bots. The level changes with every match, so within six matches both kinds meet all
    // three levels.
    if (m % 2 == 0) {
      host = std::make_unique<LocalHost>(ctx, level, m % 8, nullptr, 0);
    } else {
      json const stored = botsOnly(1 + m % 8);
      // The line-up comes from the stored match, so the number of bots passed is 0. The JSON is
      // gone before playOut runs, and the host has to manage without it.
      host = std::make_unique<LocalHost>(ctx, level, 0, &stored, 0);
      EXPECT_EQ(host->me, "");
    }
    Referee referee(*host);
    playOut(*host, referee, rng);
    if (HasFatalFailure()) return;
    EXPECT_EQ(referee.placed, !host->me.empty() && !host->gaveUp) << "a place for the human only, unless given up";
  }
}

TEST_F(ArcheryReferee, ASoloArcherOutInTheFirstRoundWinsNothingButScores) {
  LocalHost host(ctx, "archery", 0, nullptr, 0);
  EXPECT_EQ(logLines("archery offline: ").front(), "archery offline: 1 archers");
  take(host);
  humanShoots(host, true);
  // Two misses leave the round at 10 + 0 + 0, under the 15 that round 1 asks for.
  humanShoots(host, false);
  humanShoots(host, false);  // 10 of 15
  auto const events = take(host);
  EXPECT_EQ(types(events), (std::vector<std::string>{"archery_shot", "archery_turn", "archery_shot", "archery_turn",
                                                     "archery_shot", "archery_out", "archery_end", "archery_place"}));
  EXPECT_TRUE(events[2].flag) << "far off the target is comic";
  // A solo archer who goes out wins nothing, yet the place and the recorded score below show that
  // the points still count.
  EXPECT_TRUE(events[6].names.empty());
  EXPECT_EQ(events[7].total, 10);
  EXPECT_EQ(storage.scores("archery").size(), 1u);
  EXPECT_FALSE(storage.hasProgress("archery"));
  EXPECT_EQ(logLines("archery offline: ").back(), "archery offline: over");
  EXPECT_EQ(host.currentPlayer(), "");
}

TEST_F(ArcheryReferee, ASoloArcherWhoPassesSixteenRoundsWins) {
  LocalHost host(ctx, "archery_advanced", 0, nullptr, 0);
  Referee referee(host);
  // Sixteen rounds of three arrows make 48. Each must be a ten, because round 16 asks for 30;
  // together they give 480.
  for (int arrow = 0; arrow < 48; ++arrow) {
    for (auto const& e : take(host)) referee.check(e);
    humanShoots(host, true);
  }
  for (auto const& e : take(host)) referee.check(e);
  EXPECT_EQ(referee.rounds, 16);
  EXPECT_EQ(referee.winners, std::vector<std::string>{host.me});
  EXPECT_TRUE(referee.placed);
  EXPECT_EQ(storage.highScore("archery_advanced"), 480);
}

TEST_F(ArcheryReferee, TheLastArcherInWinsEvenBehindAnArcherOut) {
  // Bot 1 is out with 200, and Bot 2 has 0 and one arrow left, so it reaches 10 at most and goes
  // out. The order names seats 0 and 2, and current 1 points into that order, which makes it seat
  // 2's turn.
  json const stored = {
      {"players", {archer(1, "You", 20, 20), archer(-1, "Bot 1", 200, 0, false, 0), archer(-2, "Bot 2", 0, 0)}},
      {"round", 0},
      {"order", {0, 2}},
      {"current", 1},
      {"arrow", 3}};
  LocalHost host(ctx, "archery", 0, &stored, 0);
  EXPECT_EQ(host.me, "You");
  EXPECT_EQ(host.turnPlayer, "Bot 2");
  take(host);
  untilShot(host);  // 10 at most of 15
  auto const events = take(host);
  ASSERT_GE(events.size(), 4u);
  EXPECT_EQ(types(events), (std::vector<std::string>{"archery_drawing", "archery_shot", "archery_out", "archery_end",
                                                     "archery_place"}));
  EXPECT_EQ(events[3].names, std::vector<std::string>{"You"});
  // The ranking goes by total alone, so an archer who is out can head it without being a winner.
  EXPECT_EQ(events[3].ranking.front().name, "Bot 1");
}

// A match saved in another language (or under the fixed name of older
// versions) names the player in the current one, also in the final ranking
// and in the list of saved matches.
TEST_F(ArcheryReferee, ASavedMatchNamesThePlayerInTheCurrentLanguage) {
  for (char const* stored : {"Vous", "You"}) {
    SCOPED_TRACE(stored);
    // Index 2 is round 3, which asks for 17. Both have one arrow left and nothing scored in the
    // round, so two misses put them out together and bring the final ranking.
    json const match = {{"players", {archer(1, stored, 50), archer(-1, "Bot 1", 60)}},
                        {"round", 2},
                        {"order", {0, 1}},
                        {"current", 0},
                        {"arrow", 3}};
    std::string const me = phrase("platform.offline_me");
    LocalHost host(ctx, "archery", 0, &match, 0);
    EXPECT_EQ(host.me, me);
    EXPECT_EQ(host.players(), (std::vector<std::string>{me, "Bot 1"}));
    take(host);
    humanShoots(host, false);
    botShoots(host, false);
    auto const events = take(host);
    auto const end = std::find_if(events.begin(), events.end(), [](GameEvent const& e) { return e.type == "archery_end"; });
    ASSERT_NE(end, events.end());
    ASSERT_EQ(end->ranking.size(), 2u);
    EXPECT_EQ(end->ranking[1].name, me);
    // The list of saved matches reads the names from the JSON without a host, so the replacement
    // has to work there as well.
    EXPECT_EQ(archeryLocalGame("archery").players(ctx, json{{"match", match}}), (std::vector<std::string>{me, "Bot 1"}));
  }
}

TEST_F(ArcheryReferee, WhenAllGoOutTogetherTheBestOfThemWinAndTiesShare) {
  // Bot 2 has the most points but left a round earlier, so it does not compete. The other two go
  // out together with 50 each and share the win.
  json const stored = {{"players", {archer(1, "You", 50), archer(-1, "Bot 1", 50), archer(-2, "Bot 2", 60, 0, false, 1)}},
                       {"round", 2},
                       {"order", {0, 1}},
                       {"current", 0},
                       {"arrow", 3}};
  LocalHost host(ctx, "archery", 0, &stored, 0);
  humanShoots(host, false);
  botShoots(host, false);
  auto const events = take(host);
  auto const end = std::find_if(events.begin(), events.end(), [](GameEvent const& e) { return e.type == "archery_end"; });
  ASSERT_NE(end, events.end());
  EXPECT_EQ(end->names, (std::vector<std::string>{"You", "Bot 1"}));
  // Equal totals keep their seat order in the ranking.
  EXPECT_EQ(end->ranking[1].name, "You");
  EXPECT_EQ(end->ranking[2].name, "Bot 1");
}

TEST_F(ArcheryReferee, ABotDrawsSixToEightSecondsAfterItsTurnAndShootsAfterAiming) {
  // Bot 1 is first in the order, so its timer runs from the start. The seat changes after every
  // arrow, which is why the turn is the human's after one shot.
  json const stored = {{"players", {archer(1, "You"), archer(-1, "Bot 1")}}, {"round", 0}, {"order", {1, 0}}};
  for (int trial = 0; trial < 5; ++trial) {
    LocalHost host(ctx, "archery", 0, &stored, 0);
    take(host);
    double drew = -1;
    double shot = -1;
    // Events are seen at the end of a step, up to 0.05 s late, and the upper limits below allow
    // for that. The lower ones allow 1e-9 for the rounding of many small sums. From draw to shot
    // that makes 1.5 to 4.37 s.
    for (double t = 0.05; t < 20 && shot < 0; t += 0.05) {
      host.update(ctx, 0.05);
      for (auto const& e : take(host)) {
        if (e.type == "archery_drawing") drew = host.clock;
        if (e.type == "archery_shot") shot = host.clock;
      }
    }
    EXPECT_GE(drew, 6.0 - 1e-9);
    EXPECT_LE(drew, 8.0 + 0.05);
    EXPECT_GE(shot - drew, 1.4 + 0.1 - 1e-9);
    EXPECT_LE(shot - drew, 1.4 + 2.8 + 0.12 + 0.05);
    EXPECT_EQ(host.turnPlayer, "You");
  }
}

TEST_F(ArcheryReferee, GivingUpOnTheOwnTurnMovesOnAndDuringABotsTurnTheBotStillShoots) {
  LocalHost host(ctx, "archery", 2, nullptr, 0);
  take(host);
  ASSERT_EQ(host.turnPlayer, host.me);
  host.quit();
  auto events = take(host);
  ASSERT_EQ(types(events), (std::vector<std::string>{"archery_out", "archery_turn"}));
  EXPECT_TRUE(events[0].flag);
  EXPECT_EQ(events[1].player, "Bot 1");
  EXPECT_FALSE(loadMatch(storage.progress("archery")["match"]).players[0].alive)
      << "an earlier autosave cannot bring the archer back";

  // Round, current and arrow are left out, so the match begins at its first arrow with Bot 1,
  // followed by the human and Bot 2.
  json const stored = {{"players", {archer(1, "You"), archer(-1, "Bot 1"), archer(-2, "Bot 2")}},
                       {"order", {1, 0, 2}}};
  LocalHost second(ctx, "archery", 0, &stored, 0);
  take(second);
  second.quit();
  // No turn event follows, because the bot's turn is still running and is not cut short.
  EXPECT_EQ(types(take(second)), std::vector<std::string>{"archery_out"});
  untilShot(second);
  auto const after = take(second);
  ASSERT_GE(after.size(), 2u);
  // The first event is the bot's draw, so its shot comes second.
  EXPECT_EQ(after[1].type, "archery_shot");
  EXPECT_EQ(after[1].player, "Bot 1");
  EXPECT_EQ(after.back().player, "Bot 2") << "the giver-up's arrows are skipped";
}

TEST_F(ArcheryReferee, AMatchGivenUpEntersNoLeaderboard) {
  // With one bot, giving up ends the match at once.
  LocalHost host(ctx, "archery", 1, nullptr, 0);
  take(host);
  ASSERT_EQ(host.turnPlayer, host.me);
  host.quit();
  auto const events = take(host);
  EXPECT_EQ(types(events), (std::vector<std::string>{"archery_out", "archery_end"}));
  EXPECT_FALSE(host.live);
  // The solo archer who was out after one round did enter a score; giving up is what keeps this
  // one off the list, and no place is announced either.
  EXPECT_TRUE(storage.scores("archery").empty()) << "no score recorded";
  EXPECT_FALSE(storage.hasProgress("archery"));
}

TEST_F(ArcheryReferee, ShotsOutOfTurnOrBeforeAimingAreIgnoredAndTimesAreClamped) {
  LocalHost host(ctx, "archery_advanced", 1, nullptr, 0);
  take(host);
  host.shoot(1.0);
  EXPECT_TRUE(take(host).empty()) << "before aiming";
  stack(host, true);
  host.aim();
  // The negative time becomes 0, where the stacked turn lands in the centre.
  host.shoot(-5);  // shot at 0 s
  auto const events = take(host);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events[0].points, 10);
  host.aim();
  host.shoot(1.0);
  EXPECT_TRUE(take(host).empty()) << "during the bot's turn";
}

TEST_F(ArcheryReferee, SavingFillsItsEntryOrRefusesWhenTheListIsFull) {
  json& list = localSavedList(ctx, "archery");
  // Fifty entries fill the list. The reference points into the storage itself, so the erase
  // further down makes room for the host.
  for (long long id = 1; id <= 50; ++id) list.push_back({{"id", id}});
  LocalHost host(ctx, "archery", 1, nullptr, 0);
  humanShoots(host, true);
  take(host);
  host.save();
  drain();
  EXPECT_TRUE(said("archery.local_too_many n=50"));
  EXPECT_TRUE(host.live);
  EXPECT_TRUE(take(host).empty());
  EXPECT_TRUE(storage.hasProgress("archery")) << "the autosave stays";

  list.erase(list.begin() + 20);  // id 21 is free; new entries go above the highest
  host.save();
  ASSERT_EQ(host.slot, 51);
  EXPECT_FALSE(host.live);
  EXPECT_EQ(storage.game("archery")["lastSlot"], 51);
  EXPECT_FALSE(storage.hasProgress("archery"));
  auto const saved = take(host);
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].type, "archery_saved");
  EXPECT_EQ(saved[0].player, host.me);
  EXPECT_EQ(host.currentPlayer(), "");

  // The match continued from its entry saves into that same entry.
  json const entry = *findSavedMatch(ctx, "archery", 51);
  // Slot 51 ties the host to its entry. Saving then replaces that entry, which works although the
  // list is full again with 50.
  LocalHost again(ctx, "archery", 0, &entry["match"], 51);
  again.save();
  EXPECT_EQ(localSavedList(ctx, "archery").size(), 50u);
  host.save();
  EXPECT_TRUE(take(host).empty()) << "a saved match saves no more";
}

TEST_F(ArcheryReferee, LeavingKeepsARunningMatchInTheSavedList) {
  LocalHost host(ctx, "archery", 3, nullptr, 0);
  host.leave();
  EXPECT_FALSE(host.seated());
  ASSERT_EQ(localSavedList(ctx, "archery").size(), 1u);
  EXPECT_EQ(storage.game("archery")["lastSlot"], 1);
  EXPECT_FALSE(storage.hasProgress("archery"));

  // With a full list the player was told the match is lost (the screen
  // warns and asks so): no autosave stays for the next match to overwrite.
  json& list = localSavedList(ctx, "archery");
  // With the match just saved as id 1, these bring the list to its limit of 50.
  for (long long id = 2; id <= 50; ++id) list.push_back({{"id", id}});
  LocalHost full(ctx, "archery", 3, nullptr, 0);
  // The answer is needed before leaving, since leave itself asks nothing and drops the match.
  EXPECT_FALSE(full.leavingKeeps(ctx));
  full.leave();
  EXPECT_FALSE(storage.hasProgress("archery"));
  EXPECT_EQ(localSavedList(ctx, "archery").size(), 50u);
}

}  // namespace
}  // namespace orv::test
