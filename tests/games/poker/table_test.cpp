/*
 * Checks a local poker table around its rules: seating, pacing, the thinking and blind clocks,
 * questions, saving, leaving and where seats sound. Most tests build a three-seat hand, store it
 * as the open game, let the table load it and then step it by hand with frames, key presses and
 * drained speech. Speech and time are separate here: the table holds back moves, clocks and its
 * own closing until queued speech has run, so whether a test drains before or after a frame is
 * often the point. Storage, speech and screens belong to the fixture and outlive a single table,
 * so loops over cases reset what they reuse.
 */
#include <algorithm>

#include "base/json.h"
#include "cover_cases.h"
#include "frame/menu_screen.h"
#include "frame/saved_games.h"
#include "table_fixture.h"

namespace orv::poker::test {
namespace {

// Two bots and the player ("A" is seat 0, the player) at the start of a
// hand whose button is `button`, the player holding `hole`.
Game handOf(int button, std::string const& hole = "As Kd", Settings s = {}) {
  Game g = table({5000, 5000, 5000}, s);
  // Only seat 0's hole cards are given, as the tests look at no others.
  deal(g, button, {hole}, "2c 7d 9h Js 3s");
  g.events.clear();
  return g;
}

TEST_F(PokerTableTest, NewTournamentSeatsThePlayerAndTheStoredNumberOfBots) {
  struct Case {
    nlohmann::json bots;
    std::size_t seats;
  };
  // Seats are the bots plus the player, kept within 2 to 10: no stored number or 0 still gives one
  // bot, 4 gives five seats, and 15 is cut to nine bots.
  for (auto const& c : {Case{nullptr, 2}, Case{0, 2}, Case{4, 5}, Case{15, 10}}) {
    if (c.bots.is_null()) {
      stored().erase("bots");
    } else {
      stored()["bots"] = c.bots;
    }
    auto t = start();
    ASSERT_EQ(t->game.seats.size(), c.seats);
    EXPECT_EQ(t->game.seats[0].name, phrase("platform.offline_me"));
    EXPECT_EQ(t->game.seats[0].account, 1);
    // The player takes seat 0, so bot numbers match seat numbers: with five seats the last is bot
    // 4, account -4.
    EXPECT_EQ(t->game.seats.back().name, botName(static_cast<int>(c.seats) - 1));
    EXPECT_EQ(t->game.seats.back().account, -static_cast<std::int64_t>(c.seats - 1));
    EXPECT_EQ(t->characters.size(), c.seats);
    EXPECT_DOUBLE_EQ(t->wait, 1.5);
  }
  Settings loaded;
  loaded.load(nlohmann::json{{"stack", 1000}, {"limit", 2}});
  // Only a non-empty object is read as settings; null, an array, a string or an empty object
  // leaves the defaults.
  for (auto const& options : {nlohmann::json(nullptr), nlohmann::json::object(), nlohmann::json::array(),
                              nlohmann::json("x"), nlohmann::json{{"stack", 1000}, {"limit", 2}}}) {
    stored()["options"] = options;
    auto t = start();
    EXPECT_EQ(t->game.settings, options.is_object() && !options.empty() ? loaded : Settings{}) << options.dump();
  }
}

TEST_F(PokerTableTest, ReopenedTournamentGreetsRepeatsTheHandAndWaitsForSpeech) {
  Game g = handOf(1);
  // The saved name must not survive: on reopening, the player's seat takes the current name for
  // offline play.
  g.seats[0].name = "Somebody";
  ASSERT_TRUE(g.act(g.to_act, Move{1, 0}));
  g.hand = 4;
  auto t = reopen(g, 0);
  EXPECT_EQ(t->game.seats[0].name, phrase("platform.offline_me"));
  EXPECT_TRUE(said(phrase("poker.resumed", {Arg("n", 4), Arg("players", 3)})));
  EXPECT_TRUE(said(phrase("poker.your_cards", {Arg("cards", t->cards(ctx, cards("As Kd")))})));

  // Between hands, no hand is dealt while the greeting is still queued.
  Game between = handOf(0);
  // Street 5 means that no hand is in progress. The greeting then names the hand to come, so a
  // stored hand of 0 is greeted as 1, while the hand in progress above is greeted by its own
  // number, 4.
  between.street = 5;
  between.hand = 0;
  // The record holds no characters here, and the table must still end up with one for each seat.
  stored()["open"] = {{"slot", 0}, {"table", {{"game", between.save()}}}};
  // Started without `reopen`, which would drain the greeting this part needs to find still queued.
  auto u = std::make_unique<PokerTable>(false);
  u->start(ctx, IGame::Mode::New);
  EXPECT_EQ(u->characters.size(), 3u);
  auto const waiting = queued();
  EXPECT_NE(std::find(waiting.begin(), waiting.end(), phrase("poker.resumed", {Arg("n", 1), Arg("players", 3)})),
            waiting.end());
  // These frames add up to 2.5 seconds with nothing drained, so only the queued speech can be
  // holding back the deal.
  for (int i = 0; i < 10; ++i) u->update(ctx, 0.25);
  EXPECT_EQ(u->game.hand, 0);
  ASSERT_TRUE(playUntil(
      *u, [&] { return u->game.hand == 1; }, 20));
}

TEST_F(PokerTableTest, BotsMoveInTwoAudibleStepsFasterOnceThePlayerFolded) {
  Game g = handOf(0);  // seat 0 first to act
  auto t = reopen(g);
  ASSERT_TRUE(playUntil(*t, [&] { return t->prompted; }));
  clearSpoken();
  t->play(ctx, Move{0, 0});
  EXPECT_DOUBLE_EQ(t->wait, 0.7);
  // The pause is zeroed rather than played out, so that the single frame below makes exactly one
  // step of the bot's turn.
  t->wait = 0;
  drain();
  t->update(ctx, 0.1);  // the announcement of seat 1
  EXPECT_EQ(t->thinking, 1);
  EXPECT_DOUBLE_EQ(t->wait, 0.35);
  drain();
  EXPECT_TRUE(said(phrase("poker.t_turn", {Arg("name", "B")})));
  t->wait = 0;
  drain();
  t->update(ctx, 0.1);  // its move
  EXPECT_EQ(t->thinking, -1);
  EXPECT_NE(t->game.to_act, 1);
  // With the player gone only two bots remain. If seat 1 folds too, the hand ends and the longer
  // pause between hands applies; otherwise the short one for a folded player does.
  EXPECT_TRUE(t->wait == 0.35 || (t->game.street == 5 && t->wait == 1.5));
}

TEST_F(PokerTableTest, ThinkingTimeStartsAfterTheAnnouncementAndSurvivesAPause) {
  Settings s;
  s.think_seconds = 15;
  auto t = reopen(handOf(0, "As Kd", s));
  t->wait = 0;
  // This frame prompts the player and queues the announcement. The clock starts from that speech's
  // end, so it stands still until the drain below.
  t->update(ctx, 0.1);
  ASSERT_TRUE(t->prompted);
  EXPECT_FALSE(ctx.deadline.running);
  drain();
  EXPECT_TRUE(t->clockRunning);
  EXPECT_TRUE(ctx.deadline.running);
  EXPECT_DOUBLE_EQ(ctx.deadline.remaining, 15);
  t->update(ctx, 9);
  EXPECT_DOUBLE_EQ(t->clock, 6);
  t->pause(ctx);
  EXPECT_TRUE(t->clockHeld);
  EXPECT_FALSE(ctx.deadline.running);
  t->resume(ctx);
  // The turn is announced again after the pause, and the timer then goes on from the 6 seconds
  // left of 15, not from a full turn.
  ASSERT_TRUE(playUntil(
      *t, [&] { return t->prompted && ctx.deadline.running; }, 20));
  EXPECT_DOUBLE_EQ(ctx.deadline.remaining, 6);

  // Without a thinking time no timer runs.
  auto u = reopen(handOf(0));
  ASSERT_TRUE(playUntil(*u, [&] { return u->prompted; }));
  drain();
  EXPECT_FALSE(u->clockRunning);
}

TEST_F(PokerTableTest, ThinkingTimeStartsWhenAQuestionCutsTheAnnouncement) {
  Settings s;
  s.think_seconds = 15;
  struct Case {
    char const* what;
    Action key;
    PokerTable::Question question;
  };
  for (Case const& c : {Case{"fold", 66, PokerTable::Fold}, Case{"all in", 40, PokerTable::AllIn},
                        Case{"stop", 77, PokerTable::Stop}}) {
    SCOPED_TRACE(c.what);
    auto t = reopen(handOf(0, "As Kd", s));
    t->wait = 0;
    t->update(ctx, 0.1);
    ASSERT_TRUE(t->prompted);
    // Nothing has been drained, so the announcement is still waiting. The key falls in this gap,
    // where the question cuts the speech that would have started the clock.
    ASSERT_FALSE(t->clockRunning);
    key(*t, c.key);
    ASSERT_EQ(t->question, c.question);
    ctx.update(0.1);  // the question's frame, which the table's follow
    EXPECT_TRUE(t->clockRunning);
    EXPECT_TRUE(ctx.deadline.running);
    // The question's screen belongs to a table that ends with this pass, so it is dropped here,
    // and the timer with it, before the next case.
    ctx.screens.clear();
    ctx.retired.clear();
    ctx.deadline.clear();
  }
}

// Whatever the player is asked at their turn, the thinking time stands
// still until the answer: held open longer than the whole turn, the question
// neither hears the warning nor closes itself to move for the player, and
// answered no, the turn goes on with the time it had left.
TEST_F(PokerTableTest, AQuestionHoldsTheThinkingTimeUntilItIsAnswered) {
  Settings s;
  s.think_seconds = 15;
  struct Case {
    char const* what;
    Action key;
  };
  for (Case const& c : {Case{"fold", 66}, Case{"all in", 40}, Case{"stop", 77}, Case{"leave", actions::TableKey}}) {
    SCOPED_TRACE(c.what);
    auto t = reopen(handOf(0, "As Kd", s));
    auto info = orv::test::hostGame(ctx, *t, "poker");
    ASSERT_TRUE(playUntil(*t, [&] { return t->clockRunning; }));
    drain();
    // Twelve frames of 0.25 take 3 seconds off the clock, which shows that it runs while nothing
    // is asked.
    double const left = t->clock - 3;
    for (int i = 0; i < 12; ++i) ctx.update(0.25);
    ASSERT_DOUBLE_EQ(t->clock, left);
    clearSpoken();
    press(c.key);
    release(c.key);
    // The hosted game's screen and the question above it.
    ASSERT_EQ(ctx.screens.size(), 2u);
    // Eighty frames of 0.25 make 20 seconds, more than the whole 15-second turn, so a clock still
    // running would pass both its warning and its end.
    for (int i = 0; i < 80; ++i) {
      ctx.update(0.25);
      drain();
    }
    EXPECT_EQ(ctx.screens.size(), 2u) << "the question is still open";
    EXPECT_FALSE(said(phrase("platform.time_left_10")));
    EXPECT_FALSE(said(phrase("poker.time_up_fold")));
    EXPECT_FALSE(t->game.seats[0].folded);
    // Item 1 is the answer no.
    dynamic_cast<MenuScreen&>(*ctx.screens.back()).choose(ctx, 1);
    // Short frames, stopped as soon as the timer runs, keep what the clock loses on the way within
    // the 0.1 allowed below.
    for (int i = 0; i < 200 && !ctx.deadline.running; ++i) {
      drain();
      ctx.update(0.05);
    }
    EXPECT_TRUE(ctx.deadline.running);
    EXPECT_NEAR(ctx.deadline.remaining, left, 0.1);
    EXPECT_NEAR(t->clock, left, 0.1);
    EXPECT_TRUE(t->prompted);
    // Each pass counts its screens from none, so those of this one must be gone before the next.
    ctx.popTo(nullptr);
    ctx.update(0);
    ctx.deadline.clear();
  }
}

TEST_F(PokerTableTest, TheQuestionIsClosedByIdentityNotWhateverIsOnTop) {
  auto t = reopen(handOf(0));
  ASSERT_TRUE(playUntil(*t, [&] { return t->prompted; }));
  key(*t, 66);
  ASSERT_EQ(ctx.screens.size(), 1u);
  auto other = std::make_unique<MenuScreen>(nullptr, std::vector<MenuItem>{}, 0);
  // Kept only to compare addresses once the menu has been moved into the context.
  Screen const* const above = other.get();
  ctx.push(std::move(other));
  // Closing the top screen would also leave one behind, so the count proves nothing by itself; the
  // address shows that the question underneath was the one removed.
  t->timeUp(ctx);
  ASSERT_EQ(ctx.screens.size(), 1u);
  EXPECT_EQ(ctx.screens.back().get(), above);
  EXPECT_EQ(t->question, PokerTable::None);
  EXPECT_TRUE(t->game.seats[0].folded);
}

TEST_F(PokerTableTest, SaveAndLeaveWritesTheRecordOrSaysTheListIsFull) {
  auto& list = localSavedList(ctx, "poker");
  // Fifty records fill the list, so a table without a record of its own (slot 0) cannot add one.
  for (int i = 1; i <= 50; ++i) list.push_back({{"id", i}, {"when", 0}, {"table", nlohmann::json::object()}});
  auto t = reopen(handOf(0));
  clearSpoken();
  key(*t, 22);
  drain();
  EXPECT_TRUE(said(phrase("poker.local_too_many", {Arg("n", 50)})));
  EXPECT_FALSE(t->stopping);
  EXPECT_FALSE(t->over);

  list.erase(list.begin());
  key(*t, 22);
  // Saving marks the table as stopping at once, but it is over only when the goodbye has been
  // spoken.
  EXPECT_TRUE(t->stopping);
  EXPECT_FALSE(t->over);
  drain();
  EXPECT_TRUE(said(phrase("poker.local_saved")));
  EXPECT_TRUE(t->over);
  ASSERT_NE(t->slot, 0);
  auto const* record = findSaved(ctx, "poker", t->slot);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ((*record)["table"]["game"], t->game.save());
  EXPECT_EQ((*record)["table"]["characters"].size(), 3u);
  EXPECT_TRUE((*record)["when"].is_number_integer());
  EXPECT_EQ(stored()["lastSlot"], t->slot);
}

TEST_F(PokerTableTest, LeavingWithTheSavedListFullIsRefusedSoTheGameScreenSaysWhy) {
  auto& list = localSavedList(ctx, "poker");
  for (int i = 1; i <= 50; ++i) list.push_back({{"id", i}, {"table", nlohmann::json::object()}});
  auto t = reopen(handOf(0));
  // A refused save leaves the slot at 0, so the table does not claim a record it never got.
  EXPECT_FALSE(t->saveProgress(ctx));
  EXPECT_EQ(t->slot, 0);
  list.erase(list.begin());
  EXPECT_TRUE(t->saveProgress(ctx));
  EXPECT_NE(findSaved(ctx, "poker", t->slot), nullptr);
}

TEST_F(PokerTableTest, EveryHandStartsAfterASilentCheckpoint) {
  for (bool full : {false, true}) {
    SCOPED_TRACE(full ? "saved list full" : "room in the saved list");
    auto& list = localSavedList(ctx, "poker");
    // Both passes share one storage, so the list and `lastSlot` are reset or the first pass's
    // record would show in the second.
    list = nlohmann::json::array();
    if (full)
      for (int i = 1; i <= 50; ++i) list.push_back({{"id", i}, {"table", nlohmann::json::object()}});
    stored().erase("lastSlot");
    Game g = handOf(0);
    g.street = 5;
    g.hand = 3;
    auto t = reopen(g);
    clearSpoken();
    ASSERT_TRUE(playUntil(
        *t, [&] { return t->game.hand == 4; }, 20));
    EXPECT_FALSE(said(phrase("poker.local_too_many", {Arg("n", 50)})));
    EXPECT_FALSE(said(phrase("poker.local_saved")));
    // A full list neither stops play nor is spoken of: hand 4 is dealt and simply no record is
    // made.
    if (full) {
      EXPECT_EQ(t->slot, 0);
      EXPECT_FALSE(stored().contains("lastSlot"));
      continue;
    }
    ASSERT_NE(t->slot, 0);
    auto const* record = findSaved(ctx, "poker", t->slot);
    ASSERT_NE(record, nullptr);
    // The state between the hands, before the next one was dealt.
    EXPECT_EQ((*record)["table"]["game"]["hand"], 3);
    EXPECT_EQ((*record)["table"]["game"]["street"], 5);
    EXPECT_EQ(stored()["lastSlot"], t->slot);
  }
}

TEST_F(PokerTableTest, TheBlindClockRunsWithTheFramesAndStopsWhilePaused) {
  Settings s;
  s.blind_minutes = 1;
  Game g = handOf(0, "As Kd", s);
  g.street = 5;
  // Half a second short of the first raise. The four paused frames below add up to a whole second
  // and would cross the minute if the clock ran.
  g.played = 59.5;
  auto t = reopen(g);
  t->pause(ctx);
  for (int i = 0; i < 4; ++i) t->update(ctx, 0.25);
  EXPECT_DOUBLE_EQ(t->game.played, 59.5);
  t->resume(ctx);
  clearSpoken();
  // The raise takes effect with a new hand, so the test plays on to the next deal rather than just
  // past 60 seconds.
  ASSERT_TRUE(playUntil(
      *t, [&] { return t->game.hand == 2; }, 20));
  EXPECT_GE(t->game.played, 60.0);
  EXPECT_EQ(t->game.level, 1);
  EXPECT_EQ(t->game.small, 50);
  drain();
  EXPECT_TRUE(said(phrase("poker.blinds_up", {Arg("small", 50), Arg("big", 100)})));
}

TEST_F(PokerTableTest, SavedToLeaveKeepsItsRecordWhenTheGoodbyeIsCutShort) {
  auto t = reopen(handOf(0));
  key(*t, 22);
  ASSERT_TRUE(t->stopping);
  long long const slot = t->slot;
  ASSERT_NE(findSaved(ctx, "poker", slot), nullptr);
  // Help during the goodbye stops speech, and the closing continuation with
  // it.
  t->help(ctx);
  // The table now has to close from its own frames, and that way out must keep the record, unlike
  // the end of a decided tournament.
  ASSERT_TRUE(playUntil(
      *t, [&] { return t->over; }, 20));
  EXPECT_NE(findSaved(ctx, "poker", slot), nullptr);
  EXPECT_EQ(stored()["lastSlot"], slot);
}

TEST_F(PokerTableTest, PauseAndResumeLeaveAnOpenQuestionAloneAndHoldOnlyTheClock) {
  Settings s;
  s.think_seconds = 15;
  auto t = reopen(handOf(0, "As Kd", s));
  ASSERT_TRUE(playUntil(*t, [&] { return t->clockRunning; }));
  key(*t, 66);
  ASSERT_EQ(t->question, PokerTable::Fold);
  // An open question is not replaced by a pause: the table is not marked paused, only its clock is
  // held, and resuming finds the same question and prompt.
  t->pause(ctx);
  EXPECT_FALSE(t->paused);
  EXPECT_TRUE(t->clockHeld) << "the clock alone stands still";
  EXPECT_FALSE(ctx.deadline.running);
  t->resume(ctx);
  EXPECT_TRUE(t->prompted);
  EXPECT_EQ(t->question, PokerTable::Fold);
}

TEST_F(PokerTableTest, DecidedTournamentForgetsItsRecordASavedOneKeepsIt) {
  Game g = handOf(0);
  g.street = 5;
  // With both bots out, only the player is left between hands, so the table closes instead of
  // dealing and drops record 7, which it was opened from.
  g.seats[1].out = g.seats[2].out = true;
  localSavedList(ctx, "poker").push_back({{"id", 7}, {"table", nlohmann::json::object()}});
  auto t = reopen(g, 7);
  ASSERT_TRUE(playUntil(
      *t, [&] { return t->over; }, 20));
  EXPECT_EQ(findSaved(ctx, "poker", 7), nullptr);
  EXPECT_EQ(t->slot, 0);
}

TEST_F(PokerTableTest, ATournamentThatEndsForgetsItsRecordWhateverTheWayOut) {
  enum class Out { PauseThenResume, LeaveAtOnce, PauseThenLeave };
  for (Out way : {Out::PauseThenResume, Out::LeaveAtOnce, Out::PauseThenLeave}) {
    SCOPED_TRACE(static_cast<int>(way));
    localSavedList(ctx, "poker") = nlohmann::json::array({{{"id", 7}, {"table", nlohmann::json::object()}}});
    auto t = reopen(handOf(0), 7);
    ASSERT_EQ(t->slot, 7);
    // The player wins the tournament; its last words are still to be said.
    t->say(ctx, {{"t", "winner"}, {"player", t->game.seats[0].name}});
    ASSERT_TRUE(t->stopping);
    if (way != Out::LeaveAtOnce) t->pause(ctx);
    if (way == Out::PauseThenResume) {
      t->resume(ctx);
      // Its last words, which the pause cut, are said first.
      EXPECT_FALSE(t->over);
      EXPECT_TRUE(playUntil(*t, [&] { return t->over; }, 20));
    } else {
      // Leaving now counts as success without saving: the table is over at once and its record is
      // erased, not rewritten.
      EXPECT_TRUE(t->saveProgress(ctx));
    }
    EXPECT_TRUE(t->over);
    EXPECT_EQ(findSaved(ctx, "poker", 7), nullptr);
    EXPECT_EQ(t->slot, 0);
  }
}

TEST_F(PokerTableTest, CallbacksQueuedByAGoneTableDoNothing) {
  auto t = reopen(handOf(0));
  key(*t, 22);  // queues the callback that closes the table
  ASSERT_FALSE(speech.idle());
  // The table goes while its callback is still in the speech queue; the drain then runs the
  // callback with no table left to touch.
  t.reset();
  drain();
  EXPECT_TRUE(speech.idle());
}

TEST_F(PokerTableTest, SeatsArePlacedAroundThePlayer) {
  struct Case {
    int seats, you, seat;
    float pan;
  };
  // The other seats spread evenly from -0.9 to 0.9, starting after the player's: of ten seats, 1
  // to 9 are the others and 5, the middle one, is at 0. With no player all seats are spread. A
  // lone opponent, the player's own seat and no seat (-1) are in the centre.
  Case const cases[] = {{10, 0, 1, -0.9f},  {10, 0, 5, 0.0f},  {10, 0, 9, 0.9f}, {10, 0, 0, 0.0f},
                        {10, -1, 0, -0.9f}, {10, -1, 9, 0.9f}, {2, 0, 1, 0.0f},  {2, -1, 0, -0.9f},
                        {2, -1, 1, 0.9f},   {3, 1, 2, -0.9f},  {3, 1, 0, 0.9f},  {4, 0, -1, 0.0f}};
  for (auto const& c : cases) {
    PokerTable t(false);
    t.game = table(std::vector<std::int64_t>(static_cast<std::size_t>(c.seats), 100));
    t.you = c.you;
    EXPECT_NEAR(t.pan(c.seat), c.pan, 1e-6) << c.seats << " " << c.you << " " << c.seat;
  }
  PokerTable t(false);
  t.game = table({100, 100, 100});
  EXPECT_EQ(t.who(ctx, 0), phrase("poker.you"));
  EXPECT_EQ(t.who(ctx, -1), "");
  EXPECT_EQ(t.who(ctx, 2), "C");
  EXPECT_EQ(t.seatOf("B"), 1);
  EXPECT_EQ(t.seatOf("b"), 1);  // names compare folded
  EXPECT_EQ(t.seatOf("D"), -1);
  // Without a seat of one's own nobody is "you".
  t.you = -1;
  // Here the seat asked for equals `you`, as both are -1, and must still not be called "you".
  EXPECT_EQ(t.who(ctx, -1), "");
}

}  // namespace
}  // namespace orv::poker::test
