// What the player hears of a match: each referee event becomes spoken
// texts, the other archers' bows at their seats, hits and misses, the
// crowd's answer, the trumpet of a completed round and the winner's
// ovation, with headings in the spoken history. The screen's picture of the
// match (line-up, round, standings, the player's own turn) is kept here too.
// Everything goes through the speech queue in the order the events came;
// the queued callbacks capture the context only, never the screen, so they
// stay valid after it has closed.

#include <string>
#include <utility>

#include "audio/audio_engine.h"
#include "base/lang.h"
#include "base/log.h"
#include "frame/context.h"
#include "games/archery/crowd.h"
#include "games/archery/match_screen.h"
#include "speech/speech.h"

namespace orv {

std::string archeryNameList(Context& ctx, std::vector<std::string> const& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " " + ctx.lang->get("archery.online_and") + " " : ", ";
    text += names[i];
  }
  return text;
}

void ArcheryOnline::updateStandings(net::GameEvent const& event) {
  if (event.type == "archery_start") {
    standings.clear();
    for (auto const& name : event.names) standings[name] = Standing{};
    for (auto const& s : event.standings) standings[s.name] = Standing{s.total, s.roundScore, !s.alive};
  } else if (event.type == "archery_round" && !event.resumed) {
    for (auto& [name, s] : standings) s.roundScore = 0;
  } else if (event.type == "archery_shot") {
    Standing& s = standings[event.player];
    s.total = event.total;
    s.roundScore = event.roundScore;
  } else if (event.type == "archery_out") {
    standings[event.player].out = true;
  }
}

void ArcheryOnline::onEvent(Context& ctx, net::GameEvent const& event, bool live) {
  updateStandings(event);
  Lang const& lang = *ctx.lang;
  Speech::Voice const speech = voice(ctx);
  auto say = [&](std::string const& text) {
    if (live) speech.say(text);
  };
  std::string const& type = event.type;

  if (type == "archery_start") {
    if (live) speech.history().game(levelName(ctx));
    players = event.names;
    if (!event.resumed) say(lang.get("archery.welcome"));
    if (players.size() < 2) return;
    say(lang.format(event.resumed ? "archery.online_resumed" : "archery.online_start",
                    {Arg("names", archeryNameList(ctx, players))}));
  } else if (type == "archery_round") {
    if (live) speech.history().part(lang.format("archery.history_round", {Arg("n", event.round)}));
    round = std::max(event.round, 1) - 1;
    requirement = event.requirement;
    if (event.resumed) {
      // The points already scored in the round.
      if (Standing const* mine = myStanding()) myRoundScore = mine->roundScore;
    } else {
      myRoundScore = 0;
    }
    say(round == archery::kRounds - 1 ? lang.get("archery.final_round")
                                      : lang.format("archery.round", {Arg("n", event.round)}));
    say(lang.format("archery.online_requirement", {Arg("n", event.requirement)}));
    if (event.names.size() < 2) return;
    say(lang.format("archery.online_order", {Arg("names", archeryNameList(ctx, event.names))}));
  } else if (type == "archery_turn") {
    // A player who gave up has no more turns, whatever the referee sent
    // before it heard so.
    bool const mine = isMe(event.player) && !gaveUp;
    if (mine && host->isOnline()) {
      ctx.deadline.start(kTurnSeconds, {});
    } else {
      ctx.deadline.stop();
    }
    if (!mine) {
      if (phase != Phase::Idle && target) target->stop();
      phase = Phase::Idle;
      if (!isMe(event.player))
        say(lang.format("archery.online_turn_arrow", {Arg("name", event.player), Arg("n", event.arrow)}));
      return;
    }
    phase = Phase::Ready;
    start = event.start;
    direction = event.direction;
    arrow = event.arrow;
    idleTime = 0;
    // The turn's prompt goes unsaid once the arrow is shot, the turn passed
    // or the table was left while it waited (under a cover, say).
    int const turn = ++turnsGiven;
    auto const stillMine = [this, turn, token = std::weak_ptr<int>(alive)] {
      return !token.expired() && turn == turnsGiven &&
             (phase == Phase::Ready || phase == Phase::Drawing || phase == Phase::Aiming);
    };
    if (live) speech.sayWhile(lang.format("archery.online_your_arrow", {Arg("n", arrow)}), stillMine);
    if (arrow == 3) {
      say(lang.format("archery.you_got", {Arg("n", myRoundScore)}));
      roundScoreTold = live;
    }
    if (arrow >= 2) {
      char const* key = randomInt(0, 1) == 1 ? "archery.you_need_2" : "archery.you_need_1";
      if (live) speech.sayWhile(lang.format(key, {Arg("n", requirement)}), stillMine);
    }
  } else if (type == "archery_drawing") {
    if (!live || isMe(event.player)) return;
    std::string const name = archeryNumbered(event.flag ? "bow_cancel_" : "bow_draw_", randomInt(1, 4));
    audio->playOnce(archerySound(name), Bus::Effects, host->seatPan(event.player), 1.0f, 1.0f,
                    host->seatDistance(event.player), 0.0);
    if (event.flag) {
      archeryFadeStands(crowd.get(), crowdSecond.get(), 1.0f, 1.0);
    } else {
      archeryFadeStands(crowd.get(), crowdSecond.get(), 0.15f, 0.5);
    }
  } else if (type == "archery_shot") {
    shot(ctx, event);
  } else if (type == "archery_out") {
    if (isMe(event.player)) {
      phase = Phase::Idle;
      if (players.size() < 2) return;
      say(lang.get(event.flag ? "archery.online_gave_up_me" : "archery.online_out_me"));
    } else {
      say(lang.format(event.flag ? "archery.online_left" : "archery.online_out", {Arg("name", event.player)}));
    }
  } else if (type == "archery_saved") {
    ctx.deadline.stop();
    if (target) target->stop();
    phase = Phase::Idle;
    stopKeepingResults(ctx);
    // The player's own save key is answered at once; the arrow's result
    // still being told follows it.
    if (host->isOnline())
      speech.say(lang.format("archery.online_saved", {Arg("name", event.player)}));
    else
      speech.sayFirst(lang.get("archery.local_saved"));
    speech.pause(0.5);
    closeAfterSpeech = true;
  } else if (type == "archery_end") {
    ctx.deadline.stop();
    end(ctx, event);
  } else if (type == "archery_place") {
    // A match given up enters no leaderboard.
    if (gaveUp) return;
    say(lang.format("platform.leaderboard_place", {Arg("score", event.total), Arg("best", event.best),
                                                   Arg("week", event.week), Arg("all", event.all)}));
  }
}

void ArcheryOnline::shot(Context& ctx, net::GameEvent const& event) {
  Lang const& lang = *ctx.lang;
  Speech::Voice const speech = voice(ctx);
  bool const mine = isMe(event.player);
  bool const roundScoreTold = std::exchange(this->roundScoreTold, false) && mine;
  if (mine) {
    ctx.deadline.stop();
    myRoundScore = event.roundScore;
    if (phase != Phase::Idle && target) target->stop();
    phase = Phase::Idle;
  }
  // A shot is a result: one that landed while a cover was up is said on the
  // return like any other, however soon the cover came after the release.
  // Its words are kept to be said again should the next key cut them (those
  // already heard are forgotten).
  std::erase_if(results, [&ctx](std::string const& text) { return !ctx.speech->willSay(text); });
  // The whole of this shot's lines is also what back from a cover tells of
  // the last shot.
  lastShot.clear();
  auto result = [&](std::string const& text) {
    speech.say(text);
    results.push_back(text);
    lastShot += (lastShot.empty() ? "" : " ") + text;
  };
  if (event.timeout) {
    result(mine ? lang.get("archery.online_timeout_me")
                    : lang.format("archery.online_timeout", {Arg("name", event.player)}));
    return;
  }

  float const pan = mine ? 0.0f : host->seatPan(event.player);
  float const distance = mine ? 1.0f : host->seatDistance(event.player);
  auto placed = [&](std::string const& name) {
    speech.sound(archerySound(name), pan, 1.0f, distance, Bus::Effects);
  };
  if (!mine) {
    placed(archeryNumbered("bow_release_", randomInt(1, 4)));
    archeryFadeStands(crowd.get(), crowdSecond.get(), 1.0f, 1.0);
  }
  if (event.points == 0) {
    speech.pause(0.8);
    placed(event.flag ? archeryNumbered("miss_egg_", randomInt(1, 13)) : archeryNumbered("miss_", randomInt(1, 4)));
  } else {
    if (mine) {
      Context* const c = &ctx;
      Haptic const kind = event.points == 10 ? 2 : 1;
      speech.then([c, kind] { c->vibrate(kind); });
    }
    placed(archeryNumbered("hit_", randomInt(1, 5)));
  }
  speech.pause(0.3);
  {
    Context* const c = &ctx;
    archery::CrowdReaction const reaction = archeryCrowdReaction(
        event.arrow, event.points, event.roundScore, requirement, round == archery::kRounds - 1 && players.size() == 1);
    speech.then([c, reaction] { archeryReaction(*c, reaction); });
  }

  if (!mine) {
    result(event.points == 0 ? lang.format("archery.online_miss", {Arg("name", event.player)})
                             : lang.format("archery.online_points", {Arg("name", event.player),
                                                                     Arg("n", event.points)}));
    if (event.arrow == 3)
      result(lang.format("archery.online_round_score", {Arg("name", event.player), Arg("n", event.roundScore)}));
  } else {
    if (event.points == 0) {
      result(lang.get("archery.miss_" + std::to_string(randomInt(1, 3))));
    } else if (event.points == 10) {
      result(lang.get("archery.ten_" + std::to_string(randomInt(1, 4))));
    } else {
      result(lang.format("archery.shot_points", {Arg("n", event.points)}));
    }
    if (event.arrow == 3 && !(event.points == 0 && roundScoreTold))
      result(lang.format("archery.you_got", {Arg("n", event.roundScore)}));
  }

  if (event.arrow == 3 && event.roundScore >= requirement) {
    speech.sound(archerySound("trumpet"), std::nullopt, 1.0f, 1.0f, Bus::Effects);
    if (mine && round <= archery::kRounds - 2) {
      std::string key;
      if (round == 3) {
        key = "archery.round_3";
      } else if (round == 7) {
        key = "archery.round_6";
      } else if (round == 14) {
        key = "archery.round_9";
      } else {
        key = "archery.round_won_" + std::to_string(randomInt(1, 6));
      }
      result(lang.get(key));
    }
  }
}

void ArcheryOnline::end(Context& ctx, net::GameEvent const& event) {
  Lang const& lang = *ctx.lang;
  Speech::Voice const speech = voice(ctx);
  if (target) target->stop();
  phase = Phase::Idle;
  bool won = false;
  for (auto const& name : event.names) won = won || isMe(name);

  speech.pause(0.5);
  if (!event.names.empty()) {
    Context* const c = &ctx;
    speech.then([c] { archeryOvation(*c); });
  }
  if (players.size() == 1 && !won && !gaveUp && myRoundScore < requirement) {
    // Alone, the player hears no word of going out: the end says what was missing.
    speech.say(lang.format("archery.game_over_short", {Arg("n", myRoundScore), Arg("need", requirement),
                                                        Arg("round", round + 1)}));
  } else if (players.size() == 1) {
    speech.say(lang.get(won ? "archery.final_win" : "archery.game_over"));
  } else if (won) {
    speech.say(lang.get(event.names.size() == 1 ? "archery.online_you_win" : "archery.online_you_tie"));
  } else if (event.names.size() == 1) {
    speech.say(lang.format("archery.online_winner", {Arg("name", event.names.front())}));
  } else if (event.names.size() > 1) {
    speech.say(lang.format("archery.online_tie", {Arg("names", archeryNameList(ctx, event.names))}));
  }
  if (players.size() >= 2) {
    std::string ranks;
    for (auto const& r : event.ranking) {
      if (!ranks.empty()) ranks += "; ";
      ranks += lang.format("archery.online_rank", {Arg("name", r.name), Arg("n", r.total)});
    }
    speech.say(lang.get("archery.online_ranking") + " " + ranks + ".");
  }
  speech.pause(1.0);
  log::write("archery online: over");
  closeAfterSpeech = true;
}

}  // namespace orv
