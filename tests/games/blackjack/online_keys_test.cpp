// The online blackjack table's keys: bets, moves, the questions they open,
// the information keys, and what a spectator hears.

#include <gmock/gmock.h>

#include "api/orv.h"
#include "frame/menu_screen.h"
#include "online_fixture.h"

namespace orv::test {
namespace {

using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Drives the online table through key presses and checks the three places an answer can show: the
// table's own fields, the spoken lines and the messages sent to the server. A test first brings
// the table to a known phase by feeding it server messages, usually through betting or myTurn, and
// then presses keys. Both helpers end by calling clearSpoken and sent, because reading sent also
// empties it, so the checks see only what the keys caused. The keys change no bet or hand on the
// server's behalf: a bet counts as placed only when the server's own message comes back.
class OnlineKeys : public BlackjackOnlineTest {
 protected:
  // Ann alone at the table, bets open, her balance as given.
  void betting(long long balance, long long bet) {
    open();
    feed({{"t", "bj_round"}, {"hand", 1}, {"players", {"Ann"}}});
    feed({{"t", "bj_balance"}, {"balance", balance}});
    // Set last and directly, since a bj_round brings the bet within the balance; this way a test
    // can start from a bet the balance does not cover, such as 100 with 50.
    table->myBet = bet;
    clearSpoken();
    sent();
  }
  // Ann's turn with ten and seven after a bet of `bet`.
  void myTurn(long long bet = 20) {
    open();
    feed({{"t", "bj_round"}, {"hand", 3}, {"players", {"Ann", "Bob"}}});
    feed({{"t", "bj_deal"},
          {"players", {{{"player", "Ann"}, {"cards", {{10, 0}, {7, 1}}}, {"bet", bet}}}},
          {"dealer", {9, 2}}});
    feed({{"t", "bj_turn"}, {"player", "Ann"}, {"cards", {{10, 0}, {7, 1}}}});
    clearSpoken();
    sent();
  }
};

TEST_F(OnlineKeys, BetStepsStayBetweenTenAndTheBalanceAndFiveHundred) {
  struct Case {
    long long balance, bet;
    Action action;
    long long after;
    // Action 36 raises and 37 lowers, by ten. A balance of 0 or 5 still leaves the least bet of
    // 10. A bet of 100 with a balance of 50 drops to 50 on either key, and since the bet changed
    // it is said as a value, not as the limit.
    char const* key;  // said with n = after
  } const cases[] = {
      {0, 10, 36, 10, "blackjack.bet_most"},      {5, 10, 36, 10, "blackjack.bet_most"},
      {19, 10, 37, 10, "blackjack.bet_least"},    {1234, 490, 36, 500, "blackjack.bet_value"},
      {1234, 500, 36, 500, "blackjack.bet_most"}, {50, 100, 36, 50, "blackjack.bet_value"},
      {50, 100, 37, 50, "blackjack.bet_value"},   {200, 30, 37, 20, "blackjack.bet_value"},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(std::to_string(c.balance) + "/" + std::to_string(c.bet));
    betting(c.balance, c.bet);
    press(c.action);
    EXPECT_EQ(table->myBet, c.after);
    EXPECT_THAT(spoken(), ElementsAre(phrase(c.key, {Arg("n", c.after)})));
    // Only the lobby stays, so the next case opens a table of its own.
    ctx.screens.resize(1);
  }
}

TEST_F(OnlineKeys, AHeldRaiseClimbsByTensAndFallsSilentAtTheTop) {
  // The top is 40, not 45, because bets go in tens: three presses give 20, 30 and 40, and the
  // fourth finds no step left. A held key does not repeat the limit line that a single press would
  // get.
  betting(45, 10);
  press(ORV_ACTION_BLACKJACK_BET_UP, true);
  press(ORV_ACTION_BLACKJACK_BET_UP, true);
  press(ORV_ACTION_BLACKJACK_BET_UP, true);
  press(ORV_ACTION_BLACKJACK_BET_UP, true);
  EXPECT_EQ(table->myBet, 40);
  EXPECT_EQ(spoken().size(), 3u);
  // A release alone, or a held key that is not a bet key, does nothing.
  ctx.input(Input{ORV_ACTION_BLACKJACK_BET_UP, false, false});
  // A held Activate must not place the bet, which is why nothing may have been sent below.
  ctx.input(Input{actions::Activate, true, true});
  EXPECT_EQ(spoken().size(), 3u);
  EXPECT_THAT(sent(), IsEmpty());
}

TEST_F(OnlineKeys, ReturnBetsOnceAndTheBetWaitsForTheServer) {
  betting(1000, 30);
  press(actions::Activate);
  EXPECT_THAT(sent(), ElementsAre(json({{"t", "bj_bet"}, {"amount", 30}})));
  // Sending is only a request. The table marks the bet as placed when the server's bj_bet arrives,
  // and takes the new balance from that message too; the name in it matches in any letter case.
  EXPECT_FALSE(table->betPlaced);
  feed({{"t", "bj_bet"}, {"player", "ann"}, {"amount", 30}, {"balance", 970}});
  EXPECT_TRUE(table->betPlaced);
  EXPECT_EQ(table->myBalance, 970);
  clearSpoken();
  // Select could place a bet as well, so it is tried here to show that a second bet is neither
  // sent nor remarked on.
  press(actions::Select);
  EXPECT_THAT(sent(), IsEmpty());
  EXPECT_THAT(spoken(), IsEmpty());
  press(ORV_ACTION_BLACKJACK_BET_UP);
  EXPECT_THAT(spoken(), ElementsAre(phrase("blackjack.bet_later")));
}

TEST_F(OnlineKeys, MovesOnMyTurnGoToTheServerAndStopTheClock) {
  struct {
    Action action;
    char const* type;
  } const cases[] = {{actions::Activate, "bj_stand"},
                     {actions::Select, "bj_hit"},
                     {ORV_ACTION_BLACKJACK_DOUBLE, "bj_double"},
                     {ORV_ACTION_BLACKJACK_SPLIT, "bj_split"}};
  myTurn();
  for (auto const& c : cases) {
    // No answer of the server is fed between the moves, so the turn stays Ann's for all four keys.
    // The clock is started again each time, because the move before has stopped it.
    ctx.deadline.start(30, {});
    press(c.action);
    EXPECT_FALSE(ctx.deadline.running) << c.type;
    EXPECT_THAT(sent(), ElementsAre(json({{"t", c.type}})));
  }
}

TEST_F(OnlineKeys, SpectatorsAndPlayersOutOfTurnAreToldItIsNotTheirTurn) {
  // Ann is listed as a spectator, and this is set before the table opens. The round is still in
  // its betting phase, yet Activate, which would place a bet for a seated player, gets the same
  // refusal as the move keys.
  seatAt({"Bob"}, {"Ann"});
  open();
  feed({{"t", "bj_round"}, {"hand", 1}, {"players", {"Bob"}}});
  for (Action a : {actions::Activate, actions::Select, 38, 39, 40}) {
    clearSpoken();
    press(a);
    EXPECT_THAT(spoken(), ElementsAre(phrase("blackjack.online_not_your_turn"))) << a;
  }
  EXPECT_THAT(sent(), IsEmpty());
}

TEST_F(OnlineKeys, SurrenderAsksForHalfTheBetAndNoSendsNothing) {
  myTurn(25);
  press(ORV_ACTION_BLACKJACK_SURRENDER);
  // Lobby, table and question, in this order from the bottom.
  ASSERT_EQ(ctx.screens.size(), 3u);
  auto* question = dynamic_cast<MenuScreen*>(ctx.screens.back().get());
  ASSERT_NE(question, nullptr);
  // Half of 25 is rounded down to 12.
  EXPECT_EQ(question->titleFn(), phrase("blackjack.ask_surrender", {Arg("n", 12)}));
  EXPECT_EQ(question->selected, 1u);  // "No" first
  EXPECT_TRUE(table->asking);
  // Back counts as "No": the question closes, the flag is cleared and the turn goes on, so the
  // same key can ask again below.
  press(actions::Back);
  EXPECT_EQ(ctx.screens.back().get(), screen);
  EXPECT_FALSE(table->asking);
  EXPECT_THAT(sent(), IsEmpty());

  press(ORV_ACTION_BLACKJACK_SURRENDER);
  press(actions::Up);
  press(actions::Activate);
  EXPECT_THAT(sent(), ElementsAre(json({{"t", "bj_surrender"}})));
  EXPECT_EQ(ctx.screens.back().get(), screen);
}

TEST_F(OnlineKeys, InformationKeysWithoutASeatOrARound) {
  // No message has arrived yet, so the answers come from the table's starting values: betting
  // phase, hand 1, balance 0 and a bet of 10.
  open();
  press(ORV_ACTION_SCORE);
  press(ORV_ACTION_ROUND);
  press(ORV_ACTION_BLACKJACK_BALANCE_STAKE);
  press(ORV_ACTION_BLACKJACK_MY_HANDS);
  press(ORV_ACTION_BLACKJACK_DEALER_CARDS);
  press(ORV_ACTION_WHOSE_TURN);
  EXPECT_THAT(spoken(), ElementsAre(phrase("blackjack.online_betting"), phrase("blackjack.hand_number", {Arg("n", 1)}),
                                    phrase("blackjack.balance_bet", {Arg("balance", 0), Arg("bet", 10)}),
                                    phrase("blackjack.no_hand"), phrase("blackjack.dealer_none"),
                                    phrase("blackjack.online_betting")));
}

TEST_F(OnlineKeys, TheWholeTableAndTheBalances) {
  myTurn(20);
  feed({{"t", "bj_balance"}, {"balance", 480}});
  // Bob has a balance but no cards. He is therefore named among the balances and left out when the
  // whole table is read.
  feed({{"t", "bj_bet"}, {"player", "Bob"}, {"amount", 10}, {"balance", 90}});
  clearSpoken();
  press(ORV_ACTION_SCORE);
  press(ORV_ACTION_BLACKJACK_WHOLE_TABLE);
  std::string const you = phrase("blackjack.online_you");
  EXPECT_THAT(spoken(), ElementsAre(phrase("blackjack.online_balance_of", {Arg("name", you), Arg("n", 480)}) + ". " +
                                        phrase("blackjack.online_balance_of", {Arg("name", "Bob"), Arg("n", 90)}) + ".",
                                    you + ", " + name({10, 0}) + ", " + name({7, 1}) + ". " +
                                        phrase("blackjack.total", {Arg("n", 17)}) + ". " +
                                        phrase("blackjack.dealer_shows", {Arg("card", name({9, 2}))})));
}

TEST_F(OnlineKeys, CardKeysOnASplitHandAndTheDealersHiddenCard) {
  myTurn(20);
  feed({{"t", "bj_split"}, {"player", "Ann"}, {"hand", 0}, {"hands", {{{8, 0}, {3, 1}}, {{8, 2}, {13, 3}, {5, 0}}}}});
  // The turn is on hand 1, counted from zero, so the card keys read the second hand and the label
  // says 2. Its cards make 8 + 10 + 5 = 23, a bust.
  feed({{"t", "bj_turn"}, {"player", "Ann"}, {"hand", 1}, {"hands", 2}, {"cards", {{8, 2}, {13, 3}, {5, 0}}}});
  clearSpoken();
  std::string const label = phrase("blackjack.hand_label", {Arg("n", 2)}) + " ";
  press(ORV_ACTION_DIGIT_4);  // digit 4
  press(ORV_ACTION_DIGIT_1);  // digit 1
  press(ORV_ACTION_BLACKJACK_HAND_TOTAL);  // G
  press(ORV_ACTION_SHIFT_DIGIT_2);  // Shift 2
  press(ORV_ACTION_SHIFT_DIGIT_3);  // Shift 3
  // Only the nine is known to the player, so the dealer's total is 9 and the hidden card adds
  // nothing.
  press(ORV_ACTION_BLACKJACK_DEALER_TOTAL);  // Shift G
  EXPECT_THAT(spoken(), ElementsAre(label + phrase("blackjack.no_card", {Arg("n", 4)}), label + name({8, 2}),
                                    label + phrase("blackjack.online_total_bust", {Arg("n", 23)}),
                                    phrase("blackjack.hole_hidden"), phrase("blackjack.dealer_no_card", {Arg("n", 3)}),
                                    phrase("blackjack.total", {Arg("n", 9)})));
}

TEST_F(OnlineKeys, TotalsOfTheTexts) {
  // An ace with a king is a blackjack only on a hand that was not split; after a split it is a
  // soft 21. With ace, six and ten the ace falls back to one, which makes a plain 17.
  struct {
    std::vector<blackjack::Card> cards;
    bool split;
    char const* key;
    int n;
  } const cases[] = {
      {{{1, 0}, {13, 1}}, false, "blackjack.total_blackjack", 0},
      {{{1, 0}, {13, 1}}, true, "blackjack.total_soft", 21},
      {{{1, 0}, {6, 1}}, false, "blackjack.total_soft", 17},
      {{{1, 0}, {6, 1}, {10, 2}}, false, "blackjack.total", 17},
      {{{13, 0}, {12, 1}, {5, 2}}, false, "blackjack.online_total_bust", 25},
  };
  for (auto const& c : cases)
    EXPECT_EQ(BlackjackOnline::totalText(lang, c.cards, c.split), phrase(c.key, {Arg("n", c.n)}));
}

TEST_F(OnlineKeys, PauseMenuResumesOrLeavesAndTheTableWaitsMeanwhile) {
  open();
  press(actions::Back);
  ASSERT_EQ(topTitle(), phrase("platform.pause"));
  // While the menu is open the table is not updated: messages wait.
  receive({{"t", "bj_gift"}, {"n", 50}});
  frame();
  drain();
  EXPECT_FALSE(said(phrase("blackjack.gift", {Arg("n", 50)})));
  press(actions::Activate);  // resume
  EXPECT_EQ(ctx.screens.back().get(), screen);
  // This is the first frame that reaches the table again, so the waiting gift is taken here and
  // the drain after it lets it be said.
  frame();
  drain();
  EXPECT_TRUE(said(phrase("blackjack.gift", {Arg("n", 50)})));
}

}  // namespace
}  // namespace orv::test
