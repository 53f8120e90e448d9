// The match screen over a scripted referee: the draw, aim and release, the
// questions, the pause and quit menus, closing, the display, and the
// narration of every kind of event.

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <optional>
#include <sstream>

#include "archery_fixture.h"
#include "cover_cases.h"
#include "base/settings.h"
#include "frame/display.h"
#include "frame/menu_screen.h"
#include "frame/saved_games.h"
#include "games/archery/match_screen.h"
#include "net/archery_event.h"

namespace orv::test {
namespace {

using nlohmann::json;
using Phase = ArcheryOnline::Phase;

// A referee that records the screen's calls and hands out the events the
// test queues.
class ScriptedHost : public ArcheryHost {
 public:
  std::string myName() const override { return me; }
  bool connected() const override { return isConnected; }
  bool seated() const override { return isSeated; }
  std::string gameId() const override { return level; }
  std::vector<std::string> players() const override { return lineUp; }
  // Every seat gets the same place, so a sound has a position without a real seating plan.
  float seatPan(std::string const&) const override { return 0.5f; }
  float seatDistance(std::string const&) const override { return 3.0f; }
  std::string const& currentPlayer() const override { return turnPlayer; }
  int currentArrow() const override { return turnArrow; }
  // Hands out events in the order they were queued. The front is copied before it is popped, since
  // the pop destroys it.
  bool nextGameEvent(net::GameEvent& out) override {
    if (queue.empty()) return false;
    out = queue.front();
    queue.pop_front();
    return true;
  }
  // The referee has no clock of its own: time moves on the screen, and events come solely from the
  // test.
  void update(Context&, double) override {}
  // Drawing and letting down arrive through one method; the two words keep them apart in the list
  // of calls.
  void draw(bool cancel) override { calls.push_back(cancel ? "cancel" : "draw"); }
  void aim() override { calls.push_back("aim"); }
  // Recorded twice: the name shows its place among the other calls, the time is checked apart in
  // shots.
  void shoot(double elapsed) override {
    calls.push_back("shoot");
    shots.push_back(elapsed);
  }
  void quit() override { calls.push_back("quit"); }
  void save() override { calls.push_back("save"); }
  // With leavesAtOnce off the player stays seated after asking to leave, and the test plays the
  // server's answer by clearing isSeated.
  void leave() override {
    calls.push_back("leave");
    if (leavesAtOnce) isSeated = false;
  }
  bool isOnline() const override { return online; }

  std::string me = "You";
  bool isConnected = true;
  bool isSeated = true;
  std::string level = "archery";
  std::vector<std::string> lineUp{"You", "Bot 1"};
  std::string turnPlayer;
  int turnArrow = 0;
  bool online = false;
  // A server lets the player go only when it answers.
  bool leavesAtOnce = true;
  std::deque<net::GameEvent> queue;
  std::vector<std::string> calls;
  std::vector<double> shots;
};

class ArcheryScreen : public ArcheryTest {
 protected:
  // Pushes a parent and the match screen over a scripted referee.
  void open(std::function<void(ScriptedHost&)> const& setUp = {}) {
    // The set-up runs before the screen exists, so the screen sees the chosen line-up, name and
    // level from its first moment. The raw pointer is taken before the host is moved into the
    // screen and may be used while that screen lives.
    auto scripted = std::make_unique<ScriptedHost>();
    if (setUp) setUp(*scripted);
    host = scripted.get();
    ctx.push(probe("parent"));
    parent = ctx.screens.back().get();
    ctx.push(makeArcheryTable(ctx, parent, std::move(scripted)));
    screen = dynamic_cast<ArcheryOnline*>(ctx.screens.back().get());
  }
  // Queues an event as the referee would send it.
  void event(json m) {
    // The turn is set on the host as soon as the event is queued, not when the screen reads it.
    // currentPlayer can therefore be ahead of what the screen has told, as with a referee that has
    // already moved on.
    if (m.value("t", "") == "archery_turn") {
      host->turnPlayer = m.value("player", "");
      host->turnArrow = m.value("arrow", 0);
    }
    // The message needs its "t", which becomes the event's type; get throws when it is missing.
    host->queue.push_back(net::archeryEvent(m["t"].get<std::string>(), m));
  }
  void frame(double dt = 0.01) { ctx.update(dt); }
  // Runs frames until the draw has completed.
  void drawn() {
    // Up to 2 s of frames, twice what a draw takes without its sound. When the press starts no
    // draw the phase is not Drawing, and the loop ends at once.
    press(actions::Activate);
    for (int i = 0; i < 200 && screen->phase == Phase::Drawing; ++i) frame(0.01);
  }
  void myTurn(int arrow = 1) {
    event({{"t", "archery_turn"}, {"player", "You"}, {"arrow", arrow}, {"start", 0.0}, {"direction", 1}});
    frame();
  }
  // The total is set to the round score, as in a first round. A test that needs the two to differ
  // writes the event or the standings itself.
  void shotBy(std::string const& who, int arrow, int points, int roundScore, bool comic = false,
              bool timeout = false) {
    event({{"t", "archery_shot"},
           {"player", who},
           {"arrow", arrow},
           {"points", points},
           {"comic", comic},
           {"round_score", roundScore},
           {"total", roundScore},
           {"timeout", timeout}});
    frame();
  }
  void roundOf(int n) {
    event({{"t", "archery_round"}, {"round", n}, {"requirement", n + 14}, {"order", host->lineUp}});
    frame();
  }
  // Compares addresses without following the screen pointer, so it can also be asked after the
  // match screen has closed.
  bool onTop() const { return !ctx.screens.empty() && ctx.screens.back().get() == screen; }
  // A menu gives its title through titleFn, so it is asked there, and any other screen through
  // title.
  std::string topTitle() {
    Screen* top = ctx.screens.back().get();
    auto* menu = dynamic_cast<MenuScreen*>(top);
    return menu ? menu->titleFn() : top->title(ctx);
  }

  ScriptedHost* host = nullptr;
  Screen* parent = nullptr;
  ArcheryOnline* screen = nullptr;
};

TEST_F(ArcheryScreen, HoldingDrawsAimsAndReleasesTheArrow) {
  open();
  // Set after the screen was opened, and still taken off the shot below, so the latency is looked
  // up later than at opening.
  settings.latencyMs = 150;
  myTurn();
  EXPECT_EQ(screen->phase, Phase::Ready);
  drain();
  EXPECT_TRUE(said("archery.online_your_arrow n=1"));

  press(actions::Activate, true);
  EXPECT_EQ(screen->phase, Phase::Ready) << "a repeated key changes nothing";
  press(actions::Activate);
  EXPECT_EQ(screen->phase, Phase::Drawing);
  // These frames add up to 0.99 s, just short of the draw. The next one brings it to 1.01 s.
  for (int i = 0; i < 99; ++i) frame(0.01);
  EXPECT_EQ(screen->phase, Phase::Drawing) << "without its sound a draw takes a second";
  frame(0.02);
  EXPECT_EQ(screen->phase, Phase::Aiming);
  // One second of aiming, of which the latency takes 0.15 s.
  for (int i = 0; i < 100; ++i) frame(0.01);
  Display d;
  screen->display(ctx, d);
  EXPECT_TRUE(d.target.aiming);
  EXPECT_NE(d.target.x, 0.0) << "the aim sweeps";
  release(actions::Activate);
  EXPECT_EQ(host->calls, (std::vector<std::string>{"draw", "aim", "shoot"}));
  ASSERT_EQ(host->shots.size(), 1u);
  // One second of aiming less 150 ms, plus the time since the last frame.
  EXPECT_GE(host->shots[0], 0.85 - 1e-9);
  EXPECT_LE(host->shots[0], 0.90 + 1e-9);
  EXPECT_EQ(screen->phase, Phase::Released);
  press(actions::Activate);
  EXPECT_EQ(screen->phase, Phase::Released) << "no second arrow";
}

TEST_F(ArcheryScreen, LettingGoEarlyLetsTheBowDownAndAReleaseAtOnceShootsAtZero) {
  open();
  myTurn();
  press(actions::Activate);
  // Let go before the draw is complete, the bow comes down: the host hears a cancel and no shot,
  // and the same arrow can be drawn again.
  release(actions::Activate);
  EXPECT_EQ(host->calls, (std::vector<std::string>{"draw", "cancel"}));
  EXPECT_EQ(screen->phase, Phase::Ready);

  // The release comes right after aiming began, so 0 s less 0.5 s would be negative and is held at
  // 0.
  settings.latencyMs = 500;
  drawn();
  release(actions::Activate);
  ASSERT_EQ(host->shots.size(), 1u);
  EXPECT_EQ(host->shots[0], 0.0) << "the latency never makes a time negative";
}

// A host without key releases sends each press with its release at once.
TEST_F(ArcheryScreen, WithoutKeyReleasesAPressDrawsTheNextShootsAndEscapeLetsDown) {
  ctx.keyReleases = false;
  open();
  myTurn();
  keyOnTop(actions::Activate);
  EXPECT_EQ(screen->phase, Phase::Drawing) << "the made-up release lets nothing down";
  keyOnTop(actions::Select);
  EXPECT_EQ(screen->phase, Phase::Drawing) << "a press before the bow is drawn is ignored";
  // 1.01 s of frames, just enough for the draw to complete.
  for (int i = 0; i < 101; ++i) frame(0.01);
  ASSERT_EQ(screen->phase, Phase::Aiming);
  for (int i = 0; i < 50; ++i) frame(0.01);
  keyOnTop(actions::Select);
  EXPECT_EQ(host->calls, (std::vector<std::string>{"draw", "aim", "shoot"}));
  ASSERT_EQ(host->shots.size(), 1u);
  EXPECT_GE(host->shots[0], 0.5 - 1e-9) << "released at the second press";
  EXPECT_LE(host->shots[0], 0.55 + 1e-9);
  EXPECT_EQ(screen->phase, Phase::Released);

  // Escape lets the bow down while it is drawing and while it aims.
  myTurn(2);
  // Both rounds use the same second arrow: letting the bow down returns to Ready, so the next
  // press can draw it again.
  for (bool aiming : {false, true}) {
    host->calls.clear();
    keyOnTop(actions::Activate);
    if (aiming)
      for (int i = 0; i < 101; ++i) frame(0.01);
    ASSERT_EQ(screen->phase, aiming ? Phase::Aiming : Phase::Drawing);
    keyOnTop(actions::Back);
    EXPECT_TRUE(onTop()) << "no pause menu";
    EXPECT_EQ(screen->phase, Phase::Ready);
    EXPECT_EQ(host->calls.back(), "cancel");
    // The one shot is still the first arrow's; letting down has added none.
    EXPECT_EQ(host->shots.size(), 1u);
  }
  keyOnTop(actions::Back);
  EXPECT_EQ(topTitle(), "platform.pause") << "with the bow down Escape pauses";
  keyOnTop(actions::Activate);
  ASSERT_TRUE(onTop());

  // The help and the prompts say how this host plays.
  output.calls.clear();
  screen->help(ctx);
  drain();
  EXPECT_TRUE(said("archery.instructions_presses"));
  EXPECT_FALSE(said("archery.instructions"));
  // 21 s of silence, just past the twenty that bring a prompt.
  for (int i = 0; i < 210; ++i) frame(0.1);
  drain();
  EXPECT_EQ(saidStarting("archery.idle_presses_"), 1);
  // Switched on the open screen, so the choice of help text is made when the help is asked for.
  ctx.keyReleases = true;
  output.calls.clear();
  screen->help(ctx);
  drain();
  EXPECT_TRUE(said("archery.instructions"));
}

TEST_F(ArcheryScreen, PausingWhileAimingLetsTheBowDownAndResumingSaysTheArrow) {
  open();
  myTurn(2);
  drawn();
  ASSERT_EQ(screen->phase, Phase::Aiming);
  press(actions::Back);
  EXPECT_EQ(topTitle(), "platform.pause");
  EXPECT_EQ(host->calls.back(), "cancel");
  EXPECT_EQ(screen->phase, Phase::Ready);
  // Cleared so that the turn told at the start of the test is not taken for the one said on
  // resuming.
  output.calls.clear();
  press(actions::Activate);  // resume
  drain();
  EXPECT_TRUE(onTop());
  EXPECT_TRUE(said("archery.online_your_arrow n=2"));
}

TEST_F(ArcheryScreen, EventsWaitingBehindThePauseCatchUpSilentlyButTheEndIsSaid) {
  open();
  myTurn();
  press(actions::Back);
  // Resume comes first and Settings second, so two steps down reach giving up.
  press(actions::Down);  // past Settings
  press(actions::Down);
  press(actions::Activate);  // give up
  EXPECT_EQ(host->calls.back(), "quit");
  ASSERT_TRUE(onTop());
  // The referee's answers arrived while the menu covered the screen.
  output.calls.clear();
  // No frame runs between these events and the cover, so it is the uncovering itself that reads
  // the queue. Events read that way still change the standings, though most are not spoken.
  event({{"t", "archery_out"}, {"player", "You"}, {"gave_up", true}});
  event({{"t", "archery_turn"}, {"player", "Bot 1"}, {"arrow", 1}});
  event({{"t", "archery_end"}, {"winners", {"Bot 1"}}, {"ranking", json::array()}});
  ctx.push(probe("cover"));
  ctx.pop();
  drain();
  EXPECT_EQ(saidStarting("archery.online_gave_up_me"), 0);
  EXPECT_EQ(saidStarting("archery.online_turn_arrow"), 0);
  EXPECT_TRUE(said("archery.online_winner name=Bot 1"));
  EXPECT_TRUE(screen->standings["You"].out);
  // Closing waits for a frame after the speech has run out, so the winner is heard in full.
  frame();
  EXPECT_FALSE(onTop()) << "closed once the last words are said";
}

// A result is never lost to a cover: the arrow let go just before the pause
// menu came lands under it, and its points and the crowd come on the return,
// before the next turn.
TEST_F(ArcheryScreen, AnArrowThatLandsUnderThePauseMenuIsSaidOnTheReturn) {
  open();
  roundOf(1);
  myTurn();
  drain();
  press(actions::Back);
  ASSERT_FALSE(onTop());
  output.calls.clear();
  // Shot and next turn wait together under the menu. On the return they are read in this order, so
  // the points have to be spoken before the new arrow is announced.
  event({{"t", "archery_shot"}, {"player", "You"}, {"arrow", 1}, {"points", 7}, {"comic", false},
         {"round_score", 7}, {"total", 7}});
  event({{"t", "archery_turn"}, {"player", "You"}, {"arrow", 2}, {"start", 0.0}, {"direction", 1}});
  press(actions::Activate);  // resume
  ASSERT_TRUE(onTop());
  drain();
  EXPECT_TRUE(said("archery.shot_points n=7"));
  EXPECT_EQ(logLines("archery: the crowd's reaction, "),
            (std::vector<std::string>{"archery: the crowd's reaction, applause 7"}));
  auto const heard = spoken();
  auto const points = std::find(heard.begin(), heard.end(), "archery.shot_points n=7");
  auto const turn = std::find(heard.begin(), heard.end(), "archery.online_your_arrow n=2");
  EXPECT_LT(points, turn);
}

TEST_F(ArcheryScreen, AfterGivingUpOnlyTheRefereesWordThatThePlayerIsOutIsSaid) {
  open();
  myTurn();
  drain();
  press(actions::Back);
  output.calls.clear();
  press(actions::Down);  // past Settings
  press(actions::Down);
  press(actions::Activate);  // give up
  drain();
  EXPECT_EQ(host->calls.back(), "quit");
  EXPECT_EQ(saidStarting("archery.online_your_arrow"), 0) << "the turn is not told again under the menu";
  EXPECT_EQ(screen->phase, Phase::Idle);
  // A turn of the player's the referee sent before it heard, then the out,
  // the end and the place.
  myTurn(2);
  // The order a referee would send: the player's late turn is already queued, then come the out
  // and what follows from it. The late turn must not bring the phase back from Idle.
  event({{"t", "archery_out"}, {"player", "You"}, {"gave_up", true}});
  event({{"t", "archery_turn"}, {"player", "Bot 1"}, {"arrow", 2}});
  event({{"t", "archery_end"}, {"winners", {"Bot 1"}}, {"ranking", json::array()}});
  event({{"t", "archery_place"}, {"total", 0}, {"best", 0}, {"week", 1}, {"all", 1}});
  frame();
  drain();
  EXPECT_EQ(saidStarting("archery.online_your_arrow"), 0);
  EXPECT_EQ(screen->phase, Phase::Idle);
  press(actions::Activate);
  EXPECT_EQ(host->calls.back(), "quit") << "no draw after giving up";
  EXPECT_TRUE(said("archery.online_gave_up_me"));
  EXPECT_EQ(saidStarting("platform.leaderboard_place"), 0) << "a forfeit enters no leaderboard";
}

TEST_F(ArcheryScreen, TheTableKeyAsksBeforeQuittingALocalMatch) {
  open();
  myTurn();
  drawn();
  // The key must not leave a drawn bow behind the question, so the cancel is checked before the
  // dialog.
  ctx.input(Input{actions::TableKey, true, false});
  EXPECT_EQ(host->calls.back(), "cancel") << "the draw is let down first";
  EXPECT_EQ(screen->phase, Phase::Ready);
  auto* dialog = dynamic_cast<MenuScreen*>(ctx.screens.back().get());
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(topTitle(), "archery.ask_leave") << "the match is kept, and the question says so";
  EXPECT_EQ(dialog->selected, 1u) << "No comes first";
  // One step up from No is Yes; an Activate without it would stay in the match.
  press(actions::Up);
  press(actions::Activate);
  EXPECT_EQ(host->calls.back(), "leave");
  // The host has already released the seat, and the next frame is where the screen notices and
  // closes.
  frame();
  EXPECT_EQ(ctx.screens.back().get(), parent);

  open([](ScriptedHost& h) { h.online = true; });
  EXPECT_FALSE(screen->quitLocal(ctx)) << "an online table leaves through the context";
}

TEST_F(ArcheryScreen, ClosesWhenTheRefereeIsGoneOrThePlayerLeft) {
  open();
  // Being covered and uncovered is no reason to close while the referee is there, so the screen
  // has to come through this first.
  ctx.push(probe("above"));
  ctx.pop();
  host->isConnected = false;
  frame();
  EXPECT_EQ(ctx.screens.back().get(), parent);

  open();
  myTurn();
  drain();
  output.calls.clear();
  host->isSeated = false;
  // A turn is waiting when the seat is lost. The screen looks at the seat before it reads events,
  // so the turn stays unspoken.
  event({{"t", "archery_turn"}, {"player", "You"}, {"arrow", 2}});
  frame();
  EXPECT_EQ(ctx.screens.back().get(), parent);
  drain();
  EXPECT_TRUE(spoken().empty()) << "nothing else happens in that frame";
}

TEST_F(ArcheryScreen, OnTheWayOutOfAnOnlineTableNothingMoreIsSaidTimedOrShot) {
  open([](ScriptedHost& h) {
    h.online = true;
    h.leavesAtOnce = false;
  });
  myTurn();
  ASSERT_TRUE(ctx.deadline.running);
  drain();
  output.calls.clear();
  press(actions::Back);
  // Three steps down pass Settings and giving up, to reach leaving the table as the fourth item.
  press(actions::Down);
  press(actions::Down);
  press(actions::Down);
  press(actions::Activate);  // leave the table
  ASSERT_EQ(host->calls.back(), "leave");
  EXPECT_TRUE(onTop()) << "until the server lets the player go";
  EXPECT_FALSE(ctx.deadline.running);
  shotBy("Bot 1", 1, 8, 8);
  // One frame long enough for the idle prompt to be due, which must stay silent too.
  frame(ArcheryOnline::kIdlePrompt + 1);
  press(actions::Activate);
  drain();
  EXPECT_TRUE(spoken().empty());
  EXPECT_EQ(host->calls.back(), "leave") << "no draw on the way out";
  host->isSeated = false;
  frame();
  EXPECT_EQ(ctx.screens.back().get(), parent);
}

TEST_F(ArcheryScreen, AnswersWhoseTurnTheStandingsAndTheRound) {
  open([](ScriptedHost& h) { h.lineUp = {"You", "Bot 1", "Bot 2"}; });
  // Each answer is said at once, cutting off the one before.
  auto ask = [&](Action key) {
    output.calls.clear();
    press(key);
    drain();
    return spoken();
  };
  // Before any event there is no turn to report, yet the round question already answers with round
  // 1 of 16.
  EXPECT_EQ(ask(ArcheryOnline::kStandings), std::vector<std::string>{"archery.online_no_turn"});
  EXPECT_EQ(ask(ArcheryOnline::kWhoseTurn), std::vector<std::string>{"archery.online_no_turn"});
  EXPECT_EQ(ask(ArcheryOnline::kRoundInfo), std::vector<std::string>{"archery.round_info n=1 total=16"});

  event({{"t", "archery_start"}, {"players", {"You", "Bot 1", "Bot 2"}}});
  roundOf(1);
  // Bot 2 shoots first, but both have 9 points and the human is named first, so a tie goes by the
  // line-up. Bot 1, out with nothing, comes last.
  shotBy("Bot 2", 1, 9, 9);
  event({{"t", "archery_shot"}, {"player", "You"}, {"arrow", 1}, {"points", 9}, {"round_score", 9}, {"total", 9}});
  event({{"t", "archery_out"}, {"player", "Bot 1"}});
  event({{"t", "archery_turn"}, {"player", "Bot 1"}, {"arrow", 2}});
  frame();
  EXPECT_EQ(ask(ArcheryOnline::kStandings),
            std::vector<std::string>{"archery.online_score n=9 name=You; archery.online_score n=9 name=Bot 2; "
                                     "archery.online_score n=0 name=Bot 1, archery.online_score_out."});
  EXPECT_EQ(ask(ArcheryOnline::kWhoseTurn), std::vector<std::string>{"archery.online_turn_arrow n=2 name=Bot 1"});
  // A round score is added when it differs from the total.
  screen->standings["Bot 2"] = {25, 9, false};
  EXPECT_TRUE(screen->standingsText(ctx).starts_with(
      "archery.online_score n=25 name=Bot 2, archery.online_score_round n=9; "));
}

TEST_F(ArcheryScreen, TwentySecondsOfSilenceOnTheTurnBringAPrompt) {
  open();
  myTurn();
  drain();
  output.calls.clear();
  // 19.9 s pass without a prompt, and the next frame brings the silence to 20.1 s.
  for (int i = 0; i < 199; ++i) frame(0.1);
  EXPECT_EQ(saidStarting("archery.idle_"), 0);
  frame(0.2);
  drain();
  EXPECT_EQ(saidStarting("archery.idle_"), 1);
}

TEST_F(ArcheryScreen, DisplaysTheTarget) {
  open([](ScriptedHost& h) {
    // The name differs from the line-up's "You" in its capital, so the player's own line has to be
    // found regardless of case.
    h.level = "archery_intermediate";
    h.me = "you";
  });
  Display d;
  screen->display(ctx, d);
  EXPECT_EQ(d.title, "archery_intermediate.name");
  EXPECT_TRUE(d.target.shown);
  EXPECT_EQ(d.target.ring, 12);
  EXPECT_EQ(d.target.rings, 11);
  // Before the first turn all three arrows are left.
  EXPECT_EQ(d.target.arrowsLeft, 3);
  EXPECT_EQ(d.target.rounds, 16);
  event({{"t", "archery_start"}, {"players", {"You", "Bot 1"}}});
  roundOf(3);
  event({{"t", "archery_turn"}, {"player", "You"}, {"arrow", 2}});
  frame();
  shotBy("You", 2, 7, 7);
  Display after;
  screen->display(ctx, after);
  EXPECT_EQ(after.target.round, 3);
  EXPECT_EQ(after.target.required, 17);
  // At the second arrow two are left, counting that one, and the shot itself does not lower the
  // number.
  EXPECT_EQ(after.target.arrowsLeft, 2);
  EXPECT_EQ(after.target.roundScore, 7);
  EXPECT_EQ(after.target.total, 7) << "the player's line is found by the folded name";

  // A level the screen does not know falls back to the plain archery title and a ring of 16.
  open([](ScriptedHost& h) { h.level = "darts"; });
  Display other;
  screen->display(ctx, other);
  EXPECT_EQ(other.title, "archery.name");
  EXPECT_EQ(other.target.ring, 16);
}

// ---- Narration ----

TEST_F(ArcheryScreen, ASoloMatchIsNarratedWithoutLineUpsOrRanking) {
  open([](ScriptedHost& h) { h.lineUp = {"You"}; });
  event({{"t", "archery_start"}, {"players", {"You"}}});
  // The last round has a phrase of its own in place of its number; 16 + 14 makes the 30 it asks
  // for.
  event({{"t", "archery_round"}, {"round", 16}, {"requirement", 30}, {"order", {"You"}}});
  event({{"t", "archery_out"}, {"player", "You"}});
  event({{"t", "archery_end"}, {"winners", json::array()}, {"ranking", {{{"name", "You"}, {"total", 3}}}}});
  event({{"t", "archery_place"}, {"score", 3}, {"best", 9}, {"week", 2}, {"all", 4}});
  frame();
  drain();
  // The out event gets no line of its own here. The closing phrase gives the round score of 0
  // rather than the 3 points of the ranking.
  EXPECT_EQ(spoken(), (std::vector<std::string>{"archery.welcome", "archery.final_round",
                                                "archery.online_requirement n=30",
                                                "archery.game_over_short n=0 need=30 round=16",
                                                "platform.leaderboard_place all=4 best=9 score=3 week=2"}))
      << "alone, the end says what the round asked for";
  EXPECT_TRUE(screen->closeAfterSpeech);
  EXPECT_EQ(logLines("archery online: over").size(), 1u);
}

TEST_F(ArcheryScreen, AMatchOfSeveralNamesItsArchersOrderAndRanking) {
  open([](ScriptedHost& h) { h.lineUp = {"You", "Bot 1", "Bot 2"}; });
  event({{"t", "archery_start"}, {"players", {"You", "Bot 1", "Bot 2"}}});
  roundOf(2);
  event({{"t", "archery_turn"}, {"player", "Bot 1"}, {"arrow", 1}});
  shotBy("Bot 1", 1, 0, 0);
  // The player is not among the winners, so the tie is told by names. The ranking is spoken as one
  // sentence, with equal totals in the order they came.
  event({{"t", "archery_end"},
         {"winners", {"Bot 1", "Bot 2"}},
         {"ranking", {{{"name", "Bot 1"}, {"total", 40}}, {{"name", "Bot 2"}, {"total", 40}}}}});
  frame();
  drain();
  EXPECT_EQ(spoken(), (std::vector<std::string>{
                          "archery.welcome",
                          "archery.online_start names=You, Bot 1 archery.online_and Bot 2",
                          "archery.round n=2",
                          "archery.online_requirement n=16",
                          "archery.online_order names=You, Bot 1 archery.online_and Bot 2",
                          "archery.online_turn_arrow n=1 name=Bot 1",
                          "archery.online_miss name=Bot 1",
                          "archery.online_tie names=Bot 1 archery.online_and Bot 2",
                          "archery.online_ranking archery.online_rank n=40 name=Bot 1; "
                          "archery.online_rank n=40 name=Bot 2.",
                      }));

  open();
  // "YOU" stands for the player in spite of the capitals, so the tie is told as the player's own.
  event({{"t", "archery_end"}, {"winners", {"Bot 1", "YOU"}}, {"ranking", json::array()}});
  frame();
  drain();
  EXPECT_TRUE(said("archery.online_you_tie"));
}

TEST_F(ArcheryScreen, CompletedRoundsBringTheirPhrasesAndTheTrumpet) {
  // One completed round per row: the round, the score its third arrow reaches, and how the
  // expected phrase begins.
  struct Case {
    int round;
    int roundScore;
    char const* phrase;  // prefix; empty: none
  };
  // The requirement is the round plus 14, so 18, 22, 29, 16 and 30 just meet it. Round 16 gets no
  // phrase even so. In round 5 the 18 points are one short of 19, which brings none either.
  Case const cases[] = {{4, 18, "archery.round_3"},  {8, 22, "archery.round_6"},    {15, 29, "archery.round_9"},
                        {2, 16, "archery.round_won_"}, {16, 30, ""},             {5, 18, ""}};
  for (auto const& c : cases) {
    SCOPED_TRACE(c.round);
    open();
    roundOf(c.round);
    output.calls.clear();
    shotBy("You", 3, 6, c.roundScore);
    drain();
    // Counts every phrase of the family, not just the expected one, so a second phrase beside it
    // would fail too.
    long const phrases = saidStarting("archery.round_");
    EXPECT_EQ(phrases, *c.phrase ? 1 : 0);
    if (*c.phrase) {
      EXPECT_EQ(saidStarting(c.phrase), 1);
    }
  }
}

// The round's points are said at the turn of its last arrow and after it,
// once each: a miss leaves them as they were and they are not said again.
TEST_F(ArcheryScreen, TheRoundsPointsAreSaidOnceForEachTotal) {
  for (int const points : {0, 4}) {
    SCOPED_TRACE(points);
    open();
    roundOf(1);
    output.calls.clear();
    // Six points after the second arrow are said at the turn of the third. A miss then leaves 6,
    // which must not be repeated, while 4 more points make 10, which is new.
    shotBy("You", 2, 6, 6);
    myTurn(3);
    shotBy("You", 3, points, 6 + points);
    drain();
    EXPECT_EQ(saidStarting("archery.you_got n=6"), 1);
    if (points > 0) {
      EXPECT_EQ(saidStarting("archery.you_got n=10"), 1);
    }
  }
}

TEST_F(ArcheryScreen, TheTrumpetSoundsOnlyWhenTheRequirementIsMet) {
  // The one sound this test makes loud, so heard() answers for the trumpet.
  loud("Archery/trumpet");
  open();
  roundOf(1);
  // 15 points meet the requirement of round 1 exactly. The shot below, with 14, is one short and
  // stays silent.
  shotBy("Bot 1", 3, 5, 15);
  EXPECT_TRUE(heard());
  shotBy("Bot 1", 3, 5, 14);
  EXPECT_FALSE(heard());
}

TEST_F(ArcheryScreen, ACrowdAnswersEveryArrowAfterItsSound) {
  open();
  roundOf(1);
  shotBy("You", 1, 10, 10);
  drain();
  shotBy("You", 2, 4, 14);
  drain();
  shotBy("You", 3, 0, 14);
  drain();
  // The bot's single point completes 15 of 15, and the crowd is expected to answer with applause 6
  // rather than 1. The player's last arrow before it missed and left 14, which brought an ooh.
  shotBy("Bot 1", 3, 1, 15);
  drain();
  EXPECT_EQ(logLines("archery: the crowd's reaction, "),
            (std::vector<std::string>{"archery: the crowd's reaction, applause 10",
                                      "archery: the crowd's reaction, applause 4",
                                      "archery: the crowd's reaction, ooh",
                                      "archery: the crowd's reaction, applause 6"}));
  EXPECT_EQ(vibrations, (std::vector<int>{2, 1})) << "a ten, then fewer; a miss does not vibrate";
  EXPECT_TRUE(said("archery.shot_points n=4"));
  EXPECT_TRUE(said("archery.you_got n=14"));
  EXPECT_TRUE(said("archery.online_points n=1 name=Bot 1"));
  EXPECT_TRUE(said("archery.online_round_score n=15 name=Bot 1"));
}

TEST_F(ArcheryScreen, AComicMissIsHeardAtTheArchersSeat) {
  // Makes all thirteen numbered variants loud, so it does not matter which one is picked. Numbers
  // below 10 are padded, as in miss_egg_01.
  for (int i = 1; i <= 13; ++i) loud("Archery/miss_egg_" + std::string(i < 10 ? "0" : "") + std::to_string(i));
  open();
  shotBy("Bot 1", 1, 0, 0, true);
  EXPECT_TRUE(heard());
  drain();
  EXPECT_TRUE(said("archery.online_miss name=Bot 1"));
}

// The player's turn told while a cover is up (a side view: the match goes on
// under it) waits there; once the arrow is shot, the time ran out or the
// turn went on, it is no longer said.
TEST_F(ArcheryScreen, AHeldTurnIsNotSaidOnceItIsOver) {
  // One thing that may happen while the turn waits under the cover, and whether the turn should
  // still be spoken afterwards.
  struct Case {
    char const* what;
    std::function<void()> ending;
    bool said;
  };
  // The endings reach the match through the fixture's members, so each acts on the screen opened
  // for its own case although they are all made beforehand.
  std::vector<Case> const cases{
      {"nothing ends it", [] {}, true},
      {"shot", [this] { shotBy("You", 1, 7, 7); }, false},
      {"time up", [this] { shotBy("You", 1, 0, 0, false, true); }, false},
      {"the next archer's turn",
       [this] {
         event({{"t", "archery_turn"}, {"player", "Bot 1"}, {"arrow", 1}});
         frame();
       },
       false},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    while (!ctx.screens.empty()) ctx.pop();
    open([](ScriptedHost& h) { h.online = true; });
    roundOf(1);
    drain();
    // Held in an optional so that reset can lift the cover at a chosen moment, while the screen
    // stays open.
    std::optional<Speech::Cover> cover(ctx.speech->cover(screen->owner()));
    myTurn(1);
    c.ending();
    for (int i = 0; i < 5; ++i) frame();
    // Cleared before the cover is lifted, so whatever is counted afterwards had been held back
    // until then.
    output.calls.clear();
    cover.reset();
    drain();
    EXPECT_EQ(said("archery.online_your_arrow n=1"), c.said) << ::testing::PrintToString(spoken());
  }
}

TEST_F(ArcheryScreen, ATimedOutShotSaysOnlyThat) {
  open([](ScriptedHost& h) { h.online = true; });
  roundOf(1);
  // The clock runs for an online table alone; a local turn has no limit, as the test after this
  // one checks.
  myTurn(3);
  EXPECT_TRUE(ctx.deadline.running) << "an online turn runs on the clock";
  EXPECT_EQ(ctx.deadline.remaining, 90);
  drawn();
  output.calls.clear();
  // A round score of 15 on the third arrow would complete round 1. The timeout still leaves no
  // room for points, a round phrase or the crowd, and it ends the aim that was under way.
  shotBy("You", 3, 0, 15, false, true);
  drain();
  EXPECT_EQ(spoken(), std::vector<std::string>{"archery.online_timeout_me"});
  EXPECT_TRUE(logLines("archery: the crowd's reaction").empty());
  EXPECT_EQ(screen->phase, Phase::Idle);
  EXPECT_FALSE(ctx.deadline.running);
}

TEST_F(ArcheryScreen, TurnsAndTheTurnTimer) {
  open();
  myTurn(2);
  EXPECT_FALSE(ctx.deadline.running) << "no time limit at a local table";
  drain();
  EXPECT_TRUE(said("archery.online_your_arrow n=2"));
  // At the second arrow the player hears what is still needed. Nothing has been scored yet, so
  // there are no points to report.
  EXPECT_EQ(saidStarting("archery.you_need_"), 1);
  EXPECT_EQ(saidStarting("archery.you_got"), 0);
  // The bow is fully drawn when the turn goes to the bot, so the screen has to drop the aim and go
  // back to Idle.
  drawn();
  event({{"t", "archery_turn"}, {"player", "Bot 1"}, {"arrow", 2}});
  frame();
  EXPECT_EQ(screen->phase, Phase::Idle);
  drain();
  EXPECT_TRUE(said("archery.online_turn_arrow n=2 name=Bot 1"));
}

TEST_F(ArcheryScreen, AResumedRoundRestoresTheRoundScore) {
  open([](ScriptedHost& h) { h.lineUp = {"you", "Bot 1"}; });
  // Bot 1's line has no "alive" entry, so the event is read without it. The player is written
  // "you" here and "You" by the host.
  event({{"t", "archery_start"},
         {"players", {"you", "Bot 1"}},
         {"resumed", true},
         {"standings",
          {{{"name", "you"}, {"total", 40}, {"round_score", 12}, {"alive", true}},
           {{"name", "Bot 1"}, {"total", 33}, {"round_score", 3}}}}});
  // The resumed flag is what keeps the 12 points: the third arrow's turn can then say them, where
  // a new round would start at 0.
  event({{"t", "archery_round"}, {"round", 5}, {"requirement", 19}, {"order", {"you", "Bot 1"}}, {"resumed", true}});
  myTurn(3);
  drain();
  EXPECT_EQ(screen->myRoundScore, 12);
  EXPECT_TRUE(said("archery.you_got n=12"));
  EXPECT_EQ(saidStarting("archery.welcome"), 0);
  EXPECT_TRUE(said("archery.online_resumed names=you archery.online_and Bot 1"));
  EXPECT_EQ(screen->standings["Bot 1"].roundScore, 3) << "a resumed round keeps the round scores";
}

TEST_F(ArcheryScreen, ASaveIsSaidAndClosesTheScreen) {
  open();
  press(ArcheryOnline::kSave);
  EXPECT_EQ(host->calls.back(), "save");
  event({{"t", "archery_saved"}, {"by", "You"}});
  frame();
  // Reading the event does not close the screen by itself. The confirmation is spoken first, and
  // the frame after it closes.
  EXPECT_TRUE(onTop());
  drain();
  EXPECT_TRUE(said("archery.local_saved"));
  frame();
  EXPECT_FALSE(onTop());
}

}  // namespace
}  // namespace orv::test

namespace orv::test {
namespace {

TEST_F(ArcheryScreen, WithTheSavedListFullThePauseMenuLeadsToItToMakeRoom) {
  json& list = localSavedList(ctx, "archery");
  // The list is filled before the match opens, so the pause menu finds it full when it is built.
  for (long long id = 1; id <= kMostSavedTables; ++id) list.push_back({{"id", id}});
  open();
  press(actions::Back);
  ASSERT_EQ(topTitle(), "platform.pause");
  auto* pause = dynamic_cast<MenuScreen*>(ctx.screens.back().get());
  ASSERT_NE(pause, nullptr);
  std::vector<std::string> labels;
  // The entry is looked up by its label, so the test does not depend on where in the menu it
  // stands.
  for (auto const& item : pause->items) labels.push_back(item.label());
  auto const at = std::find(labels.begin(), labels.end(), "platform.saved_title");
  ASSERT_NE(at, labels.end());
  pause->choose(ctx, static_cast<std::size_t>(at - labels.begin()));
  ASSERT_EQ(topTitle(), "platform.saved_title");
  // Choosing the first saved match puts a question on top. The next line therefore asks for the
  // top screen again and answers yes there.
  dynamic_cast<MenuScreen&>(*ctx.screens.back()).choose(ctx, 0);
  dynamic_cast<MenuScreen&>(*ctx.screens.back()).choose(ctx, 0);  // yes
  // The reference still points at the stored list, so it shows that exactly one entry is gone.
  EXPECT_EQ(list.size(), static_cast<std::size_t>(kMostSavedTables - 1));
  EXPECT_FALSE(savedListFull(ctx, "archery")) << "the match's save now has room";
  press(actions::Back);  // the list goes back to the match, as its help says
  EXPECT_TRUE(onTop());

  // With room in the list the pause menu is as it always was.
  press(actions::Back);
  // Without the way to the saved list four items remain: resume, settings, giving up and leaving.
  EXPECT_EQ(dynamic_cast<MenuScreen&>(*ctx.screens.back()).items.size(), 4u);
}

// Whatever covers the match while a round's result is said (a pause, the
// leave question, the help, the keys, a side view), it is said once when the
// match is uncovered.
TEST_F(ArcheryScreen, WhateverCoversARoundsResultItIsSaidOnceAfterwards) {
  // The helper gets two steps: reach brings the match to the moment its result is being said, and
  // goOn plays on and tells whether the match is on top again. Both capture by reference and are
  // used within this call.
  underEachCover(ctx, speech, output,
                 Moment{.reach =
                            [&] {
                              // A fresh match for each run, with its opening speech drained, so
                              // the result is the first thing left to say.
                              open();
                              frame();
                              drain();
                              event({{"t", "archery_shot"},
                                     {"player", "Bot 1"},
                                     {"arrow", 3},
                                     {"points", 7},
                                     {"comic", false},
                                     {"round_score", 16},
                                     {"total", 16},
                                     {"timeout", false}});
                              // Queued behind the shot and read in the same frame, so the next
                              // turn follows directly on the result and must not push it out.
                              event({{"t", "archery_turn"}, {"player", "Bot 1"}, {"arrow", 1}});
                              frame();
                            },
                        .goOn =
                            [&] {
                              // Twenty seconds of frames give whatever was held back time to be
                              // said before the result is counted.
                              for (int i = 0; i < 40; ++i) frame(0.5);
                              drain();
                              return onTop();
                            }});
}

}  // namespace
}  // namespace orv::test
