/*
 * Presses keys at an open poker table and checks what is spoken, which question or form opens, and
 * what happens to the game. Most tests build a hand with firstToAct, open it with at, which waits
 * for the player's turn to be announced, then press a key and read the reply with answer. Some
 * keys depend on that announcement, so tests clear prompted to get the behaviour out of turn. Game
 * fields are also changed directly to reach states that would take many moves to play.
 */
#include <algorithm>
#include <cctype>

#include "api/orv.h"
#include "base/text.h"
#include "frame/menu_screen.h"
#include "frame/saved_games.h"
#include "table_fixture.h"

namespace orv::poker::test {
namespace {

// A table at the player's announced turn in the hand `g`.
class PokerKeysTest : public PokerTableTest {
 protected:
  // Replaces the table under test, so one test can call it several times. What was spoken on the
  // way to the turn is thrown away, leaving just the replies to later keys.
  void at(Game g) {
    t = reopen(g);
    ASSERT_TRUE(playUntil(
        *t, [&] { return t->prompted; }, 50));
    drain();
    clearSpoken();
  }

  // What the last key had said at once.
  std::string answer() {
    // Pending speech has to be let out before it is read. The last text is returned and the rest
    // dropped, so an empty result means that nothing was said since the last clearing.
    drain();
    auto const all = spoken();
    clearSpoken();
    return all.empty() ? "" : all.back();
  }

  std::unique_ptr<PokerTable> t;
};

// The blinds are 25 from B and 50 from C, so the player has put in nothing, faces 50 to call and
// sees a pot of 75. The first stack is the player's.
Game firstToAct(Settings s = {}, std::vector<std::int64_t> stacks = {5000, 5000, 5000}) {
  Game g = table(stacks, s);
  deal(g, 0, {"As Kd"});  // the player is first to act, on the button
  g.events.clear();
  return g;
}

TEST_F(PokerKeysTest, ReleasesRepeatsAndAStoppingTableDoNothing) {
  at(firstToAct());
  // The first input is a release, the second a repeat of a held key.
  t->input(ctx, Input{ORV_ACTION_SCORE, false, false});
  t->input(ctx, Input{ORV_ACTION_SCORE, true, true});
  drain();
  EXPECT_TRUE(spoken().empty());
  t->stopping = true;
  key(*t, 21);
  key(*t, 66);
  drain();
  EXPECT_TRUE(spoken().empty());
}

TEST_F(PokerKeysTest, FoldQuestionOpensOnNoAndNoKeepsTheTurn) {
  at(firstToAct());
  key(*t, 66);
  ASSERT_EQ(ctx.screens.size(), 1u);
  auto* dialog = dynamic_cast<MenuScreen*>(ctx.screens.back().get());
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->dialog);
  // Yes is entry 0 and no is entry 1. Opening on no keeps a hasty confirmation from folding the
  // hand, and yes takes a deliberate step up.
  EXPECT_EQ(dialog->selected, 1u);
  EXPECT_EQ(dialog->titleFn(), phrase("poker.ask_fold"));
  keyOnTop(ORV_ACTION_BACK);  // back answers no
  EXPECT_EQ(t->question, PokerTable::None);
  drain();
  // Declining announces the turn again, so the player knows that the hand is still waiting.
  EXPECT_TRUE(said(phrase("poker.t_your_turn")));
  EXPECT_FALSE(t->game.seats[0].folded);
  key(*t, 66);
  keyOnTop(ORV_ACTION_UP);  // up to yes
  keyOnTop(ORV_ACTION_ACTIVATE);
  EXPECT_TRUE(t->game.seats[0].folded);
}

TEST_F(PokerKeysTest, ActingKeysOutOfTurnAreRefusedRoundKeySpeaksTheRound) {
  at(firstToAct());
  t->prompted = false;
  for (Action a : {40, 66, 67, 70}) {
    key(*t, a);
    EXPECT_EQ(answer(), phrase("poker.not_your_turn")) << a;
  }
  // The same key raises during the player's turn and speaks the round outside it. The check covers
  // the start of the answer because the time to the next blinds follows.
  key(*t, 33);
  EXPECT_TRUE(answer().starts_with(phrase("poker.round", {Arg("n", 1), Arg("small", 25), Arg("big", 50)})));
}

TEST_F(PokerKeysTest, RaiseKeyRaisesAtOnceOnAFixedLimitStreetUnlessItTakesEverything) {
  Settings fixed;
  fixed.limit = 1;
  at(firstToAct(fixed));
  key(*t, 33);
  // The raise is 50 on top of the big blind of 50, and a fixed limit leaves no amount to choose,
  // so no form is shown.
  EXPECT_EQ(t->game.seats[0].bet, 100);
  EXPECT_TRUE(formTitles.empty());

  // With 100 chips the fixed raise to 100 would be the whole stack, so the form comes up and
  // nothing is bet yet.
  at(firstToAct(fixed, {100, 5000, 5000}));
  key(*t, 33);
  EXPECT_EQ(formTitles.size(), 1u);
  EXPECT_EQ(t->game.seats[0].bet, 0);
}

TEST_F(PokerKeysTest, AllInKeyAsksWithTheCapOrRefuses) {
  Settings pot;
  pot.limit = 2;
  at(firstToAct(pot));
  key(*t, 40);
  ASSERT_EQ(t->question, PokerTable::AllIn);
  auto* dialog = dynamic_cast<MenuScreen*>(ctx.screens.back().get());
  // Under this limit the cap is the call plus the pot after it: 50 to call makes the pot 75 + 50 =
  // 125, and 50 + 125 = 175.
  EXPECT_EQ(dialog->titleFn(), phrase("poker.ask_max", {Arg("n", 175)}));
  keyOnTop(ORV_ACTION_UP);
  keyOnTop(ORV_ACTION_ACTIVATE);
  EXPECT_EQ(t->game.seats[0].bet, 175);

  // Chips that only cover a call: all in is asked about; raising not
  // allowed with chips beyond the highest bet: refused.
  at(firstToAct({}, {40, 5000, 5000}));
  key(*t, 40);
  EXPECT_EQ(t->question, PokerTable::AllIn);
  // The open question is removed by hand, so that the next table does not start underneath it.
  ctx.screens.clear();
  t->question = PokerTable::None;
  Settings capped;
  capped.max_raises = 1;
  Game g = firstToAct(capped);
  // The player calls, B uses up the one raise allowed and C calls. The player then owes 50 more
  // with plenty of chips behind, but may not raise.
  ASSERT_TRUE(g.act(0, Move{1, 0}));
  ASSERT_TRUE(g.act(1, Move{2, 100}));
  ASSERT_TRUE(g.act(2, Move{1, 0}));
  g.events.clear();
  at(g);
  key(*t, 40);
  EXPECT_EQ(answer(), phrase("poker.cannot_raise"));
}

TEST_F(PokerKeysTest, TypedAmountsAreAnsweredWithTheRangeAndNotOfferedBack) {
  struct Case {
    std::vector<std::string> typed;
    std::int64_t bet;          // the player's bet afterwards
    std::size_t forms;         // forms shown
    char const* firstRefusal;  // the phrase before the second form's title
  };
  // The allowed range is 100, the big blind plus a raise of the same size, to the stack of 5000.
  // Spaces are ignored, and a number too long for 64 bits is still answered as too big. The last
  // case has no second entry, which cancels the form and leaves the bet at 0.
  Case const cases[] = {
      {{" 1 200 "}, 1200, 1, nullptr},
      {{"12a", "150"}, 150, 2, "poker.bet_not_number"},
      {{"", "150"}, 150, 2, "poker.bet_not_number"},
      {{"-", "150"}, 150, 2, "poker.bet_not_number"},
      {{"1234567890", "150"}, 150, 2, "poker.bet_too_big"},
      {{"99999999999999999999", "150"}, 150, 2, "poker.bet_too_big"},
      {{"-5", "150"}, 150, 2, "poker.bet_too_small"},
      {{"60", "150"}, 150, 2, "poker.bet_too_small"},
      {{"6000", "150"}, 150, 2, "poker.bet_too_big"},
      {{"12a"}, 0, 2, "poker.bet_not_number"},
  };
  for (auto const& c : cases) {
    at(firstToAct());
    // These lists outlive the table, so they are emptied before each case to make the form count
    // its own.
    formTitles.clear();
    formValues.clear();
    typed = c.typed;
    key(*t, 33);
    EXPECT_EQ(t->game.seats[0].bet, c.bet) << c.typed[0];
    EXPECT_EQ(formTitles.size(), c.forms) << c.typed[0];
    if (c.firstRefusal && formTitles.size() >= 2) {
      // The refusal names the end of the range that was missed: 5000 for too big, 100 for too
      // small. It is spoken as the start of the next form's title.
      std::string const start =
          phrase(c.firstRefusal, {Arg("n", c.firstRefusal == std::string("poker.bet_too_big") ? 5000 : 100)});
      EXPECT_TRUE(formTitles[1].starts_with(start)) << formTitles[1];
      EXPECT_EQ(formValues[1], "") << "a refused entry is not the next form's default";
    }
  }
  // Everything the player has asks the all-in question.
  at(firstToAct());
  typed = {"5000"};
  key(*t, 33);
  EXPECT_EQ(t->question, PokerTable::AllIn);
}

TEST_F(PokerKeysTest, ACancelledRaiseIsSaidAndTheTurnGoesOn) {
  at(firstToAct());
  typed.clear();  // the host cancels the form
  key(*t, 33);
  EXPECT_EQ(answer(), phrase("poker.raise_cancelled"));
  EXPECT_EQ(t->game.seats[0].bet, 0);
  EXPECT_EQ(t->game.to_act, 0) << "the turn is still the player's";
}

TEST_F(PokerKeysTest, InformationBetweenHandsAndForOneCard) {
  // The board is set before the table opens. Three cards are out, so asking for the fourth is
  // answered with its number and not with silence.
  Game g = firstToAct();
  g.board = cards("2c 7d 9h");
  g.street = 1;
  at(g);
  key(*t, 48);
  EXPECT_EQ(answer(), t->cardName(ctx, card("2c")));
  key(*t, 51);
  EXPECT_EQ(answer(), phrase("poker.no_board_card", {Arg("n", 4)}));
  key(*t, 53);
  key(*t, 54);
  EXPECT_EQ(answer(), "");
  key(*t, 38);
  EXPECT_EQ(answer(), phrase("poker.your_hand",
                             {Arg("a", t->cardName(ctx, card("As"))), Arg("b", t->cardName(ctx, card("Kd")))}));
  // From here no hand is running. The cards are still stored in the game, but the keys must answer
  // by the street and not by what is left in hole and board.
  t->game.street = 5;
  for (Action a : {38, 64}) {
    key(*t, a);
    EXPECT_EQ(answer(), phrase("poker.no_cards"));
  }
  key(*t, 43);
  EXPECT_EQ(answer(), phrase("poker.not_in_hand"));
  key(*t, 71);
  EXPECT_EQ(answer(), phrase("poker.board_empty"));
  key(*t, 75);
  EXPECT_EQ(answer(), phrase("poker.invested", {Arg("n", 0)}));
  key(*t, 20);
  EXPECT_EQ(answer(), phrase("poker.t_between"));
}

TEST_F(PokerKeysTest, BestHandBeforeTheFlopAndTheTurnQuestion) {
  at(firstToAct());
  key(*t, 64);
  std::string const best = answer();
  // With no board yet, the ace and king make just a high card, and there is no other hand to
  // compare with, so no kicker is spoken.
  EXPECT_EQ(best, sentenceStart(phrase("poker.hand_high_card", {Arg("card", phrase("poker.single_14"))})));
  EXPECT_TRUE(std::isupper(static_cast<unsigned char>(best[0]))) << "a sentence starts with a capital";
  key(*t, 20);
  EXPECT_EQ(answer(), phrase("poker.t_your_turn"));
  key(*t, 43);
  EXPECT_EQ(answer(), phrase("poker.to_call", {Arg("n", 50)}));
  // The game is already at C while the last announced turn is B's. The answer follows the
  // announcement, so that it agrees with what the player has heard.
  t->game.to_act = 2;
  t->turnName = "B";
  key(*t, 20);
  EXPECT_EQ(answer(), phrase("poker.t_turn", {Arg("name", "B")}));
  // When the announced name is the player's own but someone else is to act, the answer falls back
  // to the seat in the game, here C.
  t->turnName = t->game.seats[0].name;
  key(*t, 20);
  EXPECT_EQ(answer(), phrase("poker.t_turn", {Arg("name", "C")}));
}

TEST_F(PokerKeysTest, TableSummaryRulesStackAndPot) {
  Settings s;
  s.limit = 2;
  s.max_raises = 3;
  at(firstToAct(s));
  // Builds the sentence expected for one seat, with its marks placed before the full stop.
  auto seat = [&](std::string const& name, long long n, std::string const& marks) {
    return " " + sentenceStart(phrase("poker.seat_chips", {Arg("name", name), Arg("n", n)})) + marks + ".";
  };
  std::string const button = ", " + phrase("poker.flag_button");
  key(*t, 44);
  std::string const whole = answer();
  EXPECT_NE(whole.find(". " + sentenceStart(phrase("poker.you")) + ","), std::string::npos) << whole;
  EXPECT_EQ(whole, phrase("poker.board_none") + " " + phrase("poker.pot_info", {Arg("n", 75)}) +
                          seat(phrase("poker.you"), 5000, button) +
                          seat("B", 4975, ", " + phrase("poker.flag_bet", {Arg("n", 25)})) +
                          seat("C", 4950, ", " + phrase("poker.flag_bet", {Arg("n", 50)})));
  // A folded seat and an all-in seat are marked; between hands only the
  // button is, while the board still names its cards.
  t->game.seats[1].folded = true;
  t->game.seats[2].allin = true;
  t->game.board = cards("2c 7d 9h");
  key(*t, 44);
  std::string const board = phrase("poker.board", {Arg("cards", t->cards(ctx, t->game.board))});
  EXPECT_EQ(answer(), board + " " + phrase("poker.pot_info", {Arg("n", 75)}) + seat(phrase("poker.you"), 5000, button) +
                          seat("B", 4975, ", " + phrase("poker.flag_folded")) +
                          seat("C", 4950, ", " + phrase("poker.flag_allin")));
  // Between hands the marks for folding, betting and all-in disappear, and an eliminated seat
  // gives its place instead of its chips.
  t->game.street = 5;
  t->game.seats[2].out = true;
  t->game.seats[2].place = 3;
  key(*t, 44);
  EXPECT_EQ(answer(), board + " " + phrase("poker.pot_info", {Arg("n", 75)}) + seat(phrase("poker.you"), 5000, button) +
                          seat("B", 4975, "") + " " + phrase("poker.seat_out", {Arg("name", "C"), Arg("place", 3)}) +
                          ".");

  key(*t, 72);
  EXPECT_EQ(answer(), phrase("poker.rules", {Arg("limit", phrase("poker.limit_2")), Arg("small", 25), Arg("big", 50)}) +
                          " " + phrase("poker.rules_rise", {Arg("n", 10)}) + " " +
                          phrase("poker.rules_raises", {Arg("n", 3)}));
  key(*t, 21);
  EXPECT_EQ(answer(), phrase("poker.your_stack", {Arg("n", 5000)}));
  key(*t, 39);
  EXPECT_EQ(answer(), phrase("poker.pot_info", {Arg("n", 75)}));
}

TEST_F(PokerKeysTest, RoundAndBlindTimer) {
  at(firstToAct());
  // 600 - 545.5 leaves 54.5 seconds, which is rounded up to 55, and the round key rounds it up to
  // a full minute.
  t->game.played = 545.5;
  key(*t, 76);
  EXPECT_EQ(answer(), phrase("poker.blinds_in_seconds", {Arg("m", 0), Arg("s", 55)}));
  // This press still belongs to the player's turn and so tries to raise. The next one, with the
  // turn taken away, speaks the round.
  key(*t, 33);
  t->prompted = false;
  key(*t, 33);
  EXPECT_TRUE(answer().ends_with(phrase("poker.next_minute", {Arg("n", 1)})));
  t->game.played = 0;
  key(*t, 76);
  EXPECT_EQ(answer(), phrase("poker.blinds_in_minutes", {Arg("m", 10), Arg("s", 0)}));
  t->game.played = 590;
  t->game.settings.blind_minutes = 0;
  key(*t, 76);
  EXPECT_EQ(answer(), phrase("poker.fixed"));
}

TEST_F(PokerKeysTest, SeatedAndChipsList) {
  at(firstToAct());
  key(*t, 74);
  std::string const me = t->game.seats[0].name;
  EXPECT_EQ(answer(), phrase("poker.seated", {Arg("n", 3), Arg("names", me + ", B " + phrase("poker.and") + " C")}));
  t->game.seats[2].out = true;
  // Eliminated players drop out of both the number and the names.
  key(*t, 74);
  EXPECT_EQ(answer(), phrase("poker.seated", {Arg("n", 2), Arg("names", me + " " + phrase("poker.and") + " B")}));
  t->game.seats[2].place = 3;
  // B has fewer chips in front but more in the pot than the player.
  t->game.seats[1].stack = 4900;
  // The list is ordered by chips in front plus chips in the pot: B has 4900 + 300 = 5200 against
  // 5000 and comes first. The label still shows the 4900 in front, and the eliminated seat comes
  // last.
  t->game.seats[1].put = 300;
  t->game.seats[0].stack = 5000;
  t->game.seats[0].put = 0;
  key(*t, 73);
  auto* list = dynamic_cast<MenuScreen*>(ctx.screens.back().get());
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->items.size(), 3u);
  EXPECT_EQ(list->items[0].label(), phrase("poker.seat_chips", {Arg("name", "B"), Arg("n", 4900)}));
  EXPECT_EQ(list->items[2].label(), phrase("poker.seat_out", {Arg("name", "C"), Arg("place", 3)}));
}

TEST_F(PokerKeysTest, StoppingForgetsTheSavedTable) {
  // The saved entry and the slot remembered as last used both point to 4, and the table is opened
  // from that slot, so stopping has both to clear.
  localSavedList(ctx, "poker").push_back({{"id", 4}, {"table", nlohmann::json::object()}});
  stored()["lastSlot"] = 4;
  t = reopen(firstToAct(), 4);
  key(*t, 77);
  ASSERT_EQ(t->question, PokerTable::Stop);
  keyOnTop(ORV_ACTION_UP);
  keyOnTop(ORV_ACTION_ACTIVATE);
  // Stopping is set as soon as the question is answered, while the end of the table is checked
  // after the farewell has been spoken.
  EXPECT_TRUE(t->stopping);
  EXPECT_EQ(findSaved(ctx, "poker", 4), nullptr);
  EXPECT_FALSE(stored().contains("lastSlot"));
  drain();
  EXPECT_TRUE(said(phrase("poker.stopped")));
  EXPECT_TRUE(t->over);
}

}  // namespace
}  // namespace orv::poker::test
