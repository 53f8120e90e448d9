// A local game paced for the player: a new table from the stored bots and
// options, bots announced then moving, the thinking time and the moves the
// table makes for the player, saving, stopping, resuming and pausing.

#include <algorithm>

#include "api/orv.h"
#include "base/json.h"
#include "frame/menu_screen.h"
#include "frame/saved_games.h"
#include "cover_cases.h"
#include "table_fixture.h"

namespace orv::president::test {
namespace {

using Lines = std::vector<std::string>;
using Pacing = TableTest;

bool contains(Lines const& lines, std::string const& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST_F(Pacing, ANewTableSeatsThePlayerAndTheStoredBots) {
  struct Case {
    nlohmann::json stored;
    std::size_t seats;
    int trick;
  };
  // The number of bots is held between 3 and 6, with the player added: 2 stored gives 4 seats, 9
  // gives 7, 4 gives 5, and none stored gives 4. Options that are null or absent leave the default
  // trick rule.
  for (Case const& c : std::vector<Case>{{{{"bots", 2}}, 4, 0},
                                         {{{"bots", 9}, {"options", {{"trick", 2}}}}, 7, 2},
                                         {{{"bots", 4}, {"options", nullptr}}, 5, 0},
                                         {{{"options", {{"trick", 1}, {"revolution", true}}}}, 4, 1}}) {
    storage.games["president"] = c.stored;
    PresidentTable fresh(false);
    fresh.start(ctx, IGame::Mode::New);
    ASSERT_EQ(fresh.game.seats.size(), c.seats) << c.stored;
    EXPECT_EQ(fresh.game.settings.trick, c.trick) << c.stored;
    EXPECT_EQ(fresh.game.seats[0].name, lang.get("platform.offline_me"));
    EXPECT_EQ(fresh.game.seats[0].account, 1);
    ASSERT_EQ(fresh.characters.size(), c.seats);
    // The player's own entry has the neutral 1.0. The bots' values are spread from 0.7 up to but
    // not including 1.3, so only the range can be checked.
    EXPECT_EQ(fresh.characters[0].boldness, 1.0);
    for (std::size_t i = 1; i < c.seats; ++i) {
      EXPECT_EQ(fresh.game.seats[i].name, botName(static_cast<int>(i)));
      // The accounts of bots are the negated seat numbers, which keeps them apart from the
      // player's 1.
      EXPECT_EQ(fresh.game.seats[i].account, -static_cast<long long>(i));
      EXPECT_GE(fresh.characters[i].boldness, 0.7);
      EXPECT_LT(fresh.characters[i].boldness, 1.3);
    }
    EXPECT_TRUE(fresh.game.events.empty());
    // The speech is shared by all cases, so this table's opening is thrown away before the next
    // one starts.
    speech.stopAll();
  }
}

TEST_F(Pacing, TheFirstRoundIsDealtASecondAfterTheStart) {
  table.start(ctx, IGame::Mode::New);
  drain();
  EXPECT_EQ(spoken(), Lines{phrase("president.start", {Arg("n", 4)})});
  table.update(ctx, 0.6);
  table.update(ctx, 0.3);
  // 0.6, 0.3 and 0.01 make 0.91 s, which is short of the second. With the next 0.2 it is 1.11 s,
  // and the small update after it gives the table a frame to act in once the wait has run out.
  table.update(ctx, 0.01);
  EXPECT_EQ(table.game.round, 0);
  table.update(ctx, 0.2);
  table.update(ctx, 0.01);
  EXPECT_EQ(table.game.round, 1);
  EXPECT_TRUE(table.game.going);
  EXPECT_EQ(table.wait, 0.5);
}

TEST_F(Pacing, ABotIsAnnouncedThenMoves) {
  // The stack gives the hands by seat, then the cards on the table, the seat that laid them (-1
  // for none) and the seat to act. Here B, at seat 1, opens with a 5 and a 6.
  seat(Stack{{{{9, 0}}, {{5, 0}, {6, 0}}, {{7, 0}}, {{8, 0}}}, {}, -1, 1});
  table.update(ctx, 0.01);
  EXPECT_EQ(table.thinking, 1);
  EXPECT_EQ(table.turnName, "B");
  drain();
  EXPECT_EQ(spoken(), Lines{phrase("president.t_turn", {Arg("name", "B")})});
  table.update(ctx, 0.69);
  // 0.69 and 0.02 pass the 0.7 s, yet B has not moved: the update that runs the wait out only ends
  // the wait, and the following one makes the move.
  table.update(ctx, 0.02);
  EXPECT_EQ(table.game.to_act, 1) << "not before 0.7 s";
  table.update(ctx, 0.01);
  EXPECT_EQ(table.game.to_act, 2);
  EXPECT_EQ(table.thinking, -1);
  drain();
  EXPECT_EQ(spoken(), Lines{phrase("president.plays", {Arg("name", "B"), Arg("cards", lang.get("president.one_5"))})});
}

TEST_F(Pacing, APlayerWhoCannotBeatIsPassedForWithoutBeingAsked) {
  // The player holds a 4 and a 5 against a 13, so no card of theirs can be laid.
  Stack s{{{{4, 0}, {5, 0}}, {{13, 0}}, {{7, 0}}, {{8, 0}}}, {{13, 1}}, 1, 0};
  seat(s);
  // A thinking time is set so that a wrongly offered turn would show as a running clock.
  table.game.settings.think_seconds = 10;
  ASSERT_TRUE(playUntil([&] { return table.game.to_act != 0; }, 5));
  drain();
  EXPECT_EQ(spoken().front(), phrase("president.cannot_beat_pass"));
  EXPECT_FALSE(table.prompted);
  EXPECT_FALSE(table.clockRunning);
  EXPECT_FALSE(ctx.deadline.running);
}

TEST_F(Pacing, TheThinkingTimeRunsOut) {
  struct Case {
    std::vector<Card> top;
    char const* line;
  };
  // One hand, two tables. Against a 3 the player could play, but running out of time passes for
  // them; on an empty table a card must be laid, and it is one 4, although they hold two.
  for (Case const& c : std::vector<Case>{{{{3, 1}}, "president.time_up_pass"}, {{}, "president.time_up_play"}}) {
    seat(Stack{{{{6, 0}, {4, 0}, {4, 1}}, {{13, 0}, {12, 0}}, {{7, 0}}, {{8, 0}}}, c.top, c.top.empty() ? -1 : 1, 0});
    table.game.settings.think_seconds = 10;
    // The same table serves both cases, so what the first turn left in the prompt and the wait is
    // cleared before the second.
    table.prompted = false;
    table.wait = 0;
    table.update(ctx, 0.01);
    ASSERT_TRUE(table.prompted);
    EXPECT_FALSE(table.clockRunning) << "the time starts once the turn has been announced";
    // Speaking the announcement to its end is what starts the clock, so a long announcement costs
    // the player no time.
    drain();
    EXPECT_TRUE(table.clockRunning);
    EXPECT_TRUE(ctx.deadline.running);
    EXPECT_EQ(table.clock, 10);
    spoken();
    // 9.9 s is still within the ten; 0.2 s more passes them, and the table moves for the player in
    // that same update.
    table.update(ctx, 9.9);
    EXPECT_EQ(table.game.to_act, 0);
    table.update(ctx, 0.2);
    EXPECT_NE(table.game.to_act, 0);
    EXPECT_FALSE(ctx.deadline.running);
    drain();
    Lines const said = spoken();
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said.front(), phrase(c.line, {Arg("cards", lang.get("president.one_4"))})) << c.line;
    if (c.top.empty()) {
      EXPECT_EQ(table.game.top, (std::vector<Card>{{4, 0}})) << "the weakest single card";
    }
  }
}

// The clock waits for the announcement to be over. An announcement that is cut off must count as
// over too, or the player could stop the clock from ever starting by pressing a key.
TEST_F(Pacing, TheThinkingTimeStartsHoweverTheAnnouncementIsCut) {
  // A key of 0 means that no key is pressed: that case calls the table's help directly.
  struct Case {
    char const* what;
    Action key;
  };
  for (Case const& c : {Case{"browsing the hand", 2}, Case{"the whose-turn key", 20}, Case{"the help", 0}}) {
    SCOPED_TRACE(c.what);
    // Lines left from the case before are spoken first, as they would hold up this case's
    // announcement.
    drain();
    seat(Stack{{{{6, 0}, {4, 0}, {4, 1}}, {{13, 0}, {12, 0}}, {{7, 0}}, {{8, 0}}}, {}, -1, 0});
    table.game.settings.think_seconds = 10;
    table.prompted = false;
    table.clockRunning = false;
    table.wait = 0;
    table.update(ctx, 0.01);
    ASSERT_TRUE(table.prompted);
    // This makes sure the announcement is still under way, so that what follows really interrupts
    // it.
    ASSERT_FALSE(table.clockRunning);
    if (c.key != 0) {
      press(c.key);
    } else {
      table.help(ctx);
    }
    drain();
    table.update(ctx, 0.01);
    EXPECT_TRUE(table.clockRunning);
    EXPECT_TRUE(ctx.deadline.running);
    table.update(ctx, 10.1);
    EXPECT_NE(table.game.to_act, 0) << "the time ran out";
  }
}

TEST_F(Pacing, TheTurnTimerHoldsUnderTheStopQuestion) {
  seat(Stack{{{{6, 0}, {4, 0}}, {{13, 0}}, {{7, 0}}, {{8, 0}}}, {}, -1, 0});
  auto const info = orv::test::hostGame(ctx, table, "president");
  table.game.settings.think_seconds = 12;
  table.update(ctx, 0.01);
  drain();
  table.update(ctx, 0.01);
  table.update(ctx, 4);
  // The table's clock and the shown deadline are two counters. The table is updated directly here,
  // so the deadline is moved on by the same 4 s by hand.
  ctx.deadline.update(ctx, 4);
  ASSERT_TRUE(table.clockRunning);
  press(ORV_ACTION_PRESIDENT_STOP);
  ASSERT_TRUE(table.asking);
  EXPECT_FALSE(ctx.deadline.running) << "no warning of a time that is not running";
  auto* question = dynamic_cast<MenuScreen*>(ctx.screens.back().get());
  ASSERT_NE(question, nullptr);
  // 20 s is more than the 8 s the player has left, so a clock that kept running under the question
  // would have used up the turn.
  ctx.update(20);  // the question's frames: the table's stand still
  ASSERT_EQ(ctx.screens.back().get(), question);
  // Going back answers no, and the game goes on.
  question->onBack(ctx);
  EXPECT_FALSE(table.asking);
  drain();
  table.update(ctx, 0);
  EXPECT_TRUE(ctx.deadline.running) << "the clock goes on once the question is answered";
  EXPECT_DOUBLE_EQ(ctx.deadline.remaining, table.clock) << "the two clocks agree";
  // 12 s less the 4 s used leaves 8; the small frames around them account for the tolerance.
  EXPECT_NEAR(table.clock, 8, 0.05);
  EXPECT_EQ(table.game.to_act, 0);
}

TEST_F(Pacing, TheSaveCommandKeepsTheTableAndEndsTheGame) {
  seat(Stack{{{{9, 0}}, {{5, 0}, {6, 0}}, {{7, 0}}, {{8, 0}}}, {}, -1, 1});
  // A value unlike the default, so that it can be recognised in the saved record below.
  table.characters[2].boldness = 0.8;
  press(ORV_ACTION_SAVE);
  EXPECT_TRUE(table.stopping);
  // `stopping` is set at once, but the table is over only when the line about the save has been
  // spoken.
  drain();
  EXPECT_TRUE(table.over);
  EXPECT_EQ(spoken(), Lines{phrase("president.local_saved")});
  EXPECT_EQ(table.slot, 1);
  EXPECT_EQ(jsonInteger<long long>(stored(), "lastSlot", 0), 1);
  nlohmann::json const* record = findSaved(ctx, "president", 1);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ((*record)["table"]["game"], table.game.save());
  EXPECT_EQ((*record)["table"]["characters"][2]["boldness"], 0.8);
  EXPECT_GT(jsonInteger<long long>(*record, "when", 0), 1700000000);
  // The stored games are wiped from memory before loading, so the one record found afterwards can
  // only have come from the file.
  storage.games = nlohmann::json::object();
  storage.load();
  EXPECT_EQ(storage.game("president")["saved"].size(), 1u) << "written to games.json";
}

// The save key in the middle of the opening: its answer is said at once,
// not behind what the table still has to tell; what only introduced the
// game (who plays, the draw for the lead, the round and its dealer, the
// count of cards) goes with it, while what the game decided is still said
// (see DecidedResults).
TEST_F(Pacing, TheSaveIsAnsweredAtOnceAmidTheOpening) {
  // A line of one of these phrases, whatever fills its blanks.
  auto const introduces = [this](std::string const& text) {
    for (char const* key : {"president.start", "president.draw_rules", "president.you_draw", "president.draws",
                            "president.you_start", "president.starts", "president.round",
                            "president.round_you_deal", "president.you_have"}) {
      // Asked for without arguments, a phrase keeps its blanks in braces. The fixed pieces between
      // them must turn up in the text in the same order: for "a {x} b" they are "a " and " b", and
      // anything may stand between.
      std::string const raw = phrase(key);
      std::size_t at = 0;
      bool all = true;
      for (std::size_t i = 0; i < raw.size() && all;) {
        std::size_t const blank = raw.find('{', i);
        std::string const piece = raw.substr(i, blank == std::string::npos ? std::string::npos : blank - i);
        // The search goes on from the end of the piece before, so pieces in the wrong order do not
        // count. When one is not found `all` turns false, which ends the loop before the position
        // is used again.
        at = text.find(piece, at);
        all = at != std::string::npos;
        at += piece.size();
        // Jumps past the closing brace to the next fixed piece, or to the end of the phrase when
        // no blank is left.
        i = blank == std::string::npos ? raw.size() : raw.find('}', blank) + 1;
      }
      if (all) return true;
    }
    return false;
  };
  table.start(ctx, IGame::Mode::New);
  // Speech and table move on together in steps of 0.1 s, up to 4 s, and stop at the first deal.
  // Draining instead would speak every line and leave nothing for the save to cut.
  for (int i = 0; i < 40 && table.game.round == 0; ++i) {
    speech.update(0.1);
    table.update(ctx, 0.1);
  }
  speech.update(0.01);
  // These two checks guard the test itself: with nothing introductory left in the queue, the
  // checks after the save would hold without showing anything.
  ASSERT_FALSE(speech.queued().empty()) << "the opening is still being told";
  ASSERT_TRUE(std::any_of(speech.queued().begin(), speech.queued().end(),
                          [&](Speech::Item const& item) { return introduces(item.text); }))
      << "the opening still has its introduction to tell";
  spoken();
  press(ORV_ACTION_SAVE);
  // One tiny update is all the answer gets. Had it been queued behind the opening, it would not be
  // the last line heard here.
  speech.update(0.01);
  Lines const heard = spoken();
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard.back(), phrase("president.local_saved"));
  Lines after;
  // At most 400 steps of 0.25 s, or 100 s, so that a table that never ends fails the check below
  // instead of hanging.
  for (int i = 0; i < 400 && !table.over; ++i) {
    speech.update(0.25);
    table.update(ctx, 0.25);
    for (std::string& line : spoken()) after.push_back(std::move(line));
  }
  EXPECT_TRUE(table.over);
  EXPECT_NE(findSaved(ctx, "president", table.slot), nullptr);
  for (std::string const& line : after) EXPECT_FALSE(introduces(line)) << "said after the save: " << line;
}

TEST_F(Pacing, AFullStoreRefusesTheSaveAndTheGameGoesOn) {
  seat(Stack{{{{9, 0}}, {{5, 0}, {6, 0}}, {{7, 0}}, {{8, 0}}}, {}, -1, 1});
  auto& list = localSavedList(ctx, "president");
  // Bare ids are enough to fill the store: the refusal goes by the number of records.
  for (int i = 1; i <= 50; ++i) list.push_back({{"id", i}});
  press(ORV_ACTION_SAVE);
  EXPECT_FALSE(table.stopping);
  drain();
  EXPECT_EQ(spoken(), Lines{phrase("president.local_too_many", {Arg("n", 50)})});
  EXPECT_EQ(table.slot, 0);
  // saveProgress refuses by its return value alone and says nothing itself, as the idle speech
  // shows; the save key speaks the refusal.
  EXPECT_FALSE(table.saveProgress(ctx)) << "leaving is refused, and the game screen says why";
  EXPECT_TRUE(speech.idle());
  // One record fewer makes 49, and the same call now succeeds and gives the table a slot.
  list.erase(list.begin());
  EXPECT_TRUE(table.saveProgress(ctx));
  EXPECT_NE(findSaved(ctx, "president", table.slot), nullptr);
}

TEST_F(Pacing, BetweenRoundsTheTableSavesQuietlyAndDealsAgain) {
  // Four empty hands and no round going are the state between two rounds.
  Stack s{{{}, {}, {}, {}}};
  s.going = false;
  seat(s);
  table.slot = 0;
  table.update(ctx, 0.01);
  EXPECT_EQ(table.game.round, 2);
  EXPECT_TRUE(table.game.going);
  ASSERT_NE(findSaved(ctx, "president", table.slot), nullptr);
  // One update did both, and the order matters: the record holds round 1 as finished, while the
  // table is already in round 2. Saved after the deal, it would hold the new round.
  EXPECT_EQ((*findSaved(ctx, "president", table.slot))["table"]["game"]["round"], 1);
  EXPECT_EQ(jsonInteger<long long>(stored(), "lastSlot", 0), table.slot);
}

TEST_F(Pacing, StoppingForgetsTheSavedTable) {
  seat(Stack{{{{9, 0}}, {{5, 0}, {6, 0}}, {{7, 0}}, {{8, 0}}}, {}, -1, 1});
  // Gives the table a record and slot 1, so that there is something for the stop to forget.
  table.checkpoint(ctx);
  ASSERT_EQ(table.slot, 1);
  ctx.screens.push_back(std::make_unique<MenuScreen>(nullptr, std::vector<MenuItem>{}, 0));  // the game below
  press(ORV_ACTION_PRESIDENT_STOP);
  ASSERT_EQ(ctx.screens.size(), 2u);
  auto* question = dynamic_cast<MenuScreen*>(ctx.screens.back().get());
  ASSERT_NE(question, nullptr);
  EXPECT_TRUE(question->dialog);
  // The question opens on the second line, no, so confirming it by habit does not end the game;
  // yes is at index 0.
  EXPECT_EQ(question->selected, 1u);
  EXPECT_TRUE(table.asking);
  table.pause(ctx);
  EXPECT_FALSE(table.paused) << "the question does not pause the game";

  question->input(ctx, Input{ORV_ACTION_BACK, true, false});  // back: no
  EXPECT_FALSE(table.asking);
  EXPECT_FALSE(table.stopping);

  press(ORV_ACTION_PRESIDENT_STOP);
  // The first question is gone, and with it the screen the pointer led to, so the new one has to
  // be fetched before it is used.
  question = dynamic_cast<MenuScreen*>(ctx.screens.back().get());
  question->selected = 0;
  question->input(ctx, Input{ORV_ACTION_ACTIVATE, true, false});  // yes
  EXPECT_TRUE(table.stopping);
  drain();
  EXPECT_TRUE(table.over);
  EXPECT_TRUE(contains(spoken(), phrase("president.stopped")));
  // The record, the remembered last slot and the table's own slot are all cleared. A slot left
  // behind would point to a record that is no longer there.
  EXPECT_EQ(findSaved(ctx, "president", 1), nullptr);
  EXPECT_EQ(jsonMember(stored(), "lastSlot"), nullptr);
  EXPECT_EQ(table.slot, 0);
}

TEST_F(Pacing, ASavedTableResumesUnderThePlayersName) {
  Stack s{{{{9, 0}, {9, 1}}, {{5, 0}, {6, 0}}, {{7, 0}}, {{8, 0}}, {{10, 0}}}, {}, -1, 1};
  s.round = 3;
  nlohmann::json saved = stackedState(s);
  saved["seats"][0]["name"] = "Ann";
  // start() takes the game from "open" instead of dealing a new one, even in Mode::New. The list
  // of characters is wrong on purpose: three entries for five seats, the second a number where an
  // object belongs.
  stored()["open"] = {{"slot", 7}, {"table", {{"game", saved}, {"characters", {{{"boldness", 0.9}}, 5, {{"boldness", 1.2}}}}}}};
  table.start(ctx, IGame::Mode::New);
  // The entry is used up by the start, so the next new game does not resume the same table again.
  EXPECT_EQ(jsonMember(stored(), "open"), nullptr);
  EXPECT_EQ(table.slot, 7);
  EXPECT_EQ(table.game.seats[0].name, lang.get("platform.offline_me"));
  ASSERT_EQ(table.characters.size(), 5u);
  EXPECT_EQ(table.characters[1].boldness, 1.0) << "an odd entry reads as the default";
  EXPECT_EQ(table.characters[2].boldness, 1.2);
  // Seats past the end of the stored list get the default as well, so there is one character for
  // each seat.
  EXPECT_EQ(table.characters[4].boldness, 1.0);
  drain();
  EXPECT_EQ(spoken(), (Lines{phrase("president.resumed", {Arg("n", 3)}),
                             phrase("president.your_hand", {Arg("cards", table.handText(ctx))})}));
  EXPECT_EQ(table.wait, 0.7);

  // A record saved before the first deal speaks no hand, round 1.
  PresidentTable early(false);
  // The smallest record that still makes a table: names alone, without hands, round or characters.
  // The round is spoken as 1, and two characters are filled in.
  stored()["open"] = nlohmann::json::parse(R"({"slot": 2, "table": {"game": {"seats": [{"name": "A"}, {"name": "B"}]}}})");
  early.start(ctx, IGame::Mode::New);
  drain();
  EXPECT_EQ(spoken(), Lines{phrase("president.resumed", {Arg("n", 1)})});
  EXPECT_EQ(early.characters.size(), 2u);
}

TEST_F(Pacing, CoveringTheTableStopsTheThinkingTimeAndUncoveringAnnouncesAgain) {
  seat(Stack{{{{6, 0}, {4, 0}}, {{13, 0}}, {{7, 0}}, {{8, 0}}}, {}, -1, 0});
  table.game.settings.think_seconds = 10;
  table.update(ctx, 0.01);
  drain();
  table.update(ctx, 4);
  ASSERT_TRUE(table.clockRunning);
  table.pause(ctx);
  EXPECT_TRUE(table.paused);
  EXPECT_FALSE(table.clockRunning);
  EXPECT_FALSE(ctx.deadline.running);
  // 30 s is far beyond the thinking time, so a table that still counted while covered would have
  // moved for the player.
  table.update(ctx, 30);
  EXPECT_EQ(table.game.to_act, 0);
  table.resume(ctx);
  // The prompt is taken back so that the turn is announced again after a wait of 0.7 s; the player
  // may have forgotten whose turn it was.
  EXPECT_FALSE(table.prompted);
  EXPECT_EQ(table.wait, 0.7);
  spoken();
  ASSERT_TRUE(playUntil([&] { return table.prompted; }, 10));
  drain();
  // 4 of the 10 s were used before the pause. The clock goes on from the remaining 6 instead of
  // starting afresh, so pausing gains no time.
  EXPECT_EQ(table.clock, 6) << "what the pause left of the time";
  EXPECT_EQ(spoken().size(), 1u);
}

TEST_F(Pacing, ARoundWithNoPossibleMoveEndsWithALogLine) {
  // Seat B is to act but holds nothing: no move is accepted.
  Stack s{{{{6, 0}}, {}, {{7, 0}}, {{8, 0}}}, {}, -1, 1};
  seat(s);
  // Set by hand so that B, with no cards, still counts as being in the round and is really the one
  // to act.
  table.game.seats[1].out = false;
  // B is marked as already announced, so the next update goes straight to the move and finds none.
  table.thinking = 1;
  table.update(ctx, 0.01);
  EXPECT_FALSE(table.game.going);
  EXPECT_EQ(logLines("president: ").size(), 1u);
  drain();
  EXPECT_TRUE(contains(spoken(), phrase("president.round_end", {Arg("n", 1)})));

  // A going round in which no seat is to act ends the same way.
  Stack none{{{{6, 0}}, {{7, 0}}, {{8, 0}}, {{9, 0}}}, {}, -1, -1};
  // Here there are cards in every hand but no seat to act. Without an end to the round the table
  // would wait for a move that nobody can make.
  seat(none);
  table.wait = 0;
  table.update(ctx, 0.01);
  EXPECT_FALSE(table.game.going);
  // The log is not emptied between the two parts, so the second round adds one line to the first.
  EXPECT_EQ(logLines("president: ").size(), 2u);
}

TEST_F(Pacing, ATableWithoutSeatsEnds) {
  // The record has no game in it, so the table comes up without seats. It must finish by itself,
  // with one line in the log, rather than deal a round to nobody.
  stored()["open"] = {{"slot", 3}, {"table", nlohmann::json::object()}};
  table.start(ctx, IGame::Mode::New);
  EXPECT_TRUE(playUntil([&] { return table.finished(); }, 20));
  EXPECT_EQ(table.game.round, 0);
  EXPECT_EQ(logLines("president: ").size(), 1u);
}

}  // namespace
}  // namespace orv::president::test
